#pragma once
// The words of a failed file operation as the user reads them, in Russian.
#include <filesystem>
#include <string>

namespace cvp {

// The reason of a failed file operation (an errno value) in Russian, the system's own text after
// it: "нет прав доступа (Permission denied)".
std::string FileErrorText(int error);

// "Не удалось записать файл "<file>": <reason>".
std::string CannotWriteText(const std::filesystem::path& file, const std::string& reason);
// The same for an errno value (FileErrorText).
std::string CannotWriteText(const std::filesystem::path& file, int error);

}  // namespace cvp
