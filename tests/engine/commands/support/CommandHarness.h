#pragma once
// The command test harness: a headless application with one drawing open and active, one view
// with a plain top-view camera whose region picks are answered from the elements of the open
// drawings, the element content layer for hovering, a manual clock, recording message boxes and
// file dialogs, and the undo journal of the active drawing. A command is driven as a user drives
// it, point by point, through the listener:
//
//   class MoveTest : public cvp::test::CommandTest {};
//   TEST_F(MoveTest, MovesTheLineByTwoPoints) {
//       TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});  // an element of the active drawing
//       KeyIn("Move");                                     // the key-in line, as typed
//       DataPoint({5, 0, 0});                              // a data click on the line: it is picked
//       DataPoint({5, 0, 0});                              // confirmed
//       DataPoint({5, 5, 0});                              // the move's first and second point
//       DataPoint({8, 5, 0});
//       ResetClick();                                      // the reset button ends it
//       EXPECT_EQ(Prompt(), "...");                        // the prompt line
//       EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"..."}));
//       Undo();                                            // as Ctrl+Z does
//   }
//
// The default command ("Selection Elements") is a command that waits until a test registers the
// real one, so that ending a command deactivates it as in the program.
//
// Model points map onto pixels of the view (PixelOf); a click carries the pixel and the model
// point. Picks find every element whose geometry passes within half the pick region of the pixel;
// a test may instead give the hits a pick answers (ScriptedHits, ScriptedElementHits).
#include "engine/app/ApplicationSupport.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/TopSnapView.h"
#include "engine/commands/view/ViewWindow.h"
#include "engine/views/ContentManager.h"
#include "platform/gl/GLRecorder.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvp::test {

// A view seen from above: pixel (x, y) is model (x, -y) times Upp, window depth d is model
// z = 100 - 200 d. Its picks are answered from the scene.
class TCommandView : public TFakeView, public TTopViewCamera, public IViewPicking, public IViewWindow {
public:
    explicit TCommandView(std::int32_t id, TViewKind kind = TViewKind::View3D);

    static constexpr double Upp = 0.1;
    struct TPixel {
        std::int32_t x = 0, y = 0;
    };
    static TPixel PixelOf(const TVector3D& p);
    static double DepthOf(double z) { return (100 - z) / 200; }

    // ISnapView
    std::vector<TSnapCandidate> SnapPick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                         std::int32_t maxCount) override;
    TVector3D PixelToModel(std::int32_t x, std::int32_t y, double depth) const override {
        return {x * Upp, -y * Upp, 100 - 200 * depth};
    }
    double UnitsPerPixel() const override { return Upp; }
    // The view's axes (towards the viewer, the screen's right, its up); a top view unless a test
    // sets others. Pixels keep mapping as in the top view.
    TVector3D ViewVector() const override { return Axes[2]; }
    TVector3D ViewXVector() const override { return Axes[0]; }
    TVector3D ViewYVector() const override { return Axes[1]; }
    std::array<TVector3D, 3> Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    bool SnapToGrid() const override { return TFakeView::SnapToGrid; }
    TVector2D GlobalPointToViewPoint(const TVector3D& pt) const override { return {pt.x / Upp, -pt.y / Upp}; }

    // IViewPicking: element mode names the top-level elements; construction mode answers nothing
    // here (construction picks go through SnapPick).
    TSelectionBuffer SelectRegion(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t maxCount,
                                  bool constructionMode, bool nearest) override;
    TFenceVolume CalcFenceVolume(std::int32_t, std::int32_t, std::int32_t, std::int32_t) const override { return {}; }
    void SetClipping(const TFrustumVolume& planes, bool on) override {
        ClipPlanes = planes;
        ClipOn = on;
    }
    void DrawFence(const TFence&, std::uint16_t, std::uint8_t) override { ++FencesDrawn; }
    void DrawLOrigin(const TVector3D&) override {}
    void SetDepthTest(bool) override {}

    // IViewWindow: records what is asked.
    void SetWireframe(bool w) override { Wireframe = w; }
    void UndoChanges() override { ++ViewUndos; }
    void RedoChanges() override { ++ViewRedos; }
    void SetCenter(const TVector3D& pt) override { Centers.push_back(pt); }
    void ZoomByFence(const TFence& f) override { ZoomFences.push_back(f); }
    TVector3D GetRealPoint(std::int32_t x, std::int32_t y, double depth) const override {
        return PixelToModel(x, y, depth);
    }
    void DrawFenceOverlay(const TFence&, std::uint16_t, std::uint8_t) override { ++FenceOverlays; }
    void SetToolBar(bool visible, TViewPanelSide side) override {
        ToolBarVisible = visible;
        ToolBarSide = side;
    }
    void SetScrollBars(bool visible) override { ScrollBars = visible; }
    void ShowPopupMenu() override { ++PopupMenus; }

    bool Wireframe = false;
    int ViewUndos = 0, ViewRedos = 0, FenceOverlays = 0, PopupMenus = 0;
    std::vector<TVector3D> Centers;
    std::vector<TFence> ZoomFences;
    bool ToolBarVisible = false, ScrollBars = false;
    TViewPanelSide ToolBarSide = TViewPanelSide::Bottom;

    // The top-level elements picks look at; by default those of every visible open drawing.
    std::function<std::vector<TPLElement*>()> Scene;
    std::optional<std::vector<TSnapCandidate>> ScriptedHits;
    std::optional<TSelectionBuffer> ScriptedElementHits;
    struct TPickCall {
        std::int32_t x, y, w, h, maxCount;
        bool construction;
    };
    std::vector<TPickCall> PickCalls;
    TFrustumVolume ClipPlanes{};
    bool ClipOn = false;
    int FencesDrawn = 0;

