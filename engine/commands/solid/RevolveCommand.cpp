/*
 * Turns a picked planar profile into a revolved element through up to three points: base, axis and
 * angle. OriginDefine, AxeDefine and AngleDefine record which of these is settled, and the panel
 * can settle the last two in advance, so MouseMove and DataPoint act on the first one still open.
 * The element lives in revol as a preview until Create hands it to RegisterMade or Abandon drops
 * it; both then return to picking. The sweep is held in radians and shown on the panel in degrees.
 */
#include "engine/commands/solid/RevolveCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/commands/solid/Place3DCommand.h"
#include "engine/elements/PLRevolvedElement.h"
#include "infrastructure/uloc.h"

#include <cmath>
#include <numbers>

namespace cvp {

using namespace commands;
using namespace solid;

namespace {

constexpr double PiValue = std::numbers::pi;
double Deg(double rad) { return rad * 180 / PiValue; }
double Rad(double deg) { return deg * PiValue / 180; }
TVector3D Flat(const TVector3D& v, const TVector3D& axis) { return Vec3DProjectOnPlane(v, axis); }

// The axis of a fixed choice and its reference direction for a pick point on the axis.
void ChoiceAxis(TPRevolveCommand::TAxis c, IView* view, TVector3D& axis, TVector3D& ref) {
    const TClickFrame vf = ViewFrame(view);
    switch (c) {
        // In each case ref is perpendicular to axis, so it keeps its length when projected onto
        // the plane across the axis. ByPoints leaves both arguments untouched, and
        // DefineRotationAxe returns before asking for it.
        case TPRevolveCommand::ModelX: axis = {1, 0, 0}, ref = {0, 1, 0}; break;
        case TPRevolveCommand::ModelY: axis = {0, 1, 0}, ref = {0, 0, 1}; break;
        case TPRevolveCommand::ModelZ: axis = {0, 0, 1}, ref = {1, 0, 0}; break;
        case TPRevolveCommand::ViewX: axis = vf.X, ref = vf.Y; break;
        case TPRevolveCommand::ViewY: axis = vf.Y, ref = vf.N; break;
        case TPRevolveCommand::ViewZ: axis = vf.N, ref = vf.X; break;
        case TPRevolveCommand::ByPoints: break;
    }
}

}  // namespace

TPRevolveCommand::TPRevolveCommand()
    : TProfileSweepCommand(std::make_unique<TPanel>(),
                           {etLine, etLineString, etShape, etCurve, etBSpline, etComplexChain, etComplexShape}) {
    auto& loc = LocStrings();
    FPanel = static_cast<TPanel*>(UserForm());
    const int axe = static_cast<int>(NumberSetting("RevolveAxe", 0));
    RAngle = Rad(NumberSetting("RevolveAngle", 0));
    // A stored 90 gives about 1.5708 and a fixed sweep; a stored 0 fails the test and the sweep is
    // asked for with the pointer.
    AngleDefine = RAngle > ParameterTolerance;
    FPanel->AxeCB = {{loc.L("По точкам"), loc.L("Ось X модели"), loc.L("Ось Y модели"), loc.L("Ось Z модели"),
                      loc.L("Ось X вида"), loc.L("Ось Y вида"), loc.L("Ось Z вида")},
                     axe >= 0 && axe <= 6 ? axe : 0,
                     true};
    AxeDefine = FPanel->AxeCB.ItemIndex > 0;
    FPanel->AngleChB = {"", AngleDefine, true};
    FPanel->AngleCE = {Deg(RAngle), AngleDefine, true};
    FPanel->AddList(loc.L("Ось вращения"), FPanel->AxeCB, [this](int i) { AxeCloseUp(i); });
    FPanel->AddNumber(loc.L("Угол"), FPanel->AngleCE, [this](double v) { AngleEntered(v); });
    FPanel->AddCheck("", FPanel->AngleChB, [this](bool c) { AngleClick(c); });
    AddKeepProfile();

    TPLEvents& ev = Events();
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        if (Started) MouseMove(v, pt);
    };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& brk) {
        brk = true;
        if (Started) DataPoint(v, pt);
    };
    ev.OnViewRotate = [this](IView* v, bool&) { ViewRotated(v); };
}

TPRevolveCommand::~TPRevolveCommand() = default;

bool TPRevolveCommand::OnAxis(const TVector3D& q) const {
    return PointOnLine3D(q, st_point, rot_axe, LengthTolerance, true);
}

void TPRevolveCommand::RotateElementMode(bool on) {
    if (TDrawAssistant* da = DrawAid()) da->SetRotateElementMode(on, st_point, rot_axe, xv);
}

