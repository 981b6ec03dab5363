/*
 * Turns elements, or places turned copies, by a panel angle or by an angle measured from three
 * points. The preview copies in the dynamic list stay unturned while the pointer moves, and a
 * shared matrix built from axis, pivot and angle shows them rotated. A data point settles those
 * three values and Apply writes them into the elements or new copies, after which the matrix
 * returns to identity. DynamicPlace gates the pointer preview, so it has to be on before MouseMove
 * has any effect beyond updating the axis. Index order ties each preview copy to its element, so a
 * changed list needs its preview rebuilt.
 */
#include "engine/commands/edit/RotateCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infrastructure/uloc.h"

#include <algorithm>
#include <numbers>

namespace cvp {

using namespace commands;
using namespace edit;

namespace {
constexpr const char* RotateName = "Поворот элементов";
constexpr const char* PivotPrompt = "Укажите базовую точку вращения";
constexpr const char* FromPrompt = "Укажите точку, определяющую начало поворота";
constexpr const char* ToPrompt = "Укажите точку, определяющую конец поворота";
constexpr const char* ByPointsVar = "RotateByPoints";
constexpr const char* AngleVar = "ActiveAngle";  // degrees

// The panel and the stored setting hold degrees while the command computes in radians: 90 becomes
// about 1.5708.
double ToRadians(double deg) { return deg * std::numbers::pi / 180; }
double ToDegrees(double rad) { return rad * 180 / std::numbers::pi; }
// No view gives -1, which is also the starting value of lastView and so matches no view seen yet.
std::int32_t IdOf(IView* v) { return v ? v->ViewId() : -1; }
}  // namespace

TRotatePanel::TRotatePanel() : TCommandPanel(LocStrings().L("Поворот"), 218, 100) {
    auto& loc = LocStrings();
    Method.Items = {loc.L("Угол поворота:"), loc.L("По трем точкам")};
    Angle = {0, true, true, -360, 360, 4};
    Copy.Caption = loc.L("Копировать элементы");
    Copies = {1, false, true, 1, 1e9, 0};
}

TRotateCommand::TRotateCommand() {
    auto panel = std::make_unique<TRotatePanel>();
    // The raw pointer is taken before ownership moves to the form, since the handlers and later
    // methods keep using the panel through it.
    FPanel = panel.get();
    FPanel->AddRadio(LocStrings().L("Метод поворота"), FPanel->Method,
                     [this](int i) { i == 1 ? ChooseThreePoints() : ChooseAngleMethod(); });
    FPanel->AddNumber("", FPanel->Angle, [this](double d) { SetAngleDegrees(d); });
    FPanel->AddCheck("", FPanel->Copy, [this](bool on) { SetCopy(on); });
    FPanel->AddInteger("", FPanel->Copies, [this](int n) { SetCopies(n); });
    SetUserForm(std::move(panel));
    // Both settings must be read before a method is chosen below: ChooseThreePoints writes the
    // angle back to its setting before zeroing it.
    ByPoints = NumberSetting(ByPointsVar, 0) != 0;
    FRotateAngle = ToRadians(NumberSetting(AngleVar, 0));
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnChangeActiveFile = [this](bool&) {
        App().Listener().RemoveCommand(CommandId());
        CM().DrawAll();
    };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        DataPoint(v, pt);
    };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MouseMove(v, pt);
    };
    ev.OnReset = [this](bool&) { Reset(); };
    ev.OnChangeCS = [this] {
        // With no active aid, AidZOr returns its argument, so the current axis is kept.
        if (!ByPoints) axe = AidZOr(axe);
    };
    ev.OnViewRotate = [this](IView* v, bool&) {
        // An active aid decides the axis, so turning the view matters only without one.
        if (!ByPoints && !ActiveDrawAid() && v) axe = Vector3DTo3F(ViewVectorOf(v->ViewId()));
    };
    make_copy = false;
    if (ByPoints)
        ChooseThreePoints();
    else
        ChooseAngleMethod();
}

TRotateCommand::~TRotateCommand() = default;

TVector3F TRotateCommand::AxisOf(std::int32_t viewId) const { return AidZOr(Vector3DTo3F(ViewVectorOf(viewId))); }

void TRotateCommand::SetPreviewMatrix() { CM().ModMatrix = MatRotationAtPoint(axe, pivot_point, FRotateAngle); }