private:
    std::vector<TPLElement*> SceneElements() const;
};

class TCommandViewFactory final : public IViewFactory {
public:
    std::unique_ptr<IView> CreateView(TViewKind kind, std::int32_t viewId) override;
    std::vector<TCommandView*> Made;
};

CVP_DECLARE_EXCEPTION(EInjectedFault, Exception);

// A change of the drawing that fails half-way: the n-th before record of a changed or deleted
// element, the n-th save of a changed element or the n-th registration of a new one throws
// `EInjectedFault`. It counts the undo operations the drawing opened and closed meanwhile, so that
// a test sees none is left open. The drawing's own handlers keep running; they are put back when
// the fault goes.
class TFaultyDrawing {
public:
    enum TPoint { BeforeRecord, Save, Registration };
    TFaultyDrawing(TPLFile& file, TPoint at, int n);
    TFaultyDrawing(const TFaultyDrawing&) = delete;
    TFaultyDrawing& operator=(const TFaultyDrawing&) = delete;
    ~TFaultyDrawing();
    int Opened() const { return FOpened; }
    int Closed() const { return FClosed; }
    bool Thrown() const { return FThrown; }

private:
    void Count(TPoint point);

    TPLFile& FFile;
    TPoint FAt;
    int FLeft;
    int FOpened = 0, FClosed = 0;
    bool FThrown = false;
    TElementOperationEvent FStart;
    std::function<void(std::int32_t, TPLElement*&, bool&)> FSave;
    std::function<void(std::int32_t, std::unique_ptr<TPLElement>&)> FRegister;
    TOperationEvent FOpen, FClose;
};

class CommandTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TCADApplication& app() { return *App; }
    TCommandView& View() { return *FView; }
    TPLFile& Drawing();
    // A second drawing, opened beside the first; the first stays active unless activate is set.
    TPLFile& OpenSecondDrawing(bool activate);

    // The scene: registered in the active drawing; the drawing's own object is returned.
    TPLElement* Add(std::unique_ptr<TPLElement> e);
    TPLElement* AddLine(const TVector3D& a, const TVector3D& b);
    TPLElement* AddLineString(const std::vector<TVector3D>& pts);

    // Input, point by point.
    void KeyIn(const std::string& line);
    void DataPoint(const TVector3D& p, TShiftState shift = {});
    void ResetClick(const TVector3D& p = {});
    // A click at p with the pointer moved there first, or a reset where there is no point.
    void ClickOrReset(const std::optional<TVector3D>& p);
    void MoveTo(const TVector3D& p);
    void LeaveView();
    void Key(std::uint16_t key, TShiftState shift = {});
    void Wait(std::uint64_t ms) { Clock.Advance(ms); }
    void Undo();
    void Redo();
    // A repaint of the view: the commands' paint and after-paint handlers, drawn into a recorder.
    GLRecorder Paint();

    TPLCommand* Active() const;
    // A running command of that name (any priority), or null.
    TPLCommand* Running(const std::string& name) const;
    template <class T>
    T* RunningAs(const std::string& name) const {
        return dynamic_cast<T*>(Running(name));
    }
    template <class T>
    T* ActiveAs() const {
        return dynamic_cast<T*>(Active());
    }
    std::string Prompt() const;
    // The undo journal of the active drawing: the operations that can be undone, oldest first.
    std::vector<std::string> UndoJournal();
    // The active drawing as saved and read back: every live element's record, by id, and the
    // levels. (The saved file itself also holds the dead records that undo brings back and a
    // save counter, which differ by design.)
    std::string Saved();

    TCommandViewFactory CommandViews;
    std::unique_ptr<TElementsContentManager> ElementsLayer;
    TCommandView* FView = nullptr;
    std::int32_t FileId = -1;
};

}  // namespace cvp::test
