/*
 * Rotates elements about the start of a picked segment until the segment lies on a chosen axis.
 * Control alternates between two steps: Picked stores the pivot and direction and moves to
 * Confirm, then Apply or Reset returns to Segment and restarts the pick. ComputeRotation turns the
 * stored direction and the panel's choice into axe, ang and ModMatrix. AfterPaint previews with
 * the matrix, while Apply rotates by angle, axis and pivot, so these values have to change
 * together. An ang below AngleTolerance means there is nothing to preview or apply.
 */
#include "engine/commands/edit/AlignCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/P_LinearGeometry.h"
#include "infrastructure/uloc.h"
#include "platform/gl/GLApi.h"

#include <cmath>
#include <numbers>

namespace cvp {

using namespace commands;
using namespace edit;

namespace {
constexpr const char* AlignName = "Выравнивание элементов";
constexpr const char* SegmentPrompt = "Укажите сегмент для выравнивания";
constexpr const char* TypeVar = "AlignmentType";
constexpr const char* AxisVar = "AlignmentAxe";

// Climbs the Owner chain to the outermost element, so that a pick inside nested elements acts on
// the whole. A null argument comes back as null.
TPLElement* TopOwner(TPLElement* e) {
    while (e && e->Owner()) e = e->Owner();
    return e;
}

// Geometry inside an owner has its point converted by that owner; geometry without one is taken to
// be in model coordinates already.
TVector3D ModelPoint(const TP_Geometry& g, const TVector3D& p) {
    return g.Owner() ? g.Owner()->RecalcVertex3D(p, &g) : p;
}
}  // namespace

TAlignPanel::TAlignPanel() : TCommandPanel(LocStrings().L("Выравнивание"), 200, 130) {
    auto& loc = LocStrings();
    AxesKind.Items = {loc.L("По глобальным осям"), loc.L("По осям вида")};
    Axis.Items = {loc.L("Ось X"), loc.L("Ось Y"), loc.L("Ось Z")};
    Copy.Caption = loc.L("Копировать элементы");
}

TAlignCommand::TAlignCommand() {
    auto panel = std::make_unique<TAlignPanel>();
    FPanel = panel.get();
    FPanel->AddList(LocStrings().L("Способ:"), FPanel->AxesKind, [this](int i) { ChooseAxesKind(i); });
    FPanel->AddRadio("", FPanel->Axis, [this](int i) { ChooseAxis(i); });
    FPanel->AddCheck("", FPanel->Copy, [this](bool on) { SetCopy(on); });
    SetUserForm(std::move(panel));
    SetUseDrawAssistant(false);
    stype = stLinearSegment;
    // Stored settings are clamped because AlignAxe later indexes a three-entry array and both
    // values become panel item indexes. A stored axis of 7, for example, becomes 2, the Z axis.
    AlignType = std::clamp(static_cast<std::int32_t>(NumberSetting(TypeVar, 0)), 0, 1);
    AlignAxe = std::clamp(static_cast<std::int32_t>(NumberSetting(AxisVar, 0)), 0, 2);
    FPanel->AxesKind.ItemIndex = AlignType;
    FPanel->Axis.ItemIndex = AlignAxe;
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D&, bool&) { Apply(); };
    ev.OnReset = [this](bool&) { Reset(); };
    ev.OnAfterPaint = [this](IView* v, bool&) { AfterPaint(v); };
    // The axis list depends on the work mode, so it is rebuilt on a file change. With no active
    // file left, the command removes itself.
    ev.OnChangeActiveFile = [this](bool&) {
        ShowZAxis();
        if (!ActiveFile()) {
            App().Listener().RemoveCommand(CommandId());
            CM().DrawAll();
        }
    };
    ev.OnPickElement = [this] { Picked(); };
    // Only the view in which the segment was picked supplies the axes, so turning another view
    // leaves the angle alone. With global axes no view matters.
    ev.OnViewRotate = [this](IView* v, bool&) {
        if (AlignType == 1 && SegmentPicked() && v && v->ViewId() == lastView) {
            ComputeRotation();
            CM().DrawAll();
        }
    };
}

TAlignCommand::~TAlignCommand() = default;

void TAlignCommand::ShowZAxis() {
    auto& loc = LocStrings();
    FPanel->Axis.Items = {loc.L("Ось X"), loc.L("Ось Y")};
    if (App().ViewWorkMode() != vwOnly2D) FPanel->Axis.Items.push_back(loc.L("Ось Z"));
    FPanel->Changed();
}