// Measures the signed angle about the axis from v1 to the direction of pt. Both are normalized, so
// the distance from the pivot has no influence: with axis Z, v1 (1,0,0) and v2 (0,2,0) are a
// quarter turn apart. v2 is kept because DataPoint makes it the next start direction.
void TRotateCommand::TurnTo(const TVector3D& pt) {
    v2 = Vector3DFromTo(pivot_point, pt);
    FRotateAngle = Vec3DSignedAngleF(Vec3DNormalize(v1), Vec3DNormalize(v2), axe);
}

void TRotateCommand::ChooseAngleMethod() {
    ByPoints = false;
    FStep = TRotateStep::Pivot;
    // Reads the angle back from the setting, because FRotateAngle may hold a turn measured by
    // points.
    FRotateAngle = ToRadians(NumberSetting(AngleVar, 0));
    FPanel->Method.ItemIndex = 0;
    FPanel->Angle.Enabled = true;
    FPanel->Angle.Value = ToDegrees(FRotateAngle);
    CM().DrawAll();
}

// Saves the panel angle before clearing it, so that switching back restores it: 30 degrees is
// stored here and read again by ChooseAngleMethod. The identity matrix removes the turn shown so
// far.
void TRotateCommand::ChooseThreePoints() {
    StoreSetting(AngleVar, ToDegrees(FRotateAngle));
    FRotateAngle = 0;
    ByPoints = true;
    FPanel->Method.ItemIndex = 1;
    FPanel->Angle.Enabled = false;
    CM().ModMatrix = MatIdentity();
    CM().DrawAll();
}

// Limits the value to one full turn either way, so 400 becomes 360. The shared setting is not
// written here but on a change to three points or on deactivation.
void TRotateCommand::SetAngleDegrees(double degrees) {
    degrees = std::clamp(degrees, -360.0, 360.0);
    FPanel->Angle.Value = degrees;
    FRotateAngle = ToRadians(degrees);
}

void TRotateCommand::SetCopy(bool on) {
    FPanel->Copy.Checked = on;
    FPanel->Copies.Enabled = on;
    copies = static_cast<std::int32_t>(FPanel->Copies.Value);
    make_copy = on;
    const bool previewing = CM().DynamicListCount() > 0;
    // The list is rebuilt from the selection because the filter depends on the copy switch:
    // elements dropped for a change in place may be acceptable for copying.
    FElements = SelectedOfAllFiles();
    if (!FElements.empty()) FElements.Filter(!make_copy, true);
    // The preview follows the list: the i-th copy stays the i-th element's.
    if (previewing) PreviewCopies(FElements);
}

void TRotateCommand::SetCopies(std::int32_t n) {
    // Zero or a negative number becomes 1, so copying places at least one turned set.
    FPanel->Copies.Value = std::max(1, n);
    copies = static_cast<std::int32_t>(FPanel->Copies.Value);
}

void TRotateCommand::UnselectPicked() {
    if (!picked || FElements.empty()) return;
    TPLElement* e = FElements.front();
    // SelectElement with the same arguments selects in Picked and unselects here, so it acts as a
    // toggle; the ElementSelected test keeps it from selecting an unselected element.
    if (TPLFile* f = App().FileByID(e->FileId()); f && f->ElementSelected(e->ID())) f->SelectElement(e->ID(), true);
}

void TRotateCommand::Activate() {
    TCommandManager& cm = CM();
    FElements = SelectedOfAllFiles();
    if (FElements.empty()) {
        StartPick(true, "", true);
        return;
    }
    const std::string msg = FElements.Filter(!make_copy, true);
    if (!msg.empty()) cm.InfoMessage(msg);
    FCursors.Push(FirstPointCursor);
    App().Listener().ACPromptMessage = StartPrompt;
    // When the filter leaves nothing, the command stays active but DataPoint ignores every point.
    if (FElements.empty()) return;
    selected = true;
    // With three points the preview waits for the pivot, where DataPoint filters the list and
    // builds the copies.
    if (!ByPoints) {
        PreviewCopies(FElements);
        cm.DynamicPlace = true;
        App().Listener().DynamicDraw = true;
        // No view is known yet, so Z stands in when no aid is active. The first pointer movement
        // over a view replaces it through AxisOf.
        axe = AidZOr({0, 0, 1});
    }
    if (IDrawAid* da = App().DrawAssistant()) da->Start();
}