void TPRevolveCommand::Picked() {
    TVector3F n;
    if (!TakeProfile(n)) return;
    lastView = PickView;
    // The base point is provisional here and coincides with the pick point, so a chosen axis gets
    // its start direction from the reference. DataPoint works it out again once the real base is
    // given.
    pick_point = st_point = PickPoint;
    DefineRotationAxe();
    Started = true;
    EndPick();
    if (AxeDefine && AngleDefine) NewPreview(rot_axe);
    Prompt("Укажите базовую точку вращения");
    FCursors.Push(IdleCursor);
    if (TDrawAssistant* da = DrawAid()) da->SetOrigin(st_point);
}

// Sets xv, the direction from which the sweep is measured: from the axis towards the pick point.
// With the axis along Z through the origin, a pick at (3, 4, 5) flattens to (3, 4, 0) and gives
// (0.6, 0.8, 0). A pick on the axis would flatten to zero length, so the reference direction
// stands in.
void TPRevolveCommand::DefineRotationAxe() {
    if (Choice() == ByPoints) return;
    TVector3D ref;
    ChoiceAxis(Choice(), ViewById(lastView), rot_axe, ref);
    rot_axe = Unit(rot_axe);
    xv = Unit(OnAxis(pick_point) ? Flat(ref, rot_axe) : Flat(pick_point - st_point, rot_axe));
}

void TPRevolveCommand::NewPreview(const TVector3D& axis) {
    TPLFile* f = App().ActiveFile();
    TPLElement* profile = f ? f->GetElement(FProfileId) : nullptr;
    if (!profile) return;
    // The dynamic list holds a plain pointer to the old preview, so it is emptied before the
    // assignment below destroys that element. If the profile is no longer in the drawing, the
    // return above leaves list and preview as they were.
    CM().ClearDList();
    revol = TPLRevolvedElement::Create2(profile->CopyElement(), st_point, V3F(Unit(axis)), RAngle, is_solid);
    CM().AddDynamicElement(revol.get(), true);
    App().Listener().DynamicDraw = true;
}

void TPRevolveCommand::MouseMove(IView* view, const TVector3D& pt) {
    if (!OriginDefine) {
        if (revol)
            revol->SetOrigin(pt);
        else
            st_point = pt;
    } else if (!AxeDefine) {
        if (!Vec3DEqualTol(pt, st_point, LengthTolerance)) {
            rot_axe = Unit(pt - st_point);
            if (revol) revol->SetDirection(V3F(rot_axe));
        }
    } else if (!AngleDefine && revol) {
        double a = Vec3DAngle2Pi(xv, pt - st_point, rot_axe);
        // RAngle still holds the angle of the previous move, which tells a step back past the
        // start from a long sweep. Going from 5 to 355 degrees turns the axis over and continues
        // at 5 on the other side; going from 100 to 280 does not. Y and Z are negated together, so
        // the frame stays right-handed.
        if (a > 3 * PiValue / 2 && RAngle < PiValue / 2) {
            // Dragged backwards past the start: the sweep turns over to the other side.
            revol->SetAxes(revol->X_Axe(), V3F(-V3(revol->Y_Axe())), V3F(-V3(revol->Z_Axe())));
            rot_axe = -rot_axe;
            a = 2 * PiValue - a;
        }
        RAngle = a;
        revol->SetAngle(Deg(a));
        FPanel->AngleCE.Value = Deg(a);
        FPanel->Changed();
    }
    if (view) lastView = view->ViewId();
}

void TPRevolveCommand::DataPoint(IView* view, const TVector3D& pt) {
    const TClickFrame vf = ViewFrame(view);
    if (!OriginDefine) {
        st_point = pt;
        // Repeated with the real base point, since the start direction depends on where the axis
        // passes relative to the pick.
        DefineRotationAxe();
        FCursors.Pop();
        if (!AxeDefine) {
            // The axis is not known yet; the view's Y stands in until MouseMove turns the preview
            // towards the pointer.
            if (AngleDefine) NewPreview(vf.Y);
            App().Listener().ACPromptMessage = LocStrings().L("Укажите ось вращения");
            FCursors.Push(RubberCursor);
            OriginDefine = true;
        } else if (AngleDefine) {
            Create();
        } else {
            NewPreview(rot_axe);
            FCursors.Push(RubberCursor);
            RotateElementMode(true);
            App().Listener().ACPromptMessage = LocStrings().L("Укажите угол вращения");
            OriginDefine = true;
        }
        return;
    }
    if (!AxeDefine) {
        if (Vec3DEqualTol(pt, st_point, LengthTolerance)) return;
        rot_axe = Unit(pt - st_point);
        if (OnAxis(pick_point)) {
            // With the pick on the axis there is no direction towards it, so the view's X is
            // flattened instead. When the axis itself runs along the view's X, that too vanishes
            // and the view's Y is used.
            xv = Flat(vf.X, rot_axe);
            if (Len(xv) < LengthTolerance) xv = Flat(vf.Y, rot_axe);
        } else {
            xv = Flat(pick_point - st_point, rot_axe);
        }
        xv = Unit(xv);
        if (AngleDefine) {
            // The preview as the last pointer move left it.
            Create();
        } else {
            NewPreview(rot_axe);
            RotateElementMode(true);
            App().Listener().ACPromptMessage = LocStrings().L("Укажите угол вращения");
            // Marks the axis as given for this element alone: under ByPoints, Create and Abandon
            // clear the flag again, so the next profile asks for its own axis.
            AxeDefine = true;
        }
        return;
    }
    if (!AngleDefine) {
        const double a = Deg(Vec3DAngle2Pi(xv, Flat(pt - st_point, rot_axe), rot_axe));
        if (std::abs(a) < LengthTolerance) return;
        // The sweep of the last preview update.
        Create();
    }
}

