/*
 * Lets the command framework and the application object run headless: the fakes note what they are
 * told and answer from public fields a test fills in beforehand. The host ties them together,
 * lending its store, interface, clock, views and aids to the managers it owns and writing calls to
 * journals that tests compare. Time stands still until a test advances the clock, which then runs
 * timer handlers on the caller's stack. Elements and handles are plain structs passed under the
 * engine's pointer types, and the host alone turns them back to answer questions about them.
 */
#pragma once
// Test doubles of the CAD application core's seams: a recording user interface, a manual clock
// with timers, a camera-less view that records what is asked of it, and a host for the command
// framework that owns a listener, a command manager and a shortcuts manager over an in-memory
// settings store.
#include "engine/app/commands/CommandHost.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/app/seams/ViewSeam.h"
#include "platform/gl/GLBatch.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cvp::test {

// Dialogs return at once. Questions take their answers from the front of the Answers queue, while
// file dialogs keep returning the same NextFile until the test changes it.
class TRecordingUi final : public IAppUi {
public:
    struct TMessage {
        TMessageKind Kind;
        std::string Caption, Text;
        bool WithCancel = false;  // questions only
    };
    void ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) override {
        // WithCancel is left to its default of false, so only Ask can set it.
        Messages.push_back({kind, caption, text});
    }
    TMessageAnswer Ask(const std::string& caption, const std::string& text, bool withCancel) override {
        // The question is recorded before the queue is looked at, so a question nobody scripted
        // still shows up in Messages.
        Messages.push_back({TMessageKind::Confirmation, caption, text, withCancel});
        // With no answer queued the user is taken to cancel, so a test that expects a Yes has to
        // queue it first.
        if (Answers.empty()) return TMessageAnswer::Cancel;
        const TMessageAnswer a = Answers.front();
        Answers.pop_front();
        return a;
    }
    std::optional<std::string> OpenFileDialog(const std::string&, const std::string&, const std::string&) override {
        return NextFile;
    }
    // NextFiles when set, else NextFile alone.
    std::vector<std::string> OpenFilesDialog(const std::string& t, const std::string& f,
                                             const std::string& i) override {
        if (!NextFiles.empty()) return NextFiles;
        return IAppUi::OpenFilesDialog(t, f, i);
    }
    // The name NextFile as typed, given the dialog's default extension as the dialog gives it.
    std::optional<std::string> SaveFileDialog(const std::string& title, const std::string& filter,
                                              const std::string& initialPath, const std::string& defaultExt) override {
        // Recorded even when NextFile is empty, so a test can check the title, filter and
        // extension of a dialog that was then cancelled.
        SaveDialogs.push_back({title, filter, initialPath, defaultExt});
        if (!NextFile) return NextFile;
        return WithDefaultExtension(*NextFile, defaultExt);
    }
    // Positions of an earlier run are kept: ProgressPositions grows across runs until the test
    // clears it.
    void ShowProgress(const std::string& text, double minimum, double maximum, bool showPercent) override {
        ProgressCaption = text;
        ProgressMin = minimum;
        ProgressMax = maximum;
        ProgressPercent = showPercent;
        ProgressVisible = true;
    }
    void SetProgress(double position) override { ProgressPositions.push_back(position); }
    // Only the visible flag drops; caption, limits and percent flag stay readable after the work
    // has ended.
    void HideProgress() override { ProgressVisible = false; }
    void ProcessEvents() override {
        ++ProcessEventsCalls;
        // The hook runs after the count is raised, so a handler sees its own call counted. It lets
        // a test act in the middle of a long operation, for example to cancel it.
        if (OnProcessEvents) OnProcessEvents();
    }

    std::function<void()> OnProcessEvents;
    std::vector<TMessage> Messages;
    std::deque<TMessageAnswer> Answers;
    std::optional<std::string> NextFile;
    struct TSaveDialog {
        std::string Title, Filter, InitialPath, DefaultExt;
    };
    std::vector<TSaveDialog> SaveDialogs;
    std::vector<std::string> NextFiles;
    std::string ProgressCaption;
    double ProgressMin = 0, ProgressMax = 0;
    bool ProgressPercent = false;
    bool ProgressVisible = false;
    std::vector<double> ProgressPositions;
    int ProcessEventsCalls = 0;
};

