#include "workspace/Uk3mb_drv.h"

#include "infrastructure/CvLogs.h"
#include "platform/Dispatcher.h"
#include "platform/Format.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace cvp {

namespace {

constexpr const char* kVersionMismatch = "Версии API несовместимы: %d/%d";
constexpr const char* kExportError = "Ошибка экспорта в формат КВОРВЕЛ. ";

std::mutex& SeamLock() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& MessageBoxSeam() {
    static std::function<void(const std::string&)> show;
    return show;
}

void ShowMessage(const std::string& text) {
    std::function<void(const std::string&)> show;
    {
        std::lock_guard g(SeamLock());
        show = MessageBoxSeam();
    }
    if (show)
        show(text);
    else
        Log::Error("Tk3mb_Container", text);
}

std::filesystem::path& FolderSetting() {
    static std::filesystem::path folder;
    return folder;
}

// A string object of the API holding the text; empty when the API gives none.
TIplPtr<Ipl_Obj> NewString(Ipl_API& api, const std::string& text, std::int32_t* answer = nullptr) {
    Ipl_Obj* raw = nullptr;
    const std::int32_t r = api.GetObject(Npl_IID_STR, &raw);
    if (answer) *answer = r;
    TIplPtr<Ipl_Obj> obj(raw);
    if (!ApiResultOk(r) || !obj) return TIplPtr<Ipl_Obj>();
    const std::u16string wide = utf8::ToU16(text);
    static_cast<Ipl_StrObj*>(obj.get())->ApiObjectSetText(wide.c_str(), static_cast<std::int32_t>(wide.size()));
    return obj;
}

}  // namespace

bool ApiResultOk(std::int32_t result) { return result > 0; }

// ---- panels -------------------------------------------------------------------------------

void TOffscreenK3mbPanel::Resize(int width, int height) {
    FWidth = width;
    FHeight = height;
    if (OnResize) OnResize();
}

TPanelForK3mb::TPanelForK3mb(TK3mbHostPanel* parent) : FParent(parent) {
    if (FParent)
        FParent->OnResize = [this] {
            if (OnResize) OnResize();
        };
}

TPanelForK3mb::~TPanelForK3mb() { RemoveFromParent(); }

void TPanelForK3mb::RemoveFromParent() {
    if (FHandleAllocated) DestroyHandle();
    if (FParent) FParent->OnResize = nullptr;
    FParent = nullptr;
}

std::intptr_t TPanelForK3mb::Handle() {
    if (!FHandleAllocated && FParent) CreateWnd();
    return FParent ? FParent->WindowHandle() : 0;
}

void TPanelForK3mb::RecreateWnd() {
    if (FHandleAllocated) DestroyHandle();
    if (FParent) CreateWnd();
}

void TPanelForK3mb::SendSys(std::int32_t code, std::intptr_t value) const {
    if (Tag > 0) reinterpret_cast<Ipl_Sys*>(Tag)->SetValue(K3mbSysCmd::Category, code, value);
}

void TPanelForK3mb::CreateWnd() {
    FHandleAllocated = true;
    SendSys(K3mbSysCmd::Window, FParent ? FParent->WindowHandle() : 0);
    SendSys(K3mbSysCmd::Active, 1);
}

void TPanelForK3mb::DestroyHandle() {
    SendSys(K3mbSysCmd::Active, 0);
    FHandleAllocated = false;
}

void TPanelForK3mb::Update() const {
    if (FParent) FParent->Invalidate();
}

// ---- driver -------------------------------------------------------------------------------

std::filesystem::path Tk3mb_drv::LibraryFolder() {
    std::lock_guard g(SeamLock());
    return FolderSetting().empty() ? ProgramLibraryFolder() : FolderSetting();
}

void Tk3mb_drv::SetLibraryFolder(std::filesystem::path folder) {
    std::lock_guard g(SeamLock());
    FolderSetting() = std::move(folder);
}

Tk3mb_drv::Tk3mb_drv(std::intptr_t appWnd, std::int32_t appSys, std::uint32_t appCfg, std::int32_t appKey) {
    // by its full path only: neither PATH nor the loader's search list is touched
    const std::filesystem::path folder = LibraryFolder();
    std::error_code ec;
    if (!Loaded() && std::filesystem::is_directory(folder, ec)) LoadLibraryFrom(folder);
    Create(appWnd, appSys, appCfg, appKey);
}

std::intptr_t Tk3mb_drv::drvEvt(std::intptr_t msg, std::intptr_t param2) {
    if (msg == K3mbEvtFile && param2 == K3mbEvtFileLoaded) {
        if (Fk3mb_Container) Fk3mb_Container->LoadNextFile();
        return 1;
    }
    // the release of the API object stays the base's
    return k3mb_drv::drvEvt(msg, param2);
}

// ---- container ----------------------------------------------------------------------------

void Tk3mb_Container::SetMessageBox(std::function<void(const std::string&)> show) {
    std::lock_guard g(SeamLock());
    MessageBoxSeam() = std::move(show);
}

