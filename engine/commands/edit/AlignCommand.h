#pragma once
// `TAlignCommand` ("Align Elements"): turns elements so that a picked straight segment lies along
// an axis, one of the global axes or one of the axes of the view it was picked in, by the smallest
// rotation about the segment's start. The elements are the selection, or the element the segment
// belongs to; the next data point applies the rotation, in place or on copies, as one undo
// operation, and the command asks for the next segment.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/panel/CommandPanel.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/common/PickElementCommand.h"

namespace cvp {

class TCommandManager;

// The panel "Выравнивание": the kind of axes ("По глобальным осям", "По осям вида"), the axis and
// the copy switch.
class TAlignPanel final : public TCommandPanel {
public:
    TAlignPanel();
    TPanelList AxesKind;  // "Способ:" global (0) or view (1) axes
    TPanelList Axis;      // X, Y, Z; Z is not offered in the 2D-only work mode
    TPanelCheck Copy;
    bool ZAxisShown() const { return Axis.Items.size() == 3; }
};

// What the alignment waits for: the segment that gives the direction, then the click that
// confirms the turn onto the axis line.
enum class TAlignStep { Segment, Confirm };

class TAlignCommand final : public TPickElementCommand {
public:
    TAlignCommand();
    ~TAlignCommand() override;

    TAlignPanel& Panel() const { return *FPanel; }
    // The panel's controls.
    void ChooseAxesKind(std::int32_t kind);
    void ChooseAxis(std::int32_t axis);
    void SetCopy(bool on);

    TElementsArray Elements() const { return FElements.Get(); }
    bool SegmentPicked() const { return FStep == TAlignStep::Confirm; }
    TAlignStep Step() const { return FStep; }
    double Angle() const { return ang; }
    const TVector3F& Axis() const { return axe; }

private:
    void Activate();
    void Deactivate();
    void Picked();
    void Apply();
    void Reset();
    void AfterPaint(IView* view);
    void ComputeRotation();
    void RestartPick();
    void ShowZAxis();

    TAlignPanel* FPanel = nullptr;
    edit::TElementRefs FElements;
    bool selected = false, make_copy = false;
    TAlignStep FStep = TAlignStep::Segment;
    std::int32_t AlignType = 0, AlignAxe = 0;
    std::size_t elen = 0;
    std::int32_t lastView = -1;
    double ang = 0;
    TVector3D pivot_point, v1, v2;
    TVector3F axe{0, 0, 1};
    TMatrix4x4D ModMatrix = IdentityMatrix;
    commands::TCursorStack FCursors;
};

void RegisterAlignCommand(TCommandManager& cm);

}  // namespace cvp
