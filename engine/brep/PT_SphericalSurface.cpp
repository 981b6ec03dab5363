/*
 * Models the zone of a three-radius ellipsoid between two latitudes, centred on the zero point of
 * the frame its edges lie in. Latitude and longitude are the working parameters: u runs from FLat2
 * at 0 down to FLat1 at 1, and v is the longitude as a fraction of a full turn. Drawing uses a
 * stored grid of points and normals, so CalcSegments has to run before Draw, and the transforms
 * and the range calculation work on that same grid. For a view, the outline is found as a great
 * circle of the unit sphere, cut to the zone, scaled back to the ellipsoid and tied to the end
 * circles U0 and U1.
 */
#include "engine/brep/PT_SphericalSurface.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// Latitude step of the numeric zone area and its samples per latitude row.
constexpr int AreaSteps = 1000;

}  // namespace

// pt, x and z are kept as pointers, so the objects behind them must outlive the surface; a change
// to the axes shows in the next point or normal computed, but not in the rules built here. X and Z
// must be unit vectors at right angles, since Y is only their cross product.
TPT_SphericalSurface::TPT_SphericalSurface(TPT_WEdge* v_0, TPT_WEdge* v_1, TPT_WEdge* u_0, TPT_WEdge* u_1,
                                           const TVector3D* pt, const TVector3F* x, const TVector3F* z, double r1,
                                           double r2, double r3, double lat1, double lat2)
    : TPT_RegularSurface(stSpherical, v_0, v_1, u_0, u_1),
      FPoint(pt),
      FXAxe(x),
      FZAxe(z),
      FR1(r1),
      FR2(r2),
      FR3(r3),
      FLat1(lat1),
      FLat2(lat2) {
    const TVector3F X = *FXAxe, Z = *FZAxe, Y = Vec3FCross(Z, X);
    // The equator is a rule only when it lies strictly inside the zone, and then it is also the
    // widest parallel. Otherwise the widest parallel is one of the two ends. MaxRad1 thus bounds
    // the horizontal radius and controls the longitude step.
    if (FLat1 < 0 && FLat2 > 0) {
        Rules.push_back(TPG_ConicCurve::Ellipse({0, 0, 0}, Z, X, r1, r2, false));
        MaxRad1 = std::max(r1, r2);
    } else {
        MaxRad1 = std::max({r1 * std::cos(FLat1), r1 * std::cos(FLat2), r2 * std::cos(FLat1), r2 * std::cos(FLat2)});
    }
    // MaxRad2 also takes in the heights of the ends above and below the centre, because the
    // latitude step follows meridians, whose size depends on r3 too.
    MaxRad2 = std::max({MaxRad1, std::fabs(r3 * std::sin(FLat1)), std::fabs(r3 * std::sin(FLat2))});
    // The arc's normal is chosen so that positive angles lead towards -Z, which makes the angle
    // the negated latitude. Running from -FLat2 to -FLat1 the rule descends like u. A zone from 0
    // to 60 degrees gives an arc from -60 to 0.
    auto meridian = [&](const TVector3F& ax, const TVector3F& az, double a, double b) {
        Rules.push_back(TPG_ConicCurve::Arc({0, 0, 0}, ax, az, a, b, -FLat2, -FLat1));
    };
    // Rules stand at a quarter, a half and three quarters of the turn; longitude 0 is left out
    // because the seam edge already lies there.
    meridian(Y, Vec3FNegate(X), r2, r3);
    meridian(Vec3FNegate(X), Vec3FNegate(Y), r1, r3);
    meridian(Vec3FNegate(Y), X, r2, r3);
}

TVector3D TPT_SphericalSurface::PointAt(double lat, double lon) const {
    const TVector3F X = *FXAxe, Z = *FZAxe, Y = Vec3FCross(Z, X);
    const double a = FR1 * std::cos(lon) * std::cos(lat), b = FR2 * std::sin(lon) * std::cos(lat),
                 c = FR3 * std::sin(lat);
    return {X.x * a + Y.x * b + Z.x * c, X.y * a + Y.y * b + Z.y * c, X.z * a + Y.z * b + Z.z * c};
}

