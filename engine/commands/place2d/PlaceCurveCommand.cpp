/*
 * Builds ellipses, circles and arcs from clicks, pointer moves and values locked in the panel.
 * TCurvePlacement holds the shared state: the centre and axes, the radii, the angles and the
 * preview curve, which takes them over in ApplyCurve. The click handlers fix parts of this state
 * and move FStep on, while the pointer handlers work out the same geometry for the preview. A
 * locked value takes the place of a point, so UpdateState runs after a lock changes to find what
 * is still to be given. PlaceElement registers a copy of the curve, and ResetConstruction followed
 * by UpdateState prepares the next one with the fixed values kept.
 */
#include "engine/commands/place2d/PlaceCurveCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "infrastructure/uloc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cvp {

using namespace commands;

namespace {

double Deg(double rad) { return rad * 180 / std::numbers::pi; }
double Rad(double deg) { return deg * std::numbers::pi / 180; }
bool Finite(const TVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The angle from a to b about n, in [0, 2π); 0 when either is (nearly) zero.
double Angle2Pi(const TVector3D& a, const TVector3D& b, const TVector3D& n) {
    if (Len(a) * Len(b) <= LengthTolerance) return 0;
    double t = std::atan2(Dot(Cross(a, b), Unit(n)), Dot(a, b));
    // atan2 answers in (-π, π], so a negative angle is moved up by a full turn: from X to -Y about
    // +Z it gives -π/2, which becomes 3π/2.
    if (t < 0) t += TwoPi;
    return t;
}

// The centre of the circle through a, b and c, with the normal of their plane; false for
// (nearly) collinear points.
bool CircleCentre(const TVector3D& a, const TVector3D& b, const TVector3D& c, TVector3D& centre, TVector3D& normal) {
    const TVector3D u = b - a, w = c - a, n = Cross(u, w);
    const double n2 = Dot(n, n);
    // Collinear points make the cross product vanish, and the formula below divides by its square.
    if (n2 <= LengthTolerance) return false;
    // For (0,0), (2,0) and (0,2) the normal is (0,0,4) and n2 is 16; the cross product gives
    // (32,32,0), and divided by 32 the centre is (1,1).
    centre = a + Cross(w * Dot(u, u) - u * Dot(w, w), n) * (1 / (2 * n2));
    normal = Unit(n);
    return true;
}

// The centre of the circle of radius r through a and b, on the side the unit vector side points
// to (r at least half the chord).
TVector3D CentreOnChord(const TVector3D& a, const TVector3D& b, const TVector3D& side, double r) {
    // The sine of the arc cosine gives the distance from the chord's middle to the centre: a chord
    // of 6 with radius 5 puts it 4 away. A chord longer than the diameter would make acos
    // undefined, so the callers compare half the chord with the radius first.
    return Vec3DMidPoint(a, b) + side * (r * std::sin(std::acos(Len(b - a) / 2 / r)));
}

// The second semi-axis of the ellipse with the first semi-axis r1 (along its X axis) that passes
// through the point (px, py) of its axes; not finite where none does.
double SecondSemiAxis(double px, double py, double r1) { return py / std::sin(std::acos(px / r1)); }

void AidAngleMode() {
    if (TDrawAssistant* da = ActiveDrawAid()) da->SetAngleMode();
}

}  // namespace

// === shared ======================================================================================

TCurvePlacement::TCurvePlacement() = default;
TCurvePlacement::~TCurvePlacement() = default;

void TCurvePlacement::AxesFrom(const TVector3D& x) {
    // N has to be set before this call, because Y is derived from it. With N along +Z and x =
    // (0,3,0), X becomes (0,1,0) and Y becomes (-1,0,0), which keeps the axes right-handed.
    X = Unit(x);
    Y = Cross(N, X);
}

void TCurvePlacement::ApplyCurve() {
    // Changes to the members do not reach the preview until this call hands them over together.
    curve->SetParams(C, V3F(N), V3F(X), R1, R2, A1, A2, Closed);
    if (FPanel) FPanel->Changed();  // the pointer moves the radii shown
}

void TCurvePlacement::AddRadiusControls() {
    auto& loc = LocStrings();
    // The panel's edits enter through these methods. MethodCloseUp and UpdateState have their
    // bodies in the ellipse and the arc, so the shared radius handlers work for both.
    FPanel->AddList(loc.L("Способ"), FPanel->MethodCB, [this](int i) { MethodCloseUp(i); });
    FPanel->AddNumber(loc.L("Радиус1"), FPanel->Radius1CE, [this](double v) { Radius1Entered(v); });
    FPanel->AddCheck("", FPanel->LockR1ChB, [this](bool c) { LockR1Click(c); });
    FPanel->AddNumber(loc.L("Радиус2"), FPanel->Radius2CE, [this](double v) { Radius2Entered(v); });
    FPanel->AddCheck("", FPanel->LockR2ChB, [this](bool c) { LockR2Click(c); });
    FPanel->AddButton("=", FPanel->LockSizeDown, [this](bool d) { LockSizeClick(d); });
}

void TCurvePlacement::SetDynamicReady(bool on) {
    if (on) {
        const auto& dl = CM().DynamicList();
        // The search keeps the curve from being listed twice, since this is called with true on
        // many pointer moves. Turning off empties the whole list, so the next call with true puts
        // the curve and its companion elements back.
        if (std::find(dl.begin(), dl.end(), curve.get()) == dl.end()) {
            CM().AddDynamicElement(curve.get(), true);
            AddPreviewElements();
        }
    } else {
        CM().ClearDList();
    }
    FDynamicReady = on;
    App().Listener().DynamicDraw = on;
}

void TCurvePlacement::TakeRadius1(double r) {
    R1 = r;
    FPanel->Radius1CE.Value = R1;
    R1Defined = true;
    // The lock is ticked because the radius is now known, but it is not fixed: the radius came
    // from a point, so ResetConstruction will untick it and drop the value.
    SetR1Lock(true, false);
    // For a circle the second radius follows at once and counts as defined, though its own lock is
    // left alone.
    if (IsCircle) {
        R2 = R1;
        FPanel->Radius2CE.Value = R2;
        R2Defined = true;
    }
}

void TCurvePlacement::SetR1Lock(bool checked, bool fixed) {
    // Two flags describe a lock. The ticked box says that the radius is known in the present
    // construction; the fixed flag says that the user locked it, so that it survives
    // ResetConstruction.
    FPanel->LockR1ChB.Checked = checked;
    R1Fixed = fixed;
}

void TCurvePlacement::SetR2Lock(bool checked, bool fixed) {
    FPanel->LockR2ChB.Checked = checked;
    R2Fixed = fixed;
}

void TCurvePlacement::LockSizeClick(bool down) {
    FPanel->LockSizeDown = down;
    // Pressing "=" copies the first radius together with its lock state into the second. Releasing
    // it leaves the values and only frees the second radius's controls.
    if (down) {
        FPanel->Radius2CE.Value = FPanel->Radius1CE.Value;
        SetR2Lock(FPanel->LockR1ChB.Checked, R1Fixed);
        R2 = R1;
        ApplyCurve();
    }
    FPanel->Radius2CE.Enabled = !down;
    FPanel->LockR2ChB.Enabled = !down;
    // Comes last, because UpdateState reads the boxes and LockSizeDown as they stand now, and it
    // may place the curve.
    UpdateState();
}

void TCurvePlacement::Radius1Entered(double value) {
    // The sign is dropped, so -5 is taken as 5. Zero or a value that is not finite is ignored and
    // leaves the state unchanged.
    const double v = std::abs(value);
    if (v == 0 || !std::isfinite(v)) return;
    FPanel->Radius1CE.Value = v;
    // A typed radius is fixed as well as ticked, so it also serves the curves placed afterwards.
    SetR1Lock(true, true);
    R1 = v;
    if (FPanel->LockSizeDown) {
        FPanel->Radius2CE.Value = v;
        SetR2Lock(FPanel->LockR1ChB.Checked, R1Fixed);
        R2 = v;
    }
    ApplyCurve();
    UpdateState();
}

void TCurvePlacement::Radius2Entered(double value) {
    const double v = std::abs(value);
    if (v == 0 || !std::isfinite(v)) return;
    FPanel->Radius2CE.Value = v;
    // The second radius is fixed in the same way, but it does not act back on the first.
    SetR2Lock(true, true);
    R2 = v;
    ApplyCurve();
    UpdateState();
}

void TCurvePlacement::LockR1Click(bool checked) {
    // A radius of zero cannot be locked, so the tick is taken back.
    if (FPanel->Radius1CE.Value == 0) {
        FPanel->LockR1ChB.Checked = false;
        return;
    }
    FPanel->LockR1ChB.Checked = checked;
    R1Fixed = checked;
    // Locking takes the radius from the panel, which may show one that followed the pointer.
    // Unlocking leaves R1 as it is until the pointer or a reset changes it.
    if (R1Fixed) R1 = std::abs(FPanel->Radius1CE.Value);
    if (FPanel->LockSizeDown) {
        SetR2Lock(FPanel->LockR1ChB.Checked, R1Fixed);
        if (R2Fixed) R2 = std::abs(FPanel->Radius2CE.Value);
    }
    ApplyCurve();
    UpdateState();
}

void TCurvePlacement::LockR2Click(bool checked) {
    if (FPanel->Radius2CE.Value == 0) {
        FPanel->LockR2ChB.Checked = false;
        return;
    }
    FPanel->LockR2ChB.Checked = checked;
    R2Fixed = checked;
    // As with the first radius, the value shown in the panel becomes the locked one.
    if (R2Fixed) R2 = std::abs(FPanel->Radius2CE.Value);
    ApplyCurve();
    UpdateState();
}

bool TCurvePlacement::RegisterCurve(const std::string& opName) {
    // The axes are unit vectors when valid and near zero length when their direction failed, so
    // 0.5 separates the two cases.
    if (!Finite(C) || !std::isfinite(R1) || !std::isfinite(R2) || R1 <= LengthTolerance || R2 <= LengthTolerance ||
        Len(N) < 0.5 || Len(X) < 0.5)
        return false;
    // The parameters must reach the curve before it is copied. The drawing gets the copy, and the
    // curve itself stays with the command as its preview.
    ApplyCurve();
    RegisterNewElement(opName, curve->CopyElement());
    return true;
}

void TCurvePlacement::ReadRadii(const char* methodVar, int methods) {
    // A stored method outside the list is brought back into it: with three methods, 7 becomes 2
    // and -1 becomes 0.
    FMethod = std::clamp(static_cast<int>(NumberSetting(methodVar, 0)), 0, methods - 1);
    const double r1 = NumberSetting("CurveRadius1", 0), r2 = NumberSetting("CurveRadius2", 0);
    IsCircle = BoolSetting("CurveIsCircle", false);
    FPanel->LockSizeDown = IsCircle;
    // A stored radius above zero comes back ticked and fixed, while 0 means that it was not
    // locked. The radius then starts at 1, which gives the first curve a usable size.
    FPanel->Radius1CE = {std::abs(r1), true, true};
    FPanel->Radius2CE = {std::abs(r2), !IsCircle, true};
    FPanel->LockR1ChB = {"", r1 > 0, true};
    FPanel->LockR2ChB = {"", r2 > 0, !IsCircle};
    R1Fixed = r1 > 0;
    R2Fixed = r2 > 0;
    R1 = r1 > 0 ? r1 : 1;
    R2 = r2 > 0 ? r2 : 1;
}

void TCurvePlacement::StoreRadii(bool r1Stored, bool r2Stored) {
    // Zero stands for a radius that is not kept, which ReadRadii turns into an open lock.
    StoreSetting("CurveRadius1", r1Stored ? TVariant(R1) : TVariant(0));
    StoreSetting("CurveRadius2", r2Stored ? TVariant(R2) : TVariant(0));
    StoreSetting("CurveIsCircle", IsCircle ? 1 : 0);
}

// === ellipse =====================================================================================

TPlaceEllipse::TPlaceEllipse() {
    auto& loc = LocStrings();
    auto panel = std::make_unique<TPanel>(loc.L("Эллипс"), 200, 135);
    FPanel = panel.get();
    // Has to run before the method list is filled, because it sets FMethod, the selected entry.
    ReadRadii("EllipseBuildMethod", 3);
    FPanel->MethodCB = {{loc.L("Центр, Радиус"), loc.L("По трем точкам"), loc.L("Диаметр")}, FMethod, true};
    FPanel->AngleCE.Visible = FPanel->LockAngleChB.Enabled = false;
    AddRadiusControls();
    FPanel->FillHost.Adopt();
    FPanel->FillHost.ShowWithForm();
    SetUserForm(std::move(panel));
    // The curve must exist before UpdateState at the end of the constructor, which may put it into
    // the dynamic list.
    curve = TPLCurve::Ellipse({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, R1, IsCircle ? R1 : R2);
    if (IsCircle) R2 = R1;
    curve->SetGraphicAttributes(App().GAttributes);

    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] {
        FCursors.Push(PlaceIdleCursor);
        Prompt(Method() == TEllipseMethod::CentreRadius ? "Укажите центральную точку"
                                                        : "Укажите начальную точку кривой");
        UpdateState();  // the previous command's end emptied the dynamic list
    };
    ev.OnDeactivateCommand = [this] {
        StoreSetting("EllipseBuildMethod", FMethod);
        // The ellipse goes by the ticked boxes, so a radius given by a point counts too if the
        // command ends in mid-construction; the arc goes by the fixed flags.
        StoreRadii(FPanel->LockR1ChB.Checked, FPanel->LockR2ChB.Checked);
        CM().ClearDList();
        FCursors.Pop();
    };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        DataPoint(v, pt);
    };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    ev.OnReset = [this](bool&) {
        // Before the first point a reset ends the command. Later it pops the cursor pushed at the
        // first point and starts the construction again.
        if (FStep == TEllipseStep::FirstPoint) {
            App().Listener().RemoveCommand(CommandId());
            return;
        }
        FCursors.Pop();
        ResetConstruction();
        UpdateState();
        App().Listener().RepeatDynam();
    };
    ev.OnChangeGraphicAttributes = [this] { curve->SetGraphicAttributes(App().GAttributes); };
    UpdateState();
}

