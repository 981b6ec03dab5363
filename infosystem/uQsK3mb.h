#pragma once
// `TQsK3mb`: the binding of models to the model-store library. One driver for the process; the
// model files of an object go to the library through a stream callback from the content cache,
// the object's elements are selected by their model link numbers and exported to the drawing
// file "{guid}.qvdr" of the cache, "content.ini" remembers which drawings are still valid, and
// the bus announces the finished file or the failure.
#include "infosystem/k3mb_com.h"
#include "infosystem/uQsObject.h"
#include "infrastructure/uSingletonTemplate.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

enum TQsk3mbInitState : std::int32_t {
    isOk,
    isDllNotFound,
    isDllLoadError,
    isDllInitFailed,
    isAPIEmpty,
    isAPINoMinimalVersion,
    isAPIDoesNotReady
};

// The drawing file that is ready (full path).
struct TQsK3mbExportToQuorvelNotify {
    std::string Value;
};
// An export that failed: the code (125-129, 123) and the path that was to be written.
struct TQsK3mbExportToQuorvelNotyfyError {
    std::int32_t ErrCode = 0;
    std::string Filename;
};

// May fill the export set (-3) itself; `done` true skips the element search.
using TonAddElementsToExport = std::function<void(Ipl_API* api, TQsObject* object, bool& done)>;

// The API version the binding needs.
inline constexpr std::int32_t K3mbBindingMinimalVersion = 835;

class TQsK3mb;

class Tk3mbDrv : public k3mb_drv {
public:
    // Loads the library from "k3mb" beside the program (else as the settings store names it)
    // and configures it for this binding.
    explicit Tk3mbDrv(TQsK3mb* binding);

protected:
    std::intptr_t drvEvt(std::intptr_t p1, std::intptr_t p2) override;
    std::intptr_t drvStm(std::intptr_t p1, std::intptr_t p2) override;

private:
    TQsK3mb* fQsK3mb;
};

// A stream over bytes held in memory, handed to the library.
class TQsDrvStream final : public Ipl_Stream2 {
public:
    explicit TQsDrvStream(std::string bytes) : src(std::move(bytes)) {}
    virtual ~TQsDrvStream() = default;

    std::int32_t QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t AddRef() override { return ++fRefs; }
    std::int32_t Release() override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
    std::int64_t Seek64(std::int64_t offset, std::int32_t origin) override;

private:
    std::string src;
    std::int64_t fPos = 0;
    std::int32_t fRefs = 1;
};

class TQsK3mb : public TSingletonOf<TQsK3mb> {
public:
    // Starts the export of the object's elements from its models of the content type (1 3D, 2 2D).
    // Raises code 122 when the library is unusable and 140 when the object has no such model.
    void ExportToQuorvel(TQsObject* object, TContentType contentType);
    void SetOnAddElementsToExport(TonAddElementsToExport handler) { fOnAddElementsToExport = std::move(handler); }

    TQsk3mbInitState InitState() const { return FInitState; }
    bool IsBusy() const { return isBusy; }
    // The content ids of the loaded file set, sorted and joined by blanks; empty when none.
    const std::string& CurrentContentId() const { return fCurrentContentId; }
    // How long an export waits for a running one before it gives that one up (default 60 s).
    void SetBusyTimeout(std::chrono::milliseconds timeout) { fBusyTimeout = timeout; }
    // Lets the library deliver the events it holds for this thread (a call of its API object).
    void ProcessLibraryEvents();
    // The drawing file of an object: "{cache}/{guid}.qvdr".
    static std::filesystem::path DrawingFileOf(const TQsObject& object);

private:
    friend class cvp::TSingleton;
    friend class Tk3mbDrv;
    TQsK3mb() = default;
    void Init() override;
    void Finalyze() override;

    void CreateDriver();
    void ReleaseLibraryObjects();
    void OpenFile(const std::string& contentId, std::int32_t mode);
    std::intptr_t FileLoaded();
    void Export();
    std::intptr_t SupplyStream(const char* fileName, Ipl_Stream2** stream);
    void WaitWhileBusy();
    // Ends the running export: not busy, and the error notification when code is not 0.
    void Finish(std::int32_t code);
    TIplPtr<Ipl_Obj> StringObject(const std::string& text);

    std::unique_ptr<Tk3mbDrv> k3mbDrv;
    TIplPtr<Ipl_API> k3mbApi;
    TIplPtr<Ipl_App> k3mbApp;
    TIplPtr<Ipl_Sys> k3mbSys;
    TQsObject* fQsObject = nullptr;  // not owned
    TContentType fContentType = 0;
    std::shared_ptr<TITList<std::string>> fContentIds;
    std::int32_t fCurrentFileIndex = 0;
    std::string fCurrentContentId;
    // The set being loaded; it becomes the loaded set only with its last load event.
    std::string fLoadingContentId;
    std::string fModelStr;
    std::filesystem::path fDrawingFile;
    bool isBusy = false;
    std::chrono::steady_clock::time_point fBusySince;
    std::chrono::milliseconds fBusyTimeout{60000};
    TQsk3mbInitState FInitState = isOk;
    TonAddElementsToExport fOnAddElementsToExport;
};

}  // namespace cvp
