/*
 * Evaluates edges for the solid: points, tangents, ranges and projections, derived on demand from
 * the curve each edge points at. The base class forwards to the whole curve, winged edges narrow a
 * straight curve to one segment, and mesh kinds evaluate in mesh coordinates and then apply the
 * mesh placement. Project is the common path to 2D: it asks the virtual ProjectionCurve for a
 * transformed 3D curve and flattens that into pe, so a kind only supplies its own curve. Mesh
 * edges find their placement through their face links, so those must be set before their geometry
 * is asked for.
 */
#include "engine/brep/PT_Edge.h"

#include <cmath>

#include "engine/brep/PT_Face.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

TRange3D RangeOf(const TVector3D& a, const TVector3D& b) {
    TRange3D r = Range3DFromPoint(a);
    Range3DAddPoint(r, b);
    return r;
}

std::unique_ptr<TP_LinearGeometry> TransformedClone(const TP_LinearGeometry& g, const TMatrix4x4D& tm) {
    std::unique_ptr<TP_Geometry> c = g.Clone();
    // Both pointers hold the clone until the release below, so nothing that can throw may come
    // between. When the cast fails, l is null and c still frees the clone.
    std::unique_ptr<TP_LinearGeometry> l(dynamic_cast<TP_LinearGeometry*>(c.get()));
    if (!l) return nullptr;
    c.release();
    l->Transform(tm);
    return l;
}

}  // namespace

TVector3D TMeshPlacement::TransformVertex(const TVector3D& v) const { return MatTransformPoint(PlacementMatrix(), v); }

TVector3F TMeshPlacement::TransformVector(const TVector3F& v) const {
    return MatTransformVector3F(PlacementMatrix(), v);
}

// ---------------------------------------------------------------------------
// TPT_Edge
// ---------------------------------------------------------------------------

std::unique_ptr<TP_LinearGeometry> TPT_Edge::ProjectionCurve(const TMatrix4x4D& tm) const {
    return TransformedClone(*GObj, tm);
}

void TPT_Edge::Project(const TMatrix4x4D& tm) {
    // A different tm has no effect while PGeom is set, so it must be cleared before projecting for
    // a new view.
    if (!pe || pe->PGeom) return;
    std::unique_ptr<TP_LinearGeometry> c = ProjectionCurve(tm);
    if (!c) return;
    // The range comes from the transformed 3D curve, not from the flattened geometry made next.
    pe->rng = c->GetRange();
    pe->PGeom = c->Generate2DGeometry();
}

TVector3D TPT_Edge::StartPoint() const { return GObj->GetStartPoint(); }

TVector3D TPT_Edge::EndPoint() const { return GObj->GetEndPoint(); }

TVector3D TPT_Edge::CalcVertex(double p) const {
    // The ends go through the virtual StartPoint and EndPoint, so a derived edge answers with its
    // own end points and without rounding from curve evaluation.
    if (p < ParameterTolerance) return StartPoint();
    if (std::fabs(1 - p) < ParameterTolerance) return EndPoint();
    return GObj->PointAtParameter(p);
}

TVector3F TPT_Edge::CalcTangent(double p) const { return GObj->TangentAtParameter(p); }

double TPT_Edge::GetLength() const {
    if (GObj->Curved()) return GObj->GetLength();
    return Vec3DDistance(StartPoint(), EndPoint());
}

void TPT_Edge::Draw(double tlr) const {
    if (GObj->Curved()) {
        GObj->Draw(true, false, false, tlr, true);
        return;
    }
    const TVector3D a = StartPoint(), b = EndPoint();
    GLApi& gl = CurrentGL();
    gl.Begin(GL_LINES);
    // Vertex3dv reads three doubles from this address, so x, y and z must stay adjacent in
    // TVector3D.
    gl.Vertex3dv(&a.x);
    gl.Vertex3dv(&b.x);
    gl.End();
}

// ---------------------------------------------------------------------------
// TPT_WEdge
// ---------------------------------------------------------------------------

