/*
 * Keeps a list of menu items, shows the menu in a popup form of its own and, on a click, replaces
 * that form with the popup the item makes, handing on the screen position and the project given to
 * Execute.
 */
#include "planner/model/gui/CvP.Common.PopupMenu.h"

#include "planner/model/gui/CvP.Dialogs.h"

namespace cvp {

TPopupMenuFrame::TMenuItem::TMenuItem(TPopupMenuFrame* AOwner, std::string ACaption, std::string ADescription,
                                      TPopupFrameCreate APopupFrame)
    : Caption(std::move(ACaption)),
      Description(std::move(ADescription)),
      PopupFrame(std::move(APopupFrame)),
      FOwner(AOwner) {}

void TPopupMenuFrame::TMenuItem::Click() {
    // Made before the host closes. An item without a maker and a maker that returns null both end
    // in the message below.
    std::shared_ptr<IPopupFrame> popup = PopupFrame ? PopupFrame() : nullptr;
    QPoint at;
    // Position and project are copied to locals, so the code after ClosePopup touches neither the
    // menu nor its host.
    TCvPProject* project = FOwner->FProject;
    if (auto* host = qobject_cast<TPopupForm*>(FOwner->parentWidget())) {
        at = host->geometry().topLeft();
        host->ClosePopup();  // frees the host and this menu later, on the event loop
    }
    if (popup)
        popup->Execute(at, project);
    else
        ShowInfoMessage("Не определено окно для кнопки");
}

TPopupMenuFrame::TPopupMenuFrame(QWidget* AOwner) : TCommonCvPFrame(AOwner) {}

TPopupMenuFrame::~TPopupMenuFrame() = default;

TPopupMenuFrame::TMenuItem* TPopupMenuFrame::AddItem(const std::string& ACaption, const std::string& ADescription,
                                                     TPopupFrameCreate APopupFrame) {
    FMenu.push_back(std::make_unique<TMenuItem>(this, ACaption, ADescription, std::move(APopupFrame)));
    // The pointer stays valid as the menu grows, because the vector moves only the owning
    // pointers, not the items.
    return FMenu.back().get();
}

void TPopupMenuFrame::Execute(const QPoint& ScreenPos, TCvPProject* AProject) {
    // Kept for the items, which pass it to the popup they open.
    FProject = AProject;
    setVisible(true);
    auto* form = new TPopupForm();  // frees itself (and this frame) when it closes
    form->SetFrame(this);
    form->setGeometry(ScreenPos.x(), ScreenPos.y(), width() + 1, height() + 1);
    form->show();
}

}  // namespace cvp