void TPlaceEllipse::UpdateState() {
    ElementReady = false;
    R1Defined = FPanel->LockR1ChB.Checked || R1Fixed;
    R2Defined = FPanel->LockR2ChB.Checked || R2Fixed;
    IsCircle = FPanel->LockSizeDown;
    // A circle needs the first radius alone, while an ellipse needs both.
    ElementReady = R1Defined && (IsCircle || R2Defined);
    if (ElementReady) {
        // A radius typed or locked while the last point is awaited completes the ellipse without a
        // click. PlaceElement calls UpdateState again, but ResetConstruction has by then set FStep
        // back to the first point, so this branch is not entered twice.
        if (Method() == TEllipseMethod::CentreRadius && FStep == TEllipseStep::ThirdPoint) {
            PlaceElement();
            return;
        }
        SetDynamicReady(true);
    } else if (Method() == TEllipseMethod::CentreRadius && FStep != TEllipseStep::FirstPoint) {
        // Without the first radius the axis is to be given again.
        if (!R1Defined && FStep == TEllipseStep::ThirdPoint) FStep = TEllipseStep::SecondPoint;
        SetDynamicReady(R1Defined || R2Defined);
    }
}

void TPlaceEllipse::ResetConstruction() {
    // Restoring the boxes from the fixed flags drops the radii that came from points and keeps
    // those the user locked.
    FPanel->LockR1ChB.Checked = R1Fixed;
    FPanel->LockR2ChB.Checked = R2Fixed;
    // IsCircle is cleared even with "=" down; the UpdateState call that follows a reset reads it
    // back from the panel.
    R1Defined = R2Defined = IsCircle = ElementReady = false;
    SetDynamicReady(false);
    FStep = TEllipseStep::FirstPoint;
    C = {};
    N = {0, 0, 1};
    X = {1, 0, 0};
    Y = {0, 1, 0};
    if (!R1Fixed) R1 = 0;
    if (!R2Fixed) R2 = 0;
    ApplyCurve();
}

