/*
 * Gives solids their common behaviour: an origin and three axes, a boundary of edges and faces,
 * and the queries, transformations and drawing that use them. The boundary is kept relative to
 * FOrigin, so a pure move changes the origin alone, while queries and drawing add it back or
 * subtract it. Changes of axes or of the solid flag either go through Rebuild or transform the
 * boundary in step with the frame. Passes over the faces end by clearing their processed marks, so
 * that the next pass starts afresh.
 */
#include "engine/solids/P_3DGeometry.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/solids/SweepMeshes.h"
#include "platform/gl/GLApi.h"

namespace cvp {

// Values that agree after rounding give the same text, so they can share one key: with 3 decimals,
// 2.50004 and 2.5 both give "2.5". std::to_chars ignores the locale, which keeps the decimal point
// fixed.
std::string RenderKeyNumber(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double r = std::round(x * scale) / scale;
    if (r == 0) r = 0;  // no "-0"
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, r);
    return std::string(buf, res.ptr);
}

// A negative determinant means the combined transformation mirrors the mesh and reverses its
// winding, so the front face is swapped to match. With a zero or non-finite determinant nothing is
// changed, and the destructor has nothing to restore.
TMeshDrawState::TMeshDrawState(GLApi& gl, const TMatrix4x4D& tm, bool closed) : FGL(gl) {
    TMatrix4x4D mv;
    gl.GetDoublev(GL_MODELVIEW_MATRIX, mv.m);
    const double det = MatDeterminant(mv) * MatDeterminant(tm);
    if (det == 0 || !std::isfinite(det)) return;
    if (det < 0) {
        FFront = GL_CCW;
        gl.GetIntegerv(GL_FRONT_FACE, &FFront);
        FTurned = true;
        gl.FrontFace(FFront == GL_CW ? GL_CCW : GL_CW);
    }
    // Back faces may be dropped only when front faces hide them, which needs a closed mesh.
    // Culling that is already on stays as the caller set it.
    if (!closed) return;
    GLint on = 0;
    gl.GetIntegerv(GL_CULL_FACE, &on);
    if (on) return;
    // An active clip plane cuts the body open and exposes its inner side, so culling is then left
    // off.
    for (GLenum p = GL_CLIP_PLANE0; p < GL_CLIP_PLANE0 + 6; ++p) {
        gl.GetIntegerv(p, &on);
        if (on) return;
    }
    FCulled = true;
    gl.GetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &FTwoSide);
    if (FTwoSide) gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    gl.CullFace(GL_BACK);
    gl.Enable(GL_CULL_FACE);
}

// Undoes only the changes recorded in FCulled and FTurned.
TMeshDrawState::~TMeshDrawState() {
    if (FCulled) {
        FGL.Disable(GL_CULL_FACE);
        if (FTwoSide) FGL.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, FTwoSide);
    }
    if (FTurned) FGL.FrontFace(FFront == GL_CW ? GL_CW : GL_CCW);
}

TP_3DGeometry::TP_3DGeometry() = default;

TP_3DGeometry::~TP_3DGeometry() { TP_3DGeometry::ClearTopology(); }

// No rebuild is needed, since the boundary does not contain the origin. Shifts within
// LengthTolerance are ignored.
void TP_3DGeometry::SetOrigin(const TVector3D& Value) {
    if (Vec3DEqualTol(Value, FOrigin, LengthTolerance)) return;
    FOrigin = Value;
}

void TP_3DGeometry::SetSolid(bool Value) {
    if (Value == FSolid) return;
    FSolid = Value;
    Rebuild();
}

void TP_3DGeometry::ClearTopology() {
    Topo.Clear();
    // The handler set by SetOwner captures this object, so it is unhooked before the edge is
    // released.
    for (auto& e : Edges) e->OnGetOrigin = nullptr;
    Edges.clear();
}

void TP_3DGeometry::SetAxes(const TVector3F& x, const TVector3F& y, const TVector3F& z) {
    FX_Axe = x;
    FY_Axe = y;
    FZ_Axe = z;
    Rebuild();
}

