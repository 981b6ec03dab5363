/*
 * Models the face swept by turning the profile V0 about FAxe through FAngle, with u along the
 * profile and v around the axis. The constructor derives the range rules and the largest radius.
 * CalcSegments then picks a tessellation and builds or reuses the grid FVertices and FNormals,
 * which Draw reads, so Draw shows nothing before it has run. Point and normal queries work from
 * the profile at v = 0 and turn the result, while the transforms carry the grid along with the
 * base face.
 */
#include "engine/brep/PT_RevolvedSurface.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// The angular step for the chord tolerance tlr on the largest radius r (the largest step
// when the profile lies on the axis).
double StepAngle(double tlr, double r, double min_da, double max_da) {
    // The guard avoids dividing by a radius near zero. Otherwise tlr / r scales the tolerance to a
    // unit circle: 0.1 on radius 10 becomes 0.01.
    if (r <= LengthTolerance) return max_da;
    return TessellationStepAngle(tlr / r, min_da, max_da);
}

}  // namespace

// The axis vectors are kept as pointers, so what z and x point to must outlive the face, and a
// change there changes the surface.
TPT_RevolvedSurface::TPT_RevolvedSurface(TPT_WEdge* v_0, TPT_WEdge* v_1, TPT_WEdge* u_0, TPT_WEdge* u_1,
                                         const TVector3D* pt, const TVector3F* z, const TVector3F* x, double angle)
    : TPT_RegularSurface(stRevolved, v_0, v_1, u_0, u_1), FPoint(pt), FAxe(z), FXAxe(x), FAngle(angle) {
    std::unique_ptr<TP_LinearGeometry> line;
    const TP_LinearGeometry* meridian = V0->GObj;
    // A curved profile can bulge between its ends, where U0 and U1 do not reach, so the paths of
    // three inner points join the rules. On a straight profile the extremes lie at the ends.
    if (V0->IsCurved()) {
        for (double t : {0.25, 0.5, 0.75})
            Rules.push_back(
                TPG_ConicCurve::ByPointRotation(V0->GObj->PointAtParameter(t), ZeroVector3D, *FAxe, FAngle));
    } else {
        // The line has to live until the loop below has cloned it, since meridian just points to
        // it.
        line = std::make_unique<TPG_Line>(V0->StartPoint(), V0->EndPoint());
        meridian = line.get();
    }
    // Copies of the profile at each quarter turn strictly inside the sweep catch extremes that the
    // boundary edges miss. A sweep of 200 degrees adds those at 90 and 180; one of exactly 90 adds
    // none, as V1 already stands there.
    for (double a : {Pi / 2, Pi, 1.5 * Pi}) {
        if (!(FAngle > a)) continue;
        std::unique_ptr<TP_Geometry> g = meridian->Clone();
        g->Rotate(a, *FAxe, ZeroVector3D, false);
        // The clone of a linear geometry is itself linear, which the cast relies on; Rules takes
        // ownership.
        Rules.emplace_back(static_cast<TP_LinearGeometry*>(g.release()));
    }
    // MaxRad is the largest distance of a profile vertex from the axis and later sets the angular
    // step.
    for (int i = 0; i < V0->GetVertexCount(); ++i) {
        const double d = PointLineDistance3D(ZeroVector3D, Vector3FTo3D(*FAxe), V0->GetVertexPtr(i));
        if (d > MaxRad) MaxRad = d;
    }
}

// The axis is taken through the zero point, not through FPoint, so the points given to this matrix
// must be in that frame.
TMatrix4x4D TPT_RevolvedSurface::Turn(double angle) const { return MatRotationAtPoint(*FAxe, ZeroVector3D, angle); }

bool TPT_RevolvedSurface::Oriented() const {
    // A seam has this face on both sides, so the link cannot tell the orientation. The sweep
    // direction at the start of U0 is compared with the normal of the profile's plane instead.
    if (V0->EType == etSeam) {
        const TVector3F vv = U0->CalcTangent(0);
        return Vec3FSameDirection(Vec3FProjection(vv, V0->GObj->Normal()), vv, LengthTolerance);
    }
    return V0->LFace == this;
}