void TPRevolveCommand::Create() {
    RotateElementMode(false);
    App().Listener().DynamicDraw = false;
    // The list must let go of the preview before revol is moved out and handed over. When no
    // preview could be made, nothing is registered and picking simply starts again.
    CM().ClearDList();
    FCursors.Pop();
    Started = OriginDefine = false;
    if (Choice() == ByPoints) AxeDefine = false;
    if (revol) {
        std::unique_ptr<TPLElement> made = std::move(revol);
        RegisterMade("Создание элемента вращения", std::move(made));
    }
    CM().DrawAll();
    StartPicking();
}

void TPRevolveCommand::Abandon() {
    RotateElementMode(false);
    App().Listener().DynamicDraw = false;
    CM().ClearDList();
    revol.reset();
    FCursors.Pop();
    Started = OriginDefine = false;
    if (Choice() == ByPoints) AxeDefine = false;
    StartPicking();
}

void TPRevolveCommand::ViewRotated(IView* view) {
    const TAxis c = Choice();
    // The comparison relies on the order of TAxis: ByPoints is 0, the model axes are 1 to 3 and
    // the view axes 4 to 6. View axes turn with the view, so axis and start direction are renewed
    // while the sweep is still being dragged.
    if (c < ViewX || !OriginDefine || AngleDefine || !view) return;
    const TClickFrame vf = ViewFrame(view);
    // Perpendicular to the chosen view axis in all three cases, so it can serve as start direction
    // when the pick lies on the axis.
    const TVector3D alt = c == ViewX ? vf.Y : vf.X;
    rot_axe = c == ViewX ? vf.X : c == ViewY ? vf.Y : vf.N;
    xv = Flat(pick_point - st_point, rot_axe);
    xv = Len(xv) < LengthTolerance ? alt : Unit(xv);
    RotateElementMode(true);
    if (revol) revol->SetAxes(V3F(xv), V3F(Unit(Cross(rot_axe, xv))), V3F(rot_axe));
}

void TPRevolveCommand::Deactivate() {
    StoreCommon();
    StoreSetting("RevolveAxe", FPanel->AxeCB.ItemIndex);
    if (FPanel->AngleChB.Checked) StoreSetting("RevolveAngle", TVariant(Deg(RAngle)));
    // Leaves the drawing aid and the cursor as the command found them.
    if (Started) {
        RotateElementMode(false);
        FCursors.Pop();
        Started = false;
    }
}

void TPRevolveCommand::AxeCloseUp(int index) {
    FPanel->AxeCB.ItemIndex = index >= 0 && index <= 6 ? index : 0;
    AxeDefine = FPanel->AxeCB.ItemIndex > 0;
    // An element under way was built on the former axis, so it is dropped and the profile has to
    // be picked again.
    if (Started) {
        Abandon();
        CM().DrawAll();
    }
}

void TPRevolveCommand::AngleClick(bool checked) {
    FPanel->AngleChB.Checked = checked;
    FPanel->AngleCE.Enabled = checked;
    AngleDefine = checked;
    RAngle = Rad(std::abs(FPanel->AngleCE.Value));
}

// An entry of -90 becomes 90. Zero, NaN and infinity leave RAngle alone, and the field is
// rewritten from it, so a rejected entry is replaced by the angle in force.
void TPRevolveCommand::AngleEntered(double degrees) {
    const double v = std::abs(degrees);
    if (v > 0 && std::isfinite(v)) RAngle = Rad(v);
    FPanel->AngleCE.Value = Deg(RAngle);
}

void RegisterRevolveCommand(TCommandManager& cm) {
    RegisterSolidCommand<TPRevolveCommand>(cm, "Revolve Element", PlaceCategory, "Создание элемента вращения");
    // The zero defaults mean an axis given by points, a profile that is deleted and a sweep taken
    // from the pointer.
    AddSetting(cm, "RevolveAxe", 0);
    AddSetting(cm, "KeepProfile", 0);
    AddSetting(cm, "RevolveAngle", 0);
    AddElementTypeSetting(cm);
}

}  // namespace cvp