// Timers fire when the test advances the clock; a timer freed leaves the clock's list itself.
class TManualClock final : public IClock {
public:
    // The caller owns the timer and the clock keeps only its address. The back pointer FClock ties
    // the two: the timer uses it to leave the list, and the clock nulls it when it goes first.
    class TTimer final : public ITimer {
    public:
        explicit TTimer(TManualClock* clock) : FClock(clock) {}
        ~TTimer() override {
            // FClock is null once the clock has been destroyed; there is then no list to leave.
            if (FClock) FClock->Forget(this);
        }
        // A copy would point at the clock without being in its list, so it would not fire.
        TTimer(const TTimer&) = delete;
        TTimer& operator=(const TTimer&) = delete;
        // The time already counted is kept. With 60 ms counted, changing the interval from 100 to
        // 50 makes the timer due at the next Advance, even one of 0 ms.
        void SetInterval(std::uint32_t ms) override { FInterval = ms; }
        std::uint32_t Interval() const override { return FInterval; }
        // Counting restarts even if the timer was already enabled: with an interval of 100 and 60
        // ms counted, SetEnabled(true) means another full 100 ms until it fires.
        void SetEnabled(bool e) override {
            FEnabled = e;
            FElapsed = 0;
        }
        bool Enabled() const override { return FEnabled; }
        void Advance(std::uint64_t ms) {
            // A zero interval must stop here, since the loop below would subtract nothing and not
            // end. Time that passes while the timer is disabled is not counted.
            if (!FEnabled || FInterval == 0) return;
            FElapsed += ms;
            // Fires once for each full interval and keeps the rest: with an interval of 100,
            // Advance(250) fires twice and leaves 50. FEnabled is tested again each round because
            // a handler may switch the timer off.
            while (FEnabled && FElapsed >= FInterval) {
                // Taken off before the handler runs, so a handler that restarts the timer through
                // SetEnabled keeps the zero count set there.
                FElapsed -= FInterval;
                if (OnTimer) OnTimer();
            }
        }

    private:
        friend class TManualClock;
        TManualClock* FClock;
        std::uint32_t FInterval = 0;
        bool FEnabled = false;
        std::uint64_t FElapsed = 0;
    };

    TManualClock() = default;
    TManualClock(const TManualClock&) = delete;
    TManualClock& operator=(const TManualClock&) = delete;
    ~TManualClock() override {
        // Timers may outlive the clock; clearing the pointer keeps their destructors from calling
        // Forget on a clock that is gone.
        for (TTimer* t : FTimers) t->FClock = nullptr;
    }

    double Now() const override { return FNow; }
    std::unique_ptr<ITimer> CreateTimer() override {
        auto t = std::make_unique<TTimer>(this);
        // A raw pointer beside the caller's unique_ptr; the timer's destructor takes it out again
        // through Forget.
        FTimers.push_back(t.get());
        return t;
    }
    // Moves the time on; the timers alive now fire for the elapsed intervals (a timer's handler
    // may free timers, its own included).
    void Advance(std::uint64_t ms) {
        // FNow counts days, and a day has 86400000 ms, so Advance(43200000) adds 0.5. The whole
        // step is added first, so handlers see the final time and not the moment they fell due.
        FNow += static_cast<double>(ms) / 86400000.0;
        // Handlers may create or free timers, which changes FTimers, so the loop walks a copy. A
        // timer created by a handler gets none of this step.
        const std::vector<TTimer*> alive = FTimers;
        // The live list is searched again before each timer because an earlier handler may have
        // freed it. Timers run one after another, not merged by due time: with intervals 10 and
        // 20, Advance(40) fires the first four times and then the second twice.
        for (TTimer* t : alive)
            if (std::find(FTimers.begin(), FTimers.end(), t) != FTimers.end()) t->Advance(ms);
    }
    // The address is only compared, so this can be called from the timer's destructor.
    void Forget(const ITimer* t) { std::erase(FTimers, t); }

