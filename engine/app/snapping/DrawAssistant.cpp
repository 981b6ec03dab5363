// The drawing aid: its state, settings, locks and values, the constraint of every point, the
// event handlers and the symbol with its guides. The changes of orientation and the key-in are in
// DrawAssistant.Orientation.cpp.
#include "engine/app/snapping/DrawAssistant.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/cells/KM3TCell.h"
#include "engine/cells/PLPort.h"
#include "engine/elements/PLElement.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "platform/gl/GLApi.h"

#include <cmath>

namespace cvp {

namespace {

constexpr double Eps = LengthTolerance;

// The factory is held in a function's static variable so that it exists on first use, whatever the
// order in which other static objects are set up. While it is empty the constructor makes no
// panel.
TDrawAssistantPanelFactory& PanelFactory() {
    static TDrawAssistantPanelFactory f;
    return f;
}

TCADApplication* AppOrNull() { return CADApplication(); }

// The angle in 0..2pi, 0 when it is within the tolerance of a full turn.
double FoldTurn(double a) { return std::abs(a - TwoPi) <= Eps ? 0 : a; }

// Zero counts as positive, so multiplying by the result never wipes out a length.
double Sign(double v) { return v < 0 ? -1 : 1; }

// Null without an application or when its snapper is not a TSnapCommand; callers test the result.
TSnapCommand* Snapper() {
    TCADApplication* app = AppOrNull();
    return app ? dynamic_cast<TSnapCommand*>(app->Snapper()) : nullptr;
}

}  // namespace

double RoundHalfEven(double x) { return std::nearbyint(x); }

// Scales, rounds and scales back: 0.125 with 2 decimals becomes 12.5, then 12, then 0.12.
double RoundHalfEvenTo(double x, int decimals) {
    const double f = std::pow(10.0, decimals);
    return std::nearbyint(x * f) / f;
}

void SetDrawAssistantPanelFactory(TDrawAssistantPanelFactory factory) { PanelFactory() = std::move(factory); }

// --- construction and state -------------------------------------------------------------------------

TDrawAssistant::TDrawAssistant() {
    FResident = true;
    FPriority = cpHigh;
    TCADApplication* app = AppOrNull();
    if (app) {
        // The timer may be missing; every use of rt checks for that, and SetNewOrientation then
        // changes the frame without animation.
        rt = app->CreateTimer();
        if (rt) rt->OnTimer = [this] { AnimationTick(); };
    }
    AxesFromMatrix();
    ReadSettings();
    TPLEvents& ev = Events();
    // The handlers capture this, so they are valid only as long as the aid lives. Those for clicks
    // and moves pass the point by reference, which is how the constrained point gets back to the
    // caller.
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& brk) {
        OnDataPoint(v, pt, brk);
    };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t x, std::int32_t y, TVector3D& pt, bool& brk) {
        OnMouseMove(v, x, y, pt, brk);
    };
    ev.OnSnapPoint = [this](bool, TVector3D& sp, bool&) { OnSnapPointEvent(sp); };
    ev.OnDrawDynamics = [this](IView* v, bool&) { DrawGuides(v); };
    ev.OnAfterPaint = [this](IView* v, bool&) { OnAfterPaint(v); };
    ev.OnViewRotate = [this](IView* v, bool&) { FollowView(v); };
    ev.OnViewMouseEnter = [this](IView* v, bool&) { OnViewEnter(v); };
    ev.OnViewMouseLeave = [this](IView* v, bool&) { OnViewLeave(v); };
    ev.OnReset = [this](bool& brk) { OnResetEvent(brk); };
    ev.OnChangeCS = [this] {
        if (avp) avp->Repaint();
    };
    ev.OnChangeActiveFile = [this](bool&) { OnActiveFileChanged(); };
    if (app) app->SetDrawAssistant(this);
    // The panel is made last, when the settings are read, the axes are set and the aid is
    // registered, because the factory receives this object.
    if (PanelFactory()) FCS = PanelFactory()(*this);
    Fire(OnChangeModes);
}

TDrawAssistant::~TDrawAssistant() {
    // The timer goes first so that no tick can reach an object being taken down.
    if (rt) rt->SetEnabled(false);
    rt.reset();
    TCADApplication* app = AppOrNull();
    // The registration is cleared only if it still points here, so an aid registered later is not
    // dropped. OnDestroy is fired while the panel still exists.
    if (app && app->DrawAssistant() == this) app->SetDrawAssistant(nullptr);
    Fire(OnDestroy);
    FCS.reset();
    WriteSettings();
}

void TDrawAssistant::ReadSettings() {
    TCADApplication* app = AppOrNull();
    if (!app) return;
    ISettingsStore& st = app->Store();
    const std::string& key = app->AppSettingsRegistryKey();
    UseDistanceStep = st.ReadBoolDef(key, DASettingUseDistanceStep, false);
    UseAngleStep = st.ReadBoolDef(key, DASettingUseAngleStep, false);
    DistanceStep = st.ReadFloatDef(key, DASettingDistanceStep, 0);
    // The angle step is stored in degrees and held in radians: the default 45 becomes about 0.785.
    // WriteSettings converts it back.
    AngleStep = st.ReadFloatDef(key, DASettingAngleStep, 45) * Pi / 180;
    RepeatValues = st.ReadBoolDef(key, DASettingRepeatValues, true);
    StickToAxes = st.ReadBoolDef(key, DASettingStickToAxes, true);
    StickTolerance = st.ReadIntegerDef(key, DASettingStickTolerance, 8);
    AnimateRotation = st.ReadBoolDef(key, DASettingAnimateRotation, true);
    // A zero step cannot be used for rounding, because ConstrainPoint divides by it, so stepping
    // is switched off.
    if (DistanceStep < Eps) UseDistanceStep = false;
    if (AngleStep < Eps) UseAngleStep = false;
}

void TDrawAssistant::WriteSettings() {
    TCADApplication* app = AppOrNull();
    if (!app) return;
    ISettingsStore& st = app->Store();
    const std::string& key = app->AppSettingsRegistryKey();
    st.WriteBool(key, DASettingUseDistanceStep, UseDistanceStep);
    st.WriteBool(key, DASettingUseAngleStep, UseAngleStep);
    st.WriteFloat(key, DASettingDistanceStep, DistanceStep);
    st.WriteFloat(key, DASettingAngleStep, AngleStep * 180 / Pi);
    st.WriteBool(key, DASettingRepeatValues, RepeatValues);
    st.WriteBool(key, DASettingStickToAxes, StickToAxes);
    st.WriteInteger(key, DASettingStickTolerance, StickTolerance);
    st.WriteBool(key, DASettingAnimateRotation, AnimateRotation);
}