TPT_WEdge::TPT_WEdge(TP_LinearGeometry* geom, int ind) : TPT_Edge(geom), SegInd(ind) {
    // A straight edge takes the box of its own segment, since the curve's range would span the
    // whole polyline.
    rng = GObj->Curved() ? GObj->GetRange() : RangeOf(V0(), V1());
}

TVector3D TPT_WEdge::V0() const { return GObj->GetVertex(SegInd); }

TVector3D TPT_WEdge::V1() const { return GObj->GetVertex(SegInd + 1); }

TRange3D TPT_WEdge::CalcRange() {
    rng = IsCurved() ? GObj->GetRange() : RangeOf(V0(), V1());
    return rng;
}

TRange3D TPT_WEdge::CalcRealRange(const TMatrix4x4D& tm) {
    Processed = true;
    if (IsCurved()) return GObj->CalcRealRange(tm);
    // An affine tm keeps a segment straight, so the box of its two transformed ends encloses it
    // exactly.
    return RangeOf(MatTransformPoint(tm, V0()), MatTransformPoint(tm, V1()));
}

TVector3D TPT_WEdge::StartPoint() const { return IsCurved() ? GObj->GetStartPoint() : V0(); }

TVector3D TPT_WEdge::EndPoint() const { return IsCurved() ? GObj->GetEndPoint() : V1(); }

TVector3D TPT_WEdge::CalcVertex(double p) const {
    if (p < ParameterTolerance) return StartPoint();
    if (std::fabs(1 - p) < ParameterTolerance) return EndPoint();
    if (IsCurved()) return GObj->PointAtParameter(p);
    // Here p runs over the segment, not over the polyline, so the curve can't be asked. With a.x =
    // 2, b.x = 6 and p = 0.25 the result is x = 3.
    const TVector3D a = V0(), b = V1();
    return {a.x + p * (b.x - a.x), a.y + p * (b.y - a.y), a.z + p * (b.z - a.z)};
}

TVector3F TPT_WEdge::CalcTangent(double p) const {
    if (IsCurved()) return GObj->TangentAtParameter(p);
    return Vec3DNormalizeTo3F(Vector3DFromTo(V0(), V1()));
}

std::unique_ptr<TP_LinearGeometry> TPT_WEdge::ProjectionCurve(const TMatrix4x4D& tm) const {
    if (IsCurved()) return TransformedClone(*GObj, tm);
    // A clone of the curve would project every segment of the polyline, so a line is built for
    // this one alone.
    return std::make_unique<TPG_Line>(MatTransformPoint(tm, V0()), MatTransformPoint(tm, V1()));
}

void TPT_WEdge::CalcSegmentCount(double tlr) {
    prSCount = GObj->CalcSegmentCount(tlr, MinTessellationAngle, MaxTessellationAngle);
    Processed = true;
}

int TPT_WEdge::GetVertexCount() const {
    if (!FVertices.empty()) return static_cast<int>(FVertices.size());
    if (!IsCurved()) return 2;
    return GObj->VertsCount();
}

int TPT_WEdge::GetSegmentCount() const {
    if (!FVertices.empty()) return static_cast<int>(FVertices.size()) - 1;
    return IsCurved() ? GObj->SCount() : 1;
}

const TVector3D& TPT_WEdge::GetVertexPtr(int i) const {
    // The reference points into stored vertices and must not be kept across Subdivide, which can
    // reallocate them.
    if (!FVertices.empty()) return FVertices[static_cast<std::size_t>(i)];
    const TVertexList& v = GObj->Vertices();
    if (IsCurved()) return v[static_cast<std::size_t>(i)];
    // The segment's vertex under the curve's index rule.
    const int n = static_cast<int>(v.size());
    const int k = i == 0 ? SegInd : SegInd + 1;
    // The end of a closing segment wraps round: with n = 4 and SegInd = 3, k = 4 becomes 0. Adding
    // n before the second remainder also brings a negative k into range, so -1 becomes 3.
    const int idx = n <= 2 ? std::clamp(k, 0, n - 1) : ((k % n) + n) % n;
    return v[static_cast<std::size_t>(idx)];
}