// Dividing by the radii, where PointAt multiplies, gives the gradient direction of the ellipsoid.
// With FR1 = 2 and FR2 = 1 at longitude 45 degrees on the equator, the point lies along (2, 1) but
// the normal along (1, 2).
TVector3F TPT_SphericalSurface::NormalAt(double lat, double lon) const {
    const TVector3F X = *FXAxe, Z = *FZAxe, Y = Vec3FCross(Z, X);
    const double a = std::cos(lon) * std::cos(lat) / FR1, b = std::sin(lon) * std::cos(lat) / FR2,
                 c = std::sin(lat) / FR3;
    return Vec3DNormalizeTo3F({X.x * a + Y.x * b + Z.x * c, X.y * a + Y.y * b + Z.y * c, X.z * a + Y.z * b + Z.z * c});
}

TSurfaceData TPT_SphericalSurface::GetSurfaceData(double u, double v) const {
    const double phi = FLat1 + (1 - u) * (FLat2 - FLat1), lam = TwoPi * v;
    TSurfaceData s;
    s.pt = PointAt(phi, lam);
    s.n = NormalAt(phi, lam);
    double a = std::fabs(std::cos(phi) * FR1), b = std::fabs(std::cos(phi) * FR2);
    // At a pole the parallel shrinks to a point and its derivative vanishes. Unit weights keep a
    // usable direction there that still depends on v, so the normalization below does not get a
    // zero vector.
    if (a < LengthTolerance && b < LengthTolerance) a = b = 1;
    const TVector3F X = *FXAxe, Y = Vec3FCross(*FZAxe, X);
    s.vv = Vec3FNormalize(Vec3FAdd(Vec3FScale(X, -std::sin(lam) * a), Vec3FScale(Y, std::cos(lam) * b)));
    // Crossing in this order makes uv point towards falling latitude, the way u grows.
    s.uv = Vec3FCross(s.vv, s.n);
    return s;
}

double TPT_SphericalSurface::GetArea() const {
    const bool whole = FLat1 + Pi / 2 <= AngleTolerance && Pi / 2 - FLat2 <= AngleTolerance;
    if (std::fabs(FR1 - FR2) < LengthTolerance) {
        if (std::fabs(FR1 - FR3) < LengthTolerance) {
            // A spherical zone: 2 pi r^2 (sin lat2 - sin lat1), the whole sphere 4 pi r^2.
            if (whole) return 4 * Pi * FR1 * FR1;
            return TwoPi * FR1 * FR1 * (std::sin(FLat2) - std::sin(FLat1));
        }
        // A spheroid of revolution, zone or whole: Pappus' rule on the seam meridian.
        double L = 0, A = 0;
        // The call also fills L, which multiplies the circumference of the centroid's path around
        // the Z axis. This needs FR1 equal to FR2, otherwise the zone is not swept by turning its
        // meridian.
        const TVector3D c = V0->GObj->GetCentroid(L, A);
        return TwoPi * PointLineDistance3D({0, 0, 0}, Vector3FTo3D(*FZAxe), c) * L;
    }
    if (whole) {
        // A closed-form approximation for the whole ellipsoid. The final exponent is 1 / p, so
        // three equal radii r would give back 4 pi r^2.
        const double p = 1.6075;
        const double s = std::pow(FR1 * FR2, p) + std::pow(FR1 * FR3, p) + std::pow(FR2 * FR3, p);
        return 4 * Pi * std::pow(s / 3, 0.6220839813374806);
    }
    // The zone summed from triangles between latitude rows; the last row is lat2 itself,
    // so a zone narrower than one step still has its area.
    const double d = TwoPi / AreaSteps;
    // Each row has AreaSteps + 1 points, the last repeating the first position, so the triangles
    // close round the full turn.
    auto row = [&](double phi) {
        TVector3DArray r(AreaSteps + 1);
        for (int g = 0; g <= AreaSteps; ++g) {
            const double l = g * d;
            r[g] = {FR1 * std::cos(l) * std::cos(phi), FR2 * std::sin(l) * std::cos(phi), FR3 * std::sin(phi)};
        }
        return r;
    };
    auto tri = [](const TVector3D& a, const TVector3D& b, const TVector3D& c) {
        return Vec3DLength(Vec3DCross(Vector3DFromTo(a, b), Vector3DFromTo(a, c))) / 2;
    };
    double area = 0;
    TVector3DArray A = row(FLat1);
    // A is never empty, so the loop ends only through the break. For a zone 0.01 wide with d about
    // 0.00628, the first pass adds a band up to 0.00628, and the second would reach 0.01257, so it
    // is pulled back to FLat2 and ends the sum.
    for (double phi = FLat1 + d; A.size(); phi += d) {
        const bool last = phi >= FLat2 - ParameterTolerance;
        const TVector3DArray B = row(last ? FLat2 : phi);
        // Two triangles fill each cell between the rows. At a pole one row collapses to a point
        // and one triangle of each pair adds practically nothing.
        for (int g = 1; g <= AreaSteps; ++g) area += tri(A[g - 1], B[g - 1], A[g]) + tri(B[g - 1], A[g], B[g]);
        if (last) break;
        A = B;
    }
    return area;
}