void TRotateCommand::Picked() {
    const std::string refusal = PickRefusal(*PickedElement, !make_copy);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    // The element is put into the selection because the list is read from there, both just below
    // and again in SetCopy.
    if (TPLFile* f = App().FileByID(PickedElement->FileId()); f && !f->ElementSelected(PickedElement->ID()))
        f->SelectElement(PickedElement->ID(), true);
    FElements = SelectedOfAllFiles();
    if (!ByPoints) {
        PreviewCopies(FElements);
        CM().DynamicPlace = true;
        App().Listener().DynamicDraw = true;
        axe = AxisOf(PickView);
    }
    if (TDrawAssistant* da = ActiveDrawAid()) da->SetOrigin(PickPoint);
    pivot_point = PickPoint;
    EndPick();
    picked = true;
    FCursors.Push(FirstPointCursor);
    CM().CommandMessage(PivotPrompt);
    CM().DrawAll();
}

void TRotateCommand::MouseMove(IView* view, const TVector3D& pt) {
    const std::int32_t id = IdOf(view);
    // The axis is recomputed when the pointer enters another view, not on every movement.
    if (view && id != lastView) axe = AxisOf(id);
    lastView = id;
    if (!CM().DynamicPlace) return;
    if (ByPoints) {
        if (FStep != TRotateStep::To) return;
        TurnTo(pt);
    } else {
        // With a fixed angle the pivot itself follows the pointer, so the preview shows the result
        // of clicking at that place.
        pivot_point = pt;
    }
    SetPreviewMatrix();
}

// Lays the aid's plane across the rotation axis with its first direction along v1. The second is
// the axis crossed with v1: axis Z and v1 along X give Y. It needs pivot_point, v1 and axe to be
// set already.
void TRotateCommand::BaseAidOnRotation() {
    auto* da = commands::DrawAid();
    if (!da) return;
    da->SetOrigin(pivot_point);
    da->FixPlane(true);
    da->Orient(Vec3DNormalize(v1), Vec3DCross(Vector3FTo3D(axe), v1));
    da->SetAngleMode();
}

void TRotateCommand::DataPoint(IView* view, const TVector3D& pt) {
    if (FElements.empty()) return;
    TCommandManager& cm = CM();
    if (view) lastView = view->ViewId();
    if (ByPoints) {
        if (FStep == TRotateStep::Pivot) {
            const std::string msg = FElements.Filter(!make_copy, true);
            if (FElements.empty()) return;
            PreviewCopies(FElements);
            if (!msg.empty()) {
                SelectOnly(FElements);
                cm.SelectionInfoMessage(std::to_string(FElements.size()));
                cm.InfoMessage(msg);
            }
            FStep = TRotateStep::From;
            App().Listener().ACPromptMessage = FromPrompt;
            pivot_point = pt;
            axe = AxisOf(lastView);
            if (auto* da = commands::DrawAid()) da->SetAngleMode();
            return;
        }
        if (FStep == TRotateStep::From) {
            start_point = pt;
            // A start point on the pivot gives no direction to measure from, so the step stays at
            // From and waits for another point.
            if (Vec3DEqualTol(start_point, pivot_point, LengthTolerance)) return;
            FStep = TRotateStep::To;
            App().Listener().ACPromptMessage = ToPrompt;
            v1 = Vector3DFromTo(pivot_point, start_point);
            // The preview may turn from here on, since v1 now gives TurnTo a start direction.
            cm.DynamicPlace = true;
            App().Listener().DynamicDraw = true;
            if (ActiveDrawAid()) BaseAidOnRotation();
            return;
        }
        TurnTo(pt);
        // The next turn is measured from the direction just reached: start at 0 degrees, a point
        // at 90 turns by 90, and one at 120 then turns by a further 30. This must follow TurnTo,
        // which still needs the old v1.
        v1 = v2;
        BaseAidOnRotation();
    } else {
        const std::string msg = FElements.Filter(!make_copy, true);
        // A message means the filter reported something, so selection and preview are rebuilt from
        // the remaining list to keep copies and elements paired by index.
        if (!msg.empty()) {
            SelectOnly(FElements);
            PreviewCopies(FElements);
            cm.SelectionInfoMessage(std::to_string(FElements.size()));
            cm.InfoMessage(msg);
        }
        if (FElements.empty()) return;
        pivot_point = pt;
    }
    Apply();
}