// FRotMat and the three axis vectors describe the same frame and must agree. Code that changes the
// matrix calls this; code that has new axes calls SetFrame.
void TDrawAssistant::AxesFromMatrix() { MatGetAxes(FRotMat, X_Axe, Y_Axe, Z_Axe); }

// The axes are stored as given, neither normalized nor made square, so callers must pass unit
// vectors at right angles.
void TDrawAssistant::SetFrame(const TVector3D& X, const TVector3D& Y, const TVector3D& Z) {
    X_Axe = X;
    Y_Axe = Y;
    Z_Axe = Z;
    FRotMat = MatFromAxes(X, Y, Z);
}

// The input is in the frame's own axes and the result in model axes. Being a direction, it does
// not include the origin.
TVector3D TDrawAssistant::LocalToGlobalDir(double x, double y, double z) const {
    return MatTransformVector(FRotMat, {x, y, z});
}

// True when the point was given exactly, by a snap or by key-in. ConstrainPoint then neither
// sticks it to an axis nor rounds it to a step.
bool TDrawAssistant::SnapOrKeyIn() const {
    const TSnapCommand* s = Snapper();
    return KeyInPoint || (s && s->SnapPointActive());
}

void TDrawAssistant::RepeatDynamics() {
    if (TCADApplication* app = AppOrNull(); app && app->ListenerAlive()) app->Listener().RepeatDynam();
}

void TDrawAssistant::ChangeCS() {
    if (TCADApplication* app = AppOrNull(); app && app->ListenerAlive()) app->Listener().ChangeCSEvent();
}

void TDrawAssistant::Activate() {
    IsActive = true;
    Fire(OnActivate);
}

// The first call activates the aid; a call while it is already active starts the constraint from
// the origin.
void TDrawAssistant::Start() {
    if (IsActive)
        IsStarted = true;
    else
        IsActive = true;
    Fire(OnChangeModes);
    Fire(OnActivate);
}

void TDrawAssistant::ResetDA() {
    IsStarted = false;
    UnlockAll();
    Fire(OnChangeLocks);
}

void TDrawAssistant::Deactivate() {
    IsActive = false;
    IsStarted = false;
    UnlockAll();
    FixedAxe = FixedCS = FixedPlane = false;
    Editing = false;
    FOrientMode = false;
    RotateMode = false;
}

// The plane offset and the slope are cleared along with their locks, or they would go on shifting
// points. No event is fired here, so callers announce the change themselves.
void TDrawAssistant::UnlockAll() {
    FixedPlane = false;
    DZ = 0;
    DDelta = 0;
    FLocks.fill(false);
}

// Remembers where the mouse was when a value was typed. OnMouseMove compares against this position
// to decide when coordinate editing is over.
void TDrawAssistant::SaveCoords() {
    MouseX = LastX;
    MouseY = LastY;
    Editing = true;
}

void TDrawAssistant::SetOrigin(const TVector3D& v) {
    if (FDirectionLock || FRotateElementMode) return;
    FOrigin = v;
    if (FMode2D) FOrigin.z = 0;
}

void TDrawAssistant::SetRotateOnDP(bool v) {
    if (FDirectionLock || FRotateElementMode) return;
    // Switching this off gives up the direction taken from the last clicks and returns to the
    // frame last saved in FSavedMat.
    FRotateOnDP = v;
    if (!v) {
        FixedAxe = false;
        FRotMat = FSavedMat;
        AxesFromMatrix();
    }
}

void TDrawAssistant::SetMode2D(bool v) {
    FMode2D = v;
    // Entering 2D mode squares the frame with the global axes; leaving it keeps the frame as it
    // stands.
    if (v) {
        FRotMat = IdentityMatrix;
        AxesFromMatrix();
    }
    Fire(OnChangeModes);
}

void TDrawAssistant::SetAngleMode() {
    if (!FAngleMode) ToggleAngleMode();
}

void TDrawAssistant::SetCoordMode() {
    if (FAngleMode) ToggleAngleMode();
}

// --- locks and values ---------------------------------------------------------------------------------

bool TDrawAssistant::GetLock(int ind) const { return ind >= 1 && ind <= 6 && FLocks[static_cast<std::size_t>(ind)]; }

// Locks are numbered 1 to 6 for X, Y, Z, angle, distance and slope. Other numbers are ignored here
// and read as unlocked by GetLock.
void TDrawAssistant::SetLock(int ind, bool value) {
    if (ind >= 1 && ind <= 6) FLocks[static_cast<std::size_t>(ind)] = value;
}

// The angle is returned in radians, while SetParam takes it in degrees.
double TDrawAssistant::GetParam(int ind) const {
    switch (ind) {
        case 1: return DX;
        case 2: return DY;
        case 3: return DZ;
        case 4: return DAngle;
        case 5: return Dist;
        case 6: return DDelta;
        default: return 0;
    }
}

// Setting a value also locks it. An angle of 90 is stored as Pi / 2 and makes LockedAngleDir the
// frame's Y axis; 360 and -360 are stored as 0.
void TDrawAssistant::SetParam(int ind, double value) {
    if (ind < 1 || ind > 6) return;
    if (ind == 4) {
        DAngle = value * Pi / 180;
        if (std::abs(std::abs(DAngle) - TwoPi) <= Eps) DAngle = 0;
        LockedAngleDir = LocalToGlobalDir(std::cos(DAngle), std::sin(DAngle), 0);
    } else {
        double* slot = ind == 1 ? &DX : ind == 2 ? &DY : ind == 3 ? &DZ : ind == 5 ? &Dist : &DDelta;
        // A value that is already locked and unchanged stops here, so writing the same number
        // again causes no event and no redraw.
        if (GetLock(ind) && std::abs(*slot - value) < Eps) return;
        *slot = value;
    }
    SetLock(ind, true);
    Fire(OnChangeLocks);
    // Editing keeps the typed angle from being overwritten by the next mouse move in
    // ConstrainPoint.
    SaveCoords();
    if (ind <= 4) FixedPlane = true;
    RepeatDynamics();
}

void TDrawAssistant::LockParam(int param) {
    if (param < 1 || param > 6) return;
    // Numbers above 3 belong to angle input, the others to coordinate input. The mode is switched
    // before the lock is toggled, because a real switch clears the locks.
    if (param > 3)
        SetAngleMode();
    else
        SetCoordMode();
    // A held direction keeps its angle lock, and while an element is turned the angle is the one
    // value that may be locked.
    if (param == 4 && FDirectionLock) return;
    if (param != 4 && FRotateElementMode) return;
    SetLock(param, !GetLock(param));
    // The direction is taken at the moment of locking and kept in model axes, so later pointer
    // moves are projected onto this line.
    if (GetLock(4)) LockedAngleDir = LocalToGlobalDir(std::cos(DAngle), std::sin(DAngle), 0);
    FixedPlane = GetLock(1) || GetLock(2) || GetLock(3) || GetLock(4);
    RepeatDynamics();
    Fire(OnChangeLocks);
}

