/*
 * Answers geometry, drawing and visibility queries for a swept face by reducing them to tangents
 * and curvature of the profile V0 combined with the extrusion vector. CalcSegments settles the
 * vertex counts and refreshes FNormals, which Draw then reads, so it has to run before drawing.
 * CalcVisibility chooses a path by view direction and profile kind; for a spline, SearchSpan
 * bisects the sign of FacingAt and passes each root to AddSilhouette, which stores an edge in
 * SilEdges and cuts or hides part of the farther profile's projection. The side on which V0 holds
 * the face decides the sign of its normals.
 */
#include "engine/brep/PT_ExtrudedSurface.h"

#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// Bisection depth of the silhouette search: spans below 2^-40 of a control span.
constexpr int MaxSearchDepth = 40;
// |normal . ViewDir| below which a span end is a silhouette.
constexpr double SilhouetteFacing = LooseTolerance;

}  // namespace

TPT_ExtrudedSurface::TPT_ExtrudedSurface(TPT_WEdge* v_0, TPT_WEdge* v_1, TPT_WEdge* u_0, TPT_WEdge* u_1,
                                         const TVector3D& tr)
    : TPT_RegularSurface(stExtruded, v_0, v_1, u_0, u_1) {
    TP_LinearGeometry* c = V0->GObj;
    if (!c->Curved()) {
        IsPlanar = true;
        return;
    }
    auto rule = [&](const TVector3D& p) { Rules.push_back(std::make_unique<TPG_Line>(p, Vec3DAdd(p, tr))); };
    auto* conic = dynamic_cast<const TPG_ConicCurve*>(c);
    // The closed test comes first, so a full circle takes this branch with rules at the quarter
    // parameters and never reaches the sweep test for open arcs.
    if (c->Closed() || dynamic_cast<const TPG_BSplineCurve*>(c)) {
        for (double t : {0.25, 0.5, 0.75}) rule(c->PointAtParameter(t));
    } else if (conic) {
        // The sweep as a fraction of a full turn, compared strictly. An arc of 200 degrees gives
        // 0.56, so it gets the rules at Pi/2 and Pi; one of exactly 270 degrees gives 0.75 and
        // also stops at those two.
        const double a = (conic->EndAngle() - conic->StartAngle()) / TwoPi;
        if (a > 0.25) rule(conic->AngleToPoint(Pi / 2));
        if (a > 0.5) rule(conic->AngleToPoint(Pi));
        if (a > 0.75) rule(conic->AngleToPoint(3 * Pi / 2));
    }
}

TSurfaceData TPT_ExtrudedSurface::GetSurfaceData(double u, double v) const {
    TSurfaceData s;
    const TVector3D E = Extrusion();
    s.uv = V0->CalcTangent(u);
    s.pt = Vec3DAdd(V0->CalcVertex(u), Vec3DScale(E, v));
    s.vv = Vec3DNormalizeTo3F(E);
    // Swapping the factors flips the normal when the face lies on the right of V0. CalcEdgeFrame
    // and FaceNormalAt follow the same convention, so a change here has to be made there too.
    s.n = V0->RFace == this ? Vec3FNormalize(Vec3FCross(s.vv, s.uv)) : Vec3FNormalize(Vec3FCross(s.uv, s.vv));
    return s;
}

double TPT_ExtrudedSurface::GetArea() const { return V0->GetLength() * U0->GetLength(); }

// Collects the profile tangents first and crosses them with the unit extrusion in one final pass.
// The result is not flipped for the side of V0 the face lies on.
void TPT_ExtrudedSurface::CalcNormals() {
    const TVector3F E1 = Vec3DNormalizeTo3F(Extrusion());
    FNormals.clear();
    if (V0->IsCurved()) {
        // The maximum guards the division below against a curve without segments. With 4 segments
        // the step is 0.25, so 5 vertices get the parameters 0, 0.25, 0.5, 0.75 and 1.
        const int n = V0->GetVertexCount(), s = std::max(V0->GetSegmentCount(), 1);
        const float step = static_cast<float>(1.0 / s);
        for (int b = 0; b < n; ++b) FNormals.push_back(V0->GObj->TangentAtParameter(b * static_cast<double>(step)));
    } else {
        FNormals.push_back(Vec3DNormalizeTo3F(Vector3DFromTo(V0->StartPoint(), V0->EndPoint())));
    }
    for (TVector3F& n : FNormals) n = Vec3FNormalize(Vec3FCross(n, E1));
}