    double FNow = 46000.5;  // 10.12.2025 12:00:00

private:
    std::vector<TTimer*> FTimers;
};

// Setters store their arguments and getters read the same public fields, so a test can both check
// what the application asked for and set up what the view reports.
class TFakeView : public IView {
public:
    explicit TFakeView(std::int32_t id, TViewKind kind = TViewKind::View3D) : FId(id), FKind(kind) {}

    TViewKind Kind() const override { return FKind; }
    std::int32_t ViewId() const override { return FId; }
    bool IsVisible() const override { return Visible; }
    bool Mode2D() const override { return Is2D; }
    void Repaint() override { ++Repaints; }
    void RepaintDynamics() override { ++DynamicRepaints; }
    void SetDepthByPoint(const TVector3D& pt) override { Depth = pt; }
    void SetPivotPoint(std::int32_t x, std::int32_t y) override { Pivot = {double(x), double(y)}; }
    TViewNavigationMode NavigationMode() const override { return Navigation; }
    void SetNavigation(TViewNavigationMode mode) override {
        Navigation = mode;
        NavigationLog.push_back(mode);
    }
    // Pixels = model x, y times Scale plus Offset.
    TVector2D GlobalPointToViewPoint(const TVector3D& pt) const override {
        // With Scale 2 and Offset (10, 5) the point (3, 4, 7) maps to pixel (16, 13). Depth is
        // ignored, and pixel y grows with model y.
        return {pt.x * Scale + Offset.x, pt.y * Scale + Offset.y};
    }
    void SetCursor(std::int32_t id) override { Cursor = id; }
    void SetHandlers(TViewHandlers h) override { Handlers = std::move(h); }
    void SetViewId(std::int32_t id) override { FId = id; }
    std::int32_t FileId() const override { return File; }
    void SetFile(std::int32_t id, const std::string& name) override {
        File = id;
        FileName = name;
    }
    std::string Caption() const override { return CaptionText; }
    void SetCaption(const std::string& c) override { CaptionText = c; }
    TPixelRect Bounds() const override { return BoundsRect; }
    void SetBounds(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) override {
        // Takes a position and a size but keeps edges: (10, 20, 100, 50) is stored as 10, 20, 110,
        // 70.
        BoundsRect = {l, t, l + w, t + h};
    }
    bool VisibleFlag() const override { return OwnVisible; }
    // Changes what IsVisible reports and leaves OwnVisible alone; VisibleFlag changes only when a
    // test writes OwnVisible.
    void SetShown(bool shown) override { Visible = shown; }
    void SetMode2D(bool v) override { Is2D = v; }
    void SetOrientationButtonEnabled(bool v) override { OrientationButton = v; }
    void SetGrid(const TViewGrid& g) override { Grid = g; }
    void SetSnapToGrid(bool v) override { SnapToGrid = v; }
    void SetOldVideo(bool v) override { OldVideo = v; }
    void ExpandDepth(const TRange3D& r, bool setDepth) override {
        // The last range replaces the former one; nothing is united here, so a test sees exactly
        // what was passed.
        DepthRange = r;
        DepthSet = setDepth;
    }
    void FitRange(const TRange3D& r, bool isClip) override {
        Fitted = r;
        FitClip = isClip;
        // The counter tells a repeated fit with the same range from no fit at all.
        ++Fits;
    }
    TViewOptions& ViewOptions() override { return Options; }
    TMatrix4x4D InvRotationMatrix() const override { return InvRotation; }
    TVector3D GripViewVector() const override { return ViewVector; }
    void MakeCurrent() override { ++MadeCurrent; }
    void DoneCurrent() override { ++DoneCurrentCount; }
    TMatrix4x4D ModelViewMatrix() const override { return ModelView; }
    void ShowSettingsDialog() override { ++SettingsShown; }
    std::int32_t QueryGPUFreeMemory(std::int32_t& total) override {
        total = GpuTotal;
        return GpuFree;
    }
    bool ContentsFrameState(TGLFrameState& state) override {
        // Without a frame the caller's state is left untouched and the result is false.
        if (Frame) state = *Frame;
        return Frame.has_value();
    }