void TPlaceEllipse::StartPrompt() {
    Prompt(Method() == TEllipseMethod::CentreRadius ? "Укажите центральную точку" : "Укажите начальную точку");
}

void TPlaceEllipse::PlaceElement() {
    // Takes back the rubber cursor of this construction, so a caller must have pushed it before.
    FCursors.Pop();
    if (IsCircle) R2 = R1;
    RegisterCurve("Создание окружности");
    ResetConstruction();
    UpdateState();
    StartPrompt();
    CM().DrawAll();
}

void TPlaceEllipse::MethodCloseUp(int index) {
    if (index < 0 || index > 2) return;
    FMethod = index;
    FPanel->MethodCB.ItemIndex = index;
    ResetConstruction();
    UpdateState();
}

void TPlaceEllipse::LockSizeClick(bool down) { TCurvePlacement::LockSizeClick(down); }

void TPlaceEllipse::DataPoint(IView* view, const TVector3D& pt) {
    switch (Method()) {
        case TEllipseMethod::CentreRadius: CentreRadiusClick(view, pt); break;
        case TEllipseMethod::ThreePoints: ThreePointsClick(view, pt); break;
        case TEllipseMethod::Diameter: DiameterClick(view, pt); break;
    }
}

void TPlaceEllipse::CentreRadiusClick(IView* view, const TVector3D& pt) {
    if (FStep == TEllipseStep::FirstPoint) {
        C = pt;
        // The normal comes from the frame of the view clicked in, so the curve lies in that view's
        // plane.
        const TClickFrame f = ActiveFrame(view);
        N = f.N;
        if (ElementReady) {
            // Pushed even for a circle that is placed straight away, because PlaceElement pops one
            // cursor.
            FCursors.Push(PlaceRubberCursor);
            if (IsCircle) {
                X = f.X;
                Y = f.Y;
                R2 = R1;
                FStep = TEllipseStep::ThirdPoint;
                PlaceElement();
                return;
            }
            // Called again for the old X because N has just changed and Y must be square to both.
            AxesFrom(X);
            ApplyCurve();
            SetDynamicReady(true);
            AidAngleMode();
            FStep = TEllipseStep::SecondPoint;
            Prompt("Укажите угол вращения");
            return;
        }
        ApplyCurve();
        SetDynamicReady(true);
        Prompt(IsCircle    ? "Укажите величину радиуса"
               : R1Defined ? "Укажите величину второй полуоси"
                           : "Укажите величину первой полуоси");
        FStep = TEllipseStep::SecondPoint;
        FCursors.Push(PlaceRubberCursor);
        AidAngleMode();
        return;
    }
    const TVector3D v = pt - C;
    if (FStep == TEllipseStep::SecondPoint) {
        // A point on the centre gives neither a direction nor a radius, so another one is awaited.
        if (Len(v) < LengthTolerance) return;
        // With both radii known the second point gives the direction of the first axis and nothing
        // more.
        if (ElementReady) {
            AxesFrom(v);
            FStep = TEllipseStep::ThirdPoint;
            PlaceElement();
            return;
        }
        FStep = TEllipseStep::ThirdPoint;
        SetDynamicReady(true);
        if (!R1Defined) {
            AxesFrom(v);
            TakeRadius1(Len(v));
            if (IsCircle) {
                PlaceElement();
            } else if (R2Defined) {
                PlaceElement();
            } else {
                ApplyCurve();
                Prompt("Укажите величину второй полуоси");
                if (TDrawAssistant* da = ActiveDrawAid()) da->Orient(X, Y);
            }
        } else {
            // The first radius is known here, so the point gives the second semi-axis instead. Y
            // is then set first and X derived from it: Y = (0,1,0) with N = (0,0,1) gives X =
            // (1,0,0), the same right-handed frame that AxesFrom builds.
            R2 = Len(v);
            Y = Unit(v);
            X = Cross(Y, N);
            FPanel->Radius2CE.Value = R2;
            R2Defined = true;
            SetR2Lock(true, false);
            PlaceElement();
        }
        return;
    }
    if (!R2Defined) {
        // Only the part of the vector along Y counts: with Y = (0,1,0) and a point (3,4,0) away
        // from the centre, R2 is 4.
        R2 = Len(Proj(Y, v));
        if (R2 <= LengthTolerance) return;
        PlaceElement();
    }
}

bool TPlaceEllipse::CircleBy3(const TVector3D& a, const TVector3D& b, const TVector3D& c) {
    TVector3D centre, normal;
    // Collinear points return before a member changes, so the circle shown last is kept.
    if (!CircleCentre(a, b, c, centre, normal)) return false;
    C = centre;
    // The plane now comes from the three points and replaces the normal taken from the view.
    N = normal;
    AxesFrom(b - a);
    R1 = R2 = Len(C - a);
    FPanel->Radius1CE.Value = FPanel->Radius2CE.Value = R1;
    return true;
}

bool TPlaceEllipse::EllipseThroughVertexPoint(const TVector3D& pt) {
    // Here p1 is an end of the first axis, both radii are known and pt lies on the curve; what is
    // sought is the direction of that axis. No point is farther from p1 than the whole first axis
    // when R1 is the larger radius.
    const double e = Len(pt - p1);
    if (e >= 2 * R1 || e < LengthTolerance) return false;
    const double a2 = R1 * R1, b2 = R2 * R2;
    // l is the distance along the first axis from the vertex p1, in units of R1.
    const double l = std::abs(a2 - b2) < RoundoffTolerance
                         ? e * e / (2 * b2)
                         : (-2 * b2 + std::sqrt(4 * (b2 * b2 + e * e * (a2 - b2)))) / (2 * (a2 - b2));
    // c is the cosine of the angle between the axis and the line from p1 to the point. For R1 = 2,
    // R2 = 1 and e = √5, l is (-2 + 8) / 6 = 1, so the point is level with the centre and c is
    // 2/√5, about 0.894. The circle case needs its own formula because a2 - b2 would be the
    // divisor.
    const double c = R1 * l / e;
    if (!std::isfinite(c) || c > 1 + RoundoffTolerance) return false;
    // Rounding can lift c just above 1, where acos has no value, so it is cut to 1. Turning the
    // direction to the point by this angle about N gives the axis.
    const double theta = std::acos(std::min(1.0, c));
    AxesFrom(Vec3DRotateAboutAxis(pt - p1, N, theta));
    C = p1 + X * R1;
    return true;
}