// ---------------------------------------------------------------------------
// Grid, drawing, ranges and vertices
// ---------------------------------------------------------------------------

TVector3F TPT_RevolvedSurface::ProfileNormal(const TVector3D& Q, const TVector3F& T) const {
    // The normal is the tangent crossed with the sweep direction C, which is the axis crossed with
    // the radial direction D. With axis z, Q = (2, 0, 0) and T = z, D = x and C = y, giving -x; a
    // profile running the other way gives +x.
    const TVector3D A = Vector3FTo3D(*FAxe);
    const TVector3D R = ProjectPointToPlaneAt(Q, A, ZeroVector3D);
    TVector3F D;
    if (Vec3DLength(R) >= PointTolerance) {
        // On the axis the radial direction vanishes and the branches below find a substitute.
        D = Vec3DNormalizeTo3F(R);
    } else if (Vec3FParallel(T, *FAxe, LengthTolerance)) {
        if (CurvedProfile()) {
            D = Vec3FCross(V0->GObj->Normal(), *FAxe);
        } else {
            // A straight profile lying on the axis has no preferred side, so a direction across
            // the axis is chosen; x serves when the axis is parallel to z.
            D = Vec3FCross(ZAxis3F, *FAxe);
            if (Vec3FLength(D) < PointTolerance) D = XAxis3F;
            D = Vec3FNormalize(D);
        }
    } else {
        // The part of T along the axis drops out of the cross product below, so the slanting
        // tangent can serve as the radial direction.
        D = Vec3FNegate(T);
    }
    const TVector3F C = Vec3FCross(*FAxe, D);
    return Vec3FNormalize(Vec3FCross(T, C));
}

void TPT_RevolvedSurface::Sample(double u, double v, TVector3D& P, TVector3F& N) const {
    const TVector3D Q = V0->CalcVertex(u);
    TVector3F n;
    if (CurvedProfile()) {
        n = ProfileNormal(Q, V0->CalcTangent(u));
    } else {
        // A straight profile has one normal along its length, so one end is enough, but it must be
        // off the axis. For a = 0 and b = (2, 0, 0) about z, b gives +z, whereas the fallback at a
        // would give -z.
        const TVector3D a = V0->StartPoint(), b = V0->EndPoint();
        const TVector3F T = Vec3DNormalizeTo3F(Vector3DFromTo(a, b));
        const bool aOn = Vec3DLength(ProjectPointToPlaneAt(a, Vector3FTo3D(*FAxe), ZeroVector3D)) < PointTolerance;
        n = ProfileNormal(aOn ? b : a, T);
    }
    const TMatrix4x4D M = Turn(v * FAngle);
    P = MatTransformPoint(M, Q);
    N = MatTransformVector3F(M, n);
}

void TPT_RevolvedSurface::BuildGrid(int Count) {
    // At least two columns are needed, since the step divides by Count - 1.
    Count = std::max(Count, 2);
    FVertices.clear();
    FNormals.clear();
    if (CurvedProfile()) {
        const TP_LinearGeometry* P = V0->GObj;
        const int n = P->VertsCount();
        // A closed profile does not repeat its first vertex, so n vertices span n steps: 4 closed
        // or 5 open vertices both give dt = 0.25.
        const double dt = 1.0 / std::max(P->Closed() ? n : n - 1, 1);
        FVertices.assign(static_cast<std::size_t>(n), TVector3DArray(static_cast<std::size_t>(Count)));
        FNormals.assign(static_cast<std::size_t>(n), TVector3FArray(static_cast<std::size_t>(Count)));
        for (int i = 0; i < n; ++i) {
            FVertices[i][0] = P->Vertices()[static_cast<std::size_t>(i)];
            FNormals[i][0] = ProfileNormal(FVertices[i][0], P->TangentAtParameter(i * dt));
        }
    } else {
        const TVector3D a = V0->StartPoint(), b = V0->EndPoint();
        FVertices.assign(2, TVector3DArray(static_cast<std::size_t>(Count)));
        // One row of normals serves both vertex rows of a straight profile; Draw relies on this.
        FNormals.assign(1, TVector3FArray(static_cast<std::size_t>(Count)));
        FVertices[0][0] = a;
        FVertices[1][0] = b;
        TVector3D P0;
        Sample(0, 0, P0, FNormals[0][0]);
    }
    // Inner columns are turned step by step from their predecessor, but the last one directly from
    // the first by the whole angle, so rounding does not build up at the closing edge. With Count
    // = 5 and a half turn the step is 45 degrees and the last column is turned by 180.
    const TMatrix4x4D M1 = Turn(FAngle / (Count - 1)), Mn = Turn(FAngle);
    for (auto& row : FVertices) {
        for (int c = 1; c < Count - 1; ++c) row[c] = MatTransformPoint(M1, row[c - 1]);
        row[Count - 1] = MatTransformPoint(Mn, row[0]);
    }
    for (auto& row : FNormals) {
        for (int c = 1; c < Count - 1; ++c) row[c] = MatTransformVector3F(M1, row[c - 1]);
        row[Count - 1] = MatTransformVector3F(Mn, row[0]);
    }
}

