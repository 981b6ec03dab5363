#pragma once
// `k3mb_drv`: loads the model-store library (by full path, never through a search path),
// configures it through `k3mb_get`, obtains its API object and routes the library's callback to
// its virtual operations. The owner reads `state` to learn what failed; nothing is raised.
#include "infosystem/k3mb_api.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace cvp {

inline constexpr std::uint32_t K3mbStateLibraryNotFound = 0xC0070485u;
inline constexpr std::uint32_t K3mbStateEntryMissing = 0xC0070482u;
inline constexpr std::uint32_t K3mbStateConfigRefused = 0xC007045Au;

// File names of the manager library and of the viewer library tried after it.
inline constexpr const char* K3mbManagerLibrary = "libk3mbmngr.so";
inline constexpr const char* K3mbViewerLibrary = "libk3mbview.so";
// The settings-store key and value that name the installed library (a file in its folder).
inline constexpr const char* K3mbClassKey = "Software\\Classes\\k3mb.labs.k3mb";
inline constexpr const char* K3mbClassValue = "x64";
// The value of that key holding the application identification value (a 32-bit integer).
inline constexpr const char* K3mbAppIdValue = "AppId";
// Versions above this one take the library's lock around configuration and API requests.
inline constexpr std::uint32_t K3mbLockVersion = 814;

class k3mb_drv {
public:
    k3mb_drv();
    virtual ~k3mb_drv();
    k3mb_drv(const k3mb_drv&) = delete;
    k3mb_drv& operator=(const k3mb_drv&) = delete;

    // Loads the library when none is loaded (from the settings store), configures it and
    // registers the callback; `state` tells what failed.
    void Create(std::intptr_t window, std::int32_t sysKind, std::uint32_t configWord, std::int32_t appKey);
    // Releases the API object, shuts the library down and unloads it.
    void Destroy();

    // The library folder the settings store names (current user, then local machine).
    static std::optional<std::filesystem::path> GetRegPath();
    // The folder part of a file name: the text before its last separator; none when the scan
    // stops at a drive colon or finds no separator.
    static std::optional<std::string> FolderOfFile(const std::string& fileName);
    // Loads the manager library of the folder, else its viewer library; true when one loaded.
    bool LoadLibraryFrom(const std::filesystem::path& folder);
    // The folder "k3mb" beside the program.
    static std::filesystem::path ProgramLibraryFolder();

    bool get_api();
    bool getApiCtrl1(std::intptr_t window, TIplPtr<Ipl_API>& apiVar);
    bool getApiCtrlX(std::intptr_t window, TIplPtr<Ipl_API>& apiVar, std::intptr_t host, TK3mbHostCallback callback);
    void lockEnter();
    void lockLeave();
    void set_DSN(const std::u16string& dsn);
    // Puts the folder in front of PATH unless PATH holds it already (compared without case).
    static void AddFolderToPath(const std::string& folder);

    // The callback the library calls; host is the driver.
    static std::intptr_t drvCmd(std::intptr_t host, std::int32_t cmd, std::intptr_t p1, std::intptr_t p2);

    bool Loaded() const { return dh != nullptr; }

    void* dh = nullptr;
    TK3mbGet k3mb_get = nullptr;
    TIplPtr<Ipl_API> api;
    std::uint32_t state = 0;
    std::uint32_t ver = 0;
    std::uint32_t cfg = 0;
    // The application identification value sent with 3, 10 (a setting of the installation).
    std::uint32_t appId = 0;
    std::function<std::intptr_t(k3mb_drv* sender, std::intptr_t p1, std::intptr_t p2)> onExit;

protected:
    virtual std::intptr_t drvImp(std::intptr_t p1, std::intptr_t p2);
    virtual std::intptr_t drvRun(std::intptr_t p1, std::intptr_t p2);
    virtual std::intptr_t drvEvt(std::intptr_t p1, std::intptr_t p2);
    virtual std::intptr_t drvObj(std::intptr_t p1, std::intptr_t p2);
    virtual std::intptr_t drvBuf(std::intptr_t p1, std::intptr_t p2);
    virtual std::intptr_t drvStm(std::intptr_t p1, std::intptr_t p2);

    std::intptr_t Send(std::int32_t cmd, std::int32_t sub, std::intptr_t param) const;
    bool Locking() const { return ver > K3mbLockVersion; }
};

// The configuration word with the pattern of the system kind in place of the bits above the
// low four (kinds 2, 6 and 18; other kinds keep the word).
std::uint32_t K3mbConfigWord(std::int32_t sysKind, std::uint32_t configWord);

}  // namespace cvp