bool TPlaceEllipse::EllipseByAxisEnd(const TVector3D& end, const TVector3D& onCurve, bool radiusToo) {
    if (Len(end - p1) < LengthTolerance) return false;
    // p1 and end are the two ends of the first axis. The centre, the axes and R1 are set from here
    // on, even if a later check returns false.
    C = Vec3DMidPoint(p1, end);
    AxesFrom(end - p1);
    R1 = Len(p1 - C);
    FPanel->Radius1CE.Value = R1;
    if (!radiusToo) return true;
    const TVector3D w = onCurve - C;
    if (Len(p1 - onCurve) > 2 * R1) return false;
    // The point's position along the axis gives its angle on the ellipse, and its height then
    // gives R2. For an axis from (0,0) to (10,0) and the point (8,2.4), R1 is 5, px is 3, the sine
    // is 0.8 and R2 is 2.4 / 0.8 = 3.
    const double px = Len(Proj(X, w));
    if (px > R1) return false;
    const double t = std::acos(px / R1);
    // At an end of the first axis the sine is zero and R2 could have any size, so the point is
    // refused.
    if (t <= RoundoffTolerance) return false;
    R2 = Len(Proj(Y, w)) / std::sin(t);
    if (!std::isfinite(R2) || R2 <= LengthTolerance) return false;
    FPanel->Radius2CE.Value = R2;
    return true;
}

void TPlaceEllipse::ThreePointsClick(IView* view, const TVector3D& pt) {
    if (FStep == TEllipseStep::FirstPoint) {
        // The preview is switched on early when the locked radius already lets it follow the
        // pointer towards the second point.
        if (IsCircle ? R1Defined : R2Defined) SetDynamicReady(true);
        p1 = pt;
        FStep = TEllipseStep::SecondPoint;
        N = ActiveFrame(view).N;
        FCursors.Push(PlaceRubberCursor);
        Prompt("Укажите вторую точку на кривой");
        return;
    }
    if (IsCircle) {
        if (FStep == TEllipseStep::SecondPoint) {
            p2 = pt;
            FStep = TEllipseStep::ThirdPoint;
            if (R1Defined) {
                // With the radius locked, two points leave two possible circles, one on either
                // side of the chord. The one on the Y side is shown until the third point chooses.
                const double h = Len(p2 - p1) / 2;
                if (h > R1) return;
                AxesFrom(p2 - p1);
                C = CentreOnChord(p1, p2, Y, R1);
                ApplyCurve();
                Prompt("Укажите ориентацию кривой");
            } else {
                Prompt("Укажите конечную точку кривой");
            }
            return;
        }
        if (R1Defined) {
            const double h = Len(p2 - p1) / 2;
            // Y is square to the chord since the second point, so the direction of this projection
            // is the side the pointer is on. A point on the chord's line picks no side and is
            // ignored.
            const TVector3D n = Unit(Proj(Y, pt - p1));
            if (h > R1 || Len(n) < LengthTolerance) return;
            C = CentreOnChord(p1, p2, n, R1);
        } else if (!CircleBy3(p1, p2, pt)) {
            return;
        }
        R2 = R1;
        PlaceElement();
        return;
    }
    if (FStep == TEllipseStep::SecondPoint && ElementReady) {
        // With both radii known the first point is an end of the first axis, and the second,
        // anywhere on the curve, settles the rest.
        if (!EllipseThroughVertexPoint(pt)) return;
        PlaceElement();
        return;
    }
    if (FStep == TEllipseStep::SecondPoint) {
        p2 = pt;
        FStep = TEllipseStep::ThirdPoint;
        SetDynamicReady(true);
        if (R2Defined) {
            // With the second radius known, the second point is the other end of the first axis,
            // so R1 is half the distance between the two.
            if (!EllipseByAxisEnd(p2, p2, false)) return;
            PlaceElement();
        } else {
            Prompt("Укажите конечную точку кривой");
        }
        return;
    }
    if (R1Defined) return;
    // The third point is the far end of the first axis, and the second point is the one the curve
    // must pass through.
    if (!EllipseByAxisEnd(pt, p2, true)) return;
    PlaceElement();
}

void TPlaceEllipse::DiameterClick(IView* view, const TVector3D& pt) {
    if (FStep == TEllipseStep::FirstPoint) {
        p1 = pt;
        FStep = TEllipseStep::SecondPoint;
        N = ActiveFrame(view).N;
        FCursors.Push(PlaceRubberCursor);
        if (IsCircle) {
            SetDynamicReady(true);
            Prompt("Укажите конечную точку");
        } else {
            if (R2Defined) SetDynamicReady(true);
            Prompt(R1Defined ? "Укажите ориентацию кривой" : "Укажите величину первого диаметра");
        }
        return;
    }
    if (IsCircle) {
        if (Len(pt - p1) < LengthTolerance) return;
        // An open radius is half the distance between the points. A locked one is kept, and the
        // point gives the direction alone.
        if (!R1Defined) {
            R1 = R2 = Len(p1 - pt) / 2;
            R1Defined = true;
        }
        AxesFrom(pt - p1);
        C = p1 + X * R1;
        R2 = R1;
        PlaceElement();
        return;
    }
    if (FStep == TEllipseStep::SecondPoint) {
        if (Len(pt - p1) < LengthTolerance) return;
        p2 = pt;
        FStep = TEllipseStep::ThirdPoint;
        AxesFrom(p2 - p1);
        if (!R1Defined) {
            R1 = Len(p1 - p2) / 2;
            FPanel->Radius1CE.Value = R1;
            R1Defined = true;
            SetDynamicReady(true);
            SetR1Lock(true, false);
        }
        // The centre is measured from p1 and not taken as the middle of the points, since R1 may
        // be locked: from (0,0) towards (10,0) with R1 = 3 it lies at (3,0), and the curve still
        // passes through p1.
        C = p1 + X * R1;
        if (R2Defined) {
            PlaceElement();
            return;
        }
        ApplyCurve();
        Prompt("Укажите величину второго диаметра");
        SetDynamicReady(true);
        return;
    }
    // The distance of the third point from the first axis is half the second diameter. A point on
    // the axis would give a flat ellipse and is ignored.
    const double r2 = Len(Proj(Y, pt - C));
    if (r2 > LengthTolerance) {
        R2 = r2;
        PlaceElement();
    }
}