void TPT_RevolvedSurface::CalcSegments(double Tol) {
    // The edges come first because the profile's prSCount is read below.
    TPT_RegularSurface::CalcSegments(Tol);
    // A profile lying on the axis sweeps no surface, so no grid is built.
    if (std::fabs(MaxRad) < LengthTolerance) return;
    const double step = StepAngle(Tol, MaxRad, MinTessellationAngle, MaxTessellationAngle);
    // Columns are one more than steps: a half turn in steps of 22.5 degrees needs 9.
    int Count = static_cast<int>(std::nearbyint(FAngle / step)) + 1;
    if (Count < 2) Count = 2;
    step_V = 1;
    const int cols = FVertices.empty() ? 0 : static_cast<int>(FVertices[0].size());
    bool rebuild = FVertices.empty() || cols < Count;
    if (!rebuild) {
        // A grid that is fine enough is kept and drawn with columns skipped: 33 columns for a
        // Count of 9 give step_V = 3. Count takes the grid's size so that a rebuild forced by the
        // profile does not coarsen the sweep.
        step_V = std::max(cols / Count, 1);
        Count = cols;
    }
    if (CurvedProfile()) {
        const int rows = static_cast<int>(FVertices.size());
        TP_LinearGeometry* P = V0->GObj;
        if (V0->prSCount > rows) {
            rebuild = true;
            // BuildGrid takes its rows from the curve's vertices, so the curve has to be refined
            // before the rebuild.
            if (V0->prSCount > P->SCount()) {
                P->BuildVertices(V0->prSCount);
                P->SetVStep(1);
            }
        } else {
            // Rows are skipped likewise: 41 rows, with as many profile vertices, for 9 segments
            // give step_U = 4.
            step_U = std::max(std::min(rows, P->VertsCount()) / (V0->prSCount + 1), 1);
        }
    }
    if (rebuild) {
        BuildGrid(Count);
        step_U = step_V = 1;
    }
}

void TPT_RevolvedSurface::Draw(double) const {
    if (FVertices.empty() || FNormals.empty()) return;
    const int cols = static_cast<int>(FVertices[0].size());
    std::vector<int> seq;
    // The last column is added separately so that the surface reaches its end edge even when the
    // step does not divide evenly: 10 columns with step 4 give 0, 4, 9.
    for (int h = 0; h < cols - step_V; h += step_V) seq.push_back(h);
    seq.push_back(cols - 1);
    GLApi& gl = CurrentGL();
    if (!CurvedProfile()) {
        gl.Begin(GL_TRIANGLE_STRIP);
        for (int h : seq) {
            // The current normal stays in force for both vertices that follow.
            gl.Normal3fv(&FNormals[0][h].x);
            gl.Vertex3dv(&FVertices[0][h].x);
            gl.Vertex3dv(&FVertices[1][h].x);
        }
        gl.End();
        return;
    }
    const int rows = static_cast<int>(FVertices.size());
    auto strip = [&](int a, int b) {
        gl.Begin(GL_TRIANGLE_STRIP);
        for (int h : seq) {
            gl.Normal3fv(&FNormals[a][h].x);
            gl.Vertex3dv(&FVertices[a][h].x);
            gl.Normal3fv(&FNormals[b][h].x);
            gl.Vertex3dv(&FVertices[b][h].x);
        }
        gl.End();
    };
    int r = 0;
    // With 10 rows and step 4 the loop draws 0-4 and 4-8. A closed profile then joins row 8 to row
    // 0, as its first point is not repeated; an open one adds 8-9, or nothing if the loop already
    // ended on the last row.
    for (; r < rows - step_U; r += step_U) strip(r, r + step_U);
    if (V0->GObj->Closed())
        strip(r, 0);
    else if (r != rows - 1)
        strip(r, rows - 1);
}

