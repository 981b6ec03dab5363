#pragma once
// The circle, ellipse and arc placement commands:
// - "Place Ellipse" (`TPlaceEllipse`): closed circles and ellipses by centre and radii, by three
//   points, or by a diameter;
// - "Place Arc" (`TPlaceArc`): open arcs by centre and start, by start and centre, or through three
//   points, with a locked sweep angle besides the radii.
// Either radius can be locked to a typed value and the "=" button binds the radii into a circle;
// the clicks fix what the locks leave open. Each curve is one undo operation; the command starts
// the next one at once and ends on a reset with nothing placed. Arcs start at the curve's X axis
// and sweep counter-clockwise about its normal (an arc turning the other way has its normal
// reversed).
#include "engine/app/commands/PCommand.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/place2d/PanelModel.h"
#include "engine/foundation/Types3D.h"

#include <memory>
#include <optional>

namespace cvp {

class TCommandManager;
class TPLCurve;
class TPLLine;

// What the ellipse and arc commands share: the panel with the method, the two radii, their locks
// and the "=" button, the construction frame (centre C, normal N, axis X) and the radii, and the
// construction curve shown as the preview.
class TCurvePlacement : public TPLCommand {
public:
    struct TPanel : TPlacePanel {
        using TPlacePanel::TPlacePanel;
        TPanelList MethodCB;
        TPanelNumber Radius1CE, Radius2CE, AngleCE;
        TPanelCheck LockR1ChB, LockR2ChB, LockAngleChB;
        bool LockSizeDown = false;  // the "=" button
    };
    TPanel& Panel() { return *FPanel; }
    const TPLCurve& Curve() const { return *curve; }
    int BuildMethod() const { return FMethod; }

    // The panel's handlers.
    virtual void MethodCloseUp(int index) = 0;
    virtual void LockSizeClick(bool down);
    // A radius entered in its edit (the absolute value; 0 is ignored).
    void Radius1Entered(double value);
    void Radius2Entered(double value);
    void LockR1Click(bool checked);
    void LockR2Click(bool checked);

protected:
    TCurvePlacement();
    ~TCurvePlacement() override;
    void SetDynamicReady(bool on);
    // The method list, the radii with their locks and the "=" button as the panel's controls.
    void AddRadiusControls();
    // The first radius given by the pointer: shown and locked (not fixed); a circle's second radius
    // follows it.
    void TakeRadius1(double r);
    void SetR1Lock(bool checked, bool fixed);
    void SetR2Lock(bool checked, bool fixed);
    // The curve from the frame, the radii and the angles (degrees).
    void ApplyCurve();
    virtual void UpdateState() = 0;
    virtual void AddPreviewElements() {}
    // The curve's copy registered under that name; false (nothing made) when its centre or radii
    // are not usable numbers.
    bool RegisterCurve(const std::string& opName);
    void ReadRadii(const char* methodVar, int methods);
    void StoreRadii(bool r1Stored, bool r2Stored);
    void AxesFrom(const TVector3D& x);

    TPanel* FPanel = nullptr;
    std::unique_ptr<TPLCurve> curve;
    int FMethod = 0;
    bool IsCircle = false, R1Defined = false, R2Defined = false, R1Fixed = false, R2Fixed = false;
    bool FDynamicReady = false, ElementReady = false;
    TVector3D C, N{0, 0, 1}, X{1, 0, 0}, Y{0, 1, 0}, p1, p2;
    double R1 = 1, R2 = 1, A1 = 0, A2 = 360;
    bool Closed = true;
    commands::TCursorStack FCursors;  // the cursors it pushed
};

// The ellipse's construction methods, in the order of the panel's list.
enum class TEllipseMethod { CentreRadius, ThreePoints, Diameter };
// The point the ellipse's construction waits for: the first (the centre, a point on the curve or a
// diameter's end), the second (the axis, a second point, the diameter's other end) or the third
// (the second radius or a third point).
enum class TEllipseStep { FirstPoint, SecondPoint, ThirdPoint };

class TPlaceEllipse final : public TCurvePlacement {
public:
    TPlaceEllipse();
    TEllipseMethod Method() const { return static_cast<TEllipseMethod>(FMethod); }
    TEllipseStep Step() const { return FStep; }
    void MethodCloseUp(int index) override;
    void LockSizeClick(bool down) override;

private:
    void UpdateState() override;
    void ResetConstruction();
    void PlaceElement();
    void StartPrompt();
    void DataPoint(IView* view, const TVector3D& pt);
    void MouseMove(const TVector3D& pt);
    void CentreRadiusClick(IView* view, const TVector3D& pt);
    void ThreePointsClick(IView* view, const TVector3D& pt);
    void DiameterClick(IView* view, const TVector3D& pt);
    bool EllipseThroughVertexPoint(const TVector3D& pt);
    bool EllipseByAxisEnd(const TVector3D& end, const TVector3D& onCurve, bool radiusToo);
    bool CircleBy3(const TVector3D& a, const TVector3D& b, const TVector3D& c);

