#include "infosystem/uQsK3mb.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsExceptionManager.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace cvp {

namespace {

constexpr const char* kSrc = "TQsK3mb";
constexpr std::int32_t kBindingSysKind = 6;
constexpr std::uint32_t kBindingConfigWord = 11;
constexpr std::int32_t kModeFirstFile = 0;
constexpr std::int32_t kModeNextFile = 4;
constexpr auto kWaitStep = std::chrono::milliseconds(5);

std::uint32_t RegisteredAppId() {
    for (TRootKey root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        try {
            TRegistry reg;
            reg.SetRootKey(root);
            if (reg.OpenKeyReadOnly(K3mbClassKey) && reg.ValueExists(K3mbAppIdValue))
                return static_cast<std::uint32_t>(reg.ReadInteger(K3mbAppIdValue));
        } catch (const ERegistryException&) {}
    }
    return 0;
}

// Removes every ".k3mb" from a file name the library asks for.
std::string ContentIdOf(std::string name) {
    static const std::string ext = ".k3mb";
    for (std::size_t at; (at = name.find(ext)) != std::string::npos;) name.erase(at, ext.size());
    return name;
}

}  // namespace

// ---- the driver -------------------------------------------------------------------------------

Tk3mbDrv::Tk3mbDrv(TQsK3mb* binding) : fQsK3mb(binding) {
    appId = RegisteredAppId();
    LoadLibraryFrom(ProgramLibraryFolder());
    Create(0, kBindingSysKind, kBindingConfigWord, 0);
}

std::intptr_t Tk3mbDrv::drvEvt(std::intptr_t p1, std::intptr_t p2) {
    if (p1 == K3mbEvtFile) return p2 == K3mbEvtFileLoaded ? fQsK3mb->FileLoaded() : 0;
    return k3mb_drv::drvEvt(p1, p2);
}

std::intptr_t Tk3mbDrv::drvStm(std::intptr_t p1, std::intptr_t p2) {
    return fQsK3mb->SupplyStream(reinterpret_cast<const char*>(p1), reinterpret_cast<Ipl_Stream2**>(p2));
}

// ---- the stream -------------------------------------------------------------------------------

std::int32_t TQsDrvStream::QueryInterface(const TGUID& iid, void** obj) {
    if (!obj) return K3MB_E_NOINTERFACE;
    if (iid == IID_IInterface || iid == IID_Ipl_Stream || iid == IID_Ipl_Stream2) {
        *obj = static_cast<Ipl_Stream2*>(this);
        AddRef();
        return K3MB_S_OK;
    }
    *obj = nullptr;
    return K3MB_E_NOINTERFACE;
}

std::int32_t TQsDrvStream::Release() {
    const std::int32_t left = --fRefs;
    if (left == 0) delete this;
    return left;
}

std::int32_t TQsDrvStream::Read(void* buffer, std::int32_t count) {
    if (!buffer || count <= 0) return 0;
    const std::int64_t left = static_cast<std::int64_t>(src.size()) - fPos;
    const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(count, left));
    std::copy_n(src.data() + fPos, n, static_cast<char*>(buffer));
    fPos += n;
    return static_cast<std::int32_t>(n);
}

std::int32_t TQsDrvStream::Seek(std::int32_t offset, std::int32_t origin) {
    return static_cast<std::int32_t>(Seek64(offset, origin));
}

std::int64_t TQsDrvStream::Seek64(std::int64_t offset, std::int32_t origin) {
    const std::int64_t base = origin == 0 ? 0 : origin == 1 ? fPos : static_cast<std::int64_t>(src.size());
    if (origin < 0 || origin > 2) return -1;
    fPos = std::clamp<std::int64_t>(base + offset, 0, static_cast<std::int64_t>(src.size()));
    return fPos;
}

// ---- the binding ------------------------------------------------------------------------------

void TQsK3mb::Init() {
    fCurrentContentId.clear();
    CreateDriver();
    isBusy = false;
}

void TQsK3mb::Finalyze() {
    ReleaseLibraryObjects();
    k3mbDrv.reset();
    fContentIds.reset();
}

void TQsK3mb::ReleaseLibraryObjects() {
    k3mbApp.reset();
    k3mbSys.reset();
    k3mbApi.reset();
}

void TQsK3mb::CreateDriver() {
    FInitState = isOk;
    k3mbDrv = std::make_unique<Tk3mbDrv>(this);
    switch (k3mbDrv->state) {
        case K3mbStateConfigRefused: FInitState = isDllInitFailed; break;
        case K3mbStateEntryMissing: FInitState = isDllLoadError; break;
        case K3mbStateLibraryNotFound: FInitState = isDllNotFound; break;
        default: break;
    }
    if (FInitState == isOk && k3mbDrv->state == 0) {
        if (!k3mbDrv->get_api()) {
            FInitState = isAPIEmpty;
        } else {
            k3mbApi = k3mbDrv->api;
            if (k3mbApi->ChkVersion(K3mbBindingMinimalVersion) <= 0) {
                FInitState = isAPINoMinimalVersion;
            } else if (k3mbApi->Status() < 0) {
                FInitState = isAPIDoesNotReady;
            } else {
                k3mbApi->GetApp(k3mbApp.put());
                k3mbApi->GetSys(k3mbSys.put());
                if (k3mbApp) k3mbApp->Start(14);
            }
        }
    }
    if (FInitState != isOk) ReleaseLibraryObjects();
    if (FInitState != isOk)
        Log::Warning(kSrc, Format("Библиотека k3mb недоступна (состояние %d)", static_cast<int>(FInitState)));
}

