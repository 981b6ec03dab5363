// The drawing aid's changes of orientation (reorientation with its animation, global and view
// frames, plane cycling, fixed turns, the interactive turn about Z, the definition by three
// clicks), the origin, the mode toggles, and the key-in "DrawAssistant" with its registration.
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"

#include <charconv>
#include <cmath>

namespace cvp {

namespace {

constexpr double Eps = LengthTolerance;

// Elements 12 to 14 hold the translation; clearing them leaves a pure rotation, which is what
// FRotMat has to be for LocalToGlobalDir and for reading the axes.
TMatrix4x4D RotationPart(TMatrix4x4D m) {
    m.m[12] = m.m[13] = m.m[14] = 0;
    return m;
}

}  // namespace

// The application clock counts in days, so the factor 86400000 gives milliseconds: half a second
// is read as 500. Without an application the time stays 0.
double TDrawAssistant::NowMs() const {
    const TCADApplication* app = CADApplication();
    return app ? app->Clock().Now() * 86400000.0 : 0;
}

// Turns the frame about an axis given in model coordinates. The rotation is multiplied on the left
// of FRotMat, and the axis vectors are refreshed at once because callers read X_Axe right
// afterwards.
void TDrawAssistant::TurnFrame(const TVector3D& axis, double angle) {
    FRotMat = MatMultiply(MatRotation(Vec3DNormalize(axis), angle), FRotMat);
    AxesFromMatrix();
}

// --- reorientation -------------------------------------------------------------------------------------

void TDrawAssistant::SetNewOrientation(const TMatrix4x4D& M, bool fix) {
    // A new request during a running animation first jumps to the old target, so the angles below
    // are measured from a finished frame and not from one caught halfway.
    if (AnimateDraw) {
        FRotMat = NewMat;
        AxesFromMatrix();
    }
    NewMat = RotationPart(M);
    nfix = fix;
    ang1 = ang2 = ca1 = ca2 = 0;
    TVector3D Xt, Yt, Zt;
    MatGetAxes(NewMat, Xt, Yt, Zt);
    // The change is split into two turns: the first swings X onto the target X about axe, the
    // second turns about the new X until Y fits. When X points exactly the opposite way the cross
    // product gives no axis, so the target Z is used with half a turn.
    if (!Vec3DEqualTol(X_Axe, Xt, AngleTolerance)) {
        if (Vec3DParallel(X_Axe, Xt, AngleTolerance)) {
            ang1 = Pi;
            axe = Zt;
        } else {
            axe = Vec3DNormalize(Vec3DCross(X_Axe, Xt));
            ang1 = Vec3DSignedAngle(X_Axe, Xt, axe);
        }
    }
    // Y is carried through the first turn before the second angle is measured; otherwise ang2
    // would include part of the swing that ang1 already makes.
    TVector3D Y1 = Y_Axe;
    if (std::abs(ang1) > AngleTolerance) Y1 = Vec3DRotateAboutAxis(Y1, axe, ang1);
    ang2 = Vec3DSignedAngle(Y1, Yt, Xt);
    // With X already in place the second turn takes the first slot, because axe and ang1 drive the
    // animation. Going from the global frame to X, Z, -Y gives ang1 = 0 and ang2 = 90 degrees,
    // which becomes ang1 = 90 about X.
    if (std::abs(ang1) < Eps) {
        if (std::abs(ang2) < Eps) return;
        ang1 = ang2;
        ang2 = 0;
        axe = Xt;
    }
    // Without a timer nothing would drive the steps, so the new frame is then taken in one go, as
    // it is when animation is switched off.
    if (!AnimateRotation || !rt) {
        FinishReorientation();
        return;
    }
    AnimateDraw = true;
    if (avp) avp->Repaint();
    st_time = NowMs();
    rt->SetInterval(DAAnimationFirstTick);
    rt->SetEnabled(true);
}

// The timer works as a single shot: it is stopped here and armed again by AnimationStep. With a
// view, the repaint of the dynamics reaches AnimationStep through DrawGuides; without one the step
// is made directly so that the reorientation still ends.
void TDrawAssistant::AnimationTick() {
    if (rt) rt->SetEnabled(false);
    if (avp)
        avp->RepaintDynamics();
    else
        AnimationStep();
}

void TDrawAssistant::AnimationStep() {
    if (!AnimateDraw) return;
    const double t = NowMs() - st_time;
    if (t >= DAAnimationLength) {
        FinishReorientation();
        return;
    }
    // The step number comes from the elapsed time, not from a count of ticks, so late ticks do not
    // slow the turn. Each step aims at k tenths of the angle and turns by what is missing: for 90
    // degrees, k = 2 aims at 18, and with ca1 = 9 the frame turns by 9 more.
    const auto steps = static_cast<std::int64_t>(t) / DAAnimationStep;
    const double k = static_cast<double>(steps + 1);
    TurnFrame(axe, k * ang1 / 10 - ca1);
    ca1 = k * ang1 / 10;
    if (std::abs(ang2) > Eps) {
        // X_Axe is read after the first turn has moved it. Turning about the frame's own X leaves
        // X where the swing put it, so the two partial turns do not disturb each other.
        TurnFrame(X_Axe, k * ang2 / 10 - ca2);
        ca2 = k * ang2 / 10;
    }
    if (rt) {
        // Waits for the rest of the current step rather than a full one, rounded up and at least 1
        // ms, so the interval never becomes zero.
        const double next = static_cast<double>((steps + 1) * DAAnimationStep) - t;
        rt->SetInterval(static_cast<std::uint32_t>(std::max(1.0, std::ceil(next))));
        rt->SetEnabled(true);
    }
}

void TDrawAssistant::FinishReorientation() {
    AnimateDraw = false;
    if (rt) rt->SetEnabled(false);
    // The exact target replaces the frame built from partial turns, which removes their rounding
    // errors and any part not yet turned.
    FRotMat = NewMat;
    AxesFromMatrix();
    // A fixed frame is saved and no longer follows the view. Otherwise both flags are cleared, and
    // FollowView aligns the frame with the view again.
    if (nfix) {
        FSavedMat = FRotMat;
        FixedCS = true;
    } else {
        FixedAxe = false;
        FixedCS = false;
    }
    if (avp) avp->Repaint();
    ChangeCS();
    RepeatDynamics();
}

void TDrawAssistant::SetGlobalOrientation() {
    if (FDirectionLock || FRotateElementMode) return;
    SetNewOrientation(IdentityMatrix, true);
}

void TDrawAssistant::SetViewOrientation() {
    if (FDirectionLock || FRotateElementMode) return;
    // avp is null once the mouse has left the view, for instance when the command comes from a
    // panel, so the listener's last view stands in for it.
    IView* view = avp;
    if (!view && CADApplication() && CADApplication()->ListenerAlive()) view = CADApplication()->Listener().LastView;
    if (!view) return;
    UnlockAll();
    FSavedMat = IdentityMatrix;
    SetNewOrientation(view->InvRotationMatrix(), false);
}

// Three calls go round the planes and return to the start. From X, Y, Z the frame becomes X, Z,
// -Y, then Y, Z, X, then X, Y, Z again. XYplane and XZplane tell which step is next; both false
// means the third.
void TDrawAssistant::CycleRotate() {
    if (FDirectionLock || FRotateElementMode) return;
    TVector3D X, Y, Z;
    // During an animation the next plane is worked out from the target frame, so quick repeated
    // calls do not build on a half-turned one.
    MatGetAxes(AnimateDraw ? NewMat : FRotMat, X, Y, Z);
    TVector3D nx = X, ny = Y, nz = Z;
    if (XYplane) {
        ny = Z;
        nz = Vec3DNegate(Y);
        XYplane = false;
        XZplane = true;
    } else if (XZplane) {
        nx = Vec3DNegate(Z);
        nz = X;
        ny = Vec3DCross(nz, nx);
        XZplane = false;
    } else {
        nx = Z;
        ny = X;
        nz = Y;
        XYplane = true;
    }
    SetNewOrientation(MatFromAxes(nx, ny, nz), true);
}

// Turns about the frame's current X, by an angle in degrees and without animation. It does nothing
// in 2D mode, where the turn would tilt the frame out of the XY plane. FixedCS keeps FollowView
// from undoing the turn.
void TDrawAssistant::RotateAroundX(double degrees) {
    if (FDirectionLock || FRotateElementMode || FMode2D) return;
    TVector3D a = X_Axe;
    FRotMat = MatMultiply(MatRotationAtPoint(Vector3DTo3F(a), ZeroVector3D, degrees * Pi / 180), FRotMat);
    FRotMat = RotationPart(FRotMat);
    AxesFromMatrix();
    FixedCS = true;
    ChangeCS();
}

void TDrawAssistant::RotateAroundY(double degrees) {
    if (FDirectionLock || FRotateElementMode || FMode2D) return;
    FRotMat =
        RotationPart(MatMultiply(MatRotationAtPoint(Vector3DTo3F(Y_Axe), ZeroVector3D, degrees * Pi / 180), FRotMat));
    AxesFromMatrix();
    FixedCS = true;
    ChangeCS();
}

// Unlike the turns about X and Y this one is allowed in 2D mode, since it leaves the working plane
// as it is.
void TDrawAssistant::RotateAroundZ(double degrees) {
    if (FDirectionLock || FRotateElementMode) return;
    FRotMat =
        RotationPart(MatMultiply(MatRotationAtPoint(Vector3DTo3F(Z_Axe), ZeroVector3D, degrees * Pi / 180), FRotMat));
    AxesFromMatrix();
    FixedCS = true;
    ChangeCS();
}

// --- interactive modes --------------------------------------------------------------------------------

void TDrawAssistant::ToggleZRotation() {
    if (FDirectionLock || FRotateElementMode || !IsStarted) return;
    TCADApplication* app = CADApplication();
    // The cursor pushed when the mode goes on is popped by the second toggle, by the click that
    // ends the turn in OnDataPoint, or by OnResetEvent.
    RotateMode = !RotateMode;
    if (app) {
        if (RotateMode)
            app->CommandManager().PushCursor(DARotateCursor);
        else
            app->CommandManager().PopCursor();
    }
    RepeatDynamics();
}

void TDrawAssistant::ToggleDefineOrientation() {
    if (FDirectionLock || FRotateElementMode) return;
    if (FOrientMode) {
        EndDefinition();
        return;
    }
    TCADApplication* app = CADApplication();
    if (app) {
        TPLListener& l = app->Listener();
        // The listener's setting is kept because the definition needs dynamic drawing for its
        // axes; EndDefinition switches it off again if it was off before.
        SavedDynamicDraw = l.DynamicDraw;
        l.DynamicDraw = true;
        app->CommandManager().PushCursor(DADefineCursor);
    }
    FOrientMode = true;
    OriginDefine = XDefine = false;
    Fire(OnChangeModes);
}

// Serves both cancelling and completion. It puts back the old origin and the saved frame as far as
// the clicks had got; after the third click OnDataPoint has already stored the new values in both
// places, so restoring them changes nothing.
void TDrawAssistant::EndDefinition() {
    if (!FOrientMode) return;
    TCADApplication* app = CADApplication();
    if (app) {
        if (!SavedDynamicDraw) app->Listener().DynamicDraw = false;
        app->CommandManager().PopCursor();
    }
    if (OriginDefine) {
        FOrigin = OldOrigin;
        // The first click pushed a second cursor on top of the one from ToggleDefineOrientation,
        // so a second pop is due here.
        if (app) app->CommandManager().PopCursor();
    }
    if (XDefine) {
        FRotMat = FSavedMat;
        AxesFromMatrix();
    }
    // The first click set IsStarted for the definition's own use; it goes back to what the active
    // command wants.
    if (app)
        if (TPLCommand* ac = app->Listener().ActiveCommand()) IsStarted = ac->UseDrawAssistant();
    OriginDefine = XDefine = false;
    FOrientMode = false;
    Fire(OnChangeModes);
    RepeatDynamics();
}

void TDrawAssistant::FixOrigin() {
    if (FRotateElementMode || FOrientMode) return;
    TCADApplication* app = CADApplication();
    auto* snap = app ? dynamic_cast<TSnapCommand*>(app->Snapper()) : nullptr;
    const bool snapped = snap && snap->SnapPointActive();
    TVector3D o = FOrigin;
    // A free origin goes to the snapped point, or to where the view ray meets the working plane.
    // With a slope lock the active point is taken as it is. With a held direction the point is
    // dropped onto the line through the origin: along X from (0,0,0), the point (3,4,0) gives
    // (3,0,0).
    if (!FDirectionLock && !FixedAxe && !GetLock(4)) {
        if (snapped) {
            o = snap->SnapPoint();
            snap->Unsnap();
        } else {
            ISnapView* sv = SnapViewOf(avp);
            TVector3D I;
            // A ray almost parallel to the plane would hit it far away or not at all, so the
            // perpendicular foot is used then.
            if (sv && std::abs(Vec3DDot(sv->ViewVector(), Z_Axe)) > Eps &&
                IntersectLinePlane(Vec3DNormalize(sv->ViewVector()), FActivePoint, Z_Axe, FOrigin, I))
                o = I;
            else
                o = ProjectPointToPlaneAt(FActivePoint, Z_Axe, FOrigin);
        }
    } else if (GetLock(6)) {
        o = FActivePoint;
    } else {
        o = ProjectPointOnLine3D(FOrigin, LockedAngleDir, snapped ? snap->SnapPoint() : FActivePoint);
    }
    if (FMode2D) o.z = 0;
    FOrigin = o;
    IsStarted = true;
    if (app) {
        app->CommandManager().DrawAll();
        RepeatDynamics();
        app->Listener().DynamicDraw = true;
    }
}

void TDrawAssistant::ToggleOrtho() {
    FOrthoMode = !FOrthoMode;
    Fire(OnChangeModes);
    RepeatDynamics();
}

void TDrawAssistant::ToggleAngleMode() {
    // A held direction or an element turn keeps angle input.
    if (FDirectionLock || FRotateElementMode) return;
    FAngleMode = !FAngleMode;
    // Locks belong to one kind of input, so they are dropped with the change. Code that switches
    // the mode and then sets a lock or a slope has to keep that order.
    UnlockAll();
    Fire(OnChangeModes);
    Fire(OnSetFocus);
    if (IsActive && avp) avp->Repaint();
}

// --- key-in and registration ----------------------------------------------------------------------------

void LaunchDrawAssistantCommand(const TStringArray& pars, TCommandDef& cd) {
    TCADApplication* app = CADApplication();
    if (!app) return;
    auto* da = dynamic_cast<TDrawAssistant*>(app->DrawAssistant());
    // The first key-in creates the aid and hands its ownership to the listener. The constructor
    // registers it with the application, so later key-ins find it and just activate it.
    if (!da) {
        std::unique_ptr<TPLCommand> c = TPLCommand::CreateFromDef(cd, "");
        da = dynamic_cast<TDrawAssistant*>(c.get());
        if (!da) return;
        app->Listener().AddCommand(std::move(c), &cd);
    } else {
        da->Activate();
    }
    if (pars.empty()) return;
    const std::string w = utf8::Upper(pars[0]);
    double angle = 90;
    if (pars.size() == 2) {
        // The engine's number format: "." as the decimal separator. A word that is no number turns
        // nothing.
        const std::string& t = pars[1];
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), angle);
        // The whole word must be a number: for "45x" the conversion stops at the x and no turn is
        // made. Operations that take no angle still run.
        if (ec != std::errc() || end != t.data() + t.size()) {
            if (w == "ROTATEAROUNDX" || w == "ROTATEAROUNDY" || w == "ROTATEAROUNDZ") return;
            angle = 90;
        }
    }
    if (w == "SETGLOBALORIENTATION") {
        da->SetGlobalOrientation();
    } else if (w == "SETVIEWORIENTATION") {
        da->SetViewOrientation();
    } else if (w == "CYCLEROTATE") {
        if (!da->Mode2D()) da->CycleRotate();
    } else if (w == "ROTATEAROUNDX") {
        da->RotateAroundX(angle);
    } else if (w == "ROTATEAROUNDY") {
        da->RotateAroundY(angle);
    } else if (w == "ROTATEAROUNDZ") {
        da->RotateAroundZ(angle);
    } else if (w == "ZROTATION") {
        da->ToggleZRotation();
    } else if (w == "DEFINEORIENTATION") {
        da->ToggleDefineOrientation();
    } else if (w == "FIXORIGIN") {
        da->FixOrigin();
    } else if (w == "SETORTHO") {
        da->ToggleOrtho();
    } else if (w == "CHANGEMODE") {
        da->ToggleAngleMode();
    } else {
        // The position in this list plus one is the lock number, so the order matters: "LOCKANGLE"
        // at index 3 calls LockParam(4). An unknown word matches nothing and is ignored.
        static const char* const locks[] = {"LOCKX", "LOCKY", "LOCKZ", "LOCKANGLE", "LOCKDISTANCE", "LOCKSLOPE"};
        for (int i = 0; i < 6; ++i)
            if (w == locks[i]) da->LockParam(i + 1);
    }
}

