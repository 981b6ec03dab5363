// TPG_2DCurve: the 2D ellipse, circle or elliptic arc that a conic projects to. The
// point at ellipse parameter a is center + X*rad1*cos a + Y*rad2*sin a; the arc runs
// from st_ang to e_ang (a full curve spans 2pi). The axes are stored as given (neither
// normalised nor made perpendicular).
#pragma once

#include "engine/geometry/P_2DLinearGeometry.h"

namespace cvp {

class TPG_2DCurve : public TP_2DLinearGeometry {
public:
    TPG_2DCurve(const TVector2D& c, const TVector2D& ax, const TVector2D& ay, double a, double b, double a1, double a2);

    // The ellipse parameter of the polar angle ang measured from X.
    double GetCAngle(double ang) const;
    // The sweep is 2pi within 1e-7.
    bool IsClosed() const;
    TVector2D PointAtAngle(double ang) const;

    // The full ellipse, or the arc's end points with the axis extremes on the arc.
    TRange2D GetRange2D() const override;
    // A circle exactly; an arc as 1000-step chords per turn; a full ellipse in closed form.
    double GetLength() const override;
    // The arc as a TPG_ConicCurve at z = 0 (normal -Z in a left-handed frame).
    std::unique_ptr<TP_Geometry> ConvertTo3D() const override;
    // Towards the centre of curvature with the radius of curvature as length.
    TVector2D CurvVectorAtParameter2D(double t) const override;
    // The parameter of the point on the curve in pt's direction from the centre (0 for a
    // point within 1e-4 of the centre).
    double ParameterAtPoint2D(const TVector2D& pt) const override;
    TVector2D PointAtParameter2D(double t) const override;
    // Unit tangent; zero where the derivative is not longer than 1e-7.
    TVector2D TangentAtParameter2D(double t) const override;
    // pt lies on the curve within precision; t receives its parameter on success.
    bool IsPointOn(const TVector2D& pt, double& t, double precision) const override;
    void Translate2D(const TVector2D& value) override;
    // Scales by Sx along x and Sy along y about P, keeping a conic with perpendicular unit
    // axes; the point at each parameter goes to the image of the old point at it.
    void Scale2D(double Sx, double Sy, const TVector2D& P);

    TVector2D center, X, Y;
    double rad1, rad2, st_ang, e_ang;
};

}  // namespace cvp
