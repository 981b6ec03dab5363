#pragma once
// `TPopupTreeControlTKFrame`: the chooser of a TK passport section, from the project's vocabulary of
// sections, sorted by name on every level.
#include "planner/kit/CvP.Common.PopupTreeControl.h"

namespace cvp {

class TCvPObject;

class TPopupTreeControlTKFrame : public TCommonPopupTreeControlFrame {
    Q_OBJECT
public:
    explicit TPopupTreeControlTKFrame(QWidget* parent = nullptr) : TCommonPopupTreeControlFrame(parent) {}
    // Prepares the tree before it drops down; the sections do not depend on the building.
    void Open(TCvPObject* ABuilding);
    void BuildTree(TCvPProject* AProject) override;

private:
    TCvPObject* FBuilding = nullptr;
};

}  // namespace cvp