void TDrawAssistant::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    // Enter (13) toggles a quick lock; other keys go on to the listener, so shortcuts work while
    // the panel has the focus.
    if (Key != 13) {
        if (TCADApplication* app = AppOrNull()) app->Listener().KeyDownEvent(Key, Shift);
        return;
    }
    if (FDirectionLock) return;
    if (FAngleMode) {
        if ((!GetLock(4) && !GetLock(5)) || FRotateElementMode) {
            // Locks the nearest quarter turn: 100 degrees is 1.11 quarters and gives 90, while 350
            // rounds to four quarters and folds to 0.
            DAngle = FoldTurn(std::fmod(RoundHalfEven(DAngle / (Pi / 2)) * (Pi / 2), TwoPi));
            LockedAngleDir = LocalToGlobalDir(std::cos(DAngle), std::sin(DAngle), 0);
            SetLock(4, true);
        } else {
            UnlockAll();
        }
    } else {
        if (!FixedPlane) {
            // The smaller coordinate is zeroed and locked, leaving movement along the main
            // direction: with DX = 2 and DY = 5, X is held at 0 and Y stays free.
            if (std::abs(DX) <= std::abs(DY)) {
                DX = 0;
                SetLock(1, true);
                LockedAngleDir = {0, 1, 0};
            } else {
                DY = 0;
                SetLock(2, true);
                LockedAngleDir = {1, 0, 0};
            }
            DZ = 0;
            SetLock(3, true);
            SetLock(4, true);
            FixedPlane = true;
        } else {
            UnlockAll();
        }
        Fire(OnChangeModes);
    }
    RepeatDynamics();
}

// --- modes set by other commands ------------------------------------------------------------------------

void TDrawAssistant::SetDirLock(bool Lock, const TVector3D& orgn, const TVector3D& dir, const TVector3D& y) {
    if (Lock) {
        // A zero vector gives no frame, so the request is refused before any state has changed.
        if (Vec3DLength(dir) < Eps || Vec3DLength(y) < Eps) return;
        // The switch comes before FDirectionLock is set, because ToggleAngleMode does nothing
        // while a direction is held.
        SetAngleMode();
        DAngle = 0;
        Fire(OnChangeParams);
        LockedAngleDir = dir;
        // X runs along the held direction, so angle 0 points along it. The vectors are used as
        // passed and should be unit length and at right angles.
        SetFrame(dir, y, Vec3DCross(dir, y));
        FOrigin = orgn;
        if (IsActive) IsStarted = true;
    } else {
        SetLock(5, false);
    }
    FDirectionLock = Lock;
    // FixedPlane stops FollowView from turning the frame away from the held direction; releasing
    // the lock lets it follow again unless FixedCS is set.
    FixedPlane = Lock;
    SetLock(4, Lock);
    Fire(OnChangeModes);
}

// Sets up a turn about z through orgn, with x as the zero direction and Y completing the frame. It
// is ignored in 2D mode and for zero vectors. Unlocking leaves the frame and origin in place and
// clears the angle lock.
void TDrawAssistant::SetRotateElementMode(bool Lock, const TVector3D& orgn, const TVector3D& z, const TVector3D& x) {
    if (FMode2D) return;
    if (Lock) {
        if (Vec3DLength(x) < Eps || Vec3DLength(z) < Eps) return;
        SetAngleMode();
        Fire(OnChangeParams);
        DAngle = 0;
        SetFrame(x, Vec3DCross(z, x), z);
        FOrigin = orgn;
        if (IsActive) IsStarted = true;
    } else {
        SetLock(4, false);
    }
    FixedPlane = Lock;
    FRotateElementMode = Lock;
    Fire(OnChangeModes);
}

void TDrawAssistant::SetSlope(bool Lock, double Value) {
    if (FMode2D) return;
    // The mode is switched first, because a switch clears DDelta. The slope is height per unit of
    // distance: 0.02 at distance 10 raises the point by 0.2.
    SetAngleMode();
    DDelta = Value;
    SetLock(6, Lock);
    Fire(OnChangeModes);
}

// Yaxe only settles the plane; Y is worked out again at right angles to X. Xaxe (1,0,0) with Yaxe
// (1,1,0) gives Z (0,0,1) and Y (0,1,0).
void TDrawAssistant::Orient(const TVector3D& Xaxe, const TVector3D& Yaxe) {
    if (FDirectionLock || FRotateElementMode) return;
    if (Vec3DLength(Xaxe) < Eps || Vec3DLength(Yaxe) < Eps) return;
    const TVector3D X = Vec3DNormalize(Xaxe);
    const TVector3D Z = Vec3DNormalize(Vec3DCross(Xaxe, Yaxe));
    SetFrame(X, Vec3DCross(Z, X), Z);
    ChangeCS();
}

// --- the constraint -------------------------------------------------------------------------------------