void TPlaceEllipse::MouseMove(const TVector3D& P) {
    // The pointer works out the same geometry as the clicks but leaves FStep and the lock flags
    // alone, so the next move can replace what this one set. Returning early keeps the curve as it
    // was last applied.
    const auto show1 = [this] {
        FPanel->Radius1CE.Value = R1;
        if (IsCircle) FPanel->Radius2CE.Value = R1;
    };
    switch (Method()) {
        case TEllipseMethod::CentreRadius:
            if (FStep == TEllipseStep::FirstPoint) {
                if (!ElementReady) return;
                C = P;
            } else if (FStep == TEllipseStep::SecondPoint) {
                const TVector3D v = P - C;
                if (Len(v) < LengthTolerance) return;
                AxesFrom(v);
                if (!ElementReady) {
                    R1 = R1Defined ? FPanel->Radius1CE.Value : Len(v);
                    if (!R1Defined) show1();
                    // Until the second radius is known the preview is drawn as a circle, unless
                    // that radius is fixed.
                    R2 = R2Fixed ? FPanel->Radius2CE.Value : R1;
                }
            } else if (!R2Defined) {
                R2 = Len(Proj(Y, P - C));
                FPanel->Radius2CE.Value = R2;
            }
            break;
        case TEllipseMethod::ThreePoints:
            if (FStep == TEllipseStep::FirstPoint) return;
            if (IsCircle) {
                if (FStep == TEllipseStep::SecondPoint) {
                    if (!R1Defined) return;
                    AxesFrom(P - p1);
                    const double h = Len(P - p1) / 2;
                    // Half the chord is longer than the locked radius, so no circle passes through
                    // both points and the preview is hidden until the pointer comes nearer.
                    if (h > R1) {
                        SetDynamicReady(false);
                        return;
                    }
                    SetDynamicReady(true);
                    C = CentreOnChord(p1, P, Y, R1);
                } else if (R1Defined) {
                    const double h = Len(p2 - p1) / 2;
                    const TVector3D n = Unit(Proj(Y, P - p1));
                    if (h > R1 || Len(n) < LengthTolerance) return;
                    C = CentreOnChord(p1, p2, n, R1);
                } else {
                    if (!CircleBy3(p1, p2, P)) {
                        SetDynamicReady(false);
                        return;
                    }
                    SetDynamicReady(true);
                }
                R2 = R1;
            } else if (ElementReady && FStep == TEllipseStep::SecondPoint) {
                // The preview shows only where an ellipse of these two radii can reach the
                // pointer.
                const bool ok = EllipseThroughVertexPoint(P);
                SetDynamicReady(ok);
                if (!ok) return;
            } else if (R2Defined && !R1Defined && FStep == TEllipseStep::SecondPoint) {
                if (!EllipseByAxisEnd(P, P, false)) return;
            } else if (!R1Defined && !R2Defined && FStep == TEllipseStep::ThirdPoint) {
                // The centre, the axes and R1 follow the pointer; R2 only where the ellipse can
                // pass through the second point.
                if (EllipseByAxisEnd(P, p2, true)) SetDynamicReady(true);
            } else {
                return;
            }
            break;
        case TEllipseMethod::Diameter:
            if (FStep == TEllipseStep::FirstPoint) return;
            if (IsCircle) {
                if (Len(P - p1) < LengthTolerance) return;
                if (!R1Defined) R1 = Len(p1 - P) / 2;
                R2 = R1;
                AxesFrom(P - p1);
                C = p1 + X * R1;
            } else if (FStep == TEllipseStep::SecondPoint) {
                if (Len(P - p1) < LengthTolerance) return;
                AxesFrom(P - p1);
                if (!R1Defined) {
                    R1 = Len(p1 - P) / 2;
                    FPanel->Radius1CE.Value = R1;
                }
                C = p1 + X * R1;
            } else if (!R2Defined) {
                const double r2 = Len(Proj(Y, P - C));
                if (r2 > 0) R2 = r2;
                FPanel->Radius2CE.Value = R2;
            }
            break;
    }
    ApplyCurve();
}

// === arc =========================================================================================

namespace {

// The standard parameter t of the point at polar angle phi of an ellipse with radii r1 and r2,
// in [0, 2π).
double StandardParameter(double phi, double r1, double r2) {
    if (r1 <= 0 || r2 <= 0) return phi;
    // Turns the angle seen from the centre into the parameter of (r1 cos t, r2 sin t). With radii
    // 2 and 1 a direction of 45 degrees has the parameter 63.4 degrees. A radius that is not
    // positive leaves the angle unchanged.
    double t = std::atan2(r1 * std::sin(phi), r2 * std::cos(phi));
    if (t < 0) t += TwoPi;
    // A full turn would come out of atan2 as 0, which means no arc, so it is put back to a full
    // turn.
    if (phi >= TwoPi - RoundoffTolerance && t < RoundingSlack) t = TwoPi;
    return t;
}

// The construction look: thin, dashed, colour 0.
void ConstructionLook(TPLElement& e) {
    TAppGraphicAttributes ga = App().GAttributes;
    ga.LineWidth = 1;
    ga.LineStyle = 61166;
    ga.Color = 0;
    e.SetGraphicAttributes(ga);
}

}  // namespace

TPlaceArc::TPlaceArc() {
    auto& loc = LocStrings();
    auto panel = std::make_unique<TPanel>(loc.L("Дуга"), 200, 105);
    FPanel = panel.get();
    ReadRadii("ArcBuildMethod", 3);
    // Three points define a circle here, so the radii are tied together and the second one's
    // controls are disabled.
    if (Method() == TArcMethod::ThreePoints) {
        IsCircle = FPanel->LockSizeDown = true;
        FPanel->Radius2CE.Enabled = FPanel->LockR2ChB.Enabled = false;
    }
    if (IsCircle) R2 = R1;
    // The angle is kept in degrees, without its sign and at most 360, so a stored -400 reads as
    // 360. Zero means that the angle is not locked, and the sweep then starts as a full turn.
    const double a = std::min(std::abs(NumberSetting("ArcAngle", 0)), 360.0);
    FPanel->AngleCE = {a, true, true};
    FPanel->LockAngleChB = {"", a > 0, true};
    AngleFixed = a > 0;
    AddRadiusControls();
    FPanel->AddNumber(loc.L("Угол"), FPanel->AngleCE, [this](double v) { AngleEntered(v); });
    FPanel->AddCheck("", FPanel->LockAngleChB, [this](bool c) { LockAngleClick(c); });
    A2 = a > 0 ? a : 360;
    Closed = false;
    FPanel->MethodCB = {{loc.L("Центр, Старт"), loc.L("Старт, Центр"), loc.L("По трем точкам")}, FMethod, true};
    SetUserForm(std::move(panel));
    curve = TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, R1, R2, 0, A2);
    curve->SetGraphicAttributes(App().GAttributes);
    ConstructionLook(*curve);
    // The two lines run from the centre to the start and the end of the arc. They have to exist
    // before the UpdateState call below, which moves them.
    line1 = std::make_unique<TPLLine>(TVector3D{}, TVector3D{R1, 0, 0});
    ConstructionLook(*line1);
    line2 = std::make_unique<TPLLine>(TVector3D{}, TVector3D{R1, 0, 0});
    ConstructionLook(*line2);

    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] {
        FCursors.Push(PlaceIdleCursor);
        StartPrompt();
        UpdateState();  // the previous command's end emptied the dynamic list
    };
    ev.OnDeactivateCommand = [this] {
        StoreSetting("ArcBuildMethod", FMethod);
        // Values that came from points are not kept: a radius or an angle that is not fixed is
        // stored as 0.
        StoreRadii(R1Fixed, R2Fixed);
        StoreSetting("ArcAngle", AngleFixed ? TVariant(A2) : TVariant(0));
        CM().ClearDList();
        FCursors.Pop();
    };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        DataPoint(v, pt);
    };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    ev.OnReset = [this](bool&) {
        CM().DynamicPlace = false;
        if (FStep == TArcStep::FirstPoint) {
            App().Listener().RemoveCommand(CommandId());
            return;
        }
        FCursors.Pop();
        ResetConstruction();
        UpdateState();
        App().Listener().RepeatDynam();
    };
    ev.OnChangeGraphicAttributes = [this] { curve->SetGraphicAttributes(App().GAttributes); };
    UpdateState();
}

TPlaceArc::~TPlaceArc() = default;

void TPlaceArc::StartPrompt() {
    Prompt(Method() == TArcMethod::CentreStart ? "Укажите центральную точку" : "Укажите начальную точку");
}

void TPlaceArc::AddPreviewElements() {
    // SetDynamicReady calls this when it lists the curve, so the lines appear and vanish together
    // with it.
    CM().AddDynamicElement(line1.get(), true);
    CM().AddDynamicElement(line2.get(), true);
}

void TPlaceArc::UpdateLines() {
    ApplyCurve();
    const double t = Rad(A2);
    line1->SetStartPoint(C);
    line1->SetEndPoint(C + X * R1);
    line2->SetStartPoint(C);
    // The sweep is a parameter and not the angle seen from the centre, so the radii scale the two
    // parts separately. At 90 degrees the line ends R2 along Y.
    line2->SetEndPoint(C + X * (R1 * std::cos(t)) + Y * (R2 * std::sin(t)));
}

void TPlaceArc::FlipSide() {
    // Negating N and Y but not X keeps the start point and the right-handed axes, while the sweep
    // runs the other way round. To reach the same end afterwards, a sweep of 45 degrees has to
    // become 315.
    N = -N;
    Y = -Y;
}

void TPlaceArc::SetAngleLock(bool checked, bool fixed) {
    FPanel->LockAngleChB.Checked = checked;
    AngleFixed = fixed;
}