// Axes are tried in the order Z, Y, X and the first match wins. A nearly parallel direction
// becomes the axis, with its sign kept; a nearly perpendicular one loses its component along the
// axis. With Tol 0.001 and Z = (0,0,1), (0.6, 0.8, 0.0005) becomes (0.6, 0.8, 0). Dir should have
// unit length, because the dot product is compared with the tolerance directly.
TVector3D TP_3DGeometry::SnapToAxes(const TVector3D& Dir, double Tol) const {
    const TVector3F v = Vector3DTo3F(Dir);
    const TVector3F* axes[3] = {&FZ_Axe, &FY_Axe, &FX_Axe};
    for (const TVector3F* a : axes)
        if (Vec3FParallel(v, *a, Tol)) return Vec3DNormalize(Vec3DScale(Vector3FTo3D(*a), Vec3FDot(*a, v)));
    for (const TVector3F* a : axes) {
        const double k = Vec3FDot(v, *a);
        if (std::fabs(k) - Tol < LengthTolerance)
            return Vec3DNormalize(Vec3DAdd(Vector3FTo3D(v), Vec3DScale(Vector3FTo3D(*a), -k)));
    }
    return Dir;
}

// Moves the boundary to absolute coordinates, or back again. FOrigin itself stays, so the two
// calls must be paired with no change of origin between them.
void TP_3DGeometry::ShiftTopology(bool Back) {
    if (Vec3DLength(FOrigin) < LengthTolerance) return;
    const TVector3D d = Back ? Vec3DNegate(FOrigin) : FOrigin;
    for (auto& e : Edges) e->Translate(d, false);
    for (auto& f : Topo.Faces) f->Translate(d);
    for (auto& f : Topo.Faces) f->SetProcessed(false);
}

TRange3D TP_3DGeometry::GetRange() const {
    bool first = true;
    for (const auto& f : Topo.Faces) {
        const TRange3D r = f->CalcRange();
        // The first face replaces the range stored earlier instead of joining it. Without faces
        // the stored range is used as it is.
        rng = first ? r : Range3DUnion(rng, r);
        first = false;
    }
    TRange3D out = rng;
    Range3DTranslate(out, FOrigin);
    for (const auto& f : Topo.Faces) f->SetProcessed(false);
    return out;
}

TRange3D TP_3DGeometry::CalcRealRange(const TMatrix4x4D& tm) const {
    for (const auto& f : Topo.Faces) f->CalcSegments(1.0);
    for (const auto& f : Topo.Faces) f->SetProcessed(false);
    // The origin shift is applied first and tm after it, because the faces are relative to the
    // origin.
    const TMatrix4x4D T = MatMultiply(tm, MatTranslation(FOrigin));
    TRange3D r;
    for (const auto& f : Topo.Faces) r = f->CalcRealRange(T, r);
    for (const auto& f : Topo.Faces) f->SetProcessed(false);
    return r;
}

double TP_3DGeometry::GetArea(bool only_lateral) const {
    double a = 0;
    for (const auto& f : Topo.Faces) {
        // Lateral is judged by face type: a planar face is left out wherever it lies.
        if (only_lateral && dynamic_cast<const TPT_PlanarFace*>(f.get())) continue;
        a += f->GetArea();
    }
    return a;
}

TVector3D TP_3DGeometry::ToSolidPoint(const TVector3D& p) const {
    if (!OnGetModelTM) return p;
    return MatTransformPoint(MatInverse(OnGetModelTM()), p);
}

// Counts the crossings of a line along Z through the point with the faces: an odd count means
// inside, so one crossing is inside and two are outside.
bool TP_3DGeometry::IsPointInside(const TVector3D& p) {
    const TVector3D q = Vec3DAdd(ToSolidPoint(p), Vec3DNegate(FOrigin));
    int count = 0;
    for (const auto& f : Topo.Faces) {
        TRaySurfaceIntersection r;
        f->IntersectRay(r, q, ZAxis3D, false, false);
        if (r.Intersect) count += r.ICount;
    }
    return count % 2 == 1;
}

void TP_3DGeometry::SetOwner(TGeometryOwner* owner) {
    TP_Geometry::SetOwner(owner);
    // The handler reads FOrigin when called, so later moves need no new handler. It reaches only
    // the edges and rules that exist now.
    auto origin = [this] { return FOrigin; };
    for (auto& e : Edges) {
        e->SetOwner(owner);
        e->OnGetOrigin = origin;
    }
    for (auto& f : Topo.Faces)
        for (auto& r : f->Rules) {
            r->SetOwner(owner);
            r->OnGetOrigin = origin;
        }
}

