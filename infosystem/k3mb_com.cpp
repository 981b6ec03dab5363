#include "infosystem/k3mb_com.h"

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Utf8.h"

#include <dlfcn.h>

#include <cstdlib>

namespace cvp {

std::uint32_t K3mbConfigWord(std::int32_t sysKind, std::uint32_t configWord) {
    switch (sysKind) {
        case 2: return (configWord & 0xFu) | 0x1AC0000u;
        case 6: return (configWord & 0xFu) | 0x2640000u;
        case 18: return (configWord & 0xFu) | 0x2CA0000u;
        default: return configWord;
    }
}

k3mb_drv::k3mb_drv() = default;

k3mb_drv::~k3mb_drv() { Destroy(); }

std::intptr_t k3mb_drv::Send(std::int32_t cmd, std::int32_t sub, std::intptr_t param) const {
    return k3mb_get ? k3mb_get(cmd, sub, param) : 0;
}

std::optional<std::string> k3mb_drv::FolderOfFile(const std::string& fileName) {
    for (std::size_t i = fileName.size(); i-- > 0;) {
        const char c = fileName[i];
        if (c == ':') return std::nullopt;
        if (c == '\\' || c == '/') return fileName.substr(0, i);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> k3mb_drv::GetRegPath() {
    for (TRootKey root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        try {
            TRegistry reg;
            reg.SetRootKey(root);
            if (!reg.OpenKeyReadOnly(K3mbClassKey)) continue;
            auto folder = FolderOfFile(reg.ReadString(K3mbClassValue));
            if (!folder) return std::nullopt;
            return std::filesystem::path(*folder);
        } catch (const ERegistryException&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::filesystem::path k3mb_drv::ProgramLibraryFolder() { return ProgramFolder() / "k3mb"; }

bool k3mb_drv::LoadLibraryFrom(const std::filesystem::path& folder) {
    if (dh) return true;
    if (folder.empty() || !folder.is_absolute()) return false;
    for (const char* name : {K3mbManagerLibrary, K3mbViewerLibrary}) {
        const std::filesystem::path file = folder / name;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // a full path: the loader searches nothing
        dh = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (dh) return true;
    }
    return false;
}

void k3mb_drv::Create(std::intptr_t window, std::int32_t sysKind, std::uint32_t configWord, std::int32_t appKey) {
    cfg = configWord;
    state = 0;
    if (!dh) {
        if (auto folder = GetRegPath()) LoadLibraryFrom(*folder);
    }
    if (!dh) {
        state = K3mbStateLibraryNotFound;
        return;
    }
    k3mb_get = reinterpret_cast<TK3mbGet>(dlsym(dh, "k3mb_get"));
    if (!k3mb_get) {
        state = K3mbStateEntryMissing;
        return;
    }
    ver = static_cast<std::uint32_t>(Send(K3mbCmd::Version, 0, 0));
    lockEnter();
    Send(K3mbCmd::Configure, K3mbCmd::SysKind, sysKind);
    Send(K3mbCmd::Configure, K3mbCmd::AppId, static_cast<std::intptr_t>(appId));
    if (cfg & 0x80000u) {
        Send(K3mbCmd::Register, 0, reinterpret_cast<std::intptr_t>(this));
        Send(K3mbCmd::Register, 1, reinterpret_cast<std::intptr_t>(&k3mb_drv::drvCmd));
    }
    if (appKey != 0) Send(K3mbCmd::Configure, K3mbCmd::AppKey, appKey);
    if (window != 0) Send(K3mbCmd::Configure, K3mbCmd::Window, window);
    cfg = K3mbConfigWord(sysKind, cfg);
    if (Send(K3mbCmd::Configure, K3mbCmd::ConfigWord, static_cast<std::intptr_t>(cfg)) > 0) {
        Send(K3mbCmd::Register, 0, reinterpret_cast<std::intptr_t>(this));
        Send(K3mbCmd::Register, 1, reinterpret_cast<std::intptr_t>(&k3mb_drv::drvCmd));
    } else {
        state = K3mbStateConfigRefused;
    }
    lockLeave();
}

void k3mb_drv::Destroy() {
    api.reset();
    if (dh) {
        if (k3mb_get) Send(K3mbCmd::Configure, K3mbCmd::Shutdown, 0);
        dlclose(dh);
    }
    dh = nullptr;
    k3mb_get = nullptr;
}

bool k3mb_drv::get_api() {
    if (api) return true;
    if (!k3mb_get) return false;
    lockEnter();
    Ipl_API* raw = nullptr;
    const bool ok = Send(K3mbCmd::GetApi, 1, reinterpret_cast<std::intptr_t>(&raw)) > 0;
    lockLeave();
    api = TIplPtr<Ipl_API>(raw);
    return ok && api;
}

bool k3mb_drv::getApiCtrl1(std::intptr_t window, TIplPtr<Ipl_API>& apiVar) {
    return getApiCtrlX(window, apiVar, reinterpret_cast<std::intptr_t>(this), &k3mb_drv::drvCmd);
}

bool k3mb_drv::getApiCtrlX(std::intptr_t window, TIplPtr<Ipl_API>& apiVar, std::intptr_t host,
                           TK3mbHostCallback callback) {
    if (!k3mb_get) return false;
    lockEnter();
    Send(K3mbCmd::Configure, K3mbCmd::Window, window);
    Send(K3mbCmd::Register, 0, host);
    Send(K3mbCmd::Register, 1, reinterpret_cast<std::intptr_t>(callback));
    Ipl_API* raw = nullptr;
    const bool ok = Send(K3mbCmd::GetApi, 1, reinterpret_cast<std::intptr_t>(&raw)) > 0;
    lockLeave();
    apiVar = TIplPtr<Ipl_API>(raw);
    return ok;
}

void k3mb_drv::lockEnter() {
    if (Locking()) Send(K3mbCmd::Lock, 0, 1);
}

void k3mb_drv::lockLeave() {
    if (Locking()) Send(K3mbCmd::Lock, 0, 0);
}

void k3mb_drv::set_DSN(const std::u16string& dsn) {
    Send(K3mbCmd::Configure, K3mbCmd::Dsn, reinterpret_cast<std::intptr_t>(dsn.c_str()));
}

void k3mb_drv::AddFolderToPath(const std::string& folder) {
    const char* old = std::getenv("PATH");
    const std::string path = old ? old : "";
    if (utf8::Lower(path).find(utf8::Lower(folder)) != std::string::npos) return;
    // the platform's list separator
    const std::string joined = path.empty() ? folder : folder + ":" + path;
    setenv("PATH", joined.c_str(), 1);
}

std::intptr_t k3mb_drv::drvCmd(std::intptr_t host, std::int32_t cmd, std::intptr_t p1, std::intptr_t p2) {
    auto* drv = reinterpret_cast<k3mb_drv*>(host);
    if (!drv) return 0;
    switch (cmd) {
        case K3mbHostCmd::Event: return drv->drvEvt(p1, p2);
        case K3mbHostCmd::Run: return drv->drvRun(p1, p2);
        case K3mbHostCmd::Exit: return drv->onExit ? (drv->onExit(drv, p1, p2), 1) : 0;
        case K3mbHostCmd::Imp: return drv->drvImp(p1, p2);
        case K3mbHostCmd::Obj: return drv->drvObj(p1, p2);
        case K3mbHostCmd::Buf: return drv->drvBuf(p1, p2);
        case K3mbHostCmd::Stream: return drv->drvStm(p1, p2);
        default: return 0;
    }
}

std::intptr_t k3mb_drv::drvImp(std::intptr_t, std::intptr_t) { return 0; }
std::intptr_t k3mb_drv::drvRun(std::intptr_t, std::intptr_t) { return 0; }
std::intptr_t k3mb_drv::drvObj(std::intptr_t, std::intptr_t) { return 0; }
std::intptr_t k3mb_drv::drvBuf(std::intptr_t, std::intptr_t) { return 0; }
std::intptr_t k3mb_drv::drvStm(std::intptr_t, std::intptr_t) { return 0; }

std::intptr_t k3mb_drv::drvEvt(std::intptr_t p1, std::intptr_t) {
    if (p1 != K3mbEvtApiReleased) return 0;
    api.reset();
    return 1;
}

}  // namespace cvp