TVector3D TDrawAssistant::ConstrainPoint(const TVector3D& P) {
    // Every click and mouse move passes through here. The input is brought onto the working plane,
    // then locks, sticking and steps shape it, and the values shown to the user (DX, DY, DZ,
    // DAngle, Dist) are set to match FActivePoint. The Near flags are cleared first because the
    // drawing code reads them after each call.
    NearOrigin = NearX = NearY = NearDist = false;
    InputPoint = P;
    ISnapView* sv = SnapViewOf(avp);
    const bool hasRay = sv != nullptr;
    const TVector3D V = hasRay ? Vec3DNormalize(sv->ViewVector()) : Z_Axe;
    // The view ray through p meets the plane, or the foot of p on it when they are parallel.
    auto onPlane = [&](const TVector3D& p, const TVector3D& base, const TVector3D& n) {
        TVector3D I;
        if (hasRay && std::abs(Vec3DDot(V, n)) > Eps && IntersectLinePlane(V, p, n, base, I)) return I;
        return ProjectPointToPlaneAt(p, n, base);
    };

    // Before the start there is no origin to measure from, so a point passes unchanged unless an
    // element turn or a held direction confines it.
    if (!IsStarted) {
        if (FRotateElementMode)
            FActivePoint = onPlane(P, FOrigin, Z_Axe);
        else if (FDirectionLock)
            FActivePoint = ProjectPointOnLine3D(FOrigin, X_Axe, P);
        else
            FActivePoint = P;
        return FActivePoint;
    }

    const TMatrix4x4D Inv = MatInverse(FRotMat);
    // The raw input in the frame's own coordinates; DrawGuides uses it to draw a line from the
    // pointer to the constrained point.
    InputPtL = MatTransformVector(Inv, Vector3DFromTo(FOrigin, P));
    // A locked Z lifts the working plane by DZ along its normal, so pointer rays are met at that
    // height.
    const TVector3D B = GetLock(3) ? Vec3DAdd(FOrigin, Vec3DScale(Z_Axe, DZ)) : FOrigin;
    const bool snap = SnapOrKeyIn();
    TVector3D Q;
    // In coordinate input with Z free a snapped point keeps its height. Otherwise it drops
    // straight onto the plane, not along the view ray, so the result does not depend on the
    // direction of view.
    if (snap)
        Q = !GetLock(3) && !FAngleMode ? P : ProjectPointToPlaneAt(P, Z_Axe, B);
    else
        Q = onPlane(P, B, Z_Axe);
    // Sticking is left out while the view snaps to its grid, so that the two do not pull the point
    // to different places.
    const bool sticks = StickToAxes && !(sv && sv->SnapToGrid());

    if (FAngleMode) {
        const TVector3D R = GetLock(4) ? ProjectPointOnLine3D(FOrigin, LockedAngleDir, Q) : Q;
        TVector3D d = Vector3DFromTo(FOrigin, R);
        // While a typed angle is being edited the pointer does not change it. At the origin there
        // is no direction to measure, so the old angle stays.
        if (!Editing && Vec3DLength(d) > Eps) DAngle = FoldTurn(Vec3DAngle2Pi(X_Axe, Vec3DNormalize(d), Z_Axe));
        if (!GetLock(5)) {
            Dist = Vec3DLength(d);
            if (RepeatValues && Vec3DLength(d) < tlr) Dist = 0;
        }
        // At zero distance no angle or slope can be worked out, and the division for the slope
        // below would fail, so the origin itself is returned.
        if (std::abs(Dist) < Eps) {
            NearOrigin = true;
            FActivePoint = FOrigin;
            DX = DY = DZ = 0;
            if (!GetLock(6)) DDelta = 0;
            return FActivePoint;
        }
        // A negative typed distance counts by its size; the side is chosen by the pointer.
        Dist = std::abs(Dist);
        // With a locked distance and the pointer on the origin, the direction comes from the
        // current angle.
        TVector3D D =
            Vec3DLength(d) > Eps ? Vec3DNormalize(d) : LocalToGlobalDir(std::cos(DAngle), std::sin(DAngle), 0);
        if (snap) {
            if (!GetLock(6) && !FRotateElementMode && !FDirectionLock)
                DDelta = Vec3DDot(Vector3DFromTo(FOrigin, P), Z_Axe) / Dist;
        } else {
            if (!GetLock(5)) {
                // The previous length wins over the distance step when the pointer is within
                // tolerance of it. Otherwise the step rounds: with a step of 5, 12.4 becomes 10
                // and 12.6 becomes 15.
                if (RepeatValues && LastLength > Eps && std::abs(Dist - LastLength) <= tlr) {
                    Dist = LastLength;
                    NearDist = true;
                } else if (UseDistanceStep && DistanceStep > Eps) {
                    Dist = DistanceStep * RoundHalfEven(Dist / DistanceStep);
                }
            }
            if (!GetLock(4) && (FOrthoMode || sticks || UseAngleStep)) {
                if (!FOrthoMode && UseAngleStep && AngleStep > Eps) {
                    // With a step of 45 degrees, 50 gives 45 and 350 rounds to 360, which folds to
                    // 0. The vector d is rebuilt so that the axis test below sees the stepped
                    // direction.
                    DAngle = FoldTurn(std::fmod(AngleStep * RoundHalfEven(DAngle / AngleStep), TwoPi));
                    D = LocalToGlobalDir(std::cos(DAngle), std::sin(DAngle), 0);
                    d = Vec3DScale(D, Dist);
                    NearX = true;
                }
                if (FOrthoMode || sticks) {
                    // n is the nearest quarter turn and W is at right angles to it, so the dot
                    // product is the distance of the point from that axis. For d = (10, 0.3, 0), n
                    // is 0, W is the Y direction and the distance 0.3 is compared with tlr. Ortho
                    // mode takes the axis at any distance.
                    const double n = RoundHalfEven(DAngle * 2 / Pi);
                    const TVector3D W = LocalToGlobalDir(std::cos((n + 1) * Pi / 2), std::sin((n + 1) * Pi / 2), 0);
                    if (FOrthoMode || std::abs(Vec3DDot(d, W)) <= tlr) {
                        DAngle = FoldTurn(std::fmod(n * Pi / 2, TwoPi));
                        D = LocalToGlobalDir(std::cos(DAngle), std::sin(DAngle), 0);
                        NearX = true;
                    }
                }
            }
            if (!GetLock(6)) DDelta = 0;
        }
        double h = DDelta * Dist;
        // On a locked line the pointer may be behind the origin, where D is opposite to
        // LockedAngleDir and the product is -1. The slope then goes down: 0.1 at distance 10 gives
        // +1 ahead and -1 behind.
        if (GetLock(4)) h *= Vec3DDot(D, LockedAngleDir);
        FActivePoint = Vec3DAdd(Vec3DAdd(FOrigin, Vec3DScale(D, Dist)), Vec3DScale(Z_Axe, h));
        const TVector3D L = MatTransformVector(Inv, Vector3DFromTo(FOrigin, FActivePoint));
        DX = L.x;
        DY = L.y;
        DZ = L.z;
        if (NearDist) {
            // A short mark across the direction, 0.2 of the symbol size to each side, shows that
            // the last length was caught. It is in frame coordinates, like everything DrawGuides
            // draws under its matrix.
            const TVector3D n = Vec3DNormalize(Vec3DCross({0, 0, 1}, L));
            pl1 = Vec3DAdd(L, Vec3DScale(n, -0.2 * FSize));
            pl2 = Vec3DAdd(pl1, Vec3DScale(n, 0.4 * FSize));
        }
        return FActivePoint;
    }

    // Coordinate input.
    if (!(GetLock(1) && GetLock(2))) {
        // Reached while X or Y is still free; with both locked the pointer has no say and the
        // stored values are used directly.
        const TVector3D l = MatTransformVector(Inv, Vector3DFromTo(FOrigin, Q));
        const double x = l.x, y = l.y;
        if (snap) {
            if (!GetLock(1)) DX = x;
            if (!GetLock(2)) DY = y;
            if (!GetLock(3)) DZ = l.z;
        } else {
            if (!FOrthoMode) {
                if (!GetLock(1)) {
                    if (sticks && std::abs(x) < tlr) {
                        // The flag names the axis the point lies on: a zero DX puts it on the Y
                        // axis, hence NearY.
                        DX = 0;
                        NearY = true;
                    } else {
                        DX = x;
                    }
                }
                if (!GetLock(2)) {
                    if (sticks && std::abs(y) < tlr) {
                        DY = 0;
                        NearX = true;
                    } else {
                        DY = y;
                    }
                }
            } else if (GetLock(1)) {
                // In ortho mode with X locked, Y follows the pointer only once it is at least as
                // large as DX. With DX = 5, y = 3 gives 0 and y = 7 gives 7. A locked Y is treated
                // the same way with the roles swapped.
                if (std::abs(y) >= std::abs(DX)) {
                    DY = y;
                } else {
                    DY = 0;
                    NearX = true;
                }
            } else if (GetLock(2)) {
                if (std::abs(x) >= std::abs(DY)) {
                    DX = x;
                } else {
                    DX = 0;
                    NearY = true;
                }
            } else if (std::abs(x) > std::abs(y)) {
                // With both coordinates free, ortho mode keeps the larger one and zeroes the
                // other; a tie goes to Y.
                DX = x;
                DY = 0;
                NearX = true;
            } else {
                DX = 0;
                DY = y;
                NearY = true;
            }
            if (std::abs(DX) < Eps && std::abs(DY) < Eps) {
                NearOrigin = true;
            } else {
                if (RepeatValues && LastLength > Eps) {
                    // The last length is offered where the point lies on an axis or the other
                    // coordinate is locked, so that one coordinate alone changes. Sign keeps the
                    // side: -9.8 with a last length of 10 and a tolerance of 0.3 becomes -10.
                    if (!GetLock(1) && (NearX || GetLock(2)) && std::abs(std::abs(DX) - LastLength) <= tlr) {
                        DX = Sign(DX) * LastLength;
                        NearDist = true;
                    } else if (!GetLock(2) && (NearY || GetLock(1)) && std::abs(std::abs(DY) - LastLength) <= tlr) {
                        DY = Sign(DY) * LastLength;
                        NearDist = true;
                    }
                }
                if (!NearDist && UseDistanceStep && DistanceStep > Eps) {
                    // Each free coordinate is rounded by itself: with a step of 0.5, 1.3 becomes
                    // 1.5. A caught last length is left alone, since rounding could move it off.
                    if (!GetLock(1)) DX = DistanceStep * RoundHalfEven(DX / DistanceStep);
                    if (!GetLock(2)) DY = DistanceStep * RoundHalfEven(DY / DistanceStep);
                }
            }
            if (!GetLock(3)) DZ = 0;
        }
    }
    FActivePoint = NearOrigin ? FOrigin
                              : Vec3DAdd(FOrigin, Vec3DAdd(Vec3DAdd(Vec3DScale(X_Axe, DX), Vec3DScale(Y_Axe, DY)),
                                                           Vec3DScale(Z_Axe, DZ)));
    if (NearDist) {
        // The mark is drawn across the direction of movement: along X when the point runs on or
        // parallel to the Y axis, along Y otherwise.
        if (GetLock(1) || NearY) {
            pl1 = {DX - 0.2 * FSize, DY, 0};
            pl2 = {DX + 0.2 * FSize, DY, 0};
        } else {
            pl1 = {DX, DY - 0.2 * FSize, 0};
            pl2 = {DX, DY + 0.2 * FSize, 0};
        }
    }
    // Angle and distance are kept in step with the coordinates, so they can be shown in either
    // mode: (3, 4) gives about 53.13 degrees and 5. They are measured in the plane and leave DZ
    // out.
    DAngle = std::abs(DX) < Eps && std::abs(DY) < Eps ? 0 : FoldTurn(Vec3DAngle2Pi({1, 0, 0}, {DX, DY, 0}, {0, 0, 1}));
    Dist = std::hypot(DX, DY);
    return FActivePoint;
}

