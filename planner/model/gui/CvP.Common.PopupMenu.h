#pragma once
// `TPopupMenuFrame`: a popup menu whose items each open a further popup frame or dialog in its
// place. Derived menus add their buttons and tie each to an item made with `AddItem`.
#include "planner/kit/CvP.Common.Frame.h"
#include "planner/kit/CvP.Common.Popup.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TCvPProject;

// Makes the popup to open, or nothing.
using TPopupFrameCreate = std::function<std::shared_ptr<IPopupFrame>()>;

class TPopupMenuFrame : public TCommonCvPFrame, public IPopupFrame {
public:
    class TMenuItem {
    public:
        TMenuItem(TPopupMenuFrame* AOwner, std::string ACaption, std::string ADescription,
                  TPopupFrameCreate APopupFrame);
        // Closes the hosting popup and opens the item's popup at the menu's place; without one,
        // tells the user that the button has no window.
        void Click();

        std::string Caption;
        std::string Description;
        TPopupFrameCreate PopupFrame;

    private:
        TPopupMenuFrame* FOwner;
    };

    explicit TPopupMenuFrame(QWidget* AOwner = nullptr);
    ~TPopupMenuFrame() override;

    TMenuItem* AddItem(const std::string& ACaption, const std::string& ADescription, TPopupFrameCreate APopupFrame);
    const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return FMenu; }
    TCvPProject* Project() const { return FProject; }
    // Shows the menu on a new popup form at the screen point (not modal).
    void Execute(const QPoint& ScreenPos, TCvPProject* AProject) override;

private:
    std::vector<std::unique_ptr<TMenuItem>> FMenu;
    TCvPProject* FProject = nullptr;
};

}  // namespace cvp