TEdgeFrame TPT_SphericalSurface::CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const {
    if (Edge.EType == etSilhouette) return TPT_RegularSurface::CalcEdgeFrame(Edge, t, ViewDir);
    TEdgeFrame f;
    TSurfaceData s;
    TVector3F T, R;
    const bool onV = &Edge == V0 || &Edge == V1;
    // The second test sends the seam to the next branch, since there V0 and V1 are the same edge.
    if (&Edge == V0 && &Edge != V1) {
        s = GetSurfaceData(t, 0), T = s.uv, R = s.vv;
    } else if (&Edge == V1) {
        // The seam stands as both V0 and V1; its frame is that of the v = 1 side.
        s = GetSurfaceData(t, 1), T = s.uv, R = Vec3FNegate(s.vv);
    } else if (&Edge == U0) {
        s = GetSurfaceData(0, t), T = s.vv, R = s.uv;
    } else if (&Edge == U1) {
        s = GetSurfaceData(1, t), T = s.vv, R = Vec3FNegate(s.uv);
    } else {
        // An edge that does not bound this face gets only a point and a tangent; the inward
        // direction, view directions and normal stay as the frame's defaults.
        f.Point = Edge.CalcVertex(t);
        f.Tangent = Edge.CalcTangent(t);
        return f;
    }
    f.Point = s.pt;
    f.Tangent = T;
    f.Inward = R;
    const TVector3F C = Edge.GObj->CurvVectorAtParameter(t);
    auto off = [&](const TVector3F& v) { return Vec3FNormalize(Vec3FProjectOnPlane(v, ViewDir)); };
    // When the inward direction lies along the view, its projection vanishes and cannot be
    // normalized, so the edge's curvature vector stands in for it. The next branch does the same
    // for a tangent seen end on.
    if (Vec3FParallel(R, ViewDir, PointTolerance)) {
        f.ViewTangent = off(T);
        f.ViewInward = onV ? C : off(C);
    } else if (Vec3FParallel(T, ViewDir, PointTolerance)) {
        f.ViewTangent = onV ? C : Vec3FNormalize(C);
        f.ViewInward = onV ? off(R) : Vec3FNormalize(Vec3FProjection(Vec3FCross(ViewDir, f.ViewTangent), R));
    } else {
        f.ViewTangent = off(T);
        f.ViewInward = Vec3FNormalize(Vec3FProjection(Vec3FCross(ViewDir, T), R));
    }
    // The normal's sign depends on which side of U0 this face is registered, not on the edge being
    // asked about.
    f.Normal = U0->LFace == this ? Vec3FNegate(s.n) : s.n;
    return f;
}