void TPlaceArc::UpdateState() {
    ElementReady = false;
    R1Defined = FPanel->LockR1ChB.Checked || R1Fixed;
    R2Defined = FPanel->LockR2ChB.Checked || R2Fixed;
    AngleDefined = FPanel->LockAngleChB.Checked || AngleFixed;
    IsCircle = FPanel->LockSizeDown;
    if (IsCircle) R2 = R1;
    ElementReady = R1Defined && (IsCircle || R2Defined) && AngleDefined;
    // The lines and the curve are refreshed whether or not the arc is complete. A complete one
    // also gets the drawing attributes in place of the construction look.
    UpdateLines();
    if (ElementReady) {
        curve->SetGraphicAttributes(App().GAttributes);
        SetDynamicReady(true);
    }
}

void TPlaceArc::ResetConstruction() {
    FPanel->LockR1ChB.Checked = R1Fixed;
    FPanel->LockR2ChB.Checked = R2Fixed;
    FPanel->LockAngleChB.Checked = AngleFixed;
    R1Defined = R2Defined = AngleDefined = IsCircle = ElementReady = false;
    SetDynamicReady(false);
    FStep = TArcStep::FirstPoint;
    C = {};
    N = {0, 0, 1};
    X = {1, 0, 0};
    Y = {0, 1, 0};
    if (!R1Fixed) R1 = 0;
    if (!R2Fixed) R2 = 0;
    if (!AngleFixed) A2 = 360;
    // The pointer handlers compare each new angle with last_angle to notice a crossing of the
    // start direction, so a new arc must begin from zero.
    last_angle = 0;
    ApplyCurve();
    // Puts back the construction look, because the end-point step gave the curve the drawing
    // attributes. UpdateState changes it again when the locked values already describe the arc.
    ConstructionLook(*curve);
    ConstructionLook(*line1);
    ConstructionLook(*line2);
}

void TPlaceArc::PlaceElement() {
    if (IsCircle) R2 = R1;
    // An end on the start leaves no sweep: such an arc would be a single point. The end is asked
    // for again.
    if (std::abs(A2) < Deg(AngleTolerance) || !RegisterCurve("Создание окружности")) {
        Prompt("Дуга без длины не создается. Укажите конечную точку кривой");
        return;
    }
    FCursors.Pop();
    // A radius that came from the pointer is cleared from the panel, and a fixed one stays visible
    // for the next arc.
    if (!R1Fixed) FPanel->Radius1CE.Value = 0;
    if (!R2Fixed) FPanel->Radius2CE.Value = 0;
    A2 = AngleFixed ? FPanel->AngleCE.Value : 360;
    ResetConstruction();
    UpdateState();
    StartPrompt();
    CM().DrawAll();
}

void TPlaceArc::MethodCloseUp(int index) {
    if (index < 0 || index > 2) return;
    FMethod = index;
    FPanel->MethodCB.ItemIndex = index;
    ResetConstruction();
    // Done after the reset, which has just restored the boxes and set an open R2 to 0; the second
    // radius then copies the first together with its lock.
    if (Method() == TArcMethod::ThreePoints) {
        FPanel->Radius2CE.Value = FPanel->Radius1CE.Value;
        SetR2Lock(FPanel->LockR1ChB.Checked, R1Fixed);
        FPanel->Radius2CE.Enabled = FPanel->LockR2ChB.Enabled = false;
        R2 = R1;
        FPanel->LockSizeDown = true;
    }
    UpdateState();
}

void TPlaceArc::LockSizeClick(bool down) {
    // In this method "=" cannot be released, so the button is pressed back down.
    if (Method() == TArcMethod::ThreePoints) {
        FPanel->LockSizeDown = true;
        return;
    }
    TCurvePlacement::LockSizeClick(down);
}

void TPlaceArc::AngleEntered(double value) {
    // The sign is dropped and the angle cut to a full turn: -90 is taken as 90 and 450 as 360.
    // Zero is ignored.
    const double v = std::min(std::abs(value), 360.0);
    if (v == 0 || !std::isfinite(v)) return;
    FPanel->AngleCE.Value = v;
    A2 = v;
    SetAngleLock(true, true);
    UpdateState();
}

void TPlaceArc::LockAngleClick(bool checked) {
    if (FPanel->AngleCE.Value == 0) {
        FPanel->LockAngleChB.Checked = false;
        return;
    }
    FPanel->LockAngleChB.Checked = checked;
    AngleFixed = checked;
    if (AngleFixed) {
        A2 = FPanel->AngleCE.Value;
    } else {
        // An unlocked angle opens to a full turn. The curve goes back to the construction look
        // unless the end point is already awaited, where it is drawn in its final look.
        A2 = 360;
        if (FStep != TArcStep::EndPoint) ConstructionLook(*curve);
    }
    UpdateState();
}

void TPlaceArc::TurnTowards(const TVector3D& v) {
    // Chooses the side on which a locked sweep runs. With Y = (0,1,0) and the pointer at (1,-2,0)
    // from the centre, the projection points against Y and the arc is flipped; a pointer on the X
    // axis changes nothing.
    const TVector3D n = Unit(Proj(Y, v));
    if (Len(n) > LengthTolerance && Dot(n, Y) < 0) FlipSide();
}

void TPlaceArc::DataPoint(IView* view, const TVector3D& pt) {
    switch (Method()) {
        case TArcMethod::CentreStart: CentreStartClick(view, pt); break;
        case TArcMethod::StartCentre: StartCentreClick(view, pt); break;
        case TArcMethod::ThreePoints: ThreePointsClick(view, pt); break;
    }
    // Runs after refused points as well, so the lines agree with whatever the click changed.
    UpdateLines();
}

void TPlaceArc::FirstPointTaken(const char* prompt) {
    // PlaceElement and the reset handler pop this cursor again.
    FCursors.Push(PlaceRubberCursor);
    AidAngleMode();
    FStep = TArcStep::SecondPoint;
    SetDynamicReady(true);
    if (AngleFixed) curve->SetGraphicAttributes(App().GAttributes);
    CM().DynamicPlace = false;
    Prompt(prompt);
}

void TPlaceArc::CentreOnChordTo(const TVector3D& q) {
    // The centre goes to the side that N × chord points to: with N along +Z and the chord along +X
    // that is +Y. X is then aimed from the centre at p1, so the sweep starts there.
    C = CentreOnChord(p1, q, Cross(N, Unit(q - p1)), R1);
    AxesFrom(p1 - C);
}

std::optional<TPlaceArc::TEllipseEnd> TPlaceArc::EllipseThrough(const TVector3D& v) const {
    const TVector3D px = Proj(X, v), py = Proj(Y, v);
    // No ellipse with the first semi-axis R1 reaches a point farther than R1 along X, and a point
    // on the X axis does not determine the second radius.
    if (Len(px) > R1 || Len(py) < LengthTolerance) return std::nullopt;
    // Dividing the parts by their radii puts the point on a unit circle, where its angle is the
    // sweep. For R1 = 5 and v = (3,2.4), r2 is 2.4 / 0.8 = 3, the unit point is (0.6,0.8) and the
    // sweep is 53.13 degrees.
    const double r2 = SecondSemiAxis(Len(px), Len(py), R1);
    return TEllipseEnd{r2, Deg(Angle2Pi(X, Unit(px * (1 / R1) + py * (1 / r2)), N))};
}

double TPlaceArc::SweepOnEllipse(const TVector3D& v) const {
    const TVector3D d = Unit(v);
    // Shrinking the X part by R2 / R1 gives the direction whose angle is the parameter: with radii
    // 2 and 1, v = (1,1) turns into the direction (0.5,1), which is 63.4 degrees.
    return Deg(Angle2Pi(X, Unit(Proj(X, d) * (R2 / R1) + Proj(Y, d)), N));
}