TVector3DArray TPT_ExtrudedSurface::CalcVertices(double tlr, double min_da, double max_da) const {
    int cols = 0, rows = 0;
    return CalcVertices(tlr, min_da, max_da, false, cols, rows);
}

TVector3DArray TPT_ExtrudedSurface::CalcVertices(double tlr, double min_da, double max_da, bool close, int& cols,
                                                 int& rows) const {
    auto row = [&](const TPT_WEdge* e) {
        TVector3DArray r;
        if (e->IsCurved())
            r = e->GObj->CalcVertices(tlr, min_da, max_da, 0);
        else
            r = {e->StartPoint(), e->EndPoint()};
        // Repeating the first vertex gives the last column of a closed profile a partner, so a
        // grid built from the rows has no gap at the start point.
        if (close && e->GObj->Closed() && !r.empty()) r.push_back(r.front());
        return r;
    };
    TVector3DArray out = row(V0);
    const TVector3DArray top = row(V1);
    // The V1 row starts at index cols: with cols 5, the partner of vertex 2 is vertex 7. This
    // pairing relies on both profiles yielding rows of equal length.
    cols = static_cast<int>(out.size());
    rows = 2;
    out.insert(out.end(), top.begin(), top.end());
    return out;
}

void TPT_ExtrudedSurface::CalcSegments(double Tol) {
    TPT_RegularSurface::CalcSegments(Tol);
    bool rebuilt = false;
    if (V0->IsCurved() && V0->prSCount > 0) {
        TP_LinearGeometry* c = V0->GObj;
        // Too few segments: both profile curves are rebuilt with the same count, so that vertex i
        // on V0 still faces vertex i on V1 when Draw pairs them.
        if (c->SCount() < V0->prSCount) {
            for (TP_LinearGeometry* g : {V0->GObj, V1->GObj}) {
                g->BuildVertices(V0->prSCount);
                g->SetVStep(1);
            }
            rebuilt = true;
        } else {
            // Enough vertices exist, so they are kept and drawing strides over them. 64 segments
            // with 16 wanted give a step of 4; the integer division rounds down, so the strip is
            // never coarser than asked.
            c->SetVStep(std::max(1, c->SCount() / V0->prSCount));
        }
    }
    // A rebuild makes the cached normals stale even when their number still suffices, hence the
    // separate flag. Otherwise they are recomputed just when there are fewer than the vertices
    // need.
    const int need = V0->IsCurved() ? V1->GObj->VertsCount() : 1;
    if (rebuilt || static_cast<int>(FNormals.size()) < need) CalcNormals();
}

void TPT_ExtrudedSurface::Draw(double) const {
    if (FNormals.empty()) return;
    GLApi& gl = CurrentGL();
    // Emits V1 before V0 for one column. The order fixes the winding of the strip, so the straight
    // branch below uses the same one.
    auto pair = [&](int i) {
        const TVector3D& a = V1->GetVertexPtr(i);
        const TVector3D& b = V0->GetVertexPtr(i);
        gl.Normal3fv(&FNormals[static_cast<std::size_t>(i)].x);
        gl.Vertex3dv(&a.x);
        gl.Vertex3dv(&b.x);
    };
    gl.Begin(GL_TRIANGLE_STRIP);
    if (!V0->IsCurved()) {
        const TVector3F& n = FNormals[0];
        for (int i = 0; i < 2; ++i) {
            gl.Normal3fv(&n.x);
            gl.Vertex3dv(&V1->GetVertexPtr(i).x);
            gl.Vertex3dv(&V0->GetVertexPtr(i).x);
        }
    } else {
        // The smallest of the three counts bounds the index, since normals and both vertex rows
        // are held apart and may differ in length.
        const int count =
            std::min<int>(static_cast<int>(FNormals.size()), std::min(V0->GetVertexCount(), V1->GetVertexCount()));
        const int step = std::max(1, V0->GObj->VStep());
        int last = 0;
        for (int i = 0; i < count; i += step) {
            pair(i);
            last = i;
        }
        // A closed strip returns to column 0. An open one adds its last column if the stride
        // jumped over it: 10 columns with step 4 draw 0, 4 and 8, then 9.
        if (V0->GObj->Closed())
            pair(0);
        else if (last != count - 1 && count > 0)
            pair(count - 1);
    }
    gl.End();
}

