/*
 * Builds the Russian messages for failed file operations: an errno value becomes a reason in
 * FileErrorText, and the CannotWriteText overloads put it after the file name.
 */
#include "platform/FileError.h"

#include <cerrno>
#include <cstring>

namespace cvp {

std::string FileErrorText(int error) {
    // Stays null for a code without Russian words; the message then shows the number, as in
    // "системная ошибка 32 (Broken pipe)" for EPIPE on Linux.
    const char* text = nullptr;
    switch (error) {
        case ENOENT: text = "файл или папка не найдены"; break;
        case EACCES:
        case EPERM: text = "нет прав доступа"; break;
        case ENOSPC: text = "нет места на диске"; break;
        case EFBIG: text = "файл слишком велик"; break;
        case EDQUOT: text = "исчерпана дисковая квота"; break;
        case EROFS: text = "диск доступен только для чтения"; break;
        case EISDIR: text = "на этом месте папка"; break;
        case ENOTDIR: text = "часть пути не является папкой"; break;
        case EEXIST: text = "файл уже существует"; break;
        case ENAMETOOLONG: text = "слишком длинное имя"; break;
        case EINVAL: text = "недопустимое имя или действие"; break;
        case EBUSY:
        case ETXTBSY: text = "файл занят"; break;
        case EIO: text = "ошибка ввода-вывода"; break;
        case EMFILE:
        case ENFILE: text = "открыто слишком много файлов"; break;
        default: break;
    }
    // Copied at once, since a later strerror call may overwrite its buffer. The caller must pass
    // errno saved right after the failure, before other calls change it.
    const std::string system = std::strerror(error);
    return text ? std::string(text) + " (" + system + ")"
                : "системная ошибка " + std::to_string(error) + " (" + system + ")";
}

std::string CannotWriteText(const std::filesystem::path& file, const std::string& reason) {
    return "Не удалось записать файл \"" + file.string() + "\": " + reason;
}

std::string CannotWriteText(const std::filesystem::path& file, int error) {
    return CannotWriteText(file, FileErrorText(error));
}

}  // namespace cvp