void TPlaceArc::CentreStartClick(IView* view, const TVector3D& pt) {
    if (FStep == TArcStep::FirstPoint) {
        C = pt;
        N = ActiveFrame(view).N;
        AxesFrom(X);
        FirstPointTaken("Укажите начальную точку");
        return;
    }
    const TVector3D v = pt - C;
    if (FStep == TArcStep::SecondPoint) {
        if (Len(v) < LengthTolerance) return;
        AxesFrom(v);
        SetDynamicReady(true);
        if (!R1Defined) {
            TakeRadius1(Len(v));
            // TakeRadius1 does not run UpdateState, so readiness is worked out again here; the end
            // point depends on it.
            ElementReady = R2Defined && AngleDefined;
        }
        if (TDrawAssistant* da = ActiveDrawAid()) {
            da->Orient(X, Y);
            da->SetOrigin(C);
        }
        FStep = TArcStep::EndPoint;
        curve->SetGraphicAttributes(App().GAttributes);
        Prompt("Укажите конечную точку кривой");
        return;
    }
    if (ElementReady) {
        // With the radii and the angle known, the end point decides only which way the arc turns.
        TurnTowards(v);
    } else {
        if (!R2Defined) {
            const double px = Len(Proj(X, v)), py = Len(Proj(Y, v));
            if (py < PointTolerance) {
                // A point on the X axis does not determine the second radius, so the arc is made
                // circular.
                R2 = R1;
            } else {
                if (px > R1) return;
                // The radius is chosen so that the ellipse passes through the point: with R1 = 5
                // and a point 3 along X and 2.4 along Y it is 3.
                R2 = SecondSemiAxis(px, py, R1);
                if (!std::isfinite(R2)) return;
            }
        }
        double t = StandardParameter(Angle2Pi(X, Unit(v), N), R1, R2);
        // A click back on the start after the pointer has gone most of the way round means a full
        // turn. Without this the sweep would be close to zero and PlaceElement would refuse it.
        if (t < AngleTolerance && last_angle > 4.241150082346221) t = TwoPi;
        // If the angle is locked and the second radius is open, the point gives that radius alone
        // and the sweep is kept.
        if (R2Defined || !AngleDefined) A2 = Deg(t);
    }
    UpdateLines();
    // UpdateLines has just moved the end of line2, so the drawing aid gets the end of this arc as
    // its origin.
    if (TDrawAssistant* da = ActiveDrawAid()) da->SetOrigin(line2->EndPoint());
    PlaceElement();
}

void TPlaceArc::StartCentreClick(IView* view, const TVector3D& pt) {
    if (FStep == TArcStep::FirstPoint) {
        p1 = pt;
        N = ActiveFrame(view).N;
        FirstPointTaken("Укажите центральную точку");
        return;
    }
    if (FStep == TArcStep::SecondPoint) {
        // Measured from the centre to the start, so that X points at the start of the arc.
        const TVector3D v = p1 - pt;
        if (Len(v) < LengthTolerance) return;
        AxesFrom(v);
        SetDynamicReady(true);
        if (!R1Defined) {
            TakeRadius1(Len(v));
            ElementReady = R2Defined && AngleDefined;
        }
        Prompt("Укажите конечную точку кривой");
        // A locked radius moves the centre along the line to the clicked point, so that the arc
        // still starts at p1: with p1 = (10,0), a click at (0,0) and R1 = 4 the centre is (6,0).
        C = p1 - X * R1;
        if (TDrawAssistant* da = ActiveDrawAid()) da->Orient(X, Y);
        FStep = TArcStep::EndPoint;
        curve->SetGraphicAttributes(App().GAttributes);
        return;
    }
    const TVector3D v = pt - C;
    if (ElementReady) {
        TurnTowards(v);
    } else if (R2Defined) {
        A2 = SweepOnEllipse(v);
    } else {
        const std::optional<TEllipseEnd> end = EllipseThrough(v);
        if (!end) return;
        R2 = end->R2;
        if (!std::isfinite(R2)) return;
        // The point always sets the second radius here, but the sweep only if the angle is open.
        if (!AngleDefined) A2 = end->Sweep;
    }
    PlaceElement();
}

bool TPlaceArc::Through3(const TVector3D& pt, bool setAngle) {
    TVector3D centre, normal;
    if (!CircleCentre(p1, p2, pt, centre, normal)) return false;
    C = centre;
    X = Unit(p1 - C);
    // N is taken from the first two points, so that p2 lies within half a turn counter-clockwise
    // of the start.
    N = Unit(Cross(X, p2 - C));
    Y = Cross(N, X);
    R1 = R2 = Len(C - p1);
    FPanel->Radius1CE.Value = FPanel->Radius2CE.Value = R1;
    if (setAngle) {
        double a = Angle2Pi(X, Unit(pt - C), N);
        const double b = Angle2Pi(X, Unit(p2 - C), N);
        // If p2 comes after the end point on the way round, the arc would miss it and has to run
        // the other way. With p2 at 90 degrees and the end at 45, the flip makes the sweep 315,
        // and p2 is then passed at 270.
        if (b > a) {
            FlipSide();
            a = TwoPi - a;
        }
        A2 = Deg(a);
    }
    return true;
}

void TPlaceArc::ThreePointsClick(IView* view, const TVector3D& pt) {
    if (FStep == TArcStep::FirstPoint) {
        p1 = pt;
        FStep = TArcStep::SecondPoint;
        const TClickFrame f = ActiveFrame(view);
        N = f.N;
        AxesFrom(f.X);
        if (R1Defined && AngleDefined) {
            // A provisional position that puts the start of the arc on p1; the second and third
            // points turn it into place.
            C = p1 - X * R1;
            Prompt("Укажите ориентацию кривой");
            SetDynamicReady(true);
        } else if (!R1Defined) {
            Prompt("Укажите вторую точку на кривой");
        }
        FCursors.Push(PlaceRubberCursor);
        CM().DynamicPlace = false;
        // The view's normal is kept apart, because N may be turned over while the pointer moves.
        plane_Z = N;
        return;
    }
    if (FStep == TArcStep::SecondPoint) {
        p2 = pt;
        FStep = TArcStep::EndPoint;
        if (R1Defined && AngleDefined) {
            // With the radius and the angle locked, the second point first serves to turn the arc
            // to its own side.
            const TVector3D n = Unit(Proj(Y, p2 - p1));
            if (Len(n) > LengthTolerance) {
                N = Unit(Cross(X, n));
                Y = Cross(N, X);
            }
        } else if (R1Defined) {
            const double h = Len(p2 - p1) / 2;
            if (h > R1) return;
            CentreOnChordTo(p2);
            if (TDrawAssistant* da = ActiveDrawAid()) {
                da->SetAngleMode();
                da->Orient(X, Y);
            }
        }
        SetDynamicReady(true);
        Prompt("Укажите конечную точку кривой");
        curve->SetGraphicAttributes(App().GAttributes);
        return;
    }
    if (R1Defined) {
        // A locked radius that the chord of the first two points cannot take leaves no centre.
        if (!AngleDefined && Len(p2 - p1) / 2 > R1) return;
        // The sweep runs from p1 to the direction of the end point, which need not lie on the
        // circle itself.
        if (!AngleFixed) A2 = Deg(Angle2Pi(X, Unit(pt - C), N));
    } else if (!Through3(pt, !AngleFixed)) {
        return;
    }
    PlaceElement();
}

void TPlaceArc::MouseMove(const TVector3D& P) {
    // A false result means that there is nothing new to draw, so the curve and its lines stay as
    // last applied.
    if (Follow(P)) UpdateLines();
}