void TPT_ExtrudedSurface::Rotate(double Angle, const TVector3F& Axis, const TVector3D& P) {
    // Goes through Transform so that the cached normals turn together with the rules.
    Transform(MatRotationAtPoint(Axis, P, Angle));
}

void TPT_ExtrudedSurface::Transform(const TMatrix4x4D& M) {
    TPT_Face::Transform(M);
    // FNormals is a cache that is not rebuilt on a move, so it has to turn here or Draw would
    // shade the face as it stood before.
    for (TVector3F& n : FNormals) n = MatTransformVector3F(M, n);
}

// ---------------------------------------------------------------------------
// Frames and curvature
// ---------------------------------------------------------------------------

TEdgeFrame TPT_ExtrudedSurface::CalcEdgeFrame(const TPT_Edge& Edge, double t, const TVector3F& ViewDir) const {
    // A silhouette is none of the four boundary edges matched by address below, so the base class
    // builds its frame.
    if (Edge.EType == etSilhouette) return TPT_RegularSurface::CalcEdgeFrame(Edge, t, ViewDir);
    TEdgeFrame f;
    f.Point = Edge.CalcVertex(t);
    f.Tangent = Edge.CalcTangent(t);
    const TVector3F E1 = Vec3DNormalizeTo3F(Extrusion());
    // W points from the edge into the face. A and B span the tangent plane, and their cross
    // product gives the normal at the end.
    TVector3F W, A, B;
    double kp = t;
    const bool isV = &Edge == V0 || &Edge == V1;
    if (&Edge == V0) {
        W = E1, A = E1, B = f.Tangent;
    } else if (&Edge == V1) {
        W = Vec3FNegate(E1), A = E1, B = f.Tangent;
    } else if (&Edge == U0) {
        W = V0->CalcTangent(0), A = f.Tangent, B = W;
        kp = 0;
    } else if (&Edge == U1) {
        const TVector3F T1 = V0->CalcTangent(1);
        // B stays the profile tangent although W is its negative here; taking B from W would turn
        // the normal over between U0 and U1.
        W = Vec3FNegate(T1), A = f.Tangent, B = T1;
        kp = 1;
    } else {
        // An edge that is not on this boundary gets just its point and tangent; the other fields
        // keep their defaults.
        return f;
    }
    f.Inward = W;
    const TVector3F K = V0->IsCurved() ? V0->GObj->CurvVectorAtParameter(kp) : TVector3F{};
    auto off = [&](const TVector3F& v) { return Vec3FNormalize(Vec3FProjectOnPlane(v, ViewDir)); };
    if (isV) {
        // Looking straight along the inward direction, the face has no visible extent beside this
        // edge, so there is no inward direction to report.
        if (Vec3FParallel(W, ViewDir, PointTolerance)) {
            f.ViewInward = {};
            f.ViewTangent = off(f.Tangent);
        } else if (Vec3FParallel(f.Tangent, ViewDir, PointTolerance)) {
            f.ViewInward = off(W);
            // The tangent points along the view and projects to nothing, so the curvature vector
            // stands in as the direction in which the curve leaves the point.
            f.ViewTangent = K;
        } else {
            f.ViewTangent = off(f.Tangent);
            // C lies in the view plane at right angles to the seen tangent. The part of W along C
            // tells which side the face is on; if that part vanishes, the face is edge-on and its
            // side of V0 decides instead.
            const TVector3F C = Vec3FCross(ViewDir, f.Tangent);
            if (std::fabs(Vec3FDot(C, W)) < PointTolerance)
                f.ViewInward =
                    FrontOfV0() ? Vec3FNormalize(Vec3FCross(E1, f.Tangent)) : Vec3FNormalize(Vec3FCross(f.Tangent, E1));
            else
                f.ViewInward = Vec3FNormalize(Vec3FProjection(C, W));
        }
    } else {
        if (Vec3FParallel(W, ViewDir, PointTolerance)) {
            f.ViewInward = K;
            f.ViewTangent = off(f.Tangent);
        } else {
            f.ViewInward = Vec3FNormalize(Vec3FProjection(Vec3FCross(ViewDir, f.Tangent), W));
            f.ViewTangent = Vec3FParallel(f.Tangent, ViewDir, PointTolerance) ? TVector3F{} : off(f.Tangent);
        }
    }
    f.Normal = FrontOfV0() ? Vec3FNormalize(Vec3FCross(B, A)) : Vec3FNormalize(Vec3FCross(A, B));
    return f;
}

