/*
 * Loads a drawing on a separate thread and hands the finished document to the thread that calls
 * Take. The reading thread talks only to TUi, which stores messages and progress under its own
 * lock; Take polls the progress and collects the messages at the end. A second lock guards the
 * drawings, which may arrive before or after the document exists. After a successful load the
 * thread waits until drawings are given or closed, so Take and the destructor close them before
 * they wait for the thread.
 */
#include "engine/app/application/DrawingReadAhead.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace cvp {

// The reading thread's user interface: keeps the messages, holds the progress, asks nothing.
class TDrawingReadAhead::TUi final : public IAppUi {
public:
    struct TProgress {
        bool Shown = false;
        std::string Text;
        double Minimum = 0, Maximum = 0, Position = 0;
        bool Percent = false;
    };

    void ShowMessage(TMessageKind kind, const std::string&, const std::string& text) override {
        std::lock_guard g(FLock);
        FSaid.push_back({true, false, kind, text});
    }
    void Log(bool error, const std::string& text) {
        std::lock_guard g(FLock);
        FSaid.push_back({false, error, TMessageKind::Information, text});
    }
    // Reading a drawing asks nothing; a question has no one to answer it on this thread.
    TMessageAnswer Ask(const std::string&, const std::string&, bool withCancel) override {
        return withCancel ? TMessageAnswer::Cancel : TMessageAnswer::No;
    }
    std::optional<std::string> OpenFileDialog(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFileDialog(const std::string&, const std::string&, const std::string&,
                                              const std::string&) override {
        return std::nullopt;
    }
    void ShowProgress(const std::string& text, double minimum, double maximum, bool showPercent) override {
        std::lock_guard g(FLock);
        // The position starts at the minimum, so a poll before the first step shows an empty bar.
        FProgress = {true, text, minimum, maximum, minimum, showPercent};
    }
    void SetProgress(double position) override {
        {
            std::lock_guard g(FLock);
            FProgress.Position = position;
        }
        // Called after FLock is released, so a slow callback does not hold up the thread that
        // polls Progress.
        if (OnProgress) OnProgress();
    }
    void HideProgress() override {
        std::lock_guard g(FLock);
        FProgress.Shown = false;
    }
    void ProcessEvents() override {}

    TProgress Progress() const {
        std::lock_guard g(FLock);
        return FProgress;
    }
    std::vector<TSaid> TakeSaid() {
        std::lock_guard g(FLock);
        return std::move(FSaid);
    }

    std::function<void()> OnProgress;

private:
    mutable std::mutex FLock;
    std::vector<TSaid> FSaid;
    TProgress FProgress;
};

TDrawingReadAhead::TDrawingReadAhead(std::string path, bool readOnly, std::int32_t fileId,
                                     std::function<void()> onProgress)
    : FPath(std::move(path)), FReadOnly(readOnly), FFileId(fileId), FUi(std::make_unique<TUi>()) {
    // Set before the thread starts, because SetProgress reads it without the lock.
    FUi->OnProgress = std::move(onProgress);
    // The kinds the application registers are there before the thread creates elements.
    TCADApplication::RegisterElementKinds();
    // The async policy is needed: a deferred task would never become ready, and the loop in Take
    // would not end.
    FRead = std::async(std::launch::async, [this] {
        TRead r;
        auto doc = std::make_unique<TPLFile>(ft3D, FUi.get());
        doc->ToLogProcedure = [ui = FUi.get()](const std::string& s) { ui->Log(false, s); };
        doc->ToErrorLogProcedure = [ui = FUi.get()](const std::string& s) { ui->Log(true, s); };
        doc->SetFileId(FFileId);
        doc->FollowLoadWithBatches();
        {
            // Publishing the document and checking for drawings under one lock leaves no gap:
            // drawings given earlier are taken from FDrawings here, later ones go straight to the
            // document through FFollowing.
            std::lock_guard g(FDrawingsLock);
            FFollowing = doc.get();
            if (FDrawingsGiven) doc->FollowDrawings(std::move(FDrawings));
        }
        bool read = false;
        try {
            read = doc->LoadFromFile(FPath, FReadOnly, true);
        } catch (...) {
            // Clears FFollowing before the document is destroyed by the unwinding; the exception
            // then travels through the future to Take.
            EndFollowing(*doc, false);
            throw;
        }
        EndFollowing(*doc, read);
        if (read) r.Doc = std::move(doc);
        return r;
    });
}

TDrawingReadAhead::~TDrawingReadAhead() {
    // Without this a thread that has loaded its file would wait for drawings forever, and the wait
    // below with it. After Take the future is no longer valid and there is nothing to wait for.
    CloseDrawings();
    if (FRead.valid()) FRead.wait();
}

void TDrawingReadAhead::DrawWith(std::vector<TDocumentDrawing> drawings) {
    {
        std::lock_guard g(FDrawingsLock);
        // A second call, or one after the drawings were closed, drops its drawings.
        if (FDrawingsClosed || FDrawingsGiven) return;
        FDrawingsGiven = true;
        if (FFollowing)
            FFollowing->FollowDrawings(std::move(drawings));
        else
            FDrawings = std::move(drawings);
    }
    FDrawingsChanged.notify_all();
}

void TDrawingReadAhead::CloseDrawings() {
    {
        std::lock_guard g(FDrawingsLock);
        FDrawingsClosed = true;
    }
    FDrawingsChanged.notify_all();
}

void TDrawingReadAhead::EndFollowing(TPLFile& doc, bool read) {
    {
        std::unique_lock l(FDrawingsLock);
        // A failed load skips the wait, since its document is not handed over.
        if (read) FDrawingsChanged.wait(l, [this] { return FDrawingsGiven || FDrawingsClosed; });
        // Closed and cleared under the same lock, so a late DrawWith cannot reach a document that
        // is being finished or has been handed over.
        FDrawingsClosed = true;
        FFollowing = nullptr;
    }
    // Runs outside the lock, so DrawWith and CloseDrawings do not block while the batches
    // complete.
    doc.FinishFollowedBatches();
}

TDrawingReadAhead::TRead TDrawingReadAhead::Take(IAppUi& ui) {
    CloseDrawings();
    bool shown = false;
    // Wakes about every 10 ms to pass on progress and process events. ShowProgress and
    // HideProgress are called only when the polled state changes, so a progress that starts and
    // ends between two polls is not shown.
    while (FRead.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const TUi::TProgress p = FUi->Progress();
        if (p.Shown && !shown) ui.ShowProgress(p.Text, p.Minimum, p.Maximum, p.Percent);
        if (p.Shown) ui.SetProgress(p.Position);
        if (!p.Shown && shown) ui.HideProgress();
        shown = p.Shown;
        ui.ProcessEvents();
    }
    // Comes before get, which may throw, so the progress does not stay on the screen after a
    // failed reading.
    if (shown) ui.HideProgress();
    TRead r = FRead.get();
    r.Said = FUi->TakeSaid();
    // The document reports to the application from now on; the caller binds it.
    if (r.Doc) {
        // Both procedures hold a bare pointer to FUi, which dies with this object while the
        // document lives on with the caller.
        r.Doc->ToLogProcedure = nullptr;
        r.Doc->ToErrorLogProcedure = nullptr;
        r.Doc->SetUi(nullptr);
    }
    return r;
}

}  // namespace cvp
