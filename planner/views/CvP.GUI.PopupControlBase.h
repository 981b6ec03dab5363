#pragma once
// `TPopupTreeControlBaseFrame`: the chooser of a base decision, from the project's applied
// general-solution variants (tick boxes shown, not read).
#include "planner/kit/CvP.Common.PopupTreeControl.h"

namespace cvp {

class TPopupTreeControlBaseFrame : public TCommonPopupTreeControlFrame {
    Q_OBJECT
public:
    explicit TPopupTreeControlBaseFrame(QWidget* parent = nullptr) : TCommonPopupTreeControlFrame(parent) {}
    void BuildTree(TCvPProject* AProject) override;
};

}  // namespace cvp