TRange3D TPT_RevolvedSurface::CalcRealRange(const TMatrix4x4D& tm, const TRange3D& range) {
    const TRange3D r = TPT_RegularSurface::CalcRealRange(tm, range);
    bool first = true;
    TRange3D g;
    for (const auto& row : FVertices)
        for (const TVector3D& p : row) {
            const TVector3D q = MatTransformPoint(tm, p);
            if (first)
                g = Range3DFromPoint(q);
            else
                Range3DAddPoint(g, q);
            first = false;
        }
    // Once a grid exists its transformed points alone give the range; the edges and rules serve
    // until then.
    return first ? r : g;
}

TVector3DArray TPT_RevolvedSurface::CalcVertices(double tlr, double min_da, double max_da) const {
    int rows = 0, points = 0;
    return CalcVertices(tlr, min_da, max_da, false, rows, points);
}

TVector3DArray TPT_RevolvedSurface::CalcVertices(double tlr, double min_da, double max_da, bool close, int& RowCount,
                                                 int& PointCount) const {
    // The result holds RowCount turned copies of the profile one after the other, PointCount
    // points each, so point i of row l is at l * PointCount + i.
    TVector3DArray row;
    if (CurvedProfile()) {
        row = V0->GObj->CalcVertices(tlr, min_da, max_da, 0);
        if (close && V0->GObj->Closed() && !row.empty()) row.push_back(row.front());
    } else {
        row = {V0->StartPoint(), V0->EndPoint()};
    }
    PointCount = static_cast<int>(row.size());
    const double step = StepAngle(tlr, MaxRad, min_da, max_da);
    // Rounding to four decimals before taking the ceiling keeps noise from adding a step: 8.00001
    // stays 8 instead of becoming 9.
    const int n = std::max(static_cast<int>(std::ceil(std::nearbyint(FAngle / step * 1e4) / 1e4)), 2);
    // On a full turn the last row would repeat the first and is left out: 8 steps give 8 rows,
    // while 4 steps of a half turn give 5.
    RowCount = TwoPi - FAngle > LengthTolerance ? n + 1 : n;
    TVector3DArray out;
    out.reserve(static_cast<std::size_t>(RowCount) * row.size());
    out.insert(out.end(), row.begin(), row.end());
    const TMatrix4x4D M = Turn(FAngle / n);
    for (int l = 1; l < RowCount; ++l)
        for (int i = 0; i < PointCount; ++i)
            out.push_back(MatTransformPoint(M, out[static_cast<std::size_t>((l - 1) * PointCount + i)]));
    return out;
}

// ---------------------------------------------------------------------------
// Area, surface data, frames, curvature
// ---------------------------------------------------------------------------