void TP_3DGeometry::Translate(const TVector3D& value, bool Unconditional) {
    if (!Unconditional && Vec3DLength(value) < LengthTolerance) return;
    FOrigin = Vec3DAdd(FOrigin, value);
}

void TP_3DGeometry::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) {
    if (!Unconditional && std::fabs(angle) < ParameterTolerance) return;
    Transform(MatRotationAtPoint(Vec3FNormalize(axe), point, angle));
}

void TP_3DGeometry::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    FOrigin = ScalePoint3D(FOrigin, point, x_scale, y_scale, z_scale);
    for (auto& e : Edges) e->Scale(x_scale, y_scale, z_scale, ZeroVector3D);
}

// The boundary scales about zero and only the origin about the point. With value 2 and point x =
// 4, an origin at 10 goes to 16 and a relative 1 to 2, so absolute 11 becomes 18 = 4 + 7 * 2.
void TP_3DGeometry::ScaleUniform(double value, const TVector3D& point) {
    FOrigin = ScalePointUniform3D(FOrigin, point, value);
    for (auto& e : Edges) e->ScaleUniform(value, ZeroVector3D);
    for (auto& f : Topo.Faces) f->ScaleUniform(value, ZeroVector3D);
}

void TP_3DGeometry::Transform(const TMatrix4x4D& mat) {
    FOrigin = MatTransformPoint(mat, FOrigin);
    FX_Axe = MatTransformVector3F(mat, FX_Axe);
    FZ_Axe = MatTransformVector3F(mat, FZ_Axe);
    // Y is derived rather than transformed, which keeps the frame right-handed even under a
    // mirroring matrix.
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
    TMatrix4x4D m = mat;
    // Elements 12 to 14 hold the translation. The origin has already taken it, and the relative
    // boundary must not get it again.
    m[12] = m[13] = m[14] = 0;
    for (auto& e : Edges) e->Transform(m);
    for (auto& f : Topo.Faces) f->Transform(m);
}

// A null axis leaves the solid unchanged, and an equal frame saves the rebuild.
void TP_3DGeometry::SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) {
    if (Vec3FLength(z) < LengthTolerance || Vec3FLength(x) < LengthTolerance) return;
    if (Vec3DEqualTol(orgn, FOrigin, LengthTolerance) && Vec3FEqualTol(z, FZ_Axe, LengthTolerance) &&
        Vec3FEqualTol(x, FX_Axe, LengthTolerance))
        return;
    FOrigin = orgn;
    FZ_Axe = z;
    FX_Axe = x;
    Rebuild();
}

void TP_3DGeometry::OrientZAxe(const TVector3F& axe) {
    if (Vec3FLength(axe) < LengthTolerance) return;
    const TVector3F a = Vec3FNormalize(axe);
    if (Vec3FEqualTol(a, FZ_Axe, LengthTolerance)) return;
    FZ_Axe = a;
    // X is taken horizontal, whatever it was before: for axe (1,0,0) X becomes (0,1,0) and Y
    // (0,0,1). When axe is parallel to world Z the product vanishes, so world X is used.
    const TVector3F x = Vec3FCross(ZAxis3F, FZ_Axe);
    FX_Axe = Vec3FLength(x) < LengthTolerance ? XAxis3F : Vec3FNormalize(x);
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
    Rebuild();
}

// Mirrors the frame but not the boundary. Y comes out opposite to its mirror image: mirroring
// along X turns X into (-1,0,0), keeps Z, and gives Y = (0,-1,0).
void TP_3DGeometry::MirrorFrame(const TVector3D& point, const TVector3D& direction) {
    FOrigin = MatTransformPoint(MatMirror(point, direction), FOrigin);
    const TMatrix4x4D M0 = MatMirror(ZeroVector3D, direction);
    FX_Axe = MatTransformVector3F(M0, FX_Axe);
    FZ_Axe = MatTransformVector3F(M0, FZ_Axe);
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
}

