/*
 * Lets the view commands drive a Qt view window by forwarding each IViewWindow call to the form or
 * its camera. The installed provider casts the view to TViewPortForm, points one shared adapter at
 * it and returns that adapter.
 */
#include "engine/commands/view/ViewWindowAdapter.h"

#include "engine/commands/view/ViewWindow.h"
#include "engine/views/FormViewPort.h"

namespace cvp {

namespace {

TBarSide SideOf(TViewPanelSide s) {
    switch (s) {
        case TViewPanelSide::Top: return TBarSide::Top;
        case TViewPanelSide::Left: return TBarSide::Left;
        case TViewPanelSide::Right: return TBarSide::Right;
        // Leaves the switch for the common return, so the function has a result for every value.
        case TViewPanelSide::Bottom: break;
    }
    return TBarSide::Bottom;
}

// Retargeted at each lookup; used at once by the caller.
class TViewPortWindow final : public IViewWindow {
public:
    // Set by the provider before the adapter is handed out; the methods use it without a test.
    TViewPortForm* F = nullptr;
    // The camera's flag has the opposite sense: wireframe true becomes SetMode(false).
    void SetWireframe(bool wireframe) override { F->Camera().SetMode(!wireframe); }
    void UndoChanges() override { F->Camera().UndoChanges(); }
    void RedoChanges() override { F->Camera().RedoChanges(); }
    void SetCenter(const TVector3D& pt) override { F->Camera().SetCenter(pt); }
    void ZoomByFence(const TFence& fence) override { F->Camera().ZoomByFence(fence); }
    TVector3D GetRealPoint(std::int32_t x, std::int32_t y, double depth) const override {
        return F->Camera().GetRealPoint(x, y, depth);
    }
    void DrawFenceOverlay(const TFence& fence, std::uint16_t pattern, std::uint8_t width) override {
        F->DrawFence(fence, pattern, width);
    }
    void SetToolBar(bool visible, TViewPanelSide side) override { F->SetToolBar(visible, SideOf(side)); }
    void SetScrollBars(bool visible) override { F->SetScrollBars(visible); }
    void ShowPopupMenu() override { F->ShowPopupMenu(); }
};

}  // namespace

void InstallViewWindowProvider() {
    SetViewWindowProvider([](IView* view) -> IViewWindow* {
        // There is one adapter for all views. After a lookup of view A and then of view B, the
        // pointer from the first lookup acts on B too, so it mustn't be kept.
        static TViewPortWindow window;
        auto* form = dynamic_cast<TViewPortForm*>(view);
        if (!form) return nullptr;
        window.F = form;
        return &window;
    });
}

}  // namespace cvp
