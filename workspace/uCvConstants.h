#pragma once
// Constants of the workspace objects: the measure kinds and their label levels, the phantom forms,
// the clip-plane identifiers, colours and opacities.
#include "engine/foundation/Types3D.h"

#include <array>
#include <cstdint>
#include <string>

namespace cvp {

// Index 0 to 5: without a kind, alpha, beta, gamma, smear, probe.
inline const std::array<std::string, 6> MeasureKinds = {
    "Без вида план. измерений", "Альфа", "Бета", "Гамма", "Мазок", "Проба"};
inline const std::array<std::string, 6> PointLabelLevels = {"Подписи точек без измерений", "Подписи точек альфа",
                                                            "Подписи точек бета",          "Подписи точек гамма",
                                                            "Подписи точек мазок",         "Подписи точек проба"};
inline const std::array<std::string, 5> PhantomForms = {"Полнотелый", "Пустотелый", "Пустотелый без днища и без крышки",
                                                        "Пустотелый с днищем и без крышки",
                                                        "Пустотелый с крышкой и без днища"};
// GL_CLIP_PLANE0 ... GL_CLIP_PLANE5.
inline constexpr std::array<std::uint32_t, 6> ClipPlanes = {0x3000, 0x3001, 0x3002, 0x3003, 0x3004, 0x3005};

inline constexpr float TransparentElementsAlpha = 0.3f;
inline constexpr TVector4F UniformFacilityColor{0.9f, 0.9f, 0.9f, 0};  // also the points' symbols
inline constexpr TVector4F PhantomColor{0.7f, 0.7f, 0.7f, 0};
inline constexpr TVector4F ClipBoxColor{1, 1, 1, 0};
inline constexpr TVector4F NoZPointColor{0.1f, 0.6f, 1.0f, 0};
inline constexpr TVector4F HighlightColor{1, 0, 0, 0};  // anchor lines, the focused object
inline constexpr TVector4F LinkedColor{1, 0, 1, 0};     // linked objects, selected phantoms
inline constexpr TVector4F PointLabelColor{1, 1, 0, 0};
inline constexpr float PhantomBodyAlpha = 0.7f;
inline constexpr float ClipBoxAlpha = 0.7f;

// Level names of a room model.
inline const std::string WallsLevelName = "Стены";
inline const std::string HiddenLevelName = "Скрываемые элементы";
inline const std::string FacilityLevelName = "Элементы ОИАЭ";
inline const std::string AxesLevelName = "Строительные оси";

}  // namespace cvp