double TPT_RevolvedSurface::GetArea() const {
    // The area is the angle times the profile's length times the distance of its centroid from the
    // axis. A line from (2, 0, 0) to (2, 0, 3) turned half way about z gives Pi * 3 * 2 = 6 Pi.
    TP_LinearGeometry* P = V0->GObj;
    double L = 0, area = 0;
    TVector3D C;
    if (CurvedProfile()) {
        C = P->GetCentroid(L, area);
    } else {
        L = Vec3DDistance(V0->StartPoint(), V0->EndPoint());
        C = Vec3DMidPoint(V0->StartPoint(), V0->EndPoint());
    }
    const TVector3D A = Vector3FTo3D(*FAxe);
    const TVector3D Pn = Vector3FTo3D(P->Normal());
    if (std::fabs(PointPlaneDistance3D(ZeroVector3D, Pn, C)) > LengthTolerance &&
        Vec3FPerpendicular(*FAxe, P->Normal(), LengthTolerance))
        return FAngle * L * PointLineDistance3D(ZeroVector3D, A, C);
    // F is the foot of the centroid on the axis; the formula needs a unit axis through the zero
    // point.
    const TVector3D F = Vec3DScale(A, Vec3DDot(A, C));
    const double b = Vec3DDistance(C, F);
    // With the centroid on the axis there is no radial direction to build the plane from.
    if (b <= LengthTolerance) return 0;
    const TVector3D N = Vec3DNormalize(Vec3DCross(A, Vec3DNormalize(Vector3DFromTo(F, C))));
    // The length is measured in the plane through the axis and the centroid, so a component of the
    // profile along the sweep does not count.
    if (!CurvedProfile()) {
        const TVector3D a = ProjectPointToPlaneAt(V0->StartPoint(), N, C);
        const TVector3D e = ProjectPointToPlaneAt(V0->EndPoint(), N, C);
        return FAngle * Vec3DDistance(a, e) * b;
    }
    std::unique_ptr<TP_LinearGeometry> proj = ProjectCurveToPlane(N, C, *P, false);
    // If the curve has no projection, its full length is used.
    if (!proj) return FAngle * L * b;
    proj->Rebuild();
    double L2 = 0, a2 = 0;
    proj->GetCentroid(L2, a2);
    return FAngle * L2 * b;
}

TSurfaceData TPT_RevolvedSurface::GetSurfaceData(double u, double v) const {
    // Tangents, normal and point are set up at v = 0 and turned together, which keeps them
    // consistent. For a half turn, v = 0.5 turns them by 90 degrees.
    TSurfaceData s;
    s.uv = V0->CalcTangent(u);
    s.vv = U0->CalcTangent(0);
    s.n = Oriented() ? Vec3FNormalize(Vec3FCross(s.uv, s.vv)) : Vec3FNormalize(Vec3FCross(s.vv, s.uv));
    s.pt = V0->CalcVertex(u);
    // About the axis through the zero point of the edges' frame, like the grid and the edges.
    const TMatrix4x4D M = Turn(v * FAngle);
    s.uv = MatTransformVector3F(M, s.uv);
    s.vv = MatTransformVector3F(M, s.vv);
    s.n = MatTransformVector3F(M, s.n);
    s.pt = MatTransformPoint(M, s.pt);
    return s;
}