// --- event handlers -------------------------------------------------------------------------------------

void TDrawAssistant::OnDataPoint(IView* view, TVector3D& pt, bool& BreakExecuting) {
    TCADApplication* app = AppOrNull();
    if (!app) return;
    TPLCommand* ac = app->Listener().ActiveCommand();
    // Clicks that pick elements are not input points and pass through untouched.
    if (!ac || ac->PickMode()) return;
    avp = view;
    if (FMode2D) pt.z = 0;
    // The caller's point is replaced, so the active command receives the constrained one.
    pt = ConstrainPoint(pt);
    if (FOrientMode) {
        // Clicks of the definition are kept from the command. The first gives the origin, the
        // second the X direction, the third the side on which Y lies.
        BreakExecuting = true;
        if (!OriginDefine) {
            OldOrigin = FOrigin;
            FOrigin = FActivePoint;
            OriginDefine = true;
            app->CommandManager().PushCursor(DARotateCursor);
            IsStarted = true;
        } else if (!XDefine) {
            // A second click on the origin gives no direction; it is swallowed and the definition
            // keeps waiting.
            if (Vec3DEqualTol(FActivePoint, FOrigin, Eps)) return;
            NewX = Vec3DNormalize(Vector3DFromTo(FOrigin, FActivePoint));
            // For the third click the frame is turned so that its Z is the new X, which puts the
            // working plane at right angles to it. If NewX equals the old X, T is the old Z and
            // the frame becomes Y, Z, X.
            TVector3D T = Vec3DCross(X_Axe, NewX);
            T = Vec3DLength(T) < Eps ? Z_Axe : Vec3DNormalize(T);
            Editing = false;
            UnlockAll();
            // The frame is saved before it is replaced, because EndDefinition restores it if the
            // definition is cancelled now.
            FSavedMat = FRotMat;
            SetFrame(Vec3DCross(T, NewX), T, NewX);
            if (!FAngleMode) FAngleMode = true;
            DAngle = 0;
            FixedPlane = true;
            XDefine = true;
        } else {
            const TVector3D v = Vec3DCross(NewX, Vector3DFromTo(FOrigin, FActivePoint));
            // A third point on the line of the new X spans no plane, so it is ignored and another
            // click is awaited.
            if (Vec3DLength(v) <= Eps) return;
            const TVector3D Vn = Vec3DNormalize(v);
            SetFrame(NewX, Vec3DCross(Vn, NewX), Vn);
            FSavedMat = FRotMat;
            FixedCS = true;
            // Switching off keeps the new origin and frame: they are what it restores.
            OldOrigin = FOrigin;
            EndDefinition();
        }
        Fire(OnChangeModes);
        return;
    }
    if (FRotateElementMode || FDirectionLock) return;
    const bool wasRotating = RotateMode;
    // X is turned towards the clicked point, either after each ordinary data point or once for the
    // interactive turn. A click on the origin gives no direction and leaves the frame alone.
    if ((FRotateOnDP || RotateMode) && !Vec3DEqualTol(FActivePoint, FOrigin, Eps)) {
        TVector3D A = FActivePoint;
        // With a slope lock the point lies off the plane; projecting it keeps the slope from
        // tilting the frame.
        if (GetLock(6)) A = ProjectPointToPlaneAt(A, Z_Axe, FOrigin);
        const TVector3D dx = Vector3DFromTo(FOrigin, A);
        if (Vec3DLength(dx) < Eps) return;
        const TVector3D X = Vec3DNormalize(dx);
        TVector3D Y = Vec3DCross(Z_Axe, X);
        Y = Vec3DLength(Y) < Eps ? Vec3DNegate(X_Axe) : Vec3DNormalize(Y);
        SetFrame(X, Y, Vec3DCross(X, Y));
        // The interactive turn ends here: the new frame is saved and fixed, and the click does not
        // reach the command.
        if (RotateMode) {
            FSavedMat = FRotMat;
            BreakExecuting = true;
            app->CommandManager().PopCursor();
            FixedCS = true;
            IsStarted = false;
            RotateMode = false;
        } else {
            // An ordinary click stores its length for the repeat check in ConstrainPoint. FixedAxe
            // holds X while FollowView may still turn the frame about it.
            LastLength = Vec3DDistance(FOrigin, FActivePoint);
            FixedAxe = true;
        }
    }
    XYplane = true;
    XZplane = false;
    Editing = false;
    if (ac->UseDrawAssistant() && IsActive) {
        IsStarted = true;
        // The accepted point becomes the origin for the next one, except after an interactive
        // turn, where the click gave a direction and not a point.
        if (!wasRotating) SetOrigin(FActivePoint);
        RotateMode = false;
        FixedPlane = false;
        DZ = 0;
        // Locks 1 to 5 hold for one point; the slope lock (6) stays on for the points that follow.
        for (int i = 1; i <= 5; ++i) SetLock(i, false);
        Fire(OnSetFocus);
    }
}

