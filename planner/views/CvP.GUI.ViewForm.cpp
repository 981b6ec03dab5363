/*
 * Wraps the engine's view factory: the engine creates each view, and a 3D view that is a
 * `TViewPortForm` then gets the planner's bar, font and images.
 */
#include "planner/views/CvP.GUI.ViewForm.h"

#include "engine/views/FormViewPort.h"

#include <QFont>
#include <QIcon>
#include <QToolButton>

namespace cvp {

QIcon CvPViewImage(int index) { return ViewImageOf("planner-view", index, 20); }

void ApplyCvPViewForm(TViewPortForm& AForm) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(false);
    AForm.setFont(font);
    TViewButtonLayout layout;
    layout.BarSize = 22;
    layout.ButtonSize = 22;
    // From 26 on the offsets step by 24, leaving 2 pixels between 22-pixel buttons; the first gap
    // is 4 (0 + 22 to 26).
    layout.Offsets = {0, 26, 50, 74, 98, 122, 146, 170, 194, 218};
    layout.PlainDropDowns = true;
    layout.Images = CvPViewImage;
    AForm.SetButtonLayout(layout);
    // The projection button switches the projection at a click; its menu stays in the view's popup.
    QToolButton* projection = AForm.Button(vpProjection);
    projection->setMenu(nullptr);
    projection->setPopupMode(QToolButton::DelayedPopup);
    // The projection is read at each click: 1 is passed when perspective is on, otherwise 2. With
    // the form as context, the connection ends with it.
    QObject::connect(projection, &QToolButton::clicked, &AForm,
                     [&AForm] { AForm.Camera().ChooseProjection(AForm.Camera().FViewOptions.Perspective ? 1 : 2); });
}

TCvPViewForm::TCvPViewForm(bool AMultiSamplePossible, QWidget* AParent)
    : FViews(std::make_unique<TViewPortFactory>(AMultiSamplePossible, AParent)) {}

TCvPViewForm::~TCvPViewForm() = default;

std::unique_ptr<IView> TCvPViewForm::CreateView(TViewKind AKind, std::int32_t AViewId) {
    std::unique_ptr<IView> view = FViews->CreateView(AKind, AViewId);
    // A null view fails the cast and is returned as it is.
    if (auto* form = dynamic_cast<TViewPortForm*>(view.get()); form && AKind == TViewKind::View3D)
        ApplyCvPViewForm(*form);
    return view;
}

}  // namespace cvp