    bool Visible = true;
    bool OwnVisible = true;
    TViewHandlers Handlers;
    std::int32_t File = -1;
    std::string FileName;
    std::string CaptionText;
    TPixelRect BoundsRect;
    bool OrientationButton = true;
    TViewGrid Grid;
    bool SnapToGrid = false;
    bool OldVideo = false;
    TRange3D DepthRange{};
    bool DepthSet = false;
    TRange3D Fitted{};
    bool FitClip = false;
    int Fits = 0;
    TViewOptions Options;
    TMatrix4x4D InvRotation = IdentityMatrix;
    TVector3D ViewVector{0, 0, -1};
    int MadeCurrent = 0;
    int DoneCurrentCount = 0;
    int SettingsShown = 0;
    std::int32_t GpuFree = -1, GpuTotal = 0;
    TMatrix4x4D ModelView = IdentityMatrix;
    // The frame state it tells (none: it cannot tell).
    std::optional<TGLFrameState> Frame;
    bool Is2D = false;
    int Repaints = 0;
    int DynamicRepaints = 0;
    TVector3D Depth;
    // Starts at (-1, -1), so a pivot set at pixel (0, 0) can be told from none set.
    TVector2D Pivot{-1, -1};
    TViewNavigationMode Navigation = vnNone;
    std::vector<TViewNavigationMode> NavigationLog;
    std::int32_t Cursor = 0;
    double Scale = 1;
    TVector2D Offset;

private:
    std::int32_t FId;
    TViewKind FKind;
};

// Makes fake views of every kind but the share view (a headless run has none).
class TFakeViewFactory final : public IViewFactory {
public:
    // The caller owns the view. A refused share view returns null and is not noted in Made.
    std::unique_ptr<IView> CreateView(TViewKind kind, std::int32_t viewId) override {
        if (kind == TViewKind::Share) return nullptr;
        auto v = std::make_unique<TFakeView>(viewId, kind);
        Made.push_back(v.get());
        return v;
    }
    // Raw pointers in order of creation, not owned; each is valid only while the owner keeps its
    // view.
    std::vector<TFakeView*> Made;
};

// A stand-in element for the framework's element questions.
struct TFakeElement {
    explicit TFakeElement(std::int32_t id = 0, TElementType kind = etLine, std::string name = {})
        : Id(id), Kind(kind), Name(std::move(name)) {}
    std::int32_t Id;
    TElementType Kind;
    std::string Name;
};
// The result is only a token: no TPLElement stands behind it, so it may be passed around and
// compared but must be read through Fake.
inline TPLElement* AsElement(TFakeElement& e) { return reinterpret_cast<TPLElement*>(&e); }
inline const TFakeElement& Fake(const TPLElement& e) { return reinterpret_cast<const TFakeElement&>(e); }

// Element may be null, which stands for a handle that belongs to no element.
struct TFakeHandle {
    THandleType Kind = htVertex;
    TFakeElement* Element = nullptr;
};
inline TPLHandle* AsHandle(TFakeHandle& h) { return reinterpret_cast<TPLHandle*>(&h); }

