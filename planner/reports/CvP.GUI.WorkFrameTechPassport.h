#pragma once
// `TCvPGUIWorkFrameTechPassport`: the work frame of a technical-passport node: a tool bar of three
// buttons, none of which has an action yet (the export is disabled).
#include "planner/views/CvP.Common.WorkFrame.h"

class QToolBar;
class QToolButton;

namespace cvp {

class TCvPGUIWorkFrameTechPassport : public TCvPCommonWorkFrame {
    Q_OBJECT
public:
    explicit TCvPGUIWorkFrameTechPassport(QWidget* parent = nullptr);
    QToolBar* Tools = nullptr;
    QToolButton* btnBaseDecisionAdjust = nullptr;
    QToolButton* btnChapterControl = nullptr;
    QToolButton* btnExportTechPlan = nullptr;
};

}  // namespace cvp