double TPT_SphericalSurface::CalcCurvature(const TPT_Edge& Edge, double t, const TVector3F& ViewDir,
                                           TVector3F& K) const {
    K = {};
    // Only the meridian edges have a value here; for other edges, and for a meridian with no
    // measurable curvature vector, the result is 0 and K stays zero.
    if (&Edge != V0 && &Edge != V1) return 0;
    const TVector3F T = Edge.CalcTangent(t);
    const TVector3F C = Edge.GObj->CurvVectorAtParameter(t);
    const double len = Vec3FLength(C);
    if (len <= LengthTolerance) return 0;
    const double A = 1 / len;
    const double phi = FLat1 + (1 - t) * (FLat2 - FLat1);
    const double rc = FR1 * std::cos(phi);
    // At a pole both principal curvatures meet: the parallel's value is the meridian's.
    const double B = std::fabs(rc) > LengthTolerance ? 1 / rc : A;
    K = Vec3FNormalize(C);
    const double th = Vec3FAngle(ViewDir, T);
    // Blends the two values by the angle between view and tangent: a view along the tangent gives
    // A, one at right angles to it gives B.
    return std::cos(th) * std::cos(th) * A + std::sin(th) * std::sin(th) * B;
}

// Rows run upwards from FLat1, opposite to u, and the last column repeats longitude 0 at the full
// turn: 5 columns stand at 0, 90, 180, 270 and 360 degrees. At least 2 of each are forced, because
// the spacing divides by the count minus one.
void TPT_SphericalSurface::BuildGrid(int rows, int cols) {
    rows = std::max(rows, 2);
    cols = std::max(cols, 2);
    FVertices.assign(static_cast<std::size_t>(rows), {});
    FNormals.assign(static_cast<std::size_t>(rows), {});
    for (int i = 0; i < rows; ++i) {
        const double phi = FLat1 + i * (FLat2 - FLat1) / (rows - 1);
        FVertices[i].resize(static_cast<std::size_t>(cols));
        FNormals[i].resize(static_cast<std::size_t>(cols));
        for (int k = 0; k < cols; ++k) {
            const double lam = k * TwoPi / (cols - 1);
            FVertices[i][k] = PointAt(phi, lam);
            FNormals[i][k] = NormalAt(phi, lam);
        }
    }
}

// The grid only grows. A coarser tolerance keeps the stored points and makes Draw skip some: with
// 20 rows stored and 5 needed, step_U becomes 4. If just one direction needs more points, the
// other keeps its stored count and its step through the rebuild.
void TPT_SphericalSurface::CalcSegments(double Tol) {
    TPT_RegularSurface::CalcSegments(Tol);
    step_U = step_V = 1;
    bool rebuild = false;
    const int curRows = static_cast<int>(FVertices.size());
    const int curCols = curRows > 0 ? static_cast<int>(FVertices[0].size()) : 0;
    // The tolerance is taken relative to the radius, so a larger surface gets a smaller angle step
    // for the same deviation.
    const double a = TessellationStepAngle(Tol / MaxRad2, MinTessellationAngle, MaxTessellationAngle);
    int rows = std::max(static_cast<int>(std::floor((FLat2 - FLat1) / a)) + 1, 2);
    if (rows > curRows) {
        rebuild = true;
    } else {
        step_U = std::max(curRows / rows, 1);
        rows = curRows;
    }
    const double b = TessellationStepAngle(Tol / MaxRad1, MinTessellationAngle, MaxTessellationAngle);
    int cols = std::max(static_cast<int>(std::nearbyint(TwoPi / b)) + 1, 2);
    if (curRows == 0 || cols > curCols) {
        rebuild = true;
    } else {
        step_V = std::max(curCols / cols, 1);
        cols = curCols;
    }
    if (rebuild) BuildGrid(rows, cols);
}

