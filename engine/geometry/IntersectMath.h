// Elementary intersections of the CAD engine: lines, rays and segments in space, lines
// against planes (point-normal, normal-offset, TPlane and single-precision forms), two
// planes, segments with overlap detection, the parameters of a point on a bilinear
// patch, and the side of an axis-aligned box against a plane and a cylinder.
// The algebra of planar curves: implicit conics, the resultant of two conics, and cubic
// Bezier spans against a line, a conic, another span and themselves. Planar lines,
// segments, polylines and splines (in piecewise cubic Bezier form: control points four at a
// time, the span at control point i over Knots[i + Degree] .. Knots[i + Degree + 1]), and
// the point routines on conic records. Curves in space: a line or a plane against every
// curve kind, and coplanar pairs of curves (conics are solved in their plane); apparent
// intersections of lines and conics as seen along a view; curves projected onto a plane.
//
// Free functions without state; none fails: degenerate input gives False or an empty
// result. Lines, flag of the line routines: True for infinite lines, False for rays
// from P1 along D1 and from P2 along D2.
#pragma once

#include <memory>

#include "engine/foundation/Types3D.h"

namespace cvp {

class TP_2DLinearGeometry;
class TP_Geometry;
class TPG_Line;
class TPG_Polyline;
class TPG_ConicCurve;
class TPG_BSplineCurve;
class TP_LinearGeometry;
class TPG_2DCurve;
class TPG_2DLine;
class TPG_2DPolyline;
class TPG_2DSpline;

// A conic in a 2D frame: the point at standard parameter phi is
// Center + XAxis*R1*cos(phi) + YAxis*R2*sin(phi); a full conic has EndAngle - StartAngle = 2pi.
struct TConic2D {
    double R1 = 0, R2 = 0;
    double StartAngle = 0, EndAngle = 0;
    TVector2D Center, XAxis, YAxis;
};

// The boundary-representation intersection state that faces keep.
enum TBOIntersectionStatus : uint8_t { boisUnknown, boisIntersect, boisNonIntersect, boisInside, boisOutside };

// Box-position codes: the ordinals of three of those states.
inline constexpr int BoxSideIntersect = boisIntersect;  // corners on both sides (or in the band)
inline constexpr int BoxSideInside = boisInside;        // all below the plane / inside the cylinder
inline constexpr int BoxSideOutside = boisOutside;      // all above the plane / outside the cylinder

bool IntersectLines3D(const TVector3D& P1, const TVector3D& D1, const TVector3D& P2, const TVector3D& D2, TVector3D& I,
                      bool Lines);
// The segment A1A2 against the line (P2, D2).
bool IntersectSegmentLine3D(const TVector3D& A1, const TVector3D& A2, const TVector3D& D2, const TVector3D& P2,
                            TVector3D& I, bool Lines);
// The line through Q along D against the plane through P0 with normal N; I is written
// also when it has a NaN coordinate (the answer is then False).
bool IntersectLinePlane(const TVector3D& D, const TVector3D& Q, const TVector3D& N, const TVector3D& P0, TVector3D& I);
// Against the plane N.X + d = 0 with a unit normal N.
bool IntersectLinePlaneND(const TVector3D& D, const TVector3D& Q, const TVector3D& N, double d, TVector3D& I);
// Against a normalised plane.
bool IntersectLinePlaneEq(const TPlane& Plane, const TVector3D& Q, const TVector3D& D, TVector3D& I);
bool IntersectLinePlane3F(const TVector3F& D, const TVector3F& Q, const TVector3F& N, const TVector3F& P0,
                          TVector3F& I);
// The line common to N1.X + d1 = 0 and N2.X + d2 = 0: unit direction Dir and a point P.
bool IntersectPlanes(const TVector3D& N1, const TVector3D& N2, double d1, double d2, TVector3D& Dir, TVector3D& P);
bool IntersectPlanesPointNormal(const TVector3D& N1, const TVector3D& N2, const TVector3D& P1, const TVector3D& P2,
                                TVector3D& Dir, TVector3D& P);
// The segment AB against the plane through P0 with normal N, its ends included.
bool IntersectSegmentPlane(const TVector3D& P0, const TVector3D& N, const TVector3D& A, const TVector3D& B,
                           TVector3D& I);
// Params1 along A1A2, Params2 along B1B2; overlapping parallel segments are Coincident
// with the two ends of the overlap. Skew segments give the point of A1A2 nearest to the
// other segment's line when both parameters lie in 0..1.
T3DIntersection IntersectSegments3D(const TVector3D& A1, const TVector3D& A2, const TVector3D& B1, const TVector3D& B2);
// (u, v) of P on the patch with C0 at (0, 0), C1 at (1, 0), C2 at (1, 1), C3 at (0, 1).
bool BilinearPatchParams(const TVector3D& P, const TVector3D& C0, const TVector3D& C1, const TVector3D& C2,
                         const TVector3D& C3, double& u, double& v);
// The side of the box against the plane through P0 with unit normal N, with a band of Tol.
int PlaneRangeSide(const TVector3D& P0, const TVector3D& N, const TRange3D& Range, double Tol);
// The side of the box against the cylinder of radius R about the line (L, unit D); only
// corners are tested.
int Range3DCylinderSide(const TRange3D& Range, const TVector3D& L, const TVector3D& D, double R, double Tol);

// --- planar curve algebra ---------------------------------------------------------------
// An implicit conic is (k0..k5) of k0 + k1 x + k2 y + k3 x^2 + k4 xy + k5 y^2 = 0; a cubic
// Bezier span is P0..P3 over t in [0, 1]. Span routines put the span parameter in Params2
// (the first span's in Params1 for two spans).

// The implicit form of C; exact when the axes are perpendicular unit vectors.
TVector ConicImplicitCoefficients(const TConic2D& C);
TVector Curve2DImplicitCoefficients(const TPG_2DCurve& C);
// x eliminated from E and G: the quartic in y (ascending) whose real roots are the y
// coordinates of the common points.
TVector ConicsResultantQuartic(const TVector& E, const TVector& G);
// The line through P along D against the span; Params1 is D.(X - P). Lines False keeps
// only the half-line from P along D.
T2DIntersection IntersectLine2DBezier(const TVector2D& P, const TVector2D& D, const TVector2D& P0, const TVector2D& P1,
                                      const TVector2D& P2, const TVector2D& P3, bool Lines);
// One of R's first ICount span parameters lies within 1e-7 of t.
bool Params2Contains(const T2DIntersection& R, double t);
// Params1 is the conic parameter (0..1 over its arc). Span ends on the conic are reported
// once, with span parameter 0 or 1.
T2DIntersection IntersectConic2DBezier(const TPG_2DCurve& C, const TVector2D& P0, const TVector2D& P1,
                                       const TVector2D& P2, const TVector2D& P3);
// Two spans through the degree-9 resultant; at most one point per root on the second span.
T2DIntersection IntersectBeziers2D(const TVector2D& P0, const TVector2D& P1, const TVector2D& P2, const TVector2D& P3,
                                   const TVector2D& Q0, const TVector2D& Q1, const TVector2D& Q2, const TVector2D& Q3);
// The loop of the span, if it has one: Params1 < Params2 are its two parameters.
T2DIntersection BezierSelfIntersection2D(const TVector2D& P0, const TVector2D& P1, const TVector2D& P2,
                                         const TVector2D& P3);

// --- planar lines, segments and splines ----------------------------------------------
// Lines: True for infinite lines, False for rays from the given points along their
// directions. Segment: the 2D line, or each polyline edge, is bounded by its end points.

bool IntersectLines2D(const TVector2D& P1, const TVector2D& D1, const TVector2D& P2, const TVector2D& D2, TVector2D& I,
                      bool Lines);
// The segment A1A2 against the line (P2, D2).
bool IntersectSegmentLine2D(const TVector2D& A1, const TVector2D& A2, const TVector2D& D2, const TVector2D& P2,
                            TVector2D& I, bool Lines);
// Params1 D.(I - P) (signed), Params2 the fraction along the 2D line.
T2DIntersection IntersectLine2DLine(const TVector2D& P, const TVector2D& D, const TPG_2DLine& Line, bool Lines,
                                    bool Segment);
// Params2 is the fraction within the edge hit; a vertex is reported for each edge ending there.
T2DIntersection IntersectLine2DPolyline(const TVector2D& P, const TVector2D& D, const TPG_2DPolyline& Polyline,
                                        bool Lines, bool Segment);
// Params2 is the spline's knot parameter.
T2DIntersection IntersectLine2DSpline(const TVector2D& P, const TVector2D& D, const TPG_2DSpline& Spline, bool Lines);
// Both parameters 0..1; overlapping parallel segments are Coincident with the overlap's ends.
T2DIntersection Intersect2DSegments(const TPG_2DLine& L1, const TPG_2DLine& L2);
T2DIntersection IntersectSegment2DSpline(const TPG_2DLine& Line, const TPG_2DSpline& Spline);
// Knot parameters on both; a spline against itself gives its loops and self-crossings.
T2DIntersection Intersect2DSplines(const TPG_2DSpline& S1, const TPG_2DSpline& S2);

// Conic records in their own frame (axes along x and y; XAxis and YAxis are not read). The
// line through P along the unit D: Points replaced by the common points on the arc; false
// (Points untouched) when there are none.
bool LineConic2DPoints(const TVector2D& D, const TVector2D& P, const TConic2D& C, TVector2DArray& Points);
// The common points on the segment AB are appended.
bool SegmentConic2DPoints(const TVector2D& A, const TVector2D& B, const TConic2D& C, TVector2DArray& Points);
// The common points of two full conics are appended (a double root twice).
bool Conic2DPairPoints(const TConic2D& C1, const TConic2D& C2, TVector2DArray& Points);

// --- planar conics ------------------------------------------------------------------------
// Conic parameters run 0..1 over the arc. A conic with a radius below 1e-7 is taken as the
// segment it flattens to. Against a closed conic a point at its seam is given with both
// parameters 0 and 1 (except by IntersectLine2DConic).

// The line (P, D) against any 2D curve; Params1 on the line. Segment bounds a 2D line or
// polyline edge, and a conic to its arc.
T2DIntersection IntersectLine2DCurve(const TVector2D& P, const TVector2D& D, const TP_2DLinearGeometry& Curve,
                                     bool Lines, bool Segment);
// Any pair of 2D lines, conics and splines; Params1 on C1. Other kinds give no point.
T2DIntersection Intersect2DCurves(const TP_2DLinearGeometry& C1, const TP_2DLinearGeometry& C2);
// Params1 D.(point - P), Params2 the conic parameter; Bounded keeps the arc only.
T2DIntersection IntersectLine2DConic(const TVector2D& P, const TVector2D& D, const TPG_2DCurve& Curve, bool Lines,
                                     bool Bounded);
// Params1 on the segment 0..1, Params2 on the conic.
T2DIntersection IntersectSegment2DConic(const TPG_2DLine& Line, const TPG_2DCurve& Curve);
// Params2 the fraction of the polyline's length up to the point.
T2DIntersection IntersectConic2DPolyline(const TPG_2DCurve& Curve, const TPG_2DPolyline& Polyline);
// Coincident conics (one circle, or one ellipse on the same axes) give the ends of the
// common stretch; crossing conics their points, Touch where the tangents are parallel.
T2DIntersection Intersect2DConics(const TPG_2DCurve& C1, const TPG_2DCurve& C2);
// Params2 the spline's knot parameter.
T2DIntersection Intersect2DConicSpline(const TPG_2DCurve& Curve, const TPG_2DSpline& Spline);

// --- curves in space ----------------------------------------------------------------------
// Global: a curve with an owner is taken in model coordinates (its owner's RecalcVertex3D and
// RecalcAxe3D/3F), each operand by its own owner. Segment bounds a line to its end points and
// a conic to its arc.

// Params1 on the line (the distance from P; for a conic D'.(X - P')), Params2 on the curve.
// A curve kind without a routine leaves R as passed.
void IntersectLineCurve3D(const TVector3D& P, const TVector3D& D, const TP_Geometry& Curve, bool Lines, bool Global,
                          bool Segment, T3DIntersection& R);
T3DIntersection IntersectLineWithLine3D(const TVector3D& P, const TVector3D& D, const TPG_Line& Curve, bool Lines,
                                        bool Global, bool Segment);
T3DIntersection IntersectLineWithPolyline3D(const TVector3D& P, const TVector3D& D, const TPG_Polyline& Curve,
                                            bool Lines, bool Global, bool Segment);
// Only a line lying in the conic's plane (within 0.001) is intersected.
T3DIntersection IntersectLineWithConic3D(const TVector3D& P, const TVector3D& D, const TPG_ConicCurve& Curve,
                                         bool Lines, bool Global, bool Segment);
// Params1 0, Params2 on the curve. A kind without a routine leaves R as passed.
void IntersectPlaneCurve3D(const TVector3D& P0, const TVector3D& N, const TP_Geometry& Curve, T3DIntersection& R);
T3DIntersection IntersectPlaneWithLine3D(const TVector3D& P0, const TVector3D& N, const TPG_Line& Curve, bool Global);
T3DIntersection IntersectPlaneWithPolyline3D(const TVector3D& P0, const TVector3D& N, const TPG_Polyline& Curve,
                                             bool Global);
// A touching plane sets Touch and adds no point.
T3DIntersection IntersectPlaneWithConic3D(const TVector3D& P0, const TVector3D& N, const TPG_ConicCurve& Curve,
                                          bool Global);
// Params2 the knot parameter; the curve is left as it is (its Bezier form is made on a copy).
// Degrees 1 to 3.
T3DIntersection IntersectPlaneWithBSpline3D(const TVector3D& P0, const TVector3D& N, const TPG_BSplineCurve& Curve,
                                            bool Global);
// The points where the plane through P with normal N meets the conic (a touching point
// included), in model coordinates when it has an owner; Points is untouched on false.
bool IntersectPlaneConic(const TVector3D& N, const TVector3D& P, const TPG_ConicCurve& Conic, TVector3DArray& Points);
T3DIntersection IntersectLineSegments3D(const TPG_Line& L1, const TPG_Line& L2, bool Global);
// The segment must lie in the conic's plane (within 0.001).
T3DIntersection IntersectLineConic3D(const TPG_Line& Line, const TPG_ConicCurve& Conic, bool Global);
// A planar polyline in the conic's plane, its closing edge always included.
T3DIntersection IntersectConicPolyline3D(const TPG_ConicCurve& Conic, const TPG_Polyline& Polyline, bool Global);
// Coplanar conics (concentric ones included).
T3DIntersection IntersectConics3D(const TPG_ConicCurve& C1, const TPG_ConicCurve& C2, bool Global);

// --- curves seen along a view --------------------------------------------------------------
// Two points coincide in the view when they lie on one line along View (a unit vector). The
// points returned lie on the first curve; Nearest keeps the one nearest the cursor Point.
// Curves are read in their own coordinates (callers pass copies without owner). Points is
// changed only when the answer is true. ViewX is not used.

bool IntersectCurvesInView(const TP_Geometry& A, const TP_Geometry& B, const TVector3D& Point, const TVector3D& View,
                           const TVector3D& ViewX, bool Nearest, bool InfiniteLines, TVector3DArray& Points);
bool IntersectLinesInView(const TPG_Line& A, const TPG_Line& B, const TVector3D& Point, const TVector3D& View,
                          const TVector3D& ViewX, bool Nearest, bool InfiniteLines, TVector3DArray& Points);
// LineFirst: the points are taken on the line, else on the conic.
bool IntersectLineConicInView(const TPG_Line& L, const TPG_ConicCurve& C, const TVector3D& Point, const TVector3D& View,
                              const TVector3D& ViewX, bool Nearest, bool InfiniteLines, bool LineFirst,
                              TVector3DArray& Points);
bool IntersectConicsInView(const TPG_ConicCurve& A, const TPG_ConicCurve& B, const TVector3D& Point,
                           const TVector3D& View, const TVector3D& ViewX, bool Nearest, TVector3DArray& Points);
// C's radii and angles; with InFrame its centre and axes through M (xy parts), else C in its
// own frame (centre 0, axes x and y).
TConic2D ConicToConic2D(const TPG_ConicCurve& C, const TMatrix4x4D& M, bool InFrame);
// B as seen along View on the plane of A (normal NA through CA), in A's frame Minv.
TConic2D ProjectConicToConic2D(const TMatrix4x4D& Minv, const TVector3F& View, const TVector3F& NA, const TVector3D& CA,
                               const TPG_ConicCurve& B);
// The ends of the segment that C shows when its plane is seen edge-on along Dir.
void ConicSilhouetteEnds(const TVector3F& Dir, const TPG_ConicCurve& C, TVector3D& P1, TVector3D& P2);

// --- projection onto a plane ----------------------------------------------------------------
// New curves the caller owns, without owner; the source is not changed. The plane passes
// through Q with unit normal N. Global takes the curve's points and directions into model
// coordinates through its owner first.

// Perpendicular projection of lines, polylines, conics, B-splines, chains and regions; null
// for other kinds. Outline: the projection is not filled (nothing is triangulated), for
// measures of its length; otherwise it keeps the source's fill.
std::unique_ptr<TP_LinearGeometry> ProjectCurveToPlane(const TVector3D& N, const TVector3D& Q,
                                                       const TP_LinearGeometry& Curve, bool Global,
                                                       bool Outline = false);
// Projection along D: an exact conic, or a line when C is seen edge-on along D.
std::unique_ptr<TP_LinearGeometry> ProjectConicToPlane(const TVector3D& D, const TVector3D& N, const TVector3D& Q,
                                                       const TPG_ConicCurve& C, bool Global);

}  // namespace cvp