void TP_3DGeometry::Mirror(const TVector3D& point, const TVector3D& direction) {
    MirrorFrame(point, direction);
    const TMatrix4x4D M0 = MatMirror(ZeroVector3D, direction);
    for (auto& e : Edges) e->Transform(M0);
    for (auto& f : Topo.Faces) f->Transform(M0);
}

// A prepared mesh is drawn with its own matrix, which must include the placement, since FOrigin is
// not applied on that path. Otherwise the edges and rules or the faces are drawn directly.
void TP_3DGeometry::Draw(bool Wireframe, bool, bool Construction, double tlr, bool DynLOD) const {
    GLApi& gl = CurrentGL();
    if (rm) {
        gl.DisableClientState(GL_NORMAL_ARRAY);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.PushMatrix();
        // The mesh matrix may scale, and lighting needs unit normals.
        gl.Enable(GL_NORMALIZE);
        std::optional<TMeshDrawState> state;
        // Must precede the multiplication by rm->tm, because the constructor multiplies the
        // determinant of tm in itself.
        if (!Wireframe) state.emplace(gl, rm->tm, rm->closed);
        gl.MultMatrixd(rm->tm.data());
        const TRenderMode want = Wireframe ? rmWireframe : rmShaded;
        for (const auto& p : rm->rpa) {
            if (p->rmode != want || !p->va) continue;
            if (!Wireframe && p->na) {
                gl.EnableClientState(GL_NORMAL_ARRAY);
                gl.NormalPointer(p->na->Mode(), 0, p->na->Data());
            }
            gl.VertexPointer(3, p->va->Mode(), 0, p->va->Data());
            if (p->ia)
                gl.DrawElements(p->pmode, p->ia->Count(), p->ia->Mode(), p->ia->Data());
            else if (!Wireframe)
                gl.DrawArrays(p->pmode, 0, p->va->Count() / 3);
        }
        state.reset();
        gl.PopMatrix();
        gl.Disable(GL_NORMALIZE);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        gl.DisableClientState(GL_NORMAL_ARRAY);
        return;
    }
    gl.Translated(FOrigin.x, FOrigin.y, FOrigin.z);
    if (Wireframe) {
        for (const auto& e : Edges) e->Draw(Wireframe, false, Construction, tlr, DynLOD);
        for (const auto& f : Topo.Faces)
            for (const auto& r : f->Rules) r->Draw(Wireframe, false, Construction, tlr, DynLOD);
    } else {
        for (const auto& f : Topo.Faces) f->CalcSegments(tlr);
        for (const auto& f : Topo.Faces) f->Draw(tlr);
        for (const auto& f : Topo.Faces) f->SetProcessed(false);
    }
    gl.Translated(-FOrigin.x, -FOrigin.y, -FOrigin.z);
}

// Edges, faces and the render mesh are not copied, so the receiver has to build its own.
void TP_3DGeometry::CopyBaseTo(TP_3DGeometry& other) const {
    other.FOrigin = FOrigin;
    other.FX_Axe = FX_Axe;
    other.FY_Axe = FY_Axe;
    other.FZ_Axe = FZ_Axe;
    other.FLOD_U = FLOD_U;
    other.FLOD_V = FLOD_V;
    other.FSolid = FSolid;
    other.OnGetModelTM = OnGetModelTM;
}

// Scales along the solid's own axes, so one mesh in unit proportions can serve pieces of different
// size.
TMatrix4x4D TP_3DGeometry::ScaledFrame(double sx, double sy, double sz) const {
    return MatScaleAxes(MatFrameXZ3F(FOrigin, FX_Axe, FZ_Axe), sx, sy, sz);
}

void TP_3DGeometry::SetIndexData(TSimpleArray& a, const std::vector<std::uint32_t>& idx) { SetIndices(a, idx); }

// The list takes ownership. The returned pointer survives further additions, as only the owning
// pointers move, but not ClearTopology.
TP_LinearGeometry* TP_3DGeometry::AddEdge(std::unique_ptr<TP_LinearGeometry> e) {
    Edges.push_back(std::move(e));
    return Edges.back().get();
}

TPT_Face* TP_3DGeometry::AddFace(std::unique_ptr<TPT_Face> f) {
    Topo.Faces.push_back(std::move(f));
    return Topo.Faces.back().get();
}

}  // namespace cvp