void TPT_SphericalSurface::Draw(double) const {
    const int rows = static_cast<int>(FVertices.size());
    if (rows < 2) return;
    const int cols = static_cast<int>(FVertices[0].size());
    GLApi& gl = CurrentGL();
    // Giving the upper row first makes the triangles counter-clockwise seen from outside, as
    // longitude grows eastwards. Swapping hi and lo would turn every front face into a back face.
    auto strip = [&](int hi, int lo) {
        gl.Begin(GL_TRIANGLE_STRIP);
        auto pair = [&](int c) {
            gl.Normal3fv(&FNormals[hi][c].x);
            gl.Vertex3dv(&FVertices[hi][c].x);
            gl.Normal3fv(&FNormals[lo][c].x);
            gl.Vertex3dv(&FVertices[lo][c].x);
        };
        for (int c = 0; c < cols - 1; c += step_V) pair(c);
        // The last column is drawn even when step_V does not land on it, otherwise a gap would
        // open at the seam.
        pair(cols - 1);
        gl.End();
    };
    int r = 0;
    for (; r < rows - step_U; r += step_U) strip(r + step_U, r);
    // Covers the rows left over by the step: 20 rows with step 4 give strips up to row 16, and
    // this one joins 16 to 19.
    if (r < rows - 1) strip(rows - 1, r);
}

TVector3DArray TPT_SphericalSurface::CalcVertices(double tlr, double min_da, double max_da, int& Columns,
                                                  int& Rows) const {
    // Rounding to four decimals before taking the ceiling stops float noise from adding a step: a
    // ratio of 6.00001 gives 6 steps, while 6.3 gives 7.
    auto steps = [](double span, double a) {
        return std::max(static_cast<int>(std::ceil(std::round(span / a * 1e4) / 1e4)), 1);
    };
    const int nLat = steps(FLat2 - FLat1, TessellationStepAngle(tlr / MaxRad2, min_da, max_da));
    const int nLon = steps(TwoPi, TessellationStepAngle(tlr / MaxRad1, min_da, max_da));
    Rows = nLat + 1;
    Columns = nLon + 1;
    // Points are stored meridian by meridian, each from FLat1 up to FLat2, so neighbours along a
    // parallel are Rows entries apart. The last meridian repeats the first.
    TVector3DArray out(static_cast<std::size_t>(Rows) * Columns);
    for (int j = 0; j < Columns; ++j)
        for (int i = 0; i < Rows; ++i)
            out[i + static_cast<std::size_t>(j) * Rows] = PointAt(FLat1 + i * (FLat2 - FLat1) / nLat, j * TwoPi / nLon);
    return out;
}

TVector3DArray TPT_SphericalSurface::CalcVertices(double tlr, double min_da, double max_da) const {
    int c = 0, r = 0;
    return CalcVertices(tlr, min_da, max_da, c, r);
}

TRange3D TPT_SphericalSurface::CalcRealRange(const TMatrix4x4D& tm, const TRange3D& range) {
    TRange3D r = TPT_RegularSurface::CalcRealRange(tm, range);
    bool first = true;
    for (const TVector3DArray& row : FVertices)
        for (const TVector3D& p : row) {
            const TVector3D q = MatTransformPoint(tm, p);
            // The first grid point replaces the base class's range instead of widening it, so that
            // range survives only while the grid is empty.
            if (first) r = Range3DFromPoint(q);
            Range3DAddPoint(r, q);
            first = false;
        }
    return r;
}

void TPT_SphericalSurface::Translate(const TVector3D& V) {
    TPT_Face::Translate(V);
    // The stored normals need no change, since a shift does not turn them; the same holds for
    // uniform scaling below.
    for (TVector3DArray& row : FVertices)
        for (TVector3D& p : row) p = Vec3DAdd(p, V);
}

void TPT_SphericalSurface::Rotate(double Angle, const TVector3F& Axis, const TVector3D& P) {
    // Going through Transform turns the grid's normals together with its points.
    Transform(MatRotationAtPoint(Axis, P, Angle));
}

void TPT_SphericalSurface::ScaleUniform(double Factor, const TVector3D& Center) {
    TPT_Face::ScaleUniform(Factor, Center);
    for (TVector3DArray& row : FVertices)
        for (TVector3D& p : row) p = ScalePointUniform3D(p, Center, Factor);
}