TEdgeFrame TPT_RevolvedSurface::CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const {
    if (Edge.EType == etSilhouette) return TPT_RegularSurface::CalcEdgeFrame(Edge, t, ViewDir);
    TEdgeFrame f;
    f.Point = Edge.CalcVertex(t);
    f.Tangent = Edge.CalcTangent(t);
    // A seam matches both V0 and V1 and is treated as V0. An edge that does not bound the face
    // returns with just its point and tangent.
    const bool isV0 = &Edge == V0, isV1 = &Edge == V1 && !isV0, isU0 = &Edge == U0, isU1 = &Edge == U1 && !isU0;
    if (!isV0 && !isV1 && !isU0 && !isU1) return f;
    const TVector3F& T = f.Tangent;
    auto turned = [&](TVector3F v, double a) { return a > LengthTolerance ? MatTransformVector3F(Turn(a), v) : v; };
    TVector3F I, a, b;
    if (isV0) {
        I = Vec3FCross(*FAxe, *FXAxe);
        a = T, b = I;
    } else if (isV1) {
        I = Vec3FCross(*FXAxe, *FAxe);
        if (TwoPi - FAngle > LengthTolerance) I = turned(I, FAngle);
        a = T, b = Vec3FNegate(I);
    } else if (isU0) {
        I = turned(V0->CalcTangent(0), t * FAngle);
        a = I, b = T;
    } else {
        I = turned(Vec3FNegate(V0->CalcTangent(1)), t * FAngle);
        a = Vec3FNegate(I), b = T;
    }
    f.Inward = I;
    f.Normal = Oriented() ? Vec3FNormalize(Vec3FCross(a, b)) : Vec3FNormalize(Vec3FCross(b, a));
    auto off = [&](const TVector3F& v) { return Vec3FNormalize(Vec3FProjectOnPlane(v, ViewDir)); };
    if (!Vec3FPerpendicular(f.Normal, ViewDir, PointTolerance)) {
        f.ViewTangent = off(T);
        const TVector3F S = Vec3FProjection(Vec3FCross(ViewDir, T), I);
        f.ViewInward = Vec3FNormalize(S);
        return f;
    }
    const bool parallel = Vec3FParallel(T, ViewDir, PointTolerance);
    auto profileCurv = [&](double p) {
        // A straight profile has no curvature and yields zero. The turn by t * FAngle suits U0 and
        // U1, where t runs around the axis.
        return CurvedProfile() ? turned(V0->GObj->CurvVectorAtParameter(p), t * FAngle) : TVector3F{};
    };
    if (isV0 || isV1) {
        if (parallel) {
            f.ViewTangent = Edge.GObj->CurvVectorAtParameter(t);
            f.ViewInward = off(I);
        } else {
            f.ViewTangent = off(T);
            if (Edge.GObj->Curved()) {
                f.ViewInward = off(Edge.GObj->CurvVectorAtParameter(t));
            } else {
                const TVector3F S = Vec3FProjection(Vec3FCross(f.ViewTangent, ViewDir), Vec3FNegate(*FXAxe));
                f.ViewInward = Vec3FLength(S) > LengthTolerance ? Vec3FNormalize(S) : S;
            }
        }
    } else {
        const double p = isU0 ? 0 : 1;
        if (!parallel) {
            f.ViewInward = profileCurv(p);
            f.ViewTangent = off(T);
        } else {
            f.ViewTangent = Edge.GObj->CurvVectorAtParameter(t);
            const TVector3F S = Vec3FProjection(Vec3FCross(ViewDir, f.ViewTangent), I);
            if (Vec3FLength(S) >= LengthTolerance)
                f.ViewInward = Vec3FNormalize(S);
            else if (CurvedProfile())
                f.ViewInward = Vec3FNormalize(Vec3FProjection(Vec3FCross(ViewDir, f.ViewTangent), profileCurv(p)));
            else
                f.ViewInward = {};
        }
    }
    return f;
}