void TDrawAssistant::OnMouseMove(IView* view, std::int32_t vp_x, std::int32_t vp_y, TVector3D& pt,
                                 bool& BreakExecuting) {
    if (IsActive) {
        // In coordinate mode a move of more than 8 pixels from the remembered position ends
        // editing, so a small tremor of the hand does not.
        if (!FAngleMode && (std::abs(vp_x - MouseX) > 8 || std::abs(vp_y - MouseY) > 8)) Editing = false;
        LastX = vp_x;
        LastY = vp_y;
    }
    avp = view;
    if (FMode2D) pt.z = 0;
    pt = ConstrainPoint(pt);
    // Until a start there is no local origin, so the model coordinates of the point are shown.
    if (!IsActive || !IsStarted) {
        DX = pt.x;
        DY = pt.y;
        DZ = pt.z;
    }
    if (FOrientMode) {
        // Keeps the provisional axes up to date for DrawGuides. When the pointer gives no usable
        // direction the previous axes stay.
        if (OriginDefine && !XDefine && !Vec3DEqualTol(FActivePoint, FOrigin, Eps))
            NewX = Vec3DNormalize(Vector3DFromTo(FOrigin, FActivePoint));
        if (XDefine) {
            const TVector3D v = Vec3DCross(NewX, Vector3DFromTo(FOrigin, FActivePoint));
            if (Vec3DLength(v) > Eps) {
                NewZ = Vec3DNormalize(v);
                NewY = Vec3DCross(NewZ, NewX);
            }
        }
        BreakExecuting = true;
    } else {
        BreakExecuting = RotateMode;
    }
    Fire(OnChangeCoordinates);
}

void TDrawAssistant::OnSnapPointEvent(TVector3D& SPoint) {
    if (!IsActive) return;
    Fire(OnSetFocus);
    TSnapCommand* s = Snapper();
    if (!s || !s->SGeometry() || !s->SElement()) return;
    // These two snap types leave the point free to slide along a curve or an axis. It is moved to
    // where that geometry crosses the locked direction; other snaps stay as they are.
    if (s->SnapType() != stNearest && s->SnapType() != stAxe) return;
    TVector3D dir;
    if (GetLock(4) && !GetLock(5))
        dir = LockedAngleDir;
    else if (GetLock(1) && !GetLock(2))
        dir = Y_Axe;
    else if (GetLock(2) && !GetLock(1))
        dir = X_Axe;
    else
        return;
    // N is the normal of the plane through the origin that holds dir and the frame's Z, so
    // crossings at any height count. With dir along X, N is Y, and a line along Y through (2,-1,0)
    // is met at (2,0,0).
    const TVector3D N = Vec3DNormalize(Vec3DCross(Z_Axe, dir));
    TVector3D I;
    bool found = false;
    TPLElement* e = s->SElement();
    if (s->SnapType() == stAxe) {
        TPLPort* port = e->ElementType() == etKM3TCell || dynamic_cast<TKM3TCell*>(e) ? s->ActivePort() : nullptr;
        if (!port) return;
        TVector3D d = port->GlobalDirection();
        // A turn port has two axes; if the snapped point is not on the main one, the auxiliary
        // direction is used.
        if (port->PortType == ptTurn && !PointOnLine3D(SPoint, port->GlobalOrigin(), d, PointTolerance, true))
            d = port->GlobalAuxDirection();
        found = IntersectLinePlane(d, port->GlobalOrigin(), N, FOrigin, I);
    } else if (const auto* cc = dynamic_cast<const TPG_ConicCurve*>(s->SGeometry())) {
        TVector3DArray pts;
        if (IntersectPlaneConic(N, FOrigin, *cc, pts) && !pts.empty()) {
            // A plane may cut the conic twice; the crossing nearer to the origin is taken.
            I = pts.size() == 1 || Vec3DDistance(pts[0], FOrigin) < Vec3DDistance(pts[1], FOrigin) ? pts[0] : pts[1];
            found = true;
        }
    } else if (const auto* ln = dynamic_cast<const TPG_Line*>(s->SGeometry())) {
        // The line is stored in the element's own terms, so its start and direction are converted
        // through the element before the intersection.
        const TVector3D S = e->RecalcVertex3D(ln->GetStartPoint(), ln);
        const TVector3D D = Vec3DNormalize(e->RecalcAxe3D(ln->Direction()));
        found = IntersectLinePlane(D, S, N, FOrigin, I);
    }
    // Without a crossing the point stays where the snap put it.
    if (!found) return;
    if (FMode2D) I.z = 0;
    SPoint = I;
}

