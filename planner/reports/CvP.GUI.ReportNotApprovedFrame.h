#pragma once
// The report journal's section of the exported chapters that are not approved.
#include "planner/reports/CvP.GUI.ReportChapterFrame.h"

namespace cvp {

class TCvPReportNotApprovedFrame : public TCvPReportGridFrame {
public:
    explicit TCvPReportNotApprovedFrame(QWidget* owner = nullptr);
    // One numbered row per line, by building name in natural order .
    void FillData(TReportError& errors);
};

}  // namespace cvp