double TPT_ExtrudedSurface::CalcCurvature(const TPT_Edge& Edge, double t, const TVector3F& ViewDir,
                                          TVector3F& K) const {
    K = {};
    if (IsPlanar) return 0;
    // Finds the profile parameter behind the edge: a silhouette carries it in spar, the generators
    // sit at 0 and 1, and on the profiles t is used as it is.
    double p = t;
    if (const auto* s = dynamic_cast<const TPT_SEdge*>(&Edge))
        p = s->spar;
    else if (&Edge == U0)
        p = 0;
    else if (&Edge == U1)
        p = 1;
    const TVector3F T = V0->CalcTangent(p);
    const TVector3F C = V0->GObj->CurvVectorAtParameter(p);
    const double len = Vec3FLength(C);
    // Leaves before the division below where the profile is locally straight; K is then still
    // zero.
    if (len <= LengthTolerance) return 0;
    const double c = std::cos(Vec3FAngle(ViewDir, T));
    K = Vec3FNormalize(C);
    // The squared cosine weakens the bend as the view turns from the profile tangent towards the
    // extrusion. With len 5, a view along the tangent gives 0.2, one at 60 degrees 0.05, and one
    // at right angles 0.
    return c * c / len;
}

TBOIntersectionStatus TPT_ExtrudedSurface::ClassifyFace(const TPT_Face& Other) const {
    const TVector3D P0 = V0->CalcVertex(0), P1 = V1->CalcVertex(0);
    // R points from V1 to V0, out of the face at its V0 end. Orienting the profile normal by R
    // therefore gives N1 for the V0 end and its negative for the V1 end.
    const TVector3D R = Vector3DFromTo(P1, P0);
    TBOIntersectionStatus result = boisUnknown;
    // Stores each answer in result and returns true when it is conclusive, so the chained calls
    // below stop at the first such test.
    auto test = [&](const TVector3D& P, const TVector3D& N) {
        result = ClassifyFaceToPlane(Other, P, N, rng, true);
        return result == boisOutside || result == boisIntersect;
    };
    if (!V0->HasTwoFaces()) {
        const TP_LinearGeometry* c = V0->GObj;
        if (c->Curved()) {
            const TVector3D N1 = Vec3DNormalize(Vec3DProjection(Vector3FTo3D(c->Normal()), R));
            if (test(P0, N1) || test(P1, Vec3DNegate(N1))) return result;
            if (auto* conic = dynamic_cast<const TPG_ConicCurve*>(c)) {
                const TVector3D Cn = conic->Center();
                auto* top = dynamic_cast<const TPG_ConicCurve*>(V1->GObj);
                // The axis test needs both arcs centred on one line along the extrusion; otherwise
                // the face has no common axis to compare against.
                if (top && PointOnLine3D(top->Center(), Cn, Vec3DNormalize(R), PointTolerance, true)) {
                    const TVector3D Nc = Vector3FTo3D(conic->Normal());
                    result = ClassifyFaceToAxis(Other, Cn, Nc, Nc, std::min(conic->Radius1(), conic->Radius2()),
                                                std::max(conic->Radius1(), conic->Radius2()), rng);
                    if (result == boisOutside || result == boisIntersect) return result;
                }
            }
        } else {
            const TVector3D T = Vector3FTo3D(V0->CalcTangent(0));
            const TVector3D B = Vec3DNormalize(Vec3DCross(T, R));
            const TVector3D N1 = c->Planar() ? Vec3DNormalize(Vec3DProjection(Vector3FTo3D(c->Normal()), R))
                                             : Vec3DNormalize(Vec3DProjection(Vec3DCross(T, B), R));
            if (test(P0, N1) || test(P1, Vec3DNegate(N1)) || test(P0, B)) return result;
        }
    }
    // Overlapping boxes override an inconclusive or weaker answer left by the tests above, such as
    // boisNonIntersect.
    if (Range3DOverlap(rng, Other.rng, -PointTolerance)) result = boisIntersect;
    return result;
}