void TDrawAssistant::OnAfterPaint(IView* view) {
    // The symbol is drawn in the view under the mouse. During an animation it is left to
    // DrawGuides, which redraws it at every step.
    if (!view || view != avp || AnimateDraw || !IsStarted || view->ViewOptions().ConstructionMode) return;
    ISnapView* sv = SnapViewOf(view);
    if (!sv) return;
    // The symbol size and the stick tolerance are given in pixels and turned into model units at
    // each paint, so both follow the zoom. ConstrainPoint uses the values from the latest paint.
    const double u = sv->UnitsPerPixel();
    if (sv->Perspective() && std::abs(sv->NearDistance()) > Eps) {
        // In perspective a pixel covers more the farther away it is, so the size is scaled by the
        // ratio of centre to near distance. The minus sign makes the result positive when the two
        // have opposite signs: 8 pixels at 0.01 with -50 and 5 give 0.8.
        FSize = -DASymbolPixels * u * sv->CenterDistance() / sv->NearDistance();
        tlr = -StickTolerance * u * sv->CenterDistance() / sv->NearDistance();
    } else {
        FSize = DASymbolPixels * u;
        tlr = StickTolerance * u;
    }
    DrawSymbol();
}

void TDrawAssistant::FollowView(IView* view) {
    // A locked plane or a fixed frame ignores the view completely. A fixed axis lets the frame
    // turn about X only, and with neither the frame takes the view's own axes.
    if (FixedPlane || FixedCS || !view) return;
    if (FixedAxe) {
        ISnapView* sv = SnapViewOf(view);
        if (!sv) return;
        // The resulting Z is the part of the view vector at right angles to X, so the plane faces
        // the viewer as far as X allows. For X (1,0,0) and a view vector (0,1,1), Z becomes (0,
        // 0.707, 0.707).
        TVector3D Y = Vec3DCross(sv->ViewVector(), X_Axe);
        // Looking straight along X the cross product vanishes, so the view's own X direction takes
        // its place.
        if (Vec3DLength(Y) < Eps) Y = Vec3DCross(sv->ViewXVector(), X_Axe);
        Y = Vec3DNormalize(Y);
        SetFrame(X_Axe, Y, Vec3DCross(X_Axe, Y));
    } else {
        FRotMat = view->InvRotationMatrix();
        FRotMat.m[12] = FRotMat.m[13] = FRotMat.m[14] = 0;
        AxesFromMatrix();
    }
}

void TDrawAssistant::OnViewEnter(IView* view) {
    if (!FAngleMode) Editing = false;
    FollowView(view);
    avp = view;
    if (IsActive) {
        // The frame can have changed only if FollowView was free to turn it, so listeners are told
        // just then.
        if (!FixedPlane && !FixedCS) ChangeCS();
        if (TCADApplication* app = AppOrNull()) app->CommandManager().RedrawDynam = true;
    }
}

void TDrawAssistant::OnViewLeave(IView*) {
    // The remaining steps need a view to draw in, so the turn is completed at once, and before avp
    // is cleared so that the view is still repainted.
    if (AnimateDraw) FinishReorientation();
    avp = nullptr;
}

void TDrawAssistant::OnResetEvent(bool& BreakExecuting) {
    IsStarted = false;
    // A reset during an interactive turn or a definition cancels that mode and is swallowed, so
    // the active command does not see it.
    if (RotateMode) {
        BreakExecuting = true;
        RotateMode = false;
        if (TCADApplication* app = AppOrNull()) app->CommandManager().PopCursor();
    }
    if (IsActive) {
        if (FOrientMode) {
            BreakExecuting = true;
            EndDefinition();
        }
        FixedPlane = false;
        DZ = 0;
        // As after a data point, the slope lock is left on.
        for (int i = 1; i <= 5; ++i) SetLock(i, false);
        Fire(OnChangeModes);
    }
}

void TDrawAssistant::OnActiveFileChanged() {
    TCADApplication* app = AppOrNull();
    if (!app) return;
    const bool only2D = app->ViewWorkMode() == vwOnly2D;
    if (only2D && !FMode2D)
        SetMode2D(true);
    else if (!only2D && FMode2D)
        SetMode2D(false);
}

// --- drawing --------------------------------------------------------------------------------------------

void TDrawAssistant::DrawSymbol() {
    GLApi& gl = CurrentGL();
    const double F = FSize;
    // The frame's rotation with the origin as translation; under this matrix the symbol is drawn
    // in the frame's own coordinates.
    TMatrix4x4D m = FRotMat;
    m.m[12] = FOrigin.x;
    m.m[13] = FOrigin.y;
    m.m[14] = FOrigin.z;
    gl.PushMatrix();
    gl.MultMatrixd(m.m);
    // Without the depth test the symbol stays visible in front of the model.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Color4f(0.569f, 0.569f, 1.0f, 0.4f);
    if (FAngleMode) {
        gl.Begin(GL_TRIANGLE_FAN);
        gl.Vertex3d(0, 0, 0);
        // 0.3927 is about a sixteenth of a full turn in radians. The fan needs the 17th point to
        // close; the outline below is a line loop that closes itself and stops at 16.
        for (int i = 0; i <= 16; ++i) gl.Vertex3d(F * std::cos(i * 0.3927), F * std::sin(i * 0.3927), 0);
        gl.End();
    } else {
        gl.Begin(GL_QUADS);
        gl.Vertex3d(-F, -F, 0);
        gl.Vertex3d(F, -F, 0);
        gl.Vertex3d(F, F, 0);
        gl.Vertex3d(-F, F, 0);
        gl.End();
    }
    gl.Disable(GL_BLEND);
    gl.Color3f(1, 1, 1);
    gl.PointSize(3);
    gl.Begin(GL_POINTS);
    gl.Vertex3d(0, 0, 0);
    gl.End();
    // The outline turns yellow while the point is caught at the origin.
    if (NearOrigin)
        gl.Color3f(0.7f, 0.7f, 0);
    else
        gl.Color3f(0.5f, 0.5f, 0.5f);
    gl.Enable(GL_LINE_STIPPLE);
    gl.LineStipple(2, 0xEEEE);
    gl.LineWidth(1);
    gl.Begin(GL_LINE_LOOP);
    if (FAngleMode) {
        for (int i = 0; i < 16; ++i) gl.Vertex3d(F * std::cos(i * 0.3927), F * std::sin(i * 0.3927), 0);
    } else {
        gl.Vertex3d(-F, -F, 0);
        gl.Vertex3d(F, -F, 0);
        gl.Vertex3d(F, F, 0);
        gl.Vertex3d(-F, F, 0);
    }
    gl.End();
    gl.Disable(GL_LINE_STIPPLE);
    // Red marks the X direction and green the Y direction; the arrowhead is on the positive side
    // and a plain dash on the negative one.
    gl.Color3f(1, 0, 0);
    gl.Begin(GL_TRIANGLES);
    gl.Vertex3d(1.3 * F, 0, 0);
    gl.Vertex3d(F, 0.1 * F, 0);
    gl.Vertex3d(F, -0.1 * F, 0);
    gl.End();
    gl.Begin(GL_LINES);
    gl.Vertex3d(0.8 * F, 0, 0);
    gl.Vertex3d(F, 0, 0);
    gl.Vertex3d(-1.2 * F, 0, 0);
    gl.Vertex3d(-0.8 * F, 0, 0);
    gl.End();
    gl.Color3f(0, 1, 0);
    gl.Begin(GL_TRIANGLES);
    gl.Vertex3d(0, 1.3 * F, 0);
    gl.Vertex3d(-0.1 * F, F, 0);
    gl.Vertex3d(0.1 * F, F, 0);
    gl.End();
    gl.Begin(GL_LINES);
    gl.Vertex3d(0, 0.8 * F, 0);
    gl.Vertex3d(0, F, 0);
    gl.Vertex3d(0, -1.2 * F, 0);
    gl.Vertex3d(0, -0.8 * F, 0);
    gl.End();
    gl.PopMatrix();
}