std::filesystem::path TQsK3mb::DrawingFileOf(const TQsObject& object) {
    return GetCacheFileName(object.guidText(), "qvdr");
}

void TQsK3mb::ProcessLibraryEvents() {
    if (k3mbApi) k3mbApi->Status();
}

void TQsK3mb::WaitWhileBusy() {
    while (isBusy) {
        ProcessLibraryEvents();
        if (!isBusy) break;
        if (std::chrono::steady_clock::now() - fBusySince > fBusyTimeout) {
            // the library never answered the running export: give it up, forget what it loaded
            Log::Warning(kSrc, Format("Загрузка модели не завершилась за %d мс; экспорт прерван",
                                      static_cast<int>(fBusyTimeout.count())));
            fCurrentContentId.clear();
            fLoadingContentId.clear();
            Finish(QsErrorCode::K3mbWrongStatus);
            break;
        }
        std::this_thread::sleep_for(kWaitStep);
    }
}

void TQsK3mb::ExportToQuorvel(TQsObject* object, TContentType contentType) {
    auto& errors = TQsExceptionManager::GetInstance();
    if (FInitState != isOk) {
        errors.RaiseException(QsErrorCode::K3mbNoApiInstance);
        return;
    }
    const std::string modelStr = contentType == 2 ? object->modelId2d() : object->modelId3d();
    if (modelStr.empty()) {
        errors.RaiseException(QsErrorCode::K3mbNoModelId);
        return;
    }
    WaitWhileBusy();

    fModelStr = modelStr;
    fContentIds = std::make_shared<TITList<std::string>>();
    fQsObject = object;
    fContentType = contentType;
    fDrawingFile = DrawingFileOf(*object);
    const std::shared_ptr<ITList<TFileContent*>> files = object->GetModelFileContents(contentType);
    std::vector<std::string> sorted;
    bool allFromCash = true;
    for (TFileContent* file : *files) {
        fContentIds->AddItem(file->guidText());
        sorted.push_back(file->guidText());
        allFromCash = allFromCash && file->fromCash();
    }
    std::sort(sorted.begin(), sorted.end());

    bool upToDate = false;
    if (allFromCash) {
        std::error_code ec;
        upToDate = std::filesystem::exists(fDrawingFile, ec);
    } else {
        // a file came anew: every drawing made from this model set is stale
        std::unique_ptr<TCustomIniFile> ini = OpenContentIni();
        for (const std::string& guid : ini->ReadSection(fModelStr)) {
            if (!QsIsSafeContentId(guid)) continue;
            std::error_code ec;
            std::filesystem::remove(GetCacheFileName(guid, "qvdr"), ec);
        }
        ini->EraseSection(fModelStr);
        for (TFileContent* file : *files) file->SetFromCash(true);
        // a file downloaded anew keeps its id: what the library holds may be its older version
        fCurrentContentId.clear();
    }
    if (upToDate) {
        MessageBus().Send(TQsK3mbExportToQuorvelNotify{fDrawingFile.string()});
        return;
    }
    if (fContentIds->count() == 0) {
        // nothing to load: the export finds no element
        isBusy = true;
        Finish(QsErrorCode::K3mbNoElementByUid);
        return;
    }

    isBusy = true;
    fBusySince = std::chrono::steady_clock::now();
    std::string joined;
    for (const std::string& id : sorted) joined += (joined.empty() ? "" : " ") + id;
    if (joined != fCurrentContentId) {
        fCurrentContentId.clear();
        fLoadingContentId = joined;
        fCurrentFileIndex = 0;
        OpenFile(fContentIds->list()[0], kModeFirstFile);
    } else {
        Export();
    }
}

TIplPtr<Ipl_Obj> TQsK3mb::StringObject(const std::string& text) {
    Ipl_Obj* raw = nullptr;
    if (!k3mbApi || k3mbApi->GetObject(Npl_IID_STR, &raw) <= 0 || !raw) return {};
    TIplPtr<Ipl_StrObj> str = IplAs<Ipl_StrObj>(raw);
    const std::u16string wide = utf8::ToU16(text);
    str->ApiObjectSetText(wide.data(), static_cast<std::int32_t>(wide.size()));
    return TIplPtr<Ipl_Obj>(static_cast<Ipl_Obj*>(str.detach()));
}

