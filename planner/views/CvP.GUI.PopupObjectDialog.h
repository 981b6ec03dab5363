#pragma once
// `TPopupObjectDialogFrame`: adds one TK variant to one room. The engineer types its name and picks
// the room, the TK section and the base decision from three drop-down trees. Open it with
// `Execute(screenPos, project)` (it then lives on its own popup form and goes with it).
#include "planner/kit/CvP.Common.PopupDialog.h"
#include "planner/kit/CvP.Common.Popup.h"

#include <memory>

class QPlainTextEdit;

namespace cvp {

class ITavRoom;
class TPopupEdit;
class TPopupTreeControlBuildingsFrame;
class TPopupTreeControlTKFrame;
class TPopupTreeControlBaseFrame;

class TPopupObjectDialogFrame : public TPopupDialogFrame, public IPopupFrame {
    Q_OBJECT
public:
    explicit TPopupObjectDialogFrame(QWidget* AOwner = nullptr);
    ~TPopupObjectDialogFrame() override;

    void Execute(const QPoint& ScreenPos, TCvPProject* AProject) override;

    // Enables "OK" when the name is set and free in the chosen room and all three choices are made;
    // empties and disables the section while no room is chosen.
    void UpdateControls();
    // True unless the chosen room has a TK variant of the trimmed name.
    bool NameIsFree();

    QLabel* lblName = nullptr;
    QPlainTextEdit* edName = nullptr;
    QLabel* lblErrorName = nullptr;
    QLabel* lblType = nullptr;
    TPopupEdit* cbBuilding = nullptr;
    QLabel* lbSection = nullptr;
    TPopupEdit* cbSection = nullptr;
    QLabel* lbBase = nullptr;
    TPopupEdit* cbBase = nullptr;

    TPopupTreeControlBuildingsFrame* FBuildingTree = nullptr;
    TPopupTreeControlTKFrame* FTKTree = nullptr;
    TPopupTreeControlBaseFrame* FBaseTree = nullptr;

protected:
    void BeforeShow() override;
    void btnOkClick() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitPopup(TPopupEdit* edit);
    void CloseUp(TPopupEdit* edit);
    std::shared_ptr<ITavRoom> FRoom;
};

}  // namespace cvp