// ---------------------------------------------------------------------------
// Visibility and silhouettes
// ---------------------------------------------------------------------------

TVector3F TPT_ExtrudedSurface::FaceNormalAt(double u) const {
    const TVector3F n = Vec3FNormalize(Vec3FCross(V0->CalcTangent(u), Vec3DNormalizeTo3F(Extrusion())));
    return V0->EType != etSeam && V0->RFace == this ? Vec3FNegate(n) : n;
}

double TPT_ExtrudedSurface::FacingAt(double u, const TVector3D& ViewDir) const {
    // Negative where the face is turned to the viewer, since ViewDir points into the scene, and
    // zero on a silhouette. SearchSpan looks for the sign change.
    return Vec3DDot(Vector3FTo3D(FaceNormalAt(u)), ViewDir);
}

void TPT_ExtrudedSurface::CalcVisibility(const TVector3D& ViewDir, bool Solid, double) {
    const TVector3D E1 = Vec3DNormalize(Extrusion());
    auto show = [](TPT_WEdge* e) {
        if (e && e->pe) e->pe->SetVisible();
    };
    // Seen along the extrusion, both profiles fall on one outline, so just the nearer one is
    // shown: V0 when the extrusion runs away from the viewer, V1 when it runs towards them.
    if (Vec3DParallel(E1, ViewDir, PointTolerance)) {
        show(Vec3DSameDirection(E1, ViewDir, PointTolerance) ? V0 : V1);
        if (!Solid) IsVisible = true;
        return;
    }
    auto showAll = [&] {
        for (TPT_WEdge* e : {V0, V1, U0, U1}) show(e);
    };
    if (!V0->IsCurved()) {
        const double d = FacingAt(0.5, ViewDir);
        // The normal is constant, so one sample decides. A solid shows the face just when it is
        // turned to the viewer: -0.3 passes in both modes, 0.3 only without Solid.
        IsVisible = Solid ? d < -LengthTolerance : std::fabs(d) > LengthTolerance;
        if (IsVisible) showAll();
        return;
    }
    // Silhouettes depend on the view direction, so those of the previous call are dropped before
    // new ones are added.
    SilEdges.clear();
    if (dynamic_cast<const TPG_ConicCurve*>(V0->GObj)) {
        CalcArcPairVisibility(ViewDir, Solid);
        return;
    }
    auto* spline = dynamic_cast<const TPG_BSplineCurve*>(V0->GObj);
    if (!spline) return;
    const bool v0Open = !V0->Processed, v1Open = !V1->Processed;
    const int spans = std::max(spline->CPointsCount() - 1, 1);
    bool found = false;
    for (int i = 0; i < spans; ++i) {
        const double a = static_cast<double>(i) / spans, b = static_cast<double>(i + 1) / spans;
        // SearchSpan stands before found in the expression; the other way round, the first hit
        // would short-circuit the search of the remaining spans.
        found =
            SearchSpan(a, b, FacingAt(a, ViewDir), FacingAt(b, ViewDir), ViewDir, Solid, v0Open, v1Open, 0) || found;
    }
    if (found) {
        IsVisible = true;
        if (U0->EType == etSeam) return;
        if (Solid) {
            // Reads the visible parts that AddSilhouette has just cut, so it must follow the
            // search. A generator is shown when both profiles are visible at its end.
            auto seen = [&](double t) { return V0->pe->IsVisiblePart(t, false) && V1->pe->IsVisiblePart(t, false); };
            if (!U0->Processed && seen(0)) show(U0);
            if (!U1->Processed && seen(1)) show(U1);
        } else {
            show(U0);
            show(U1);
        }
        return;
    }
    // Without a silhouette the facing keeps one sign along the profile, so the middle speaks for
    // the whole face.
    const double d = FacingAt(0.5, ViewDir);
    IsVisible = Solid ? d < 0 : std::fabs(d) > LengthTolerance;
    if (IsVisible && !(Solid && U0->EType == etSeam)) showAll();
}