class TFakeSnap final : public ISnapAid {
public:
    void TentativePoint(IView*, TShiftState, std::int32_t x, std::int32_t y, const TVector3D& pt) override {
        ++Tentatives;
        LastPixel = {double(x), double(y)};
        LastPoint = pt;
    }
    bool ActiveSnapPoint(TVector3D& pt) const override {
        // pt keeps the caller's value when there is no snap point.
        if (!HasPoint) return false;
        pt = Point;
        return true;
    }
    int Tentatives = 0;
    TVector2D LastPixel;
    TVector3D LastPoint;
    bool HasPoint = false;
    TVector3D Point;
};

// Calls land in Log in order, so a test can check, say, that Reset came before Start.
class TFakeDrawAid final : public IDrawAid {
public:
    void Reset() override { Log.push_back("Reset"); }
    void Start() override { Log.push_back("Start"); }
    void SetKeyInPoint(bool v) override {
        KeyInPoint = v;
        Log.push_back(v ? "KeyIn on" : "KeyIn off");
    }
    std::vector<std::string> Log;
    bool KeyInPoint = false;
};

// Public fields are the switches a test sets and the journals it reads. The real managers are
// private and reached only through the interface.
class TFakeHost final : public ICommandHost {
public:
    const TRenderSettings& DrawRenderSettings() const override { return RenderSettings; }
    bool FileModifyMatrix(std::int32_t FileId, TMatrix4x4D& m) const override {
        const auto it = ModifyMatrices.find(FileId);
        // A file without an entry gives false and leaves m as it was, so no identity matrix is
        // supplied.
        if (it == ModifyMatrices.end()) return false;
        m = it->second;
        return true;
    }
    TRenderSettings RenderSettings;
    std::map<std::int32_t, TMatrix4x4D> ModifyMatrices;

    // The managers get references into this host while it is being built. They are declared last,
    // so the store, interface and clock exist before them and are destroyed after them.
    TFakeHost() : FShortCuts(Store, "\\Software\\Tavrel\\RuZovovez\\Settings"), FManager(*this), FListener(*this) {}

    TPLListener& Listener() override { return FListener; }
    TCommandManager& CommandManager() override { return FManager; }
    TShortCutsManager& ShortCutsManager() override { return FShortCuts; }
    IAppUi& Ui() override { return UiRec; }
    const IClock& Clock() const override { return ClockRec; }

