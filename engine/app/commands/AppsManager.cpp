#include "engine/app/commands/AppsManager.h"

#include "engine/app/seams/AppUi.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/uloc.h"

#include <dlfcn.h>

namespace cvp {

namespace {

using TMainProc = void (*)(void* appWindow, void* app, bool* flag);
using TReleaseProc = void (*)();

const char* const MessageCaption = "Ошибка";

// A name that stays inside the folder: a plain file name, not "." or "..".
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

TAppsManager::TAppsManager(IAppUi& ui, std::filesystem::path pluginFolder)
    : FUi(ui), FFolder(std::move(pluginFolder)) {}

TAppsManager::~TAppsManager() {
    for (std::size_t i = Libs.size(); i-- > 0;)
        if (Libs[i].isUse) UnLoadPLLibrary(Libs[i].LName);
    Libs.clear();
}

void TAppsManager::Refuse(const std::string& text) {
    Log::Warning("TAppsManager", text);
    FUi.ShowMessage(TMessageKind::Error, LocStrings().L(MessageCaption), text);
}

bool TAppsManager::LoadPLLibrary(const std::string& LName) {
    if (isLibraryLoaded(LName)) return false;
    TLocStrings& loc = LocStrings();
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(FFolder, ec);
    const std::filesystem::path file = folder / LName;
    // The file itself must sit in the folder: a link leading elsewhere is refused too.
    const std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
    if (!IsPlainFileName(LName) || ec || real.parent_path() != folder || !std::filesystem::is_regular_file(real, ec)) {
        Refuse(loc.L("Модуль \"" + LName + "\" не найден в папке модулей программы"));
        return false;
    }
    void* handle = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* err = dlerror();
        Refuse(loc.L("Не удалось загрузить модуль \"" + LName + "\"") + ": " + (err ? err : ""));
        return false;
    }
    auto main = reinterpret_cast<TMainProc>(dlsym(handle, "Main"));
    auto release = reinterpret_cast<TReleaseProc>(dlsym(handle, "Release"));
    if (!main || !release) {
        dlclose(handle);
        Refuse(loc.L("Библиотека \"" + LName + "\" не является модулем программы: нет точек входа Main и Release"));
        return false;
    }
    Libs.push_back(TLibrary{true, LName, handle});
    try {
        bool flag = false;
        main(AppWindow, PA, &flag);
    } catch (const std::exception& e) {
        Log::CaughtException("TAppsManager.LoadPLLibrary", e);
        FUi.ShowMessage(TMessageKind::Error, loc.L(MessageCaption), e.what());
        return false;
    } catch (...) {
        Log::CaughtUnknown("TAppsManager.LoadPLLibrary");
        FUi.ShowMessage(TMessageKind::Error, loc.L(MessageCaption), "Unknown exception in Main");
        return false;
    }
    return true;
}

bool TAppsManager::UnLoadPLLibrary(const std::string& LName) {
    for (TLibrary& lib : Libs) {
        if (!lib.isUse || lib.LName != LName) continue;
        try {
            if (auto release = reinterpret_cast<TReleaseProc>(dlsym(lib.LHandle, "Release"))) release();
        } catch (const std::exception& e) {
            Log::CaughtException("TAppsManager.UnLoadPLLibrary", e);
        } catch (...) {
            Log::CaughtUnknown("TAppsManager.UnLoadPLLibrary");
        }
        dlclose(lib.LHandle);
        lib.isUse = false;
        return true;
    }
    return false;
}

bool TAppsManager::isLibraryLoaded(const std::string& LName) const {
    for (const TLibrary& lib : Libs)
        if (lib.isUse && lib.LHandle && lib.LName == LName) return true;
    return false;
}

void* TAppsManager::HandleByName(const std::string& LName) const {
    for (const TLibrary& lib : Libs)
        if (lib.isUse && lib.LName == LName) return lib.LHandle;
    return nullptr;
}

}  // namespace cvp
