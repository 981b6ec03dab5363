#pragma once
// `TPopupTreeControlBuildingsFrame`: the room chooser of a popup edit, over a building tree. Only a
// room (a node without children) closes the drop-down with acceptance.
#include "planner/kit/CvP.Common.PopupControl.h"

namespace cvp {

class TBuildingTreeFrame;
class TCvPObject;
class TCvPProject;

class TPopupTreeControlBuildingsFrame : public TCommonPopupControlFrame {
    Q_OBJECT
public:
    explicit TPopupTreeControlBuildingsFrame(QWidget* AOwner = nullptr);

    // The node accepted last (building, floor or room object), or null.
    TCvPObject* Selected() const { return FSelected; }
    TBuildingTreeFrame* Buildings = nullptr;

    QString GetDisplayText() override;
    void StoreSelection() override;
    // A click or Enter: accepts a focused node without children.
    void Choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCvPObject* FSelected = nullptr;
};

}  // namespace cvp