double TPT_RevolvedSurface::CalcCurvature(const TPT_Edge& Edge, double t, const TVector3F& ViewDir,
                                          TVector3F& K) const {
    K = {};
    TVector3F T, C;
    double rho = 0;
    const TVector3D A = Vector3FTo3D(*FAxe);
    auto dist = [&](const TVector3D& p) { return PointLineDistance3D(ZeroVector3D, A, p); };
    auto turned = [&](TVector3F v, double a) { return MatTransformVector3F(MatRotation(A, a), v); };
    const auto* profileConic = dynamic_cast<const TPG_ConicCurve*>(V0->GObj);
    if (Edge.EType == etSilhouette) {
        // The cast is unchecked: an edge of type etSilhouette must be a TPT_SEdge.
        const auto* s = static_cast<const TPT_SEdge*>(&Edge);
        const auto* conic = dynamic_cast<const TPG_ConicCurve*>(Edge.GObj);
        // A silhouette circling the axis stays at one profile parameter, spar, while t runs
        // through the sweep. Its distance from the axis is constant, so any point of it gives rho.
        if (conic && Vec3FParallel(conic->Normal(), *FAxe, PointTolerance)) {
            T = turned(Edge.CalcTangent(s->spar), FAngle * t);
            C = CurvedProfile() ? turned(V0->GObj->CurvVectorAtParameter(s->spar), FAngle * t) : TVector3F{};
            rho = dist(Edge.CalcVertex(0));
        } else if (conic) {
            T = Edge.CalcTangent(t);
            C = Edge.GObj->CurvVectorAtParameter(t);
            rho = dist(Edge.CalcVertex(t));
        } else if (Edge.GObj->Curved()) {
            if (!profileConic) {
                K = Edge.GObj->CurvVectorAtParameter(t);
                return Vec3FLength(K);
            }
            // The profile's curvature at the profile point under the silhouette point.
            const TVector3D P = Edge.CalcVertex(t);
            // phi is the turn that brings the profile to P: with axis z and FXAxe x, P = (0, 3, 1)
            // gives R = y and phi = 90 degrees. The profile's centre and axes are turned by it so
            // that P can be located on the conic.
            const TVector3F R = Vec3DNormalizeTo3F(Vec3DProjectOnPlane(P, A));
            const double phi = Vec3FAngle2Pi(*FXAxe, R, *FAxe);
            const TMatrix4x4D M = Turn(phi);
            const TVector3D c = MatTransformPoint(M, profileConic->Center());
            const TVector3F X = MatTransformVector3F(M, profileConic->X_Axe());
            const TVector3F N = MatTransformVector3F(M, profileConic->Normal());
            const double psi = Vec3FAngle2Pi(X, Vec3DNormalizeTo3F(Vector3DFromTo(c, P)), N);
            // The angle on the conic becomes a parameter in the profile's own range: 90 degrees on
            // an arc from 0 to 180 gives 0.5. An arc without span uses 0 to avoid the division.
            const double span = profileConic->EndAngle() - profileConic->StartAngle();
            const double p = std::fabs(span) > LengthTolerance
                                 ? (profileConic->AngleToStandardParameter(psi) - profileConic->StartAngle()) / span
                                 : 0;
            // The silhouette's own tangent is already in place; only the profile's
            // curvature vector is carried to the point.
            T = Edge.CalcTangent(t);
            C = MatTransformVector3F(M, profileConic->CurvVectorAtParameter(p));
            rho = dist(P);
        } else {
            T = Edge.CalcTangent(0);
            // On a straight silhouette spar is the fraction of the sweep, and C points from there
            // back to the axis: -FXAxe at spar = 0.
            const double a = FAngle * s->spar;
            const TVector3F Y = Vec3FCross(*FAxe, *FXAxe);
            const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
            C = Vec3FNegate(TVector3F{ca * FXAxe->x + sa * Y.x, ca * FXAxe->y + sa * Y.y, ca * FXAxe->z + sa * Y.z});
            rho = dist(Edge.CalcVertex(t));
        }
    } else if (&Edge == V0 || &Edge == V1) {
        T = Edge.CalcTangent(t);
        C = Edge.GObj->CurvVectorAtParameter(t);
        rho = dist(Edge.CalcVertex(t));
    } else if (&Edge == U0 || &Edge == U1) {
        const double p = &Edge == U0 ? 0 : 1;
        T = turned(Edge.CalcTangent(p), FAngle * t);
        C = CurvedProfile() ? turned(V0->GObj->CurvVectorAtParameter(p), FAngle * t) : TVector3F{};
        rho = dist(Edge.CalcVertex(0));
    } else {
        // An edge that does not belong to the surface has curvature 0 and a zero K.
        return 0;
    }
    // The lengths b and rho act as radii along and across T, blended by the angle to the view.
    // With b = 2 and rho = 4 the result is 0.5 along T, 0.25 across it and 0.375 at 45 degrees. A
    // vanishing radius drops its term.
    const double b = Vec3FLength(C);
    K = Vec3FNormalize(C);
    const double th = Vec3FAngle(ViewDir, T);
    double r = 0;
    if (b >= LengthTolerance) r += std::cos(th) * std::cos(th) / b;
    if (rho >= LengthTolerance) r += std::sin(th) * std::sin(th) / rho;
    return r;
}