std::string Tk3mb_Container::StateText(std::uint32_t state) {
    const std::uint32_t code = state & 0xFFFFu;
    switch (code) {
        case K3mbStateLibraryNotFound & 0xFFFFu:
            return Format("Не найдена библиотека хранилища моделей (%s или %s в папке \"%s\"). Код %d",
                          K3mbManagerLibrary, K3mbViewerLibrary, Tk3mb_drv::LibraryFolder().string(),
                          static_cast<int>(code));
        case K3mbStateEntryMissing & 0xFFFFu:
            return Format("Библиотека хранилища моделей повреждена: нет точки входа k3mb_get. Код %d",
                          static_cast<int>(code));
        case K3mbStateConfigRefused & 0xFFFFu:
            return Format("Библиотека хранилища моделей не приняла настройку. Код %d", static_cast<int>(code));
        default: return Format("Ошибка библиотеки хранилища моделей. Код %d", static_cast<int>(code));
    }
}

Tk3mb_Container::Tk3mb_Container(const std::vector<std::string>* aFileList, TK3mbHostPanel* aContainer,
                                 TonK3mbFileOpened onK3mbFileOpened)
    : FFileList(aFileList),
      FK3mb_Panel(aContainer),
      FWorkPanel(std::make_unique<TPanelForK3mb>(aContainer)),
      FonK3mbFileOpened(std::move(onK3mbFileOpened)) {
    ConnectStore();
    // the driver may hold an API that is not usable (its status): then nothing is opened
    if (k3mb_api) {
        k3mb_api->CloseAll();
        if (!FFileList || FFileList->empty()) {
            CurrentLoadIndex = -1;
        } else {
            CurrentLoadIndex = 0;
            LoadFromFile((*FFileList)[0], 0);
        }
    }
}

Tk3mb_Container::Tk3mb_Container(TK3mbHostPanel* aContainer, TonK3mbFileOpened onK3mbFileOpened)
    : FK3mb_Panel(aContainer), FWorkPanel(std::make_unique<TPanelForK3mb>(aContainer)) {
    ConnectStore();
    FonK3mbFileOpened = std::move(onK3mbFileOpened);
}

Tk3mb_Container::~Tk3mb_Container() {
    if (Fk3mb && Fk3mb->api) SendSys(K3mbSysCmd::Active, 0);
    ReleaseStore();
    if (FWorkPanel) FWorkPanel->Update();
    if (Dispatcher().IsMainThread()) Dispatcher().ProcessMessages();
    FWorkPanel.reset();
}

void Tk3mb_Container::ConnectStore() {
    const std::intptr_t window = FWorkPanel->Parent() ? FWorkPanel->Handle() : 0;
    if (!Fk3mb) Fk3mb = std::make_unique<Tk3mb_drv>(window, K3mbContainerSysKind, K3mbContainerConfig, 0);
    if (Fk3mb->state != 0) {
        ShowMessage(StateText(Fk3mb->state));
        ReleaseStore();
        return;
    }
    ConnectApi();
    if (Fk3mb->api) Fk3mb->Setk3mb_Container(this);
}

void Tk3mb_Container::ConnectApi() {
    if (!Fk3mb || k3mb_api || Fk3mb->api) return;
    const std::intptr_t window = FWorkPanel->Parent() ? FWorkPanel->Handle() : 0;
    if (!Fk3mb->getApiCtrl1(window, Fk3mb->api) || !Fk3mb->api) {
        Fk3mb->api.reset();
        if (!Fk3mb->get_api()) return;
    }
    Ipl_API& api = *Fk3mb->api.get();
    const std::int32_t version = api.Version();
    if (version != K3mbContainerApiVersion && !ApiResultOk(api.ChkVersion(K3mbContainerApiVersion))) {
        ShowMessage(Format(kVersionMismatch, K3mbContainerApiVersion, version));
        Fk3mb->api.reset();
        return;
    }
    if (api.Status() < 0) return;
    api.GetApp(k3mb_App.put());
    api.GetSys(k3mb_sys.put());
    FWorkPanel->Tag = reinterpret_cast<std::intptr_t>(k3mb_sys.get());
    if (k3mb_App) k3mb_App->Start(14);
    k3mb_api = Fk3mb->api;
    AttachPanel();
}

std::int32_t Tk3mb_Container::PanelSize() const {
    const auto w = static_cast<std::uint32_t>(std::clamp(FWorkPanel->ClientWidth(), 0, 0xFFFF));
    const auto h = static_cast<std::uint32_t>(std::clamp(FWorkPanel->ClientHeight(), 0, 0xFFFF));
    return static_cast<std::int32_t>(w | (h << 16));
}

void Tk3mb_Container::SendSys(std::int32_t code, std::intptr_t value) const {
    if (k3mb_sys) k3mb_sys->SetValue(K3mbSysCmd::Category, code, value);
}

void Tk3mb_Container::AttachPanel() {
    if (!FWorkPanel->Parent()) return;
    FWorkPanel->OnResize = [this] { WorkPanelResize(); };
    if (k3mb_api) {
        TIplPtr<Ipl_Sys> again;
        if (ApiResultOk(k3mb_api->GetSys(again.put())) && again) {
            k3mb_sys = again;
            FWorkPanel->Tag = reinterpret_cast<std::intptr_t>(k3mb_sys.get());
        }
    }
    SendSys(K3mbSysCmd::Mode, 12);
    SendSys(K3mbSysCmd::Frame, 0);
    SendSys(K3mbSysCmd::Size, PanelSize());
    SendSys(K3mbSysCmd::Show, 1);
}

