#pragma once
// `TDrawAssistant`, the engine's drawing aid: a resident command that keeps a local frame (an
// origin and three axes) in the views, draws it as a small symbol, and turns every raw data point
// and mouse position into a constrained point before the active command sees it. Input is in
// local coordinates (X, Y, Z offsets) or polar (distance, angle in the local XY plane, slope along
// Z); any of the six values can be locked, distances and angles can go in steps, and the point can
// be held to the axes (ortho, stick to axes) or to a length used before. After each data point the
// origin moves there. The frame is reoriented (global, view, next plane, fixed turns, interactive
// turn about Z, three clicks) with an animation on the clock's timer. The key-in "DrawAssistant"
// reaches the operations; its panel (the "Компас" window) is made through a factory the program
// installs.
#include "engine/app/commands/CommandHost.h"
#include "engine/app/commands/PCommand.h"
#include "engine/foundation/Types3D.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace cvp {

class ITimer;
class TCommandManager;
class TDrawAssistant;

// Round to the nearest whole number, halves to the even neighbour; and to a number of decimals.
double RoundHalfEven(double x);
double RoundHalfEvenTo(double x, int decimals);

// The panel of the drawing aid: made by the aid's constructor, freed with it.
class TDrawAssistantPanel {
public:
    virtual ~TDrawAssistantPanel() = default;
};
using TDrawAssistantPanelFactory = std::function<std::unique_ptr<TDrawAssistantPanel>(TDrawAssistant&)>;
// Installs the factory of the panel (none: the aid has no panel, as in a headless run).
void SetDrawAssistantPanelFactory(TDrawAssistantPanelFactory factory);

// The settings values of the aid in the application's settings key.
inline constexpr const char* DASettingUseDistanceStep = "DrawAssistantUseDistanceStep";
inline constexpr const char* DASettingUseAngleStep = "DrawAssistantUseAngleStep";
inline constexpr const char* DASettingDistanceStep = "DrawAssistantDistanceStep";
inline constexpr const char* DASettingAngleStep = "DrawAssistantAngleStep";
inline constexpr const char* DASettingRepeatValues = "DrawAssistantRepeatValues";
inline constexpr const char* DASettingStickToAxes = "DrawAssistantStickToAxes";
inline constexpr const char* DASettingStickTolerance = "DrawAssistantStickTolerance";
inline constexpr const char* DASettingAnimateRotation = "DrawAssistantAnimateRotation";

// The symbol's size and the animation's steps (pixels, milliseconds).
inline constexpr double DASymbolPixels = 35;
inline constexpr std::uint32_t DAAnimationFirstTick = 10;
inline constexpr std::uint32_t DAAnimationStep = 30;
inline constexpr std::uint32_t DAAnimationLength = 300;
// Cursor ids of the interactive rotation and of the definition by points.
inline constexpr std::int32_t DARotateCursor = 7;
inline constexpr std::int32_t DADefineCursor = 9;

class TDrawAssistant final : public TPLCommand, public IDrawAid {
public:
    TDrawAssistant();
    ~TDrawAssistant() override;

    // --- state (IDrawAid) ---
    void Activate();
    void Start() override;
    void Stop() { IsStarted = false; }
    void Reset() override { ResetDA(); }
    void ResetDA();
    // What closing the panel does: inactive and stopped, unlocked, nothing fixed, no editing, no
    // definition by points or interactive rotation.
    void Deactivate();
    void SetKeyInPoint(bool value) override { KeyInPoint = value; }
    void UnlockAll();
    void SaveCoords();
    void FixAxe(bool Value) { FixedAxe = Value; }
    void FixPlane(bool Value) { FixedPlane = Value; }
    void FixCS(bool Value) { FixedCS = Value; }

    bool Active() const { return IsActive; }
    void SetActive(bool v) { IsActive = v; }
    bool Started() const { return IsStarted; }
    void SetStarted(bool v) { IsStarted = v; }
    bool AngleMode() const { return FAngleMode; }
    bool OrthoMode() const { return FOrthoMode; }
    bool OrientMode() const { return FOrientMode; }
    bool DirectionLock() const { return FDirectionLock; }
    bool RotateElementMode() const { return FRotateElementMode; }
    bool RotateOnDP() const { return FRotateOnDP; }
    bool Mode2D() const { return FMode2D; }
    bool InRotateMode() const { return RotateMode; }
    bool Animating() const { return AnimateDraw; }
    bool PlaneFixed() const { return FixedPlane; }
    bool FrameFixed() const { return FixedCS; }
    bool AxisFixed() const { return FixedAxe; }
    bool IsXYPlane() const { return XYplane; }
    bool IsXZPlane() const { return XZplane; }
    void SetMode2D(bool v);
    void SetRotateOnDP(bool v);
    void SetAngleMode();
    void SetCoordMode();

    const TVector3D& Origin() const { return FOrigin; }
    void SetOrigin(const TVector3D& v);
    const TVector3D& Axe_X() const { return X_Axe; }
    const TVector3D& Axe_Y() const { return Y_Axe; }
    const TVector3D& Axe_Z() const { return Z_Axe; }
    const TMatrix4x4D& RotMat() const { return FRotMat; }
    const TVector3D& ActivePoint() const { return FActivePoint; }
    const TVector3D& LockedDirection() const { return LockedAngleDir; }
    double LastSegmentLength() const { return LastLength; }
    void SetLastLength(double v) { LastLength = v; }
    // The results of the last constraint: at the origin, on the local X line, on the local Y line,
    // length repeated.
    bool AtOrigin() const { return NearOrigin; }
    bool OnXLine() const { return NearX; }
    bool OnYLine() const { return NearY; }
    bool LengthRepeated() const { return NearDist; }
    double SymbolSize() const { return FSize; }
    double StickLimit() const { return tlr; }