// A change made while a segment waits for confirmation recomputes the turn at once, so the preview
// and the next click use the new axes. Before that there is no direction to compute from, and the
// value is only stored.
void TAlignCommand::ChooseAxesKind(std::int32_t kind) {
    AlignType = std::clamp(kind, 0, 1);
    FPanel->AxesKind.ItemIndex = AlignType;
    StoreSetting(TypeVar, AlignType);
    if (SegmentPicked()) {
        ComputeRotation();
        CM().DrawAll();
    }
}

void TAlignCommand::ChooseAxis(std::int32_t axis) {
    AlignAxe = std::clamp(axis, 0, 2);
    FPanel->Axis.ItemIndex = AlignAxe;
    StoreSetting(AxisVar, AlignAxe);
    if (SegmentPicked()) {
        ComputeRotation();
        CM().DrawAll();
    }
}

void TAlignCommand::SetCopy(bool on) {
    make_copy = on;
    FPanel->Copy.Checked = on;
}

void TAlignCommand::Activate() {
    ShowZAxis();
    stype = stLinearSegment;
    FElements = SelectedOfAllFiles();
    elen = FElements.size();
    if (elen == 0) {
        StartPick(false, "", true);
        return;
    }
    // Elements that do not suit the current mode are dropped before the pick starts; in-place
    // rotation and copying pass different flags. The count is read again because the filter may
    // shorten the list.
    const std::string msg = FElements.Filter(!make_copy, true);
    elen = FElements.size();
    if (!msg.empty()) CM().InfoMessage(msg);
    FCursors.Push(FirstPointCursor);
    App().Listener().ACPromptMessage = SegmentPrompt;
    if (elen > 0) {
        selected = true;
        StartPick(false, SegmentPrompt, false);
    }
}

// Without an initial selection, the outermost owner of the picked geometry becomes the element to
// turn, provided PickRefusal returns an empty text. With one, the segment only gives the direction
// and may belong to an element that is not being turned.
void TAlignCommand::Picked() {
    if (SegmentPicked() || !PickedGeometry) return;
    if (!selected) {
        TPLElement* e = TopOwner(PickedElement);
        const std::string refusal = PickRefusal(*e, !make_copy);
        if (!refusal.empty()) {
            CM().InfoMessage(refusal);
            return;
        }
        if (TPLFile* f = App().FileByID(e->FileId()); f && !f->ElementSelected(e->ID()))
            f->SelectElement(e->ID(), true);
        FElements = SelectedOfAllFiles();
        elen = FElements.size();
    }
    const auto* seg = dynamic_cast<const TP_LinearGeometry*>(PickedGeometry);
    if (!seg) return;
    FStep = TAlignStep::Confirm;
    // ComputeRotation reads lastView, pivot_point and v1, so all three have to be set before it is
    // called below.
    lastView = PickView;
    // The segment in model coordinates (a temporary line of the pick already is).
    const TVector3D s = IsTempGeometry(seg) ? seg->GetStartPoint() : ModelPoint(*seg, seg->GetStartPoint());
    const TVector3D e = IsTempGeometry(seg) ? seg->GetEndPoint() : ModelPoint(*seg, seg->GetEndPoint());
    pivot_point = s;
    v1 = Vec3DNormalize(Vector3DFromTo(s, e));
    EndPick();
    FCursors.Push(FirstPointCursor);
    CM().CommandMessage("Подтвердить");
    ComputeRotation();
    CM().DrawAll();
}