bool Tk3mb_Container::ApiUsable() const { return k3mb_api && k3mb_api->Status() >= 0; }

void Tk3mb_Container::WorkPanelResize() {
    if (!ApiUsable()) return;
    SendSys(K3mbSysCmd::Size, PanelSize());
    FWorkPanel->Update();
}

void Tk3mb_Container::ReleaseStore() {
    if (FWorkPanel) FWorkPanel->Tag = 0;
    k3mb_api.reset();
    k3mb_sys.reset();
    k3mb_App.reset();
    if (Fk3mb) Fk3mb->Setk3mb_Container(nullptr);
    Fk3mb.reset();
}

void Tk3mb_Container::LoadFirstFile() {
    if (!ApiUsable() || !FFileList || FFileList->empty()) return;
    k3mb_api->CloseAll();
    FAllOpened = false;
    FRefusedFile.clear();
    CurrentLoadIndex = 0;
    LoadFromFile((*FFileList)[0], 0);
}

void Tk3mb_Container::LoadFromFile(const std::string& fileName, std::int32_t Npl_File_X) {
    if (!ApiUsable()) return;
    TIplPtr<Ipl_Obj> name = NewString(*k3mb_api.get(), fileName);
    // a file the library refuses gets no event: the waiting ends with it at once
    if (!name || !ApiResultOk(k3mb_api->Open(name.get(), Npl_File_X))) FRefusedFile = fileName;
}

void Tk3mb_Container::LoadNextFile() {
    // an event beyond the list tells the owner nothing more
    if (FAllOpened) return;
    ++CurrentLoadIndex;
    if (FFileList && CurrentLoadIndex >= 0 && static_cast<std::size_t>(CurrentLoadIndex) < FFileList->size()) {
        LoadFromFile((*FFileList)[static_cast<std::size_t>(CurrentLoadIndex)], 1);
        return;
    }
    FAllOpened = true;
    if (FonK3mbFileOpened) FonK3mbFileOpened();
}

void Tk3mb_Container::WaitUntilOpened(std::chrono::milliseconds timeout) {
    if (FAllOpened || (k3mb_api && (!FFileList || FFileList->empty()))) return;
    if (!k3mb_api) throw EK3mbContainerError("Хранилище моделей не подключено");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (!FRefusedFile.empty())
            throw EK3mbContainerError(Format("Хранилище моделей не открыло файл \"%s\"", FRefusedFile));
        // a call of the API object lets the library deliver what it holds for this thread
        k3mb_api->Status();
        if (Dispatcher().IsMainThread()) Dispatcher().ProcessMessages();
        if (FAllOpened) return;
        if (!k3mb_api) throw EK3mbContainerError("Хранилище моделей отключилось во время загрузки");
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::size_t index = CurrentLoadIndex < 0 ? 0 : static_cast<std::size_t>(CurrentLoadIndex);
    const std::string file = FFileList && index < FFileList->size() ? (*FFileList)[index] : std::string();
    throw EK3mbContainerError(Format("Хранилище моделей не сообщило о загрузке файла \"%s\" за %d мс", file,
                                     static_cast<int>(timeout.count())));
}

bool Tk3mb_Container::SaveToQuorvel(const std::string& fn) {
    if (!k3mb_api) return false;
    auto failed = [](const char* step, std::int32_t answer) {
        ShowMessage(std::string(kExportError) + step + std::to_string(answer) + "\"");
        return false;
    };
    std::int32_t r = k3mb_api->ChkVersion(K3mbExportApiVersion);
    if (!ApiResultOk(r)) return failed("ChkVersion \"", r);
    TIplPtr<Ipl_Obj> ft1;
    r = k3mb_api->GetFactory(ft1.put());
    if (!ApiResultOk(r) || !ft1) return failed("GetFactory(ft1) \"", r);
    TIplPtr<Ipl_Obj> st0;
    r = k3mb_api->GetObject(Npl_IID_STR, st0.put());
    if (!ApiResultOk(r) || !st0) return failed("GetObject(Npl_IID_STR, Ipl_Obj(st0) \"", r);
    TIplPtr<Ipl_Obj> ft3;
    r = k3mb_api->GetObject(Npl_IID_FT3, ft3.put());
    if (!ApiResultOk(r) || !ft3) return failed("GetObject(Npl_IID_FT3, Ipl_Obj(ft3)) \"", r);
    const std::u16string wide = utf8::ToU16(fn);
    static_cast<Ipl_StrObj*>(st0.get())->ApiObjectSetText(wide.c_str(), static_cast<std::int32_t>(wide.size()));
    r = static_cast<Ipl_Exporter*>(ft3.get())->Export(st0.get(), 0);
    if (!ApiResultOk(r)) return failed("Код ошибки \"", r);
    return true;
}

}  // namespace cvp