bool TPlaceArc::Follow(const TVector3D& P) {
    if (Method() == TArcMethod::ThreePoints) {
        switch (FStep) {
            case TArcStep::FirstPoint: return false;
            case TArcStep::SecondPoint: return R1Defined && FollowChord(P);
            case TArcStep::EndPoint: return FollowThreePointsEnd(P);
        }
        return false;
    }
    switch (FStep) {
        case TArcStep::FirstPoint: return FollowWholeArc(P);
        case TArcStep::SecondPoint: return FollowStartDirection(P);
        case TArcStep::EndPoint: break;
    }
    const TVector3D v = P - C;
    // A fully known arc just turns to the pointer's side, the same way in both centre methods.
    if (ElementReady) {
        TurnTowards(v);
        return true;
    }
    return Method() == TArcMethod::CentreStart ? FollowCentreStartEnd(v) : FollowStartCentreEnd(v);
}

bool TPlaceArc::FollowWholeArc(const TVector3D& P) {
    if (!ElementReady) return false;
    // The arc hangs on the pointer by the point that the first click will give: its centre in one
    // method, its start in the other.
    C = Method() == TArcMethod::CentreStart ? P : P - X * R1;
    return true;
}

bool TPlaceArc::FollowStartDirection(const TVector3D& P) {
    const bool centreStart = Method() == TArcMethod::CentreStart;
    // In both methods this vector runs from the centre to the start; the pointer is the start in
    // one and the centre in the other.
    const TVector3D v = centreStart ? P - C : p1 - P;
    const TVector3D d = Unit(v);
    if (Len(d) < LengthTolerance) return false;
    AxesFrom(d);
    if (!ElementReady) {
        if (!R1Defined) {
            R1 = Len(v);
            FPanel->Radius1CE.Value = R1;
            if (IsCircle) FPanel->Radius2CE.Value = R2 = R1;
        } else {
            R1 = FPanel->Radius1CE.Value;
        }
        // An open second radius follows the first, so the preview is circular until the end point
        // shapes it.
        if (!R2Fixed) R2 = R1;
        if (centreStart) A2 = AngleFixed ? FPanel->AngleCE.Value : 360;
    }
    if (!centreStart) C = p1 - X * R1;
    return true;
}

bool TPlaceArc::FollowCentreStartEnd(const TVector3D& v) {
    if (!R2Defined) {
        const double px = Len(Proj(X, v)), py = Len(Proj(Y, v));
        // The pointer lies outside the reach of the first semi-axis, so no ellipse passes through
        // it and the preview is hidden.
        if (px > R1) {
            SetDynamicReady(false);
            return false;
        }
        SetDynamicReady(true);
        if (py < PointTolerance) {
            R2 = R1;
        } else if (const double a = std::acos(px / R1); a > LengthTolerance) {
            R2 = py / std::sin(a);
        }
        FPanel->Radius2CE.Value = R2;
    }
    double t = StandardParameter(Angle2Pi(X, Unit(v), N), R1, R2);
    // A jump of more than half a turn between two moves means that the pointer passed the start
    // direction. From 10 to 350 degrees the arc is flipped and the sweep is 10 again, now on the
    // other side.
    if (t - last_angle - std::numbers::pi > AngleTolerance) {
        // The pointer crossed the start direction backwards: the arc turns the other way.
        FlipSide();
        t = TwoPi - t;
    } else if (last_angle - t - std::numbers::pi > AngleTolerance && t < 0.008726646259971648) {
        // The opposite jump, say from 350 to 0 degrees, closes the arc instead of collapsing it.
        t = TwoPi;  // a full turn
    }
    last_angle = t;
    if (R2Defined || !AngleDefined) A2 = Deg(t);
    if (R2Defined) SetDynamicReady(true);
    FPanel->AngleCE.Value = A2;
    return true;
}

bool TPlaceArc::FollowStartCentreEnd(const TVector3D& v) {
    double phi = Angle2Pi(X, Unit(v), N);
    // The same crossing test as for the other centre method, but the angle is measured again in
    // the flipped axes: 350 degrees after 10 becomes 10.
    if (phi - last_angle > std::numbers::pi) {
        FlipSide();
        phi = Angle2Pi(X, Unit(v), N);
    }
    last_angle = phi;
    if (R2Defined) {
        A2 = SweepOnEllipse(v);
        return true;
    }
    const std::optional<TEllipseEnd> end = EllipseThrough(v);
    if (!end) {
        SetDynamicReady(false);
        return false;
    }
    SetDynamicReady(true);
    // The second radius is refitted on each move that reaches here, so that the curve passes
    // through the pointer.
    R2 = end->R2;
    FPanel->Radius2CE.Value = R2;
    if (!AngleDefined) {
        A2 = end->Sweep;
        FPanel->AngleCE.Value = A2;
    }
    return true;
}

bool TPlaceArc::FollowChord(const TVector3D& P) {
    const double h = Len(P - p1) / 2;
    // A chord longer than the diameter has no centre, and one of almost no length has no
    // direction.
    if (h > R1 || h < RoundingSlack) {
        SetDynamicReady(false);
        return false;
    }
    SetDynamicReady(true);
    CentreOnChordTo(P);
    return true;
}

bool TPlaceArc::FollowThreePointsEnd(const TVector3D& P) {
    if (R1Defined && AngleFixed) {
        const TVector3D a = p2 - p1, b = P - p1;
        // plane_Z × a is square to the chord within the view's plane, so the projection shows on
        // which side of the chord the pointer is. The centre goes to that side.
        const TVector3D n = Unit(Proj(Cross(plane_Z, a), b));
        if (Len(n) > LengthTolerance && Len(a) / 2 <= R1) {
            C = CentreOnChord(p1, p2, n, R1);
            const TVector3D nn = Unit(Cross(a, b));
            // The normal follows the turn from p1 over p2 to the pointer; with the three in line
            // it is zero and the old one stays.
            if (Len(nn) > 0) N = nn;
            AxesFrom(p1 - C);
        }
        return true;
    }
    if (R1Defined) {
        const double phi = Angle2Pi(X, Unit(P - C), N);
        if (phi - last_angle > std::numbers::pi) {
            FlipSide();
            // Past half a turn in one jump the arc is flipped, and the sweep is what remains of
            // the full turn: 350 degrees becomes 10.
            A2 = Deg(TwoPi - phi);
        } else {
            A2 = Deg(phi);
        }
        last_angle = phi;
        FPanel->AngleCE.Value = A2;
        return true;
    }
    // With an open radius the circle goes through both points and the pointer. When the three are
    // in line there is none, and the preview is hidden.
    if (!Through3(P, !AngleFixed)) {
        SetDynamicReady(false);
        return false;
    }
    SetDynamicReady(true);
    if (!AngleFixed) FPanel->AngleCE.Value = A2;
    return true;
}

// === registration ================================================================================

void RegisterCurveCommands(TCommandManager& cm) {
    auto& loc = LocStrings();
    cm.RegisterCommand(
        TCommandDef::CreateCommandDef(CommandClassOf<TPlaceEllipse>(), "Place Ellipse", "Создание элементов",
                                      loc.L("Создание окружности / эллипса"), true),
        true);
    cm.RegisterCommand(TCommandDef::CreateCommandDef(CommandClassOf<TPlaceArc>(), "Place Arc", "Создание элементов",
                                                     loc.L("Создание дуги"), true),
                       true);
    // The ellipse and the arc share the radius and circle settings, so a radius locked in one
    // command is offered by the other. The default 0 means the first method and nothing locked.
    for (const char* v :
         {"EllipseBuildMethod", "CurveRadius1", "CurveRadius2", "CurveIsCircle", "ArcBuildMethod", "ArcAngle"})
        AddSetting(cm, v, 0);
}

}  // namespace cvp
