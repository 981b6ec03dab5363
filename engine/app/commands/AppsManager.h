#pragma once
// `TAppsManager`: the engine's plug-in libraries. A plug-in is a shared library in the program's
// plug-in folder that exports the C entry points
//   void Main(void* appWindow, void* app, bool* flag)   called once after loading
//   void Release()                                      called before unloading
// Only a plain file name of a regular file in that folder is accepted; it is opened by its absolute
// path (no search of the library path or the working folder). A library without both entry points
// is refused with a message and closed again. Entries stay in loading order; an unloaded library
// keeps its entry marked not in use. Names compare exactly.
#include <filesystem>
#include <string>
#include <vector>

namespace cvp {

class IAppUi;

struct TLibrary {
    bool isUse = false;
    std::string LName;
    void* LHandle = nullptr;
};
using TLibraryArray = std::vector<TLibrary>;

class TAppsManager {
public:
    TAppsManager(IAppUi& ui, std::filesystem::path pluginFolder);
    // Unloads every library still in use, the last loaded first.
    ~TAppsManager();
    TAppsManager(const TAppsManager&) = delete;
    TAppsManager& operator=(const TAppsManager&) = delete;

    // False when a library of the name is in use, when it is refused or fails to load, or when its
    // Main raises (the entry then stays); refusals and failures are shown to the user.
    bool LoadPLLibrary(const std::string& LName);
    // Calls Release and closes the first library in use of the name; false when none is.
    bool UnLoadPLLibrary(const std::string& LName);
    bool isLibraryLoaded(const std::string& LName) const;
    void* HandleByName(const std::string& LName) const;
    const TLibraryArray& LoadedLibraries() const { return Libs; }
    const std::filesystem::path& PluginFolder() const { return FFolder; }

    void* PA = nullptr;         // the application object handed to Main
    void* AppWindow = nullptr;  // the window handle handed to Main

private:
    void Refuse(const std::string& text);

    IAppUi& FUi;
    std::filesystem::path FFolder;
    TLibraryArray Libs;
};

}  // namespace cvp
