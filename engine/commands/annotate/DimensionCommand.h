#pragma once
// "Place Dimension" (`TPlaceDimensionCommand`): dimensions of six kinds, chosen by the key-in's
// parameter ("Linear", "Radial", "Diameter", "AngularFrom3Points", "AngleBetween", "Segment"):
// between two points, by three points, between two picked segments, the radius or diameter of a
// picked conic, the length of a picked segment. The panel chooses the style, how the axes are
// aligned and whether the label is placed by hand; a preview follows the pointer; each dimension
// is one undo step, and the next one of the same kind begins at once.
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/views/AppChildForm.h"

#include <memory>

class QComboBox;

namespace cvp {

class TCommandManager;
class TDimensionStyle;
class TDrawAssistant;
class TPLDimension;
class TPLLeader;
class TPlaceDimensionCommand;

class TPlaceDimensionPanel : public TAppChildForm {
public:
    explicit TPlaceDimensionPanel(TPlaceDimensionCommand& command);
    QComboBox *StyleCombo, *AlignmentCombo, *TextPlacementCombo;
};

// What the dimension under construction waits for: a picked element (the first or second segment,
// the curve), a point (start, centre, end, the extension lines' length, the label), or, all given,
// its placement. Each kind passes through some of them in this order.
enum class TDimensionStep {
    Element,
    SecondElement,
    StartPoint,
    CentrePoint,
    EndPoint,
    ExtensionPoint,
    LabelPoint,
    Placed
};

class TPlaceDimensionCommand final : public TPickElementCommand {
public:
    TPlaceDimensionCommand();
    ~TPlaceDimensionCommand() override;

    // The key-in "Place Dimension <kind>"; nothing without a kind or for an unknown word.
    static void Launch(const TStringArray& pars, TCommandDef& cd);

    void StyleChosen(int index);
    void AlignmentChosen(int index);
    void TextPlacementChosen(int index);

    TDimensionType Kind() const { return FDimType; }
    TDimensionStep Step() const { return FStep; }
    TPLDimension* Preview() const { return Dim_Element.get(); }
    TPlaceDimensionPanel& Panel() const { return *FPanel; }
    const TDimensionStyle& WorkingStyle() const { return *FActiveStyle; }

private:
    void Activate();
    void Deactivate();
    void MouseMove(IView* view, const TVector3D& P);
    void DataPoint(IView* view, TVector3D& P, bool& Handled);
    // The click of each kind of dimension at its step; P is moved where the pointer goes on.
    void LinearClick(IView* view, const TVector3D& P);
    void AngularClick(IView* view, TVector3D& P);
    void AngleBetweenClick(TVector3D& P);
    void RoundClick(TVector3D& P);
    void Reset(bool& Handled);
    void PickElement();
    void ChangeCS();
    void RefillStyles();
    void StylesWindowEdit();
    void StylesWindowRename();
    void ShowPreview(std::unique_ptr<TPLDimension> preview);
    void LabelClick(const TVector3D& P);
    void SetKind(TDimensionType kind);
    // The step a dimension of the kind begins with: its start point, or the element to pick.
    TDimensionStep FirstStep() const;
    // The leader of the preview's label callout; null without one.
    TPLLeader* LabelLeader() const;
    // The point is the leader's last fixed point (a click there adds nothing).
    bool AtLeaderPoint(const TVector3D& P) const;
    // The label point at P, in the preview too.
    void LabelTo(const TVector3D& P);
    // The dimension's axes from X and Z, and the drawing aid turned to them in angle mode.
    void TakeAxes(const TVector3D& X, const TVector3D& Z, TDrawAssistant* da);
    // The label at P, placed.
    void SetLabelAt(const TVector3D& P);
    // The extension lines end at P; a label placed by hand then waits for its own click.
    void ExtensionClick(const TVector3D& P, bool manual);
    void PlaceDimension();
    bool Begun() const;
    bool CalloutLabel() const;
    void ViewAxes(IView* view);
    void ModelAxes(IView* view);

    TPlaceDimensionPanel* FPanel = nullptr;
    TDimensionType FDimType = dtLinear;
    TTextPlacement FTextPlacement = tpAuto;
    TDimensionAlignment FAlignment = daView;
    std::int32_t startView = 0;
    double Radius1 = 0, Radius2 = 0;
    TVector3D FStartPoint, FEndPoint, FCenterPoint, FExtPoint, FTextOrigin, ept, Origin, t_v1, t_v2, FirstPickPoint;
    TVector3F X_axe{1, 0, 0}, Y_axe{0, 1, 0}, Z_axe{0, 0, 1};
    TDimensionStep FStep = TDimensionStep::Element;
    bool is_finished = false;
    std::unique_ptr<TPLDimension> Dim_Element;
    std::shared_ptr<TDimensionStyle> FActiveStyle;  // the preview's private style
    commands::TCursorStack FCursors;
};

// "Place Dimension" with the variables "ActiveDimAlignment" and "ActiveDimTextPlacement".
void RegisterDimensionCommand(TCommandManager& cm);

}  // namespace cvp