    TEllipseStep FStep = TEllipseStep::FirstPoint;
};

// The arc's construction methods, in the order of the panel's list.
enum class TArcMethod { CentreStart, StartCentre, ThreePoints };
// The point the arc's construction waits for: the first (the centre or the start point), the
// second (the start direction, the centre or a second point on the arc) or the end.
enum class TArcStep { FirstPoint, SecondPoint, EndPoint };

class TPlaceArc final : public TCurvePlacement {
public:
    TPlaceArc();
    ~TPlaceArc() override;
    void MethodCloseUp(int index) override;
    void LockSizeClick(bool down) override;
    // The sweep entered in its edit (the absolute value, at most 360; 0 is ignored).
    void AngleEntered(double value);
    void LockAngleClick(bool checked);
    const TPLLine& StartLine() const { return *line1; }
    const TPLLine& EndLine() const { return *line2; }
    TArcMethod Method() const { return static_cast<TArcMethod>(FMethod); }
    TArcStep Step() const { return FStep; }

private:
    // The second radius and the sweep (degrees) of the ellipse through a point at v from the
    // centre, along the start direction's radius R1.
    struct TEllipseEnd {
        double R2, Sweep;
    };

    void UpdateState() override;
    void AddPreviewElements() override;
    void ResetConstruction();
    void PlaceElement();
    void StartPrompt();
    void SetAngleLock(bool checked, bool fixed);
    void UpdateLines();
    void DataPoint(IView* view, const TVector3D& pt);
    void CentreStartClick(IView* view, const TVector3D& pt);
    void StartCentreClick(IView* view, const TVector3D& pt);
    void ThreePointsClick(IView* view, const TVector3D& pt);
    void MouseMove(const TVector3D& pt);
    // The preview's change at the pointer, by method and step; false when the arc and its lines
    // stay as they are.
    bool Follow(const TVector3D& P);
    bool FollowWholeArc(const TVector3D& P);
    bool FollowStartDirection(const TVector3D& P);
    bool FollowCentreStartEnd(const TVector3D& v);
    bool FollowStartCentreEnd(const TVector3D& v);
    bool FollowChord(const TVector3D& P);
    bool FollowThreePointsEnd(const TVector3D& P);
    void TurnTowards(const TVector3D& v);
    // The first point of the start and centre methods is taken: the rubber cursor, the drawing
    // aid's angle mode, the preview, and the prompt for the next point.
    void FirstPointTaken(const char* prompt);
    // The centre at R1 from p1 and q on the side of N x (q - p1), and the axes from it.
    void CentreOnChordTo(const TVector3D& q);
    std::optional<TEllipseEnd> EllipseThrough(const TVector3D& v) const;
    // The end direction's sweep on the ellipse of both radii (degrees).
    double SweepOnEllipse(const TVector3D& v) const;
    bool Through3(const TVector3D& pt, bool setAngle);
    void FlipSide();

    TArcStep FStep = TArcStep::FirstPoint;
    bool AngleDefined = false, AngleFixed = false;
    double last_angle = 0;
    TVector3D plane_Z{0, 0, 1};
    std::unique_ptr<TPLLine> line1, line2;
};

// "Place Ellipse" and "Place Arc" with the variables they share.
void RegisterCurveCommands(TCommandManager& cm);

}  // namespace cvp