void TQsK3mb::OpenFile(const std::string& contentId, std::int32_t mode) {
    TIplPtr<Ipl_Obj> name = StringObject(contentId + ".k3mb");
    if (!name || k3mbApi->Open(name.get(), mode) <= 0) {
        // the library refused the file: no load event follows, so the export ends here
        Log::Warning(kSrc, Format("Файл модели %s не загружен", contentId));
        fLoadingContentId.clear();
        Finish(QsErrorCode::K3mbWrongStatus);
    }
}

std::intptr_t TQsK3mb::FileLoaded() {
    if (!isBusy || fLoadingContentId.empty() || !fContentIds) return 0;
    try {
        ++fCurrentFileIndex;
        if (fCurrentFileIndex < fContentIds->count()) {
            OpenFile(fContentIds->list()[static_cast<std::size_t>(fCurrentFileIndex)], kModeNextFile);
        } else {
            fCurrentContentId = std::exchange(fLoadingContentId, {});
            Export();
        }
    } catch (const std::exception& e) {
        // nothing may leave through the library's frames
        Log::CaughtException(kSrc, e);
        Finish(QsErrorCode::K3mbSaveFailed);
    }
    return 1;
}

void TQsK3mb::Export() {
    isBusy = true;
    std::int32_t code = 0;
    auto set = [&](std::int32_t number) {
        Ipl_Obj* raw = nullptr;
        k3mbApi->GetSet(number, &raw);
        return IplAs<Ipl_Set>(raw);
    };
    TIplPtr<Ipl_Set> exportSet = set(K3mbSet::Export);
    if (exportSet) exportSet->Clear();
    bool done = false;
    if (fOnAddElementsToExport) fOnAddElementsToExport(k3mbApi.get(), fQsObject, done);
    if (!done) {
        Ipl_Obj* raw = nullptr;
        k3mbApi->GetFinder(&raw);
        TIplPtr<Ipl_Finder> finder = IplAs<Ipl_Finder>(raw);
        if (!finder) {
            code = QsErrorCode::K3mbNoFoundInterface;
        } else {
            const std::shared_ptr<ITList<int64_t>> links = fQsObject->GetModelLinks(fContentType);
            TIplPtr<Ipl_Set> work = set(K3mbSet::Work);
            if (work) work->Clear();
            finder->SetTarget(K3mbSet::Work);
            raw = nullptr;
            k3mbApi->GetObject(Npl_IID_INTARR, &raw);
            TIplPtr<Ipl_IntArr> ids = IplAs<Ipl_IntArr>(raw);
            if (!ids) {
                code = QsErrorCode::K3mbNoIdxInterface;
            } else {
                ids->Resize(0, links->count());
                std::int32_t* data = ids->Data();
                std::int32_t i = 0;
                for (int64_t link : *links) data[i++] = static_cast<std::int32_t>(link);
                finder->SelectIds(ids.get());
                if (work) work->CopyTo(K3mbSet::Export);
            }
        }
    }
    if (code == 0) {
        if (!exportSet || exportSet->Count() <= 0) {
            code = QsErrorCode::K3mbNoElementByUid;
        } else {
            TIplPtr<Ipl_Obj> path = StringObject(fDrawingFile.string());
            Ipl_Obj* raw = nullptr;
            k3mbApi->GetFactory(&raw);
            TIplPtr<Ipl_Obj> factory(raw);
            raw = nullptr;
            k3mbApi->GetObject(Npl_IID_FT3, &raw);
            TIplPtr<Ipl_Exporter> exporter = IplAs<Ipl_Exporter>(raw);
            if (!exporter) {
                code = QsErrorCode::K3mbNoFactoryInterface;
            } else if (!path || exporter->Export(path.get(), 0) <= 0) {
                code = QsErrorCode::K3mbSaveFailed;
            } else {
                WriteModelDrawingProcessed(fModelStr, fQsObject->guidText(), false);
                std::error_code ec;
                if (std::filesystem::exists(fDrawingFile, ec)) {
                    isBusy = false;
                    MessageBus().Send(TQsK3mbExportToQuorvelNotify{fDrawingFile.string()});
                } else {
                    code = QsErrorCode::K3mbSaveFailed;
                }
            }
        }
    }
    Finish(code);
}

void TQsK3mb::Finish(std::int32_t code) {
    isBusy = false;
    if (code != 0) MessageBus().Send(TQsK3mbExportToQuorvelNotyfyError{code, fDrawingFile.string()});
}

std::intptr_t TQsK3mb::SupplyStream(const char* fileName, Ipl_Stream2** stream) {
    if (!fileName || !stream) return -1;
    try {
        const std::string id = ContentIdOf(fileName);
        std::filesystem::path path;
        {
            TOstrandGuard g;
            TFileContent* content = Ostrand().FindFileContent(id);
            if (!content) return -1;
            path = content->fileFullName();
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) return -1;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        *stream = new TQsDrvStream(std::move(bytes).str());
        return 1;
    } catch (const std::exception& e) {
        Log::CaughtException(kSrc, e);
        return -1;
    }
}

}  // namespace cvp