void TDrawAssistant::DrawGuides(IView* view) {
    if (view != avp || !view) return;
    GLApi& gl = CurrentGL();
    if (AnimateDraw) {
        // This is where the animation advances: a timer tick asks for a repaint of the dynamics,
        // which leads here, and the symbol is then drawn in its new position.
        AnimationStep();
        DrawSymbol();
        return;
    }
    if (!IsStarted && !FRotateElementMode && !FDirectionLock) return;
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    auto line = [&](const TVector3D& a, const TVector3D& b) {
        gl.Begin(GL_LINES);
        gl.Vertex3d(a.x, a.y, a.z);
        gl.Vertex3d(b.x, b.y, b.z);
        gl.End();
    };
    auto dashed = [&](bool on, GLushort pattern) {
        if (on) {
            gl.Enable(GL_LINE_STIPPLE);
            gl.LineStipple(1, pattern);
        } else {
            gl.Disable(GL_LINE_STIPPLE);
        }
    };
    if (FRotateElementMode) {
        dashed(true, 0xEEEE);
        gl.LineWidth(1);
        gl.Color3f(0.3f, 1, 1);
        line(FOrigin, FActivePoint);
        dashed(false, 0);
    } else if (FDirectionLock && !GetLock(5)) {
        dashed(true, 0xEEEE);
        gl.LineWidth(1);
        gl.Color3f(0.3f, 1, 1);
        // A dashed line leads from the raw input to its foot on the held direction, and a solid
        // one from the origin to that foot.
        line(InputPoint, FActivePoint);
        dashed(false, 0);
        gl.Color3f(1, 1, 1);
        gl.LineWidth(2);
        line(FOrigin, FActivePoint);
    }
    if (IsStarted) {
        TMatrix4x4D m = FRotMat;
        m.m[12] = FOrigin.x;
        m.m[13] = FOrigin.y;
        m.m[14] = FOrigin.z;
        gl.PushMatrix();
        gl.MultMatrixd(m.m);
        // With Z locked the drawing plane is raised, so z = 0 in the lines below means the locked
        // height, and the origin lies at -DZ.
        if (GetLock(3)) gl.Translated(0, 0, DZ);
        gl.Color3f(1, 1, 1);
        gl.LineWidth(2);
        // A solid line from the origin shows that the point has been caught on an axis.
        if (NearX || NearY) line({0, 0, 0}, {DX, DY, 0});
        if (NearDist) line(pl1, pl2);
        gl.LineWidth(1);
        dashed(true, 0xEEEE);
        if (GetLock(1) && std::abs(DX) > Eps && std::abs(DY) > Eps) line({DX, 0, 0}, {DX, DY, 0});
        if (GetLock(2) && std::abs(DX) > Eps && std::abs(DY) > Eps) line({0, DY, 0}, {DX, DY, 0});
        if (GetLock(3) && std::abs(DZ) > Eps) line({0, 0, 0}, {0, 0, -DZ});
        const bool angleOnly = GetLock(4) && !GetLock(5) && std::abs(Dist) > Eps;
        // With the distance alone locked, the line to the pointer is drawn only when the pointer
        // is beyond that distance.
        const bool distOnly = GetLock(5) && !GetLock(4) && Vec3DLength(InputPtL) > Dist;
        if (angleOnly || distOnly) {
            const TVector3D cp = MatTransformVector(MatInverse(FRotMat), Vector3DFromTo(FOrigin, FActivePoint));
            line(InputPtL, {cp.x, cp.y, GetLock(3) ? cp.z - DZ : cp.z});
        }
        dashed(false, 0);
        gl.PopMatrix();
    }
    const double len = Vec3DDistance(FOrigin, FActivePoint);
    if (RotateMode) {
        gl.LineWidth(2);
        dashed(true, 0xCCCC);
        gl.Color3f(1, 0, 0);
        line(FOrigin, FActivePoint);
        // The cross product gives the future Y direction; for a point in the plane it is as long
        // as the red X line.
        const TVector3D g = Vec3DCross(Z_Axe, Vector3DFromTo(FOrigin, FActivePoint));
        if (Vec3DLength(g) > Eps) {
            gl.Color3f(0, 1, 0);
            line(FOrigin, Vec3DAdd(FOrigin, g));
        }
        dashed(false, 0);
    }
    if (FOrientMode && OriginDefine) {
        gl.LineWidth(2);
        dashed(true, 0xCCCC);
        gl.Color3f(1, 0, 0);
        // The provisional axes come from OnMouseMove and are drawn as long as the pointer is from
        // the origin. Y and Z appear once X has been clicked.
        line(FOrigin, Vec3DAdd(FOrigin, Vec3DScale(NewX, len)));
        if (XDefine) {
            gl.Color3f(0, 1, 0);
            line(FOrigin, Vec3DAdd(FOrigin, Vec3DScale(NewY, len)));
            gl.Color3f(0, 0, 1);
            line(FOrigin, Vec3DAdd(FOrigin, Vec3DScale(NewZ, len)));
        }
        dashed(false, 0);
    }
    // Filling is restored because the line mode set above would otherwise carry over to whatever
    // is drawn next.
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

}  // namespace cvp
