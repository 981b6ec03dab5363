// TPG_ConicCurve: circles, ellipses and their arcs, planar curves in any orientation.
// The exact description is the centre, two axes, two radii and an interval of the
// ellipse parameter theta: P(theta) = Center + R1*cos(theta)*X_Axe + R2*sin(theta)*Y_Axe,
// running counter-clockwise about Normal. The curve parameter t of the curve protocol is
// normalised: theta = StartAngle + (EndAngle - StartAngle)*t. The vertex list is only a
// cache of points on the curve, rebuilt by Rebuild and refined by Draw; length, area,
// centroid, inside test, ranges and evaluation work from the exact data.
//
// Valid when one radius is 1e-7 or more and Normal and X_Axe are not shorter than 1e-7
// (one zero radius makes a flat ellipse, a segment). Closed means a full turn.
//
// Also here: ConjugateToPrincipal (principal semi-axes from conjugate semi-diameters,
// the analytic form of Rytz's construction), ConicArcRange and EllipticArcRange2D (the
// exact axis-aligned range of an elliptic arc).
#pragma once

#include <memory>

#include "engine/geometry/P_LinearGeometry.h"

namespace cvp {

class TPG_2DCurve;

// The curve C + A*cos(theta) + B*sin(theta) written with perpendicular semi-axes:
// C + X*cos(theta - shift) + Y*sin(theta - shift). X is the semi-axis at parameter
// shift; when A and B are already perpendicular shift is 0 and X = A.
void ConjugateToPrincipal(const TVector3D& A, const TVector3D& B, TVector3D& X, TVector3D& Y, double& shift);
// The exact range of C + A*cos(theta) + B*sin(theta) for theta in a1..a2.
TRange3D ConicArcRange(const TVector3D& C, const TVector3D& A, const TVector3D& B, double a1, double a2);
// The range, relative to the centre, of the 2D elliptic arc with conjugate semi-diameters
// A and B, start and end vectors S and E and parameter interval a1..a2.
TRange2D EllipticArcRange2D(const TVector2D& A, const TVector2D& B, const TVector2D& S, const TVector2D& E, double a1,
                            double a2);
// The length of the elliptic arc with radii r1, r2 between two parameters: chords in
// steps of 2pi/1000 from a1, the last one ending at a2.
double EllipseArcLength(double r1, double r2, double a1, double a2);
// The perimeter of the full ellipse: 4*(r1^s + r2^s)^(1/s), s = ln 2 / ln(pi/2).
double EllipsePerimeter(double r1, double r2);

class TPG_ConicCurve : public TP_LinearGeometry {
public:
    // One cached point, Curved and Planar; invalid until it gets radii.
    TPG_ConicCurve();

    static std::unique_ptr<TPG_ConicCurve> Arc(const TVector3D& center, const TVector3F& x_axe, const TVector3F& z_axe,
                                               double rad1, double rad2, double st_angle, double end_angle);
    static std::unique_ptr<TPG_ConicCurve> Circle(const TVector3D& Center, const TVector3F& Norm, double Radius,
                                                  bool fill);
    static std::unique_ptr<TPG_ConicCurve> Ellipse(const TVector3D& Center, const TVector3F& Norm,
                                                   const TVector3F& VectX, double R1, double R2, bool fill);
    // The circle through three points, or its arc from P1 through P2 to P3; invalid for
    // collinear or coinciding points.
    static std::unique_ptr<TPG_ConicCurve> By3Points(const TVector3D& P1, const TVector3D& P2, const TVector3D& P3,
                                                     bool is_circle, bool fill);
    // The arc startPoint describes turned by rot_angle about the axis through center.
    static std::unique_ptr<TPG_ConicCurve> ByPointRotation(const TVector3D& startPoint, const TVector3D& center,
                                                           const TVector3F& axe, double rot_angle);
    // The fillet of the given radius tangent to both legs of the corner.
    static std::unique_ptr<TPG_ConicCurve> FitToCorner(const TVector3D& Corner, const TVector3D& End1,
                                                       const TVector3D& End2, double radius);
    // The closed ellipse through five coplanar points; invalid when P1 = P2, the first
    // three are collinear or the points lie on no ellipse.
    static std::unique_ptr<TPG_ConicCurve> EllipseBy5Points(const TVector3D& P1, const TVector3D& P2,
                                                            const TVector3D& P3, const TVector3D& P4,
                                                            const TVector3D& P5, bool fill);

    // Stores the data as given (no check, no normalisation) and marks the conic valid.
    void SetData(const TVector3D& center, const TVector3F& normal, const TVector3F& x_axe, double r1, double r2,
                 double a1, double a2, bool cl, bool f, bool needRebuild);