void RegisterDrawAssistantCommand(TCommandManager& cm) {
    auto& ls = LocStrings();
    std::unique_ptr<TCommandDef> cd =
        TCommandDef::CreateCommandDef(CommandClassOf<TDrawAssistant>(), "DrawAssistant", "Основные",
                                      ls.L("Вспомогательный инструмент для построения элементов"), false);
    cd->CP = LaunchDrawAssistantCommand;
    struct TOperation {
        const char* value;
        const char* description;
        std::uint16_t key;  // 0: no default shortcut
    };
    // Each value is sent back as a key-in and compared in upper case by
    // LaunchDrawAssistantCommand, so a name changed here must be changed there too.
    static const TOperation ops[] = {
        {"ChangeMode", "Изменить тип системы координат", ' '},
        {"SetOrtho", "Ортогональный режим", 'T'},
        {"LockX", "Фиксация координаты X", 'X'},
        {"LockY", "Фиксация координаты Y", 'Y'},
        {"LockZ", "Фиксация координаты Z", 'Z'},
        {"LockAngle", "Фиксация угла", 'A'},
        {"LockDistance", "Фиксация дистанции", 'D'},
        {"LockSlope", "Фиксация уклона", 'Q'},
        {"FixOrigin", "Установить точку отсчета", 'O'},
        {"SetGlobalOrientation", "Установить систему координат по глобальной системе", 'G'},
        {"SetViewOrientation", "Установить систему координат по осям вида", 'V'},
        {"CycleRotate", "Установить систему координат по следующей плоскости", 'E'},
        {"ZRotation", "Интерактивный поворот системы координат вокруг оси Z", 'R'},
        {"DefineOrientation", "Задать систему координат по точкам", 'S'},
        {"RotateAroundX", "Поворот системы координат вокруг оси X на величину", 0},
        {"RotateAroundY", "Поворот системы координат вокруг оси Y на величину", 0},
        {"RotateAroundZ", "Поворот системы координат вокруг оси Z на величину", 0},
    };
    TParameterDef p;
    p.Name = ls.L("Операция");
    for (const TOperation& op : ops) {
        p.Values.push_back(op.value);
        p.Descriptions.push_back(op.description);
        // The shortcut's text is the complete key-in, such as "DrawAssistant LockX". Operations
        // with key 0 are still listed as parameter values.
        if (op.key)
            cd->DefaultShortCuts.push_back(
                TAppShortCut::Create(op.key, std::string("DrawAssistant ") + op.value, op.description));
    }
    cd->Parameters = {p};
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
