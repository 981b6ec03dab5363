#include "infosystem/uQsFileContent.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/uHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"

#include <fstream>
#include <mutex>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace cvp {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void SpawnDetached(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        Log::Warning("TFileContent.Execute", Format("\"%s\" could not be started", argv[0]));
        return;
    }
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

struct TLauncherSlot {
    std::mutex Lock;
    TFileContent::TLauncher Launcher = SpawnDetached;
};
TLauncherSlot& Launcher() {
    static TLauncherSlot slot;
    return slot;
}

[[noreturn]] void RaiseWriteError(const std::filesystem::path& path) {
    throw EQsFileError(Format("Невозможно сохранить файл \"%s\". Отказано в доступе", path.string()));
}

}  // namespace

bool QsIsSafeContentId(const std::string& id) {
    if (TSearchDef::IsStrGuid(id)) return true;
    if (id.empty() || id.size() > 128) return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::string QsSafeExtension(const std::string& extension) {
    if (extension.size() > 16) return std::string();
    for (char c : extension)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return std::string();
    return extension;
}

std::string QsSafeFileName(const std::string& fileName) {
    std::string name = fileName;
    auto cut = name.find_last_of("/\\");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    if (name.empty() || name == "." || name == "..") return std::string();
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return std::string();
    return name;
}

std::filesystem::path QsSafeCachePath(const std::filesystem::path& folder, const std::string& id,
                                      const std::string& extension) {
    if (!QsIsSafeContentId(id)) throw EQsFileError(Format("Недопустимый идентификатор файла: \"%s\"", id));
    std::filesystem::path path = folder / (id + "." + QsSafeExtension(extension));
    std::filesystem::path base = folder.lexically_normal();
    std::filesystem::path full = path.lexically_normal();
    if (full.parent_path() != base)
        throw EQsFileError(Format("Путь \"%s\" выходит за пределы папки кэша", full.string()));
    return full;
}

void QsWriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    // A cache file: readable by all, not synced (it can be fetched again).
    try {
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        WriteFileAtomically(path, bytes, false, 0644);
    } catch (const EAtomicFileError&) {
        RaiseWriteError(path);
    }
}

TFileContent::TFileContent(const std::string& aId, const std::string& aFileName, int32_t aFileVersion,
                           const std::string* aData, bool aFromCash)
    : TQsObj(aId, aFileName),
      fFileExtension(ExtractFileExtNoDot(aFileName)),
      fHasData(aData != nullptr),
      fFileVersion(aFileVersion),
      fFromCash(aFromCash) {
    if (aData) fData = *aData;
}

std::unique_ptr<TFileContent> TFileContent::UploadContent(const std::string& aFileName, const std::string& aData) {
    std::string name = QsSafeFileName(aFileName);
    TQsJson answer = Ostrand().PostFileContent(aData, name);
    auto content = std::make_unique<TFileContent>(QsJsonText(answer, "TempToken"), name, 0, &aData, false);
    content->fUploadResultSOString = answer.dump();
    return content;
}

std::filesystem::path TFileContent::fileFullName() const {
    std::string extension = fFileExtension;
    if (extension.empty()) extension = ExtractFileExtNoDot(GetCachedFileName(guidText()));
    return QsSafeCachePath(QsCommonFolder(afCashes), guidText(), extension);
}

void TFileContent::SaveAs(int32_t aDestFolderId, bool isFileNameAsGuid) const {
    std::string target;
    if (isFileNameAsGuid) {
        if (!QsIsSafeContentId(guidText()))
            throw EQsFileError(Format("Недопустимый идентификатор файла: \"%s\"", guidText()));
        target = guidText() + "." + QsSafeExtension(fFileExtension);
    } else {
        target = QsSafeFileName(fName);
        if (target.empty()) throw EQsFileError(Format("Недопустимое имя файла: \"%s\"", fName));
    }
    if (!fHasData) return;
    SaveAs(QsCommonFolder(aDestFolderId) / target);
}

void TFileContent::SaveAs(const std::filesystem::path& aFilePathName) const {
    if (!fHasData) return;
    QsWriteFileAtomically(aFilePathName, fData);
}

void TFileContent::SaveToCache() const { QsWriteFileAtomically(fileFullName(), fData); }

bool TFileContent::IsDocumentExtension(const std::string& extension) {
    static const std::set<std::string> documents = {"pdf", "txt", "rtf", "doc",  "docx", "odt", "xls", "xlsx",
                                                    "ods", "csv", "ppt", "pptx", "odp",  "png", "jpg", "jpeg",
                                                    "bmp", "gif", "tif", "tiff", "dwg",  "dxf"};
    return documents.count(Lower(extension)) != 0;
}

void TFileContent::SetLauncher(TLauncher launcher) {
    std::lock_guard lock(Launcher().Lock);
    Launcher().Launcher = launcher ? std::move(launcher) : TLauncher(SpawnDetached);
}

void TFileContent::Execute() const {
    std::filesystem::path path = fileFullName();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    TLauncher launcher;
    {
        std::lock_guard lock(Launcher().Lock);
        launcher = Launcher().Launcher;
    }
    if (IsDocumentExtension(ExtractFileExtNoDot(path.filename().string())))
        launcher({"xdg-open", path.string()});
    else
        launcher({"xdg-open", path.parent_path().string()});
}

}  // namespace cvp
