#pragma once
// `TTableWasteFlowPropertiesDialog`: the radiation ranges of a waste flow for a TK variant — one
// block of rows per radiation environment, a row per radionuclide type with its range ("От",
// "До"), the isotope for ranges computed by algorithm A. Drawn in the tables' dark look. At most
// one per process, shown modally; closing frees it.
#include "planner/kit/CvP.Common.BaseForm.h"

#include <string>

class QPushButton;
class QTreeWidget;

namespace cvp {

class TCvPTKFlow;
class TCvPWasteFlow;
class TCvPWasteFlowRadiationRanges;
class TTableElementsFrame;

class TTableWasteFlowPropertiesDialog : public TCommonCvPBaseForm {
    Q_OBJECT
public:
    // Column indexes of `View` ("Значение" is drawn over "От" and "До").
    enum { columnFeature, columnKind, columnIsotop, columnValue, columnFrom, columnTo };

    // Opens the ranges of `flow` for `tkFlow` next to the table frame (modal).
    static void Open(TTableElementsFrame* frame, TCvPTKFlow* tkFlow, TCvPWasteFlow* flow);
    static void Hide();
    // The open dialog (made when there is none) captioned for the flow; neither filled nor shown.
    static TTableWasteFlowPropertiesDialog* Prepare(TCvPTKFlow* tkFlow, TCvPWasteFlow* flow);

    void Fill(TCvPWasteFlowRadiationRanges& ranges);
    // The caption over "От" and "До".
    QString ValueCaption() const;

    QTreeWidget* View;
    QPushButton* btnClose;

private:
    explicit TTableWasteFlowPropertiesDialog(QWidget* parent);
    void FitColumns();
    QString FCaption;
};

// A number of a range as the dialog writes it (",0.##", blank as thousands separator).
std::string RangeText(double value);

}  // namespace cvp