    // --- locks and values (indexes 1 to 6: X, Y, Z, angle, distance, slope) ---
    bool GetLock(int ind) const;
    void SetLock(int ind, bool value);
    // The angle (4) in radians.
    double GetParam(int ind) const;
    // The angle (4) in degrees.
    void SetParam(int ind, double value);
    void LockParam(int param);
    void KeyDown(std::uint16_t& Key, TShiftState Shift);

    // --- modes set by other commands ---
    void SetDirLock(bool Lock, const TVector3D& orgn, const TVector3D& dir, const TVector3D& y);
    void SetRotateElementMode(bool Lock, const TVector3D& orgn, const TVector3D& z, const TVector3D& x);
    void SetSlope(bool Lock, double Value);
    void Orient(const TVector3D& Xaxe, const TVector3D& Yaxe);

    // --- orientation ---
    void SetNewOrientation(const TMatrix4x4D& M, bool fix);
    void FinishReorientation();
    void SetGlobalOrientation();
    void SetViewOrientation();
    void CycleRotate();
    void RotateAroundX(double degrees);
    void RotateAroundY(double degrees);
    void RotateAroundZ(double degrees);
    void ToggleZRotation();
    void ToggleDefineOrientation();
    void FixOrigin();
    void ToggleOrtho();
    // Refused under a direction lock or in rotate-element mode, which hold angle input.
    void ToggleAngleMode();

    // The constrained point of a raw point (global coordinates) in the current view.
    TVector3D ConstrainPoint(const TVector3D& P);
    // The view the aid works in now.
    IView* CurrentView() const { return avp; }
    void SetCurrentView(IView* v) { avp = v; }
    // The animation timer's handler: asks the view for a dynamic paint, whose painter steps the
    // animation (stepped at once without a view).
    void AnimationTick();
    // The panel, when one was made.
    TDrawAssistantPanel* Panel() const { return FCS.get(); }

    // Settings (the settings store).
    bool UseDistanceStep = false;
    bool UseAngleStep = false;
    bool RepeatValues = true;
    bool StickToAxes = true;
    bool Editing = false;
    bool KeyInPoint = false;
    bool AnimateRotation = true;
    double DistanceStep = 0;
    double AngleStep = Pi / 4;  // radians
    std::int32_t StickTolerance = 8;

    // Events of the panel.
    std::function<void()> OnActivate, OnDestroy, OnChangeModes, OnChangeLocks, OnChangeParams, OnChangeCoordinates,
        OnSetFocus;

private:
    void ReadSettings();
    void WriteSettings();
    void AxesFromMatrix();
    void SetFrame(const TVector3D& X, const TVector3D& Y, const TVector3D& Z);
    TVector3D LocalToGlobalDir(double x, double y, double z) const;
    bool SnapOrKeyIn() const;
    void Fire(const std::function<void()>& ev) {
        if (ev) ev();
    }
    void RepeatDynamics();
    void ChangeCS();
    void TurnFrame(const TVector3D& axis, double angle);
    void AnimationStep();
    double NowMs() const;
    void EndDefinition();
    void DrawSymbol();
    void DrawGuides(IView* view);

    // event handlers
    void OnDataPoint(IView* view, TVector3D& pt, bool& BreakExecuting);
    void OnMouseMove(IView* view, std::int32_t vp_x, std::int32_t vp_y, TVector3D& pt, bool& BreakExecuting);
    void OnSnapPointEvent(TVector3D& SPoint);
    void OnAfterPaint(IView* view);
    void FollowView(IView* view);
    void OnViewEnter(IView* view);
    void OnViewLeave(IView* view);
    void OnResetEvent(bool& BreakExecuting);
    void OnActiveFileChanged();

    std::unique_ptr<TDrawAssistantPanel> FCS;
    std::int32_t LastX = 0, LastY = 0, MouseX = 0, MouseY = 0;
    double DX = 0, DY = 0, DZ = 0, DAngle = 0, Dist = 0, DDelta = 0;
    double tlr = 0;
    double LastLength = 0;
    double FSize = 0;
    double ang1 = 0, ang2 = 0, ca1 = 0, ca2 = 0;
    bool IsActive = false, IsStarted = false;
    bool FixedAxe = false, FixedPlane = false, FixedCS = false;
    bool NearOrigin = false, NearX = false, NearY = false, NearDist = false;
    bool FRotateOnDP = false, FDirectionLock = false, FRotateElementMode = false, FAngleMode = false;
    bool RotateMode = false, FOrthoMode = false, FOrientMode = false;
    bool OriginDefine = false, XDefine = false;
    bool XYplane = true, XZplane = false;
    bool AnimateDraw = false, SavedDynamicDraw = false, FMode2D = false, nfix = false;
    std::array<bool, 7> FLocks{};  // 1..6
    TVector3D FOrigin, X_Axe{1, 0, 0}, Y_Axe{0, 1, 0}, Z_Axe{0, 0, 1};
    TVector3D FActivePoint, LockedAngleDir{1, 0, 0}, pl1, pl2, OldOrigin, NewX, NewY, NewZ, InputPoint, InputPtL, axe;
    TMatrix4x4D FRotMat = IdentityMatrix, FSavedMat = IdentityMatrix, NewMat = IdentityMatrix;
    IView* avp = nullptr;
    std::unique_ptr<ITimer> rt;
    double st_time = 0;  // clock time at the start of an animation, milliseconds
};

// The key-in "DrawAssistant": creates or activates the aid and runs the operation word.
void LaunchDrawAssistantCommand(const TStringArray& pars, TCommandDef& cd);
// Registers the definition "DrawAssistant" with its operations and default shortcuts.
void RegisterDrawAssistantCommand(TCommandManager& cm);

}  // namespace cvp