    std::string DefaultCommand() const override { return DefaultLine; }
    TViewWorkMode ViewWorkMode() const override { return WorkMode; }
    bool HasActiveFile() const override { return ActiveFile; }
    bool TestModuleCode(const std::string& code) const override {
        // An empty code belongs to no module and passes even when Modules is empty; other codes
        // must match an entry exactly, case included.
        if (code.empty()) return true;
        for (const std::string& m : Modules)
            if (m == code) return true;
        return false;
    }
    bool CatalogConnected() const override { return Catalog; }
    bool ModelConnected() const override { return Model; }
    void SetBarItemStatus(const std::string& cmd, bool enabled) override { BarItems[cmd] = enabled; }
    void InsertErrorLogLine(const std::string& line) override { ErrLog.insert(ErrLog.begin(), line); }
    void SetErrorsExist() override { ErrorsExist = true; }
    std::vector<IView*> Views() const override {
        std::vector<IView*> v;
        // Lends bare pointers; ViewList keeps the ownership.
        for (const auto& p : ViewList) v.push_back(p.get());
        return v;
    }
    ISnapAid* Snapper() override { return SnapOn ? &Snap : nullptr; }
    IDrawAid* DrawAssistant() override { return DrawAidOn ? &DrawAid : nullptr; }
    bool SingleSelectedElement(std::int32_t& eid) override {
        // None or several selected gives false, and eid is not written.
        if (Selected.size() != 1) return false;
        eid = Selected[0]->Id;
        return true;
    }
    bool UndoActiveFile() override {
        Calls.push_back("Undo");
        return CanUndo;
    }
    bool RedoActiveFile() override {
        Calls.push_back("Redo");
        // Shares the switch with undo, so a test cannot let one succeed and the other fail.
        return CanUndo;
    }
    void ClearHandles() override { Calls.push_back("ClearHandles"); }
    bool FetchHandles(std::int32_t eid) override {
        // The journal text carries the id: element 7 gives "FetchHandles 7". The result follows
        // ElementStillExists, which lets a test play an element that has gone.
        Calls.push_back("FetchHandles " + std::to_string(eid));
        return ElementStillExists;
    }
    void SetFileTreeVariables(std::int32_t FileId) override {
        Calls.push_back("FileTreeVariables " + std::to_string(FileId));
    }
    void QueueFilterElementTask(std::int32_t FileId, std::int32_t EId) override {
        // File and element are joined by a colon: file 2, element 15 gives "FilterTask 2:15".
        Calls.push_back("FilterTask " + std::to_string(FileId) + ":" + std::to_string(EId));
    }
    bool CloudContentActive() const override { return CloudActive; }
    void DrawContentDynamics(IView*) override { Calls.push_back("ContentDynamics"); }
    std::vector<TPLElement*> SelectedElements() override {
        std::vector<TPLElement*> v;
        for (TFakeElement* e : Selected) v.push_back(AsElement(*e));
        return v;
    }
    std::int32_t ElementId(const TPLElement& e) const override { return Fake(e).Id; }
    TElementType ElementKind(const TPLElement& e) const override { return Fake(e).Kind; }
    std::string ElementTypeDisplayName(TElementType kind) const override {
        switch (kind) {
            case etPort: return "Порт";
            case etCell: return "Ячейка";
            // Any kind other than port and cell gets the line's name, so tests can rely on just
            // these three texts.
            default: return "Отрезок";
        }
    }
    std::string ElementName(const TPLElement& e) const override { return Fake(e).Name; }
    THandleType HandleKind(const TPLHandle& h) const override { return reinterpret_cast<const TFakeHandle&>(h).Kind; }
    TPLElement* HandleElement(const TPLHandle& h) const override {
        TFakeElement* e = reinterpret_cast<const TFakeHandle&>(h).Element;
        return e ? AsElement(*e) : nullptr;
    }
    void ApplyActiveStyles(TPLElement& e) override { Calls.push_back("Styles " + std::to_string(Fake(e).Id)); }

    TFakeView& AddView(std::int32_t id) {
        ViewList.push_back(std::make_unique<TFakeView>(id));
        // The reference stays valid when more views are added, because the vector moves the
        // unique_ptrs and not the views.
        return *ViewList.back();
    }

    TMemorySettingsStore Store;
    TRecordingUi UiRec;
    TManualClock ClockRec;
    std::string DefaultLine = "Selection Elements";
    TViewWorkMode WorkMode = vwAll;
    bool ActiveFile = true;
    std::vector<std::string> Modules;
    bool Catalog = false;
    bool Model = false;
    std::map<std::string, bool> BarItems;
    std::vector<std::string> ErrLog;  // newest first
    bool ErrorsExist = false;
    std::vector<std::unique_ptr<TFakeView>> ViewList;
    TFakeSnap Snap;
    bool SnapOn = false;
    TFakeDrawAid DrawAid;
    bool DrawAidOn = false;
    // Not owned: the test keeps these elements alive while they are selected.
    std::vector<TFakeElement*> Selected;
    bool CanUndo = true;
    bool ElementStillExists = true;
    bool CloudActive = false;
    std::vector<std::string> Calls;

private:
    // Keep these three after the public fields: members are built in order of declaration, and
    // FShortCuts takes Store in its constructor.
    TShortCutsManager FShortCuts;
    TCommandManager FManager;
    TPLListener FListener;
};

}  // namespace cvp::test
