#pragma once
// `TCvPAutoFillPropDialog`: the styled dialog that asks how the flow fill of a TK variant
// distributes the room's elements to waste flows; `PrepareResult` writes the choice into the
// flow-fill options.
#include "planner/kit/BaseStyledDialog.h"
#include "planner/model/CvP.APP.h"

class QRadioButton;

namespace cvp {

struct TCvPAutoFillPropFormSettings {
    int TopIndent = 10;
    int BottomIndent = 40;
    int InnerIndent = 15;
    int OuterIndent = 40;
    void SetDefaultValues() { *this = TCvPAutoFillPropFormSettings{}; }
};

class TCvPAutoFillPropDialog : public TBaseStyledDialogForm {
public:
    explicit TCvPAutoFillPropDialog(TCvPTKFlowFillProperties& Properties, QWidget* parent = nullptr);

    QRadioButton* rbKIRO() const { return FKIRO; }
    QRadioButton* rbRad() const { return FRad; }
    // `ffmKIRO` when its button is checked, else `ffmRadiation`.
    void PrepareResult();

protected:
    void InitCustomControls() override;
    void PlaceCustomControls() override;
    void UpdateFormWidth() override;
    void UpdateFormHeight() override;

private:
    TCvPTKFlowFillProperties& FProperties;
    TCvPAutoFillPropFormSettings FSettings;
    QRadioButton* FKIRO = nullptr;  // owned by the form
    QRadioButton* FRad = nullptr;
};

}  // namespace cvp