void TRotateCommand::Apply() {
    TCommandManager& cm = CM();
    TPLFile* active = ActiveFile();
    if (!active) return;
    // MouseMove returns before touching the pivot or the matrix while this is off, so pointer
    // movement leaves them alone during the change.
    cm.DynamicPlace = false;
    App().Listener().DynamicDraw = false;
    const double angle = FRotateAngle;
    const TVector3F axis = axe;
    const TVector3D pivot = pivot_point;
    if (!make_copy) {
        ChangeInPlace(RotateName, FElements, true, [&](TPLElement& e, std::size_t i) {
            e.Rotate(angle, axis, pivot, false);
            // The preview copy is turned along with its element, ready for the next turn to start
            // from the new position.
            if (TPLElement* c = cm.GetDynamicElement(static_cast<std::int32_t>(i)))
                c->Rotate(angle, axis, pivot, false);
        });
    } else {
        App().ElementsManager().ClearSelection(false);
        const std::vector<std::int32_t> ids =
            RegisterCopies(LocStrings().L(RotateName), FElements, true, [&](const TPLElement& e, std::size_t) {
                std::unique_ptr<TPLElement> c = e.CopyElement();
                c->Rotate(angle, axis, pivot, false);
                c->SetLevel(CarriedLevel(*active, e));
                return c;
            });
        // The first turned copies replace the originals as the working list, so the next data
        // point continues from them and the originals stay where they are.
        FElements = ElementsOf(*active, ids);
        PreviewCopies(FElements);
        copies = std::max(1, static_cast<std::int32_t>(FPanel->Copies.Value));
        // Further copies are made from the first turned set, hence the factor k - 1. With 30
        // degrees and three copies, the first set stands at 30, k = 2 adds 30 to reach 60, and k =
        // 3 adds 60 to reach 90.
        for (std::int32_t k = 2; k <= copies; ++k)
            RegisterCopies(RotateName, FElements, false, [&](const TPLElement& e, std::size_t) {
                std::unique_ptr<TPLElement> c = e.CopyElement();
                c->Rotate(angle * (k - 1), axis, pivot, false);
                return c;
            });
    }
    // The preview copies now stand in the turned position, so keeping the matrix would show them
    // turned twice.
    cm.ModMatrix = MatIdentity();
    cm.DrawAll();
    cm.DynamicPlace = true;
    App().Listener().DynamicDraw = true;
}

// Backs out one stage at a time: a started three-point turn returns to the pivot with its elements
// kept, a picked element is released for a new pick, and otherwise the command ends.
void TRotateCommand::Reset() {
    TCommandManager& cm = CM();
    if (ByPoints && FStep != TRotateStep::Pivot) {
        FStep = TRotateStep::Pivot;
        cm.DynamicPlace = false;
        App().Listener().DynamicDraw = false;
        cm.ModMatrix = MatIdentity();
        ClearPreview();
        App().Listener().ACPromptMessage = PivotPrompt;
        if (auto* da = commands::DrawAid()) da->SetRotateOnDP(false);
        cm.DrawAll();
        return;
    }
    if (picked) {
        // Has to run before the flag and the list are cleared, because it relies on both to find
        // the element.
        UnselectPicked();
        picked = false;
        FElements.clear();
        ClearPreview();
        cm.DynamicPlace = false;
        App().Listener().DynamicDraw = false;
        cm.ModMatrix = MatIdentity();
        FCursors.PopAll();
        StartPick(true, "", true);
        cm.DrawAll();
        return;
    }
    App().Listener().RemoveCommand(CommandId());
    cm.DrawAll();
}

void TRotateCommand::Deactivate() {
    TCommandManager& cm = CM();
    selected = false;
    FElements.clear();
    ClearPreview();
    if (PickMode()) EndPick();
    FCursors.PopAll();
    cm.ModMatrix = MatIdentity();
    cm.DynamicPlace = false;
    App().Listener().DynamicDraw = false;
    StoreSetting(ByPointsVar, ByPoints ? 1 : 0);
    // With three points FRotateAngle holds a measured turn, and the panel angle was already saved
    // by ChooseThreePoints, so it must not be overwritten.
    if (!ByPoints) StoreSetting(AngleVar, ToDegrees(FRotateAngle));
}

void RegisterRotateCommand(TCommandManager& cm) {
    cm.RegisterCommand(
        TCommandDef::CreateCommandDef(CommandClassOf<TRotateCommand>(), "Rotate Elements",
                                      LocStrings().L(OperationsCategory), LocStrings().L(RotateName), true),
        true);
    // The default 0 selects the panel angle method when nothing has been stored.
    AddSetting(cm, ByPointsVar, 0);
}

}  // namespace cvp
