#pragma once
// The view actions: refresh, draw mode, fit, fit selection, view undo and redo, set centre, create,
// delete, show and hide, arrange, the popup menu and the grid lock; and the command "View
// ZoomWindow" (`TZoomWindowCommand`), with which the user drags a rectangle in a view and the view
// zooms to it. Views are addressed by "ALL" or by a view number.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cvp {

class TCADApplication;
class TCommandManager;

// The fence of a dragged rectangle, grown to the view's aspect ratio (width over height) about its
// middle; the corners' pixels (left, top, right, bottom) in ViewRect.
TPixelRect ZoomFenceRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, double aspect);

// The views a word addresses: every view for "all" (any case), else the view of that number.
std::vector<IView*> AddressedViews(TCADApplication& app, const std::string& word);

// The corner the zoom window waits for: the first one (a cross-hair follows the pointer), then the
// opposite one, which zooms the view to the rectangle.
enum class TZoomStep { FirstCorner, SecondCorner };

class TZoomWindowCommand final : public TPLCommand {
public:
    TZoomWindowCommand();
    ~TZoomWindowCommand() override;

    bool IsStarted() const { return FStep == TZoomStep::SecondCorner; }
    TZoomStep Step() const { return FStep; }
    const TFence& Fence() const { return FNC; }
    IView* vp = nullptr;

private:
    void Activate();
    void MouseMove(IView* view, std::int32_t x, std::int32_t y);
    void DataClick(IView* view, std::int32_t x, std::int32_t y);
    void DrawDynamics(IView* view);
    void Reset();
    void CalcFence();

    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TZoomStep FStep = TZoomStep::FirstCorner;
    bool FActivated = false;
    TFence FNC;
    std::string ac_desc, ac_prompt;
    commands::TCursorStack FCursors;  // the cursors it pushed
};

void RegisterViewPortCommands(TCommandManager& cm);

}  // namespace cvp