void TPT_WEdge::Subdivide(int count) {
    if (IsCurved()) {
        // The curve is only refined, never coarsened. Its vertices belong to the curve, so other
        // edges on the same curve see the new tessellation too.
        if (GObj->SCount() < count) {
            GObj->BuildVertices(count);
            GObj->SetVStep(1);
        }
        return;
    }
    // An undivided segment already counts as one, so a count of 1 leaves FVertices empty and the
    // walk keeps using the curve's two vertices.
    if (GetSegmentCount() >= count || count <= 0) return;
    const TVector3D a = V0(), b = V1();
    // A coarser earlier subdivision is overwritten completely: a count of 4 gives five points at
    // 0, 0.25, 0.5, 0.75 and 1.
    FVertices.resize(static_cast<std::size_t>(count) + 1);
    for (int k = 0; k <= count; ++k) {
        const double f = static_cast<double>(k) / count;
        FVertices[k] = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
    }
}

std::unique_ptr<TP_LinearGeometry> TPT_WEdge::ProjectToMeridian(const TVector3D& A, const TVector3D& R,
                                                                const TVector3D& O) const {
    // Finds the foot of v on the axis, then steps out along R by v's distance from the axis. R
    // must have unit length to keep that distance. For the z axis through the origin and R along
    // x, (3, 4, 7) has its foot at (0, 0, 7) and maps to (5, 0, 7).
    auto map = [&](const TVector3D& v) {
        const TVector3D a = Vec3DAdd(O, Vec3DProjection(A, Vector3DFromTo(O, v)));
        return Vec3DAdd(a, Vec3DScale(R, Vec3DDistance(v, a)));
    };
    if (dynamic_cast<const TPG_Polyline*>(GObj)) return std::make_unique<TPG_Line>(map(V0()), map(V1()));
    if (auto* c = dynamic_cast<const TPG_ConicCurve*>(GObj)) {
        // On a closed conic parameter 1 is the same point as parameter 0, which would leave four
        // distinct points for a five-point ellipse, so the last sample is taken earlier.
        const double last = c->Closed() ? 0.87 : 1.0;
        return TPG_ConicCurve::EllipseBy5Points(map(c->PointAtParameter(0)), map(c->PointAtParameter(0.25)),
                                                map(c->PointAtParameter(0.5)), map(c->PointAtParameter(0.75)),
                                                map(c->PointAtParameter(last)), false);
    }
    if (auto* s = dynamic_cast<const TPG_BSplineCurve*>(GObj)) {
        TVector3DArray cp;
        // The control points are mapped rather than points on the curve, which lets degree and
        // closedness carry over unchanged.
        for (const TVector3D& p : s->ControlPoints()) cp.push_back(map(p));
        return TPG_BSplineCurve::BSplineCurve(std::move(cp), s->Degree(), s->Closed(), s->Fill());
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// TPT_MEdge
// ---------------------------------------------------------------------------

TPT_MEdge::TPT_MEdge(TP_LinearGeometry* geom, int lsi, int lei, int rsi, int rei)
    : TPT_WEdge(geom, 0), LF_svi(lsi), LF_evi(lei), RF_svi(rsi), RF_evi(rei) {
    // The base constructor measured the raw mesh coordinates. No face is linked yet, so the
    // placement is unknown, and the range is reset until CalcRange is called after linking.
    rng = {};
}

// Looked up on every call rather than stored, so the edge follows changes to its face links.
const TMeshPlacement* TPT_MEdge::Placement() const {
    if (LFace)
        if (const TMeshPlacement* m = LFace->MeshPlacement()) return m;
    if (RFace) return RFace->MeshPlacement();
    return nullptr;
}

TVector3D TPT_MEdge::StartPoint() const {
    const TVector3D v = GObj->GetVertex(0);
    const TMeshPlacement* m = Placement();
    return m ? m->TransformVertex(v) : v;
}

TVector3D TPT_MEdge::EndPoint() const {
    const TVector3D v = GObj->GetVertex(1);
    const TMeshPlacement* m = Placement();
    return m ? m->TransformVertex(v) : v;
}

TRange3D TPT_MEdge::CalcRange() { return rng = RangeOf(StartPoint(), EndPoint()); }

TRange3D TPT_MEdge::CalcRealRange(const TMatrix4x4D& tm) {
    Processed = true;
    return RangeOf(MatTransformPoint(tm, StartPoint()), MatTransformPoint(tm, EndPoint()));
}

TVector3D TPT_MEdge::CalcVertex(double p) const {
    if (p < ParameterTolerance) return StartPoint();
    if (std::fabs(1 - p) < ParameterTolerance) return EndPoint();
    // The placement is applied after evaluation, which gives the same point because an affine map
    // preserves the parameter along a line.
    const TVector3D v = GObj->PointAtParameter(p);
    const TMeshPlacement* m = Placement();
    return m ? m->TransformVertex(v) : v;
}

TVector3F TPT_MEdge::CalcTangent(double p) const {
    const TVector3F t = GObj->TangentAtParameter(p);
    const TMeshPlacement* m = Placement();
    return m ? m->TransformVector(t) : t;
}

std::unique_ptr<TP_LinearGeometry> TPT_MEdge::ProjectionCurve(const TMatrix4x4D& tm) const {
    // The end points already include the placement, so only tm is applied here.
    return std::make_unique<TPG_Line>(MatTransformPoint(tm, StartPoint()), MatTransformPoint(tm, EndPoint()));
}

// ---------------------------------------------------------------------------
// Silhouette edges
// ---------------------------------------------------------------------------

TPT_SEdge::TPT_SEdge(std::unique_ptr<TP_LinearGeometry> geom) : TPT_Edge(geom.get()), FCurve(std::move(geom)) {
    EType = etSilhouette;
    rng = GObj->GetRange();
    // Project does nothing without pe, so creating it here makes a silhouette ready to project at
    // once.
    pe = std::make_unique<TEdge2D>();
    pe->SetVisible();
}

// The mesh is only referenced and must outlive the edge. With a null mesh the curve is used as
// stored.
TPT_MSEdge::TPT_MSEdge(std::unique_ptr<TP_LinearGeometry> geom, const TMeshPlacement* mesh)
    : TPT_SEdge(std::move(geom)), FMesh(mesh) {}

TVector3D TPT_MSEdge::StartPoint() const {
    const TVector3D v = GObj->GetStartPoint();
    return FMesh ? FMesh->TransformVertex(v) : v;
}

TVector3D TPT_MSEdge::EndPoint() const {
    const TVector3D v = GObj->GetEndPoint();
    return FMesh ? FMesh->TransformVertex(v) : v;
}

TVector3D TPT_MSEdge::CalcVertex(double p) const {
    if (p < ParameterTolerance) return StartPoint();
    if (std::fabs(1 - p) < ParameterTolerance) return EndPoint();
    const TVector3D v = GObj->PointAtParameter(p);
    return FMesh ? FMesh->TransformVertex(v) : v;
}

TVector3F TPT_MSEdge::CalcTangent(double p) const {
    const TVector3F t = GObj->TangentAtParameter(p);
    return FMesh ? FMesh->TransformVector(t) : t;
}

std::unique_ptr<TP_LinearGeometry> TPT_MSEdge::ProjectionCurve(const TMatrix4x4D& tm) const {
    if (!FMesh) return TPT_SEdge::ProjectionCurve(tm);
    // The product applies the placement first and tm second, so the clone is transformed once.
    // Cloning keeps a curved silhouette curved, where a line between its ends would not.
    return TransformedClone(*GObj, MatMultiply(tm, FMesh->PlacementMatrix()));
}

}  // namespace cvp