    double Radius1() const { return FR1; }
    double Radius2() const { return FR2; }
    double StartAngle() const { return FStartAngle; }
    double EndAngle() const { return FEndAngle; }
    const TVector3F& X_Axe() const { return FX_Axe; }
    const TVector3F& Y_Axe() const { return FY_Axe; }
    const TVector3D& Center() const { return FCenter; }
    double Tolerance() const { return etlr; }

    void SetRadius1(double value);
    void SetRadius2(double value);
    // Ignored below 1e-7 of a change or past the other angle; the sweep is kept within 2pi.
    void SetStartAngle(double a);
    void SetEndAngle(double a);
    void SetCenter(const TVector3D& value);
    // Store the vector when it differs; nothing is rebuilt.
    void SetNormal(const TVector3F& value);
    void SetX_Axe(const TVector3F& value);
    void SetY_Axe(const TVector3F& value);

    // P(Angle).
    TVector3D AngleToPoint(double Angle) const;
    // The ellipse parameter of the point at polar angle Ang from X_Axe.
    double AngleToStandardParameter(double Ang) const;
    // The length between two ellipse parameters as a chord sum (steps of 2pi/1000).
    double ArcLength(double st_angle, double end_angle) const;
    bool IsCircle() const;
    bool IsArc() const;

    // TP_Geometry
    void Validate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    TRange3D GetRange() const override;
    TRange3D CalcRealRange(const TMatrix4x4D& tm) const override;
    double GetArea(bool only_lateral) const override;
    // Closed conics only: within 0.01 of the plane and inside the ellipse.
    bool IsPointInside(const TVector3D& p) override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) override;
    // The image under a non-uniform scale, again an ellipse with unit axes.
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    // The image under mat: unit perpendicular axes, the scale folded into the radii.
    void Transform(const TMatrix4x4D& mat) override;
    void SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) override;
    void OrientZAxe(const TVector3F& axe) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    void Rebuild() override;
    void ProjectToXYPlane() override;
    // Refines the cache when the view needs more segments, then draws every VStep-th point.
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_ConicCurve>(); }

    // TP_LinearGeometry
    int VStep() const override { return FStep; }
    bool Fill() const override { return Filled; }
    int CalcSegmentCount(double tlr, double min_da, double max_da) const override;
    void BuildVertices(int count) override;
    void DrawVertices(bool Wireframe, bool FillMode, bool Construction) const override;
    void SetFill(bool Value) override;
    // Move one end of an open arc, keeping the other fixed (scale and turn about it).
    void SetStartPoint(const TVector3D& Value) override;
    void SetEndPoint(const TVector3D& Value) override;
    void SetVStep(int Value) override { FStep = Value; }
    double GetLength() const override;
    TVector3FArray CalcTangents(int dyn_LOD) const override;
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da, int sc) const override;
    TVector3D GetStartPoint() const override;
    TVector3D GetEndPoint() const override;
    TVector3D GetCentroid(double& glength, double& garea) override;
    TVector3D PointAtParameter(double t) const override;
    TVector3F TangentAtParameter(double t) const override;
    // Towards the centre, as long as the radius of curvature.
    TVector3F CurvVectorAtParameter(double t) const override;
    // The parameter of the point of the curve seen from the centre towards pt.
    double ParameterAtPoint(const TVector3D& pt) const override;
    // A TPG_2DCurve: the conic seen in the XY plane, at the same parameters.
    std::unique_ptr<TP_2DLinearGeometry> Generate2DGeometry() const override;
    std::unique_ptr<TP_LinearGeometry> GetTrimmed(double t1, double t2, bool reverse) const override;
    void Inverse() override;

private:
    // Sets radii, axes and (unless centred) the centre of the conic through five points
    // given in its local frame; false, with nothing changed, when they lie on no ellipse.
    bool FitToFivePoints(const TVector3DArray& points, bool centred);
    // Takes the image semi-diameters A and B of the X and Y axes; the images of the unit
    // axes orient a degenerate result.
    void TakeSemiDiameters(const TVector3D& A, const TVector3D& B, const TVector3D& xdir, const TVector3D& ydir);
    // The projection onto the XY plane as a 2D ellipse with unit axes.
    void Projected2D(TVector2D& X, TVector2D& Y, double& r1, double& r2, double& a1, double& a2) const;
    void TransformCache(const TMatrix4x4D& m);
    void UpdateDistance();
    double Sweep() const { return FEndAngle - FStartAngle; }
    TVector3D Derivative(double theta) const;

    double FR1 = 0;
    double FR2 = 0;
    double FStartAngle = 0;
    double FEndAngle = 0;
    double etlr = 0;
    TVector3F FX_Axe;
    TVector3F FY_Axe;
    TVector3D FCenter;
    bool Filled = false;
    int FStep = 1;
};

}  // namespace cvp