// Derives the turn from v1 to the chosen axis v2. Must run again whenever the segment, the kind of
// axes, the axis or the orientation of the picked view changes. If the view offers no ISnapView,
// the global axis of the same index is used instead.
void TAlignCommand::ComputeRotation() {
    static const TVector3D global[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (AlignType == 0) {
        v2 = global[AlignAxe];
    } else {
        ISnapView* sv = SnapViewOf(App().GetView(lastView));
        v2 = !sv             ? global[AlignAxe]
             : AlignAxe == 0 ? sv->ViewXVector()
             : AlignAxe == 1 ? sv->ViewYVector()
                             : sv->ViewVector();
    }
    // The cross product is perpendicular to both directions. It nearly vanishes when they are
    // parallel or opposite; in both cases the segment already lies along the axis line, so the
    // angle is zero.
    axe = Vector3DTo3F(Vec3DCross(v1, v2));
    if (Vec3FLength(axe) < AngleTolerance) {
        ang = 0;
    } else {
        axe = Vec3FNormalize(axe);
        // Measured about the cross product, the angle runs from 0 to pi. A segment at 150 degrees
        // to X in the XY plane gives axe = -Z and ang = 150 degrees; subtracting 180 leaves -30
        // about -Z, which brings the segment to 180 degrees, on the X line but pointing backwards.
        // The tolerance keeps an exact right angle from flipping sign through rounding.
        ang = Vec3DSignedAngleF(v1, v2, axe);
        // Onto the axis line the short way, possibly against the axis.
        if (ang > std::numbers::pi / 2 + AngleTolerance) ang -= std::numbers::pi;
    }
    ModMatrix = MatRotationAtPoint(axe, pivot_point, ang);
}

// Draws the unchanged elements under ModMatrix, so the preview never touches the drawing. The push
// and pop keep the rotation from leaking into whatever is painted next.
void TAlignCommand::AfterPaint(IView* view) {
    if (!view || view->ViewOptions().ConstructionMode || elen == 0 || std::fabs(ang) < AngleTolerance) return;
    GLApi& gl = CurrentGL();
    gl.PushMatrix();
    gl.MultMatrixd(ModMatrix.m);
    for (TPLElement* e : FElements.Get()) e->DrawStandard(App().RenderSettings, view->ViewOptions(), false, false);
    gl.PopMatrix();
}

void TAlignCommand::Apply() {
    if (elen == 0 || std::fabs(ang) < AngleTolerance || !SegmentPicked()) return;
    TCommandManager& cm = CM();
    // Filtered again here because the copy switch can change after Activate, and elements taken
    // from a pick have not been through this filter yet.
    const std::string msg = FElements.Filter(!make_copy, true);
    elen = FElements.size();
    if (!msg.empty()) {
        SelectOnly(FElements);
        cm.SelectionInfoMessage(std::to_string(elen));
        cm.InfoMessage(msg);
    }
    const double a = ang;
    const TVector3F axis = axe;
    const TVector3D pivot = pivot_point;
    if (make_copy) {
        App().ElementsManager().ClearSelection(false);
        RegisterCopies(AlignName, FElements, false, [&](const TPLElement& e, std::size_t) {
            std::unique_ptr<TPLElement> c = e.CopyElement();
            c->Rotate(a, axis, pivot, false);
            return c;
        });
    } else {
        ChangeInPlace(AlignName, FElements, true, [&](TPLElement& e, std::size_t) { e.Rotate(a, axis, pivot, false); });
    }
    // Elements that came from a pick serve one segment only. An initial selection stays in
    // FElements, so the next segment turns the same elements again.
    if (!selected) {
        FElements.clear();
        elen = 0;
        App().ElementsManager().ClearSelection(false);
    }
    ang = 0;
    ModMatrix = IdentityMatrix;
    FCursors.Pop();
    FStep = TAlignStep::Segment;
    cm.DrawAll();
    RestartPick();
}

void TAlignCommand::RestartPick() { StartPick(false, selected ? SegmentPrompt : "", false); }

// Works in two stages: with a segment waiting, it drops the turn and asks for another segment;
// with none, it ends the command.
void TAlignCommand::Reset() {
    if (!SegmentPicked()) {
        App().Listener().RemoveCommand(CommandId());
        return;
    }
    FCursors.Pop();
    FStep = TAlignStep::Segment;
    ang = 0;
    ModMatrix = IdentityMatrix;
    if (!selected) {
        FElements.clear();
        elen = 0;
        App().ElementsManager().ClearSelection(false);
    }
    CM().DrawAll();
    RestartPick();
}

void TAlignCommand::Deactivate() {
    FElements.clear();
    elen = 0;
    if (PickMode()) EndPick();
    FCursors.PopAll();
    StoreSetting(TypeVar, AlignType);
    StoreSetting(AxisVar, AlignAxe);
}

void RegisterAlignCommand(TCommandManager& cm) {
    cm.RegisterCommand(
        TCommandDef::CreateCommandDef(CommandClassOf<TAlignCommand>(), "Align Elements",
                                      LocStrings().L(OperationsCategory), LocStrings().L("Выровнять элементы"), true),
        true);
    // The names and the default 0 match those the constructor reads with NumberSetting.
    AddSetting(cm, TypeVar, 0);
    AddSetting(cm, AxisVar, 0);
}

}  // namespace cvp