void TPT_SphericalSurface::Transform(const TMatrix4x4D& M) {
    TPT_Face::Transform(M);
    for (TVector3DArray& row : FVertices)
        for (TVector3D& p : row) p = MatTransformPoint(M, p);
    for (TVector3FArray& row : FNormals)
        for (TVector3F& n : row) n = MatTransformVector3F(M, n);
}

TBOIntersectionStatus TPT_SphericalSurface::ClassifyFace(const TPT_Face& Other) const {
    auto* c0 = dynamic_cast<const TPG_ConicCurve*>(U0->GObj);
    auto* c1 = dynamic_cast<const TPG_ConicCurve*>(U1->GObj);
    // An end without a conic curve offers no circle to test planes or radii against, so only the
    // overlap of the ranges decides.
    if (!c0 || !c1) return Range3DOverlap(rng, Other.rng, -PointTolerance) ? boisIntersect : boisUnknown;
    const TVector3D Z = Vector3FTo3D(*FZAxe);
    TBOIntersectionStatus result = boisUnknown;
    // Outside and intersecting settle the question at once; any other result may still be replaced
    // by a later test.
    auto final = [&] { return result == boisOutside || result == boisIntersect; };
    if (!U0->HasTwoFaces()) {
        result = ClassifyFaceToPlane(Other, c0->Center(), Z, rng, true);
        if (final()) return result;
        result = ClassifyFaceToPlane(Other, c1->Center(), Vec3DNegate(Z), rng, true);
        if (final()) return result;
    }
    // Parallels narrow towards the poles, so the smallest radius is always at an end, while the
    // largest is at the equator when the zone reaches it. A zone from -30 to 60 degrees on a
    // sphere of radius 2 has rmin 1 and rmax 2.
    const double rmin = std::min({c0->Radius1(), c0->Radius2(), c1->Radius1(), c1->Radius2()});
    const double rmax = FLat1 < ParameterTolerance && FLat2 > -ParameterTolerance
                            ? std::max(FR1, FR2)
                            : std::max({c0->Radius1(), c0->Radius2(), c1->Radius1(), c1->Radius2()});
    const TVector3D W = Vec3DNormalize(Vector3DFromTo(c0->GetStartPoint(), c1->GetStartPoint()));
    const TBOIntersectionStatus a = ClassifyFaceToAxis(Other, c0->Center(), Z, W, rmin, rmax, rng);
    // An undecided axis test must not wipe out what the plane tests found.
    if (a != boisUnknown) result = a;
    if (final()) return result;
    if (Range3DOverlap(rng, Other.rng, -PointTolerance)) return boisIntersect;
    return result;
}

