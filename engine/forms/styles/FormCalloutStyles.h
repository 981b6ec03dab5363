// The callout styles window: the text, frame, leader line and terminator panels, with the rules
// that tie the attachment point, the frame, the shelf and the underline together, and the four
// line attribute groups (leader line 1, terminator 2, frame 3, text 4).
#pragma once

#include "engine/annotation/CalloutStyle.h"
#include "engine/forms/styles/FormStylesBase.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace cvp {

class TColorField;

class TCalloutStylesForm : public TLabelStylesFormOf<TCalloutStyle> {
public:
    explicit TCalloutStylesForm(QWidget* parentForm = nullptr);

    void FillAttachmentPoints();
    void FrameTypeChosen(int index);
    void AttachmentPointChosen(int index);
    void TerminatorTypeChosen(int index);
    void InlineLeaderChecked(bool on);
    // A change of group g's (1 to 4) colour, line width entry or line style entry.
    void GroupColorPicked(int g, int index);
    void GroupWidthChosen(int g, int entry);
    void GroupStyleChosen(int g, int entry);

    QComboBox *TxtAlignmentCB, *FrameTypeCB, *LeaderTypeCB, *cbxAttachmentPoint, *TerminatorTypeICB;
    QDoubleSpinBox *TxtVertOffsetSE, *TxtHorOffsetSE, *FrameHeightCE, *FrameWidthCE, *IL_LengthCE, *TerminatorHeightSE,
        *TerminatorWidthSE;
    QCheckBox *FrameAutoSizeChB, *chbxInlineLeader, *chbxUnderline;
    // By group 1 to 4 (index 0 unused).
    std::array<TColorField*, 5> ColorBoxes{};
    std::array<QComboBox*, 5> WidthLists{}, StyleLists{};

protected:
    TNamedObjectsCollection* Collection() const override;
    void ShowStyle() override;

private:
    TPLDisplayHeader GroupHeader(int g) const;
    void StoreGroupHeader(int g, const TPLDisplayHeader& h, QObject* sender);
    void UpdateFrameControls();
    void UpdateInlineLeader();
    void UpdateTerminatorControls();
    std::vector<QWidget*> FTerminatorControls, FFrameAttrControls;
};

}  // namespace cvp