TBOIntersectionStatus TPT_RevolvedSurface::ClassifyFace(const TPT_Face& Other) const {
    // The tests run from specific to general: end planes, then distances from the axis, then
    // boxes. A result of no intersection or outside ends the search. The stored ranges of both
    // faces must be up to date.
    TBOIntersectionStatus result = boisUnknown;
    auto settled = [&] { return result == boisNonIntersect || result == boisOutside; };
    // Up to a half turn the surface lies on one side of each end plane, so a plane can separate
    // the faces; beyond it that no longer holds. N and N1 point away from the surface: for a
    // quarter turn from x about z they are -y and -x.
    if (!V0->HasTwoFaces() && FAngle < Pi + PointTolerance) {
        const TVector3D N = Vector3FTo3D(Vec3FCross(*FXAxe, *FAxe));
        result = ClassifyFaceToPlane(Other, V0->CalcVertex(0), N, rng, true);
        if (settled()) return result;
        const TVector3D N1 = Vec3DNegate(MatTransformVector(Turn(FAngle), N));
        result = ClassifyFaceToPlane(Other, V1->CalcVertex(0), N1, rng, true);
        if (settled()) return result;
    }
    // The axis passes through the zero point of the faces' frame.
    const TVector3D A = Vector3FTo3D(*FAxe);
    TVector3D D;
    double r1 = 0, r2 = 0;
    bool axis = true;
    if (const auto* c = dynamic_cast<const TPG_ConicCurve*>(V0->GObj)) {
        D = Vector3FTo3D(c->Normal());
        const double d = PointLineDistance3D(ZeroVector3D, A, c->Center());
        // The radial interval is that of the whole conic, even for an arc: a circle of radius 1
        // centred 5 from the axis gives 4 to 6.
        r1 = d - std::min(c->Radius1(), c->Radius2());
        r2 = d + std::max(c->Radius1(), c->Radius2());
    } else if (!CurvedProfile()) {
        const auto* a0 = dynamic_cast<const TPG_ConicCurve*>(U0->GObj);
        const auto* a1 = dynamic_cast<const TPG_ConicCurve*>(U1->GObj);
        if (a0 && a1) {
            D = Vec3DNormalize(Vector3DFromTo(a0->GetStartPoint(), a1->GetStartPoint()));
            // For a straight profile the end circles bound the interval: radii 2 and 5 give 2 to
            // 5, and a cylinder has r1 = r2. If either edge is not a conic, the axis test is
            // skipped.
            r1 = std::min(a0->Radius1(), a1->Radius1());
            r2 = std::max(a0->Radius1(), a1->Radius1());
        } else {
            axis = false;
        }
    } else {
        axis = false;  // no radial interval for a free-form profile
    }
    if (axis) result = ClassifyFaceToAxis(Other, ZeroVector3D, A, D, r1, r2, rng);
    // Overlapping boxes are the last resort and report an intersection even if the surfaces
    // themselves miss each other.
    if (!settled() && Range3DOverlap(rng, Other.rng, -PointTolerance)) result = boisIntersect;
    return result;
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

void TPT_RevolvedSurface::Translate(const TVector3D& V) {
    // The grid moves with the face so that it can be drawn without a rebuild; the normals are
    // directions and stay as they are.
    TPT_Face::Translate(V);
    for (auto& row : FVertices)
        for (TVector3D& p : row) p = Vec3DAdd(p, V);
}

void TPT_RevolvedSurface::Rotate(double Angle, const TVector3F& Axis, const TVector3D& P) {
    // Going through Transform turns the grid's normals as well as its points.
    Transform(MatRotationAtPoint(Axis, P, Angle));
}

void TPT_RevolvedSurface::ScaleUniform(double Factor, const TVector3D& Center) {
    TPT_Face::ScaleUniform(Factor, Center);
    // Scaling evenly about a point by a positive factor leaves directions unchanged, so just the
    // points are scaled.
    for (auto& row : FVertices)
        for (TVector3D& p : row) p = ScalePointUniform3D(p, Center, Factor);
}

void TPT_RevolvedSurface::Transform(const TMatrix4x4D& M) {
    TPT_Face::Transform(M);
    for (auto& row : FVertices)
        for (TVector3D& p : row) p = MatTransformPoint(M, p);
    // The normals are turned as vectors and not made unit again; a rigid motion keeps their
    // length.
    for (auto& row : FNormals)
        for (TVector3F& n : row) n = MatTransformVector3F(M, n);
}

}  // namespace cvp