void TPT_SphericalSurface::CalcVisibility(const TVector3D& ViewDir, bool Solid, double) {
    IsVisible = true;
    // Dropping the old silhouettes also ends the life of any edge that another one names as its
    // start or end.
    SilEdges.clear();
    const TVector3F X = *FXAxe, Z = *FZAxe, Y = Vec3FCross(Z, X);
    const TVector3F Vd = Vector3DTo3F(ViewDir);
    // A point (a FR1, b FR2, c FR3) with (a, b, c) on the unit sphere has its normal along (a /
    // FR1, b / FR2, c / FR3). That normal is square to the view exactly when (a, b, c) is square
    // to this N, so the outline is the great circle with normal N.
    const TVector3F N =
        Vec3FNormalize({static_cast<float>(Vec3FDot(Vd, X) / FR1), static_cast<float>(Vec3FDot(Vd, Y) / FR2),
                        static_cast<float>(Vec3FDot(Vd, Z) / FR3)});
    const TMatrix4x4D frame = MatFrameXZ({0, 0, 0}, Vector3FTo3D(X), Vector3FTo3D(Z));
    // A unit circle or arc in the ellipsoid's unit-sphere frame, made a silhouette edge.
    auto add = [&](std::unique_ptr<TPG_ConicCurve> c, bool fl) {
        // Scaling has to come before the frame transform, because the radii belong to the local
        // axes.
        c->Scale(FR1, FR2, FR3, {0, 0, 0});
        c->Transform(frame);
        auto e = std::make_unique<TPT_SEdge>(std::move(c));
        e->fl = fl;
        SilEdges.push_back(std::move(e));
        // The raw pointer stays good while more silhouettes are added, since each edge is held on
        // the heap and only its owner moves.
        return SilEdges.back().get();
    };
    auto closed = [&](const TVector3F& normal) {
        TPT_SEdge* e = add(TPG_ConicCurve::Circle({0, 0, 0}, normal, 1, false), true);
        // A closed outline names itself as both neighbours, its end at parameter 0 following its
        // start at 1.
        e->StEdge = e->EndEdge = e;
        e->spar = 1;
        e->epar = 0;
    };
    auto show = [](TPT_WEdge* e) {
        if (e && e->pe && !e->pe->Visible) e->pe->SetVisible();
    };
    const double tol = ParameterTolerance;
    if (Pi - (FLat2 - FLat1) < AngleTolerance) {
        closed(Vec3FNegate(N));
        return;
    }
    // Seen along the axis, the great circle is the equator itself and shows as outline only if the
    // zone crosses it.
    if (Vec3FParallel(N, ZAxis3F, tol)) {
        if (FLat1 < AngleTolerance && AngleTolerance < FLat2) closed(ZAxis3F);
        if (N.z > 0) {
            if (FLat1 + Pi / 2 > tol) show(U1);
            // On an open surface the far circle appears when it is the wider end, the zone lying
            // below the equator, or when it is narrower than the near one and shows through its
            // opening. For latitudes -0.3 and 0.8 the radii are in the ratio 0.96 to 0.70, so U0
            // shows. An end at a pole has no circle to show.
            if (!Solid && Pi / 2 - FLat2 > tol && (FLat2 < tol || std::fabs(FLat2) > std::fabs(FLat1))) show(U0);
        } else {
            if (Pi / 2 - FLat2 > tol) show(U0);
            if (!Solid && FLat1 + Pi / 2 > tol && (FLat1 > -tol || std::fabs(FLat1) > std::fabs(FLat2))) show(U1);
        }
        return;
    }
    // The end circle on the side the view comes from is shown whole, unless that end is a pole.
    if (N.z > 0) {
        if (FLat1 + Pi / 2 > tol) show(U1);
    } else if (Pi / 2 - FLat2 > tol) {
        show(U0);
    }
    // Xs is the horizontal direction in the great circle's plane and P the steepest one, so the
    // point at angle a from Xs has height P.z sin a. P.z is positive here because views along the
    // axis have already returned.
    const TVector3F Xs = Vec3FNormalize(Vec3FCross(N, ZAxis3F));
    const TVector3F P = Vec3FCross(Xs, N);
    const double s1 = std::sin(FLat1), s2 = std::sin(FLat2);
    // The great circle reaches the heights -P.z .. P.z: it misses a zone above or below.
    if (s1 >= P.z || s2 <= -P.z) {
        if (!Solid) {
            show(U0);
            show(U1);
        }
        return;
    }
    // These are the angles at which the circle enters and leaves the zone, limited to its lowest
    // and highest points. With P.z = 0.8, s1 = 0.4 gives 30 degrees, while s1 = -0.9 lies below
    // the circle's reach and gives -90.
    const double c = -s1 > P.z ? -Pi / 2 : std::asin(std::clamp(s1 / P.z, -1.0, 1.0));
    const double d = s2 > P.z ? Pi / 2 : std::asin(std::clamp(s2 / P.z, -1.0, 1.0));
    // When both halves span the full 180 degrees, the zone cuts nothing off the great circle, so
    // one closed edge replaces the two arcs.
    if (!(Pi - d + c > tol)) {
        if (!Solid) {
            if (N.z > 0 && Pi / 2 - FLat2 > tol)
                show(U0);
            else if (N.z <= 0 && FLat1 + Pi / 2 > tol)
                show(U1);
        }
        closed(Vec3FNegate(N));
        return;
    }
    // The two arcs mirror each other about P, and both climb from angle c to angle d, one from the
    // Xs side and one from the opposite side.
    TPT_SEdge* a1 = add(TPG_ConicCurve::Arc({0, 0, 0}, Xs, Vec3FNegate(N), 1, 1, c, d), true);
    TPT_SEdge* a2 = add(TPG_ConicCurve::Arc({0, 0, 0}, Vec3FNegate(Xs), N, 1, 1, c, d), false);
    // Gives the longitude as a fraction of a turn, as v is measured: (0, 1, 0) yields 0.25.
    // Vectors must be in the unit-sphere frame, where no radii distort the angle.
    auto param = [](const TVector3D& v) {
        return Vec3FAngle2Pi(XAxis3F, Vec3DNormalizeTo3F({v.x, v.y, 0}), ZAxis3F) / TwoPi;
    };
    auto hide = [&](TPT_WEdge* e, double t, bool after) {
        if (e && e->pe) e->pe->Hide(t, after, true);
    };
    // The two crossings of the great circle with the latitude circle of sine s, on the Xs
    // side first; false when it does not reach that latitude.
    auto crossings = [&](double s, double& t1, double& t2) {
        if (!(P.z > std::fabs(s))) return false;
        const double cs = std::sqrt(std::max(0.0, 1 - s * s));
        // H is the middle of the chord that the great circle's plane cuts from the latitude disc,
        // and w is half that chord. With s = 0.3 and P.z = 0.6, H is 0.4 from the axis and w is
        // the root of 0.91 - 0.16, about 0.87.
        const TVector3D H{P.x * s / P.z, P.y * s / P.z, 0};
        const double w = std::sqrt(std::max(0.0, cs * cs - (H.x * H.x + H.y * H.y)));
        t1 = param({H.x + Xs.x * w, H.y + Xs.y * w, 0});
        t2 = param({H.x - Xs.x * w, H.y - Xs.y * w, 0});
        return true;
    };
    // Seen square to the axis, the great circle passes through both poles, so the arcs are
    // meridians and meet both end circles at the same two longitudes, L and F.
    if (std::fabs(N.z) < tol) {
        const double cl = std::fabs(std::cos(FLat1));
        const double L = param({Xs.x * cl, Xs.y * cl, 0}), F = param({-Xs.x * cl, -Xs.y * cl, 0});
        for (TPT_WEdge* e : {U0, U1}) {
            show(e);
            hide(e, L, true);
            hide(e, F, false);
        }
        a1->StEdge = a2->StEdge = U1;
        a1->EndEdge = a2->EndEdge = U0;
        a1->spar = a1->epar = L;
        a2->spar = a2->epar = F;
        return;
    }
    // The start side (spar) is the circle hidden at the crossings; the other gives epar.
    TPT_WEdge* startCircle = N.z < 0 ? U1 : U0;
    // Only the far circle is trimmed at its crossings. The near one was shown whole above, so its
    // crossings serve just to set epar.
    TPT_WEdge* endCircle = N.z < 0 ? U0 : U1;
    const double sStart = N.z < 0 ? s1 : s2, sEnd = N.z < 0 ? s2 : s1;
    double t1 = 0, t2 = 0;
    if (crossings(sStart, t1, t2)) {
        show(startCircle);
        hide(startCircle, t1, true);
        hide(startCircle, t2, false);
        a1->StEdge = a2->StEdge = startCircle;
        a1->spar = t1;
        a2->spar = t2;
    } else {
        // The great circle turns back before this latitude, so the two arcs meet at its extreme
        // point and name each other as neighbour. This cannot happen at both ends, as that case
        // has already returned with a closed edge.
        a1->StEdge = a2;
        a2->StEdge = a1;
        a1->spar = a2->spar = 0;
    }
    if (crossings(sEnd, t1, t2)) {
        a1->EndEdge = a2->EndEdge = endCircle;
        a1->epar = t1;
        a2->epar = t2;
    } else {
        a1->EndEdge = a2;
        a2->EndEdge = a1;
        a1->epar = a2->epar = 1;
    }
}

}  // namespace cvp
