#pragma once
// Default names of the folders that the project validation and the project tree create.
namespace cvp {

inline constexpr const char* rsGeneralProjectSolutions = "1 Общепроектные решения";
inline constexpr const char* rsBuildingSolutions = "2 Решения по зданиям";
inline constexpr const char* rsGeneralBuildingSolutions = "1 Общие решения по зданию";
inline constexpr const char* rsRoomSolutions = "2 Решения по помещениям";
inline constexpr const char* rsTechPassportChapters = "Разделы технологического паспорта";
inline constexpr const char* rsTechPassport = "Технологический паспорт";

}  // namespace cvp
