#pragma once
// `TCvPViewForm`: the planner's 3D view windows, the engine's view window in the planner's layout:
// Tahoma 11 pixels, a bottom bar 22 pixels high with its ten buttons 22 × 22 pixels at fixed places
// (settings 0, zoom window 26, fit all 50, fit selection 74, previous 98, next 122, projection 146,
// render mode 170, saved views 194, orientation 218), the drop-down buttons without the engine's corner triangle,
// the planner's own images on the bar and its menus, and a click on the projection button switching
// between parallel and perspective projection.
#include "engine/app/seams/ViewSeam.h"

#include <memory>

class QIcon;
class QWidget;

namespace cvp {

class TViewPortForm;
class TViewPortFactory;

// Gives an engine view window the planner's layout.
void ApplyCvPViewForm(TViewPortForm& AForm);
// The planner's image list of the bar and its menus, 20 images indexed as the engine's
// (`ViewImage`), 20 pixels (40 on dense screens); an empty icon outside 0..19.
QIcon CvPViewImage(int index);

// The views of the planner: the engine's, in the planner's layout.
class TCvPViewForm final : public IViewFactory {
public:
    explicit TCvPViewForm(bool AMultiSamplePossible, QWidget* AParent = nullptr);
    ~TCvPViewForm() override;
    std::unique_ptr<IView> CreateView(TViewKind AKind, std::int32_t AViewId) override;

private:
    std::unique_ptr<TViewPortFactory> FViews;
};

}  // namespace cvp