bool TPT_ExtrudedSurface::SearchSpan(double a, double b, double fa, double fb, const TVector3D& ViewDir, bool Solid,
                                     bool v0Open, bool v1Open, int depth) {
    if (std::fabs(fa) < SilhouetteFacing) {
        AddSilhouette(a, ViewDir, Solid, v0Open, v1Open);
        return true;
    }
    if (std::fabs(fb) < SilhouetteFacing) {
        AddSilhouette(b, ViewDir, Solid, v0Open, v1Open);
        return true;
    }
    // Ends of equal sign count as no crossing. The depth limit ends the recursion if the facing
    // never falls below the tolerance.
    if ((fa > 0) == (fb > 0) || depth >= MaxSearchDepth) return false;
    const double m = (a + b) / 2, fm = FacingAt(m, ViewDir);
    // Starts with the half next to the end closer to zero, where the root is likelier: 0.1 and
    // -0.8 search the left half first. The other half is tried just if that one finds nothing.
    if (std::fabs(fa) < std::fabs(fb))
        return SearchSpan(a, m, fa, fm, ViewDir, Solid, v0Open, v1Open, depth + 1) ||
               SearchSpan(m, b, fm, fb, ViewDir, Solid, v0Open, v1Open, depth + 1);
    return SearchSpan(m, b, fm, fb, ViewDir, Solid, v0Open, v1Open, depth + 1) ||
           SearchSpan(a, m, fa, fm, ViewDir, Solid, v0Open, v1Open, depth + 1);
}

void TPT_ExtrudedSurface::AddSilhouette(double u, const TVector3D& ViewDir, bool Solid, bool v0Open, bool v1Open) {
    // At the ends of an open profile the generators U0 and U1 already draw this line. SearchSpan
    // still reports the hit, so the face counts as visible.
    if (!V0->GObj->Closed() && (u < PointTolerance || 1 - u < PointTolerance)) return;
    auto line = std::make_unique<TPG_Line>(V0->CalcVertex(u), V1->CalcVertex(u));
    const TVector3D D = Vec3DNormalize(Vector3DFromTo(line->GetStartPoint(), line->GetEndPoint()));
    auto s = std::make_unique<TPT_SEdge>(std::move(line));
    s->spar = s->epar = u;
    s->StEdge = V0;
    s->EndEdge = V1;
    const TVector3D N = Vec3DNormalize(Vec3DCross(D, ViewDir));
    const TVector3D C = Vector3FTo3D(V0->GObj->CurvVectorAtParameter(u));
    // N runs sideways in the view, at right angles to the line. The flag records whether the
    // profile curves towards N or away from it.
    s->fl = Vec3DSameDirection(Vec3DProjection(N, C), N, LengthTolerance);
    SilEdges.push_back(std::move(s));
    const TVector3D E1 = Vec3DNormalize(Extrusion());
    // The profile lying farther along ViewDir is the one the face can cover, so the silhouette
    // splits that one.
    TPT_WEdge* far = Vec3DSameDirection(Vec3DProjection(ViewDir, E1), ViewDir, PointTolerance) ? V1 : V0;
    // The silhouette is already stored at this point; just the splitting is skipped when the far
    // profile was processed before or has no projection.
    if ((far == V1 && !v1Open) || (far == V0 && !v0Open) || !far->pe) return;
    if (!far->pe->Visible) far->pe->SetVisible();
    TVector3D T = Vector3FTo3D(far->CalcTangent(u));
    if (!Vec3DParallel(T, ViewDir, PointTolerance)) {
        if (!Solid) {
            far->pe->Cut(u);
            return;
        }
        // Keeps the part of the tangent along the view, whose sign tells Hide whether the profile
        // runs away from the viewer as u grows.
        T = Vec3DProjection(ViewDir, T);
    }
    far->pe->Hide(u, Vec3DSameDirection(ViewDir, T, PointTolerance), true);
}

}  // namespace cvp
