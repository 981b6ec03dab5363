#include "engine/solids/PG_RevolvedElement.h"

#include <algorithm>
#include <cmath>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/brep/PT_RevolvedSurface.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/geometry/Tessellation.h"
#include "engine/solids/SweepMeshes.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// The centroid of the curve's length (not of its area): what Pappus's area rule needs.
TVector3D LengthCentroid(TP_LinearGeometry& c, double& length) {
    if (auto* k = dynamic_cast<TP_ComplexLinearGeometry*>(&c)) {
        TVector3D sum;
        length = 0;
        for (const TContour& contour : k->Contours())
            for (TP_LinearGeometry* g : contour) {
                double l = 0;
                const TVector3D p = LengthCentroid(*g, l);
                sum = sum + p * l;
                length += l;
            }
        return length > LengthTolerance ? sum * (1 / length) : sum;
    }
    // Straight pieces by their segments: an open run of two points included (a polyline of
    // fewer than three vertices has no length of its own).
    if (!c.Curved() && c.Vertices().size() >= 2) {
        const TVertexList& v = c.Vertices();
        TVector3D sum;
        length = 0;
        const std::size_t n = c.Closed() ? v.size() : v.size() - 1;
        for (std::size_t i = 0; i < n; ++i) {
            const TVector3D& a = v[i];
            const TVector3D& b = v[(i + 1) % v.size()];
            const double l = Vec3DDistance(a, b);
            sum = sum + Vec3DMidPoint(a, b) * l;
            length += l;
        }
        return length > LengthTolerance ? sum * (1 / length) : sum;
    }
    double area = 0;
    const TVector3D p = c.GetCentroid(length, area);
    length = c.GetLength();
    return p;
}

double Round4(double x) { return std::nearbyint(x * 1e4) / 1e4; }

}  // namespace

TPG_RevolvedElement::~TPG_RevolvedElement() = default;

std::unique_ptr<TPG_RevolvedElement> TPG_RevolvedElement::Create1(TP_LinearGeometry* profile,
                                                                  const TVector3D& startPoint,
                                                                  const TVector3D& endPoint, double angle,
                                                                  bool is_solid) {
    return Create2(profile, startPoint, Vec3DNormalizeTo3F(endPoint - startPoint), angle, is_solid);
}

std::unique_ptr<TPG_RevolvedElement> TPG_RevolvedElement::Create2(TP_LinearGeometry* profile, const TVector3D& Point,
                                                                  const TVector3F& axe, double angle, bool is_solid) {
    auto r = std::make_unique<TPG_RevolvedElement>();
    r->FOrigin = Point;
    r->FZ_Axe = Vec3FNormalize(axe);
    r->FProfile = profile;
    TVector3D C = Point;
    r->ApplySolid(is_solid);
    if (profile) {
        double l = 0, a = 0;
        C = profile->GetCentroid(l, a);
    }
    r->AimXAxis(C);
    r->FY_Axe = Vec3FCross(r->FZ_Axe, r->FX_Axe);
    r->FAngle = std::min(std::fabs(angle), TwoPi);
    r->Rebuild();
    return r;
}

void TPG_RevolvedElement::AimXAxis(const TVector3D& C) {
    const TVector3D Z = Vector3FTo3D(FZ_Axe);
    if (Vec3DLength(Z) > LengthTolerance && PointLineDistance3D(FOrigin, Z, C) > LengthTolerance) {
        const TVector3D F = ProjectPointToPlaneAt(C, Z, FOrigin);
        FX_Axe = Vec3DNormalizeTo3F(F - FOrigin);
        return;
    }
    const TVector3F x = Vec3FCross(FZ_Axe, ZAxis3F);
    FX_Axe = Vec3FLength(x) < LengthTolerance ? XAxis3F : Vec3FNormalize(x);
}

void TPG_RevolvedElement::SetProfile(TP_LinearGeometry* Value) {
    if (FProfile || !Value) return;
    FProfile = Value;
    FSolid = Value->Closed() && FSolid;
    Value->SetFill(FSolid);
    double l = 0, a = 0;
    AimXAxis(Value->GetCentroid(l, a));
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
    Rebuild();
}

void TPG_RevolvedElement::ClearProfile() {
    ClearTopology();
    FProfile = FProfile1 = nullptr;
    FInvalid = true;
    DropRenderMesh();
}

void TPG_RevolvedElement::SetAxe(const TVector3F& Value) {
    const TVector3F V = Vec3FNormalize(Value);
    if (Vec3FEqualTol(V, FZ_Axe, LengthTolerance)) return;
    FZ_Axe = V;
    const TVector3F x = Vec3FCross(V, ZAxis3F);
    FX_Axe = Vec3FLength(x) < LengthTolerance ? XAxis3F : Vec3FNormalize(x);
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
    Rebuild();
}

void TPG_RevolvedElement::SetAngle(double val) {
    const double B = std::min(std::fabs(val), TwoPi);
    if (std::fabs(FAngle - B) < ParameterTolerance) return;
    FAngle = B;
    Rebuild();
}

void TPG_RevolvedElement::SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double a, bool s,
                                  bool needRebuild) {
    FOrigin = o;
    FZ_Axe = z;
    FX_Axe = x;
    FY_Axe = Vec3FCross(z, x);
    FAngle = a;
    ApplySolid(s);
    if (needRebuild) Rebuild();
}

void TPG_RevolvedElement::Validate() {
    FInvalid = !FProfile || !std::isfinite(FAngle) || FAngle < ParameterTolerance ||
               FAngle > TwoPi + ParameterTolerance || Vec3FLength(FZ_Axe) < LengthTolerance ||
               Vec3FLength(FX_Axe) < LengthTolerance;
}

std::unique_ptr<TP_Geometry> TPG_RevolvedElement::Clone() const {
    if (FInvalid || !FProfile) return nullptr;
    // The clone's profile belongs to the clone's user, as a profile always does.
    return Create2(CloneCurve(*FProfile).release(), FOrigin, FZ_Axe, FAngle, FSolid);
}

TVector3D TPG_RevolvedElement::Turn(const TVector3D& p, double a) const {
    return MatTransformPoint(MatRotation(Vector3FTo3D(FZ_Axe), a), p);
}

TVector3F TPG_RevolvedElement::TurnV(const TVector3F& v, double a) const {
    return MatTransformVector3F(MatRotation(Vector3FTo3D(FZ_Axe), a), v);
}

void TPG_RevolvedElement::Rebuild() {
    Validate();
    ClearTopology();
    FProfile1 = nullptr;
    if (FInvalid) {
        DropRenderMesh();
        return;
    }
    std::unique_ptr<TP_LinearGeometry> p1 = CloneCurve(*FProfile);
    p1->Translate(Vec3DNegate(FOrigin), true);
    p1->SetFill(FSolid);
    FProfile1 = AddEdge(std::move(p1));
    const bool partial = IsPartial();
    TP_LinearGeometry* R = FProfile1;
    if (partial) {
        std::unique_ptr<TP_LinearGeometry> r = CloneCurve(*FProfile1);
        r->Rotate(FAngle, FZ_Axe, ZeroVector3D, true);
        R = AddEdge(std::move(r));
    }
    bool Inv = false;
    if (FProfile1->Closed()) {
        const TVector3F n = FProfile1->Normal();
        Inv = Vec3FSameDirection(Vec3FProjection(n, FY_Axe), n, LengthTolerance);
    }
    auto S = std::make_unique<TPT_PlanarFace>(FProfile1, Inv, Topo.WEdges);
    std::unique_ptr<TPT_PlanarFace> E = partial ? std::make_unique<TPT_PlanarFace>(R, !Inv, Topo.WEdges) : nullptr;
    TPT_PlanarFace* s = S.get();
    TPT_PlanarFace* e = partial ? E.get() : s;
    if (FSolid && partial) {
        if (Pi - FAngle > -ParameterTolerance) S->Outward = E->Outward = true;
        AddFace(std::move(S));
        AddFace(std::move(E));
    }
    auto arc = [&](const TVector3D& P) {
        std::unique_ptr<TP_LinearGeometry> a;
        if (Vec3DLength(P) < PointTolerance)
            a = TPG_ConicCurve::Arc(ZeroVector3D, FX_Axe, FZ_Axe, 0, 0, 0, FAngle);
        else
            a = TPG_ConicCurve::ByPointRotation(P, ZeroVector3D, FZ_Axe, FAngle);
        return Topo.WEdges.NewWEdge(AddEdge(std::move(a)), 0);
    };
    auto surface = [&](TPT_WEdge* v0, TPT_WEdge* v1, TPT_WEdge* u0, TPT_WEdge* u1) {
        AddFace(std::make_unique<TPT_RevolvedSurface>(v0, v1, u0, u1, &FOrigin, &FZ_Axe, &FX_Axe, FAngle));
    };
    if (!FProfile1->Closed()) {
        if (!s->Loops.empty() && !e->Loops.empty()) {
            const TPT_PlanarFace::TLoop& L = s->Loops[0];
            const TPT_PlanarFace::TLoop& M = e->Loops[0];
            const int n = static_cast<int>(L.size());
            if (n > 0 && static_cast<int>(M.size()) == n) {
                TPT_WEdge* W1 = arc(L[0]->StartPoint());
                for (int k = 0; k < n; ++k) {
                    if (!partial) L[k]->EType = etSeam;
                    TPT_WEdge* W2 = arc(L[k]->EndPoint());
                    surface(L[k], partial ? M[n - 1 - k] : L[k], W1, W2);
                    W1 = W2;
                }
            }
        }
    } else {
        bool Rev = Inv;
        for (std::size_t i = 0; i < s->Loops.size() && i < e->Loops.size(); ++i) {
            const TPT_PlanarFace::TLoop& L = s->Loops[i];
            const TPT_PlanarFace::TLoop& M = e->Loops[i];
            const int n = static_cast<int>(L.size()), m = static_cast<int>(M.size());
            if (n == 0 || m != n) {
                Rev = !Rev;
                continue;
            }
            auto at = [&](TPT_WEdge* w) { return Rev ? w->EndPoint() : w->StartPoint(); };
            int curved = 0;
            for (TPT_WEdge* w : L) curved += w->IsCurved() ? 1 : 0;
            TPT_WEdge* W0 = arc(at(L[0]));
            TPT_WEdge* W1 = W0;
            for (int k = n - 1; k >= 0; --k) {
                if (!partial) L[k]->EType = etSeam;
                TPT_WEdge* W2 = nullptr;
                if (k > 0) {
                    W2 = arc(at(L[k]));
                } else {
                    W2 = W0;
                    if (n == 1 && curved == 1) W0->EType = etSeam;
                }
                // U0 is the arc of the edge's start point, U1 that of its end.
                if (Rev)
                    surface(L[k], partial ? M[m - 1 - k] : L[k], W1, W2);
                else
                    surface(L[k], partial ? M[m - 1 - k] : L[k], W2, W1);
                W1 = W2;
            }
            Rev = !Rev;
        }
    }
    // Caps not kept (a surface, a full sweep) let their edges go to the surfaces.
    S.reset();
    E.reset();
    SetOwner(Owner());
}

double TPG_RevolvedElement::GetArea(bool only_lateral) const {
    if (FInvalid || !FProfile1) return 0;
    const TVector3D Z = Vec3DNormalize(Vector3FTo3D(FZ_Axe));
    double L = 0;
    const TVector3D C = LengthCentroid(*FProfile1, L);
    const TVector3D F = ProjectPointOnLine3D(ZeroVector3D, Z, C);
    const double D = Vec3DDistance(C, F);
    double lateral = 0;
    if (D > LengthTolerance) {
        // Into the meridian plane through the centroid, where the rule is exact; the outline
        // only, for its length and length centroid.
        const TVector3D N = Vec3DNormalize(Vec3DCross(Z, Vec3DNormalize(C - F)));
        std::unique_ptr<TP_LinearGeometry> P = ProjectCurveToPlane(N, ZeroVector3D, *FProfile1, false, true);
        if (P) {
            P->Rebuild();
            double l = 0;
            const TVector3D c = LengthCentroid(*P, l);
            lateral = FAngle * l * PointLineDistance3D(ZeroVector3D, Z, c);
        }
    }
    if (FSolid && !only_lateral && IsPartial()) lateral += 2 * FProfile1->GetArea(false);
    return lateral;
}

double TPG_RevolvedElement::CalcVolume(double, bool) const {
    if (FInvalid || !FProfile1 || !FProfile1->Closed()) return 0;
    const TVector3D Z = Vec3DNormalize(Vector3FTo3D(FZ_Axe));
    double l = 0, a = 0;
    const TVector3D C = FProfile1->GetCentroid(l, a);
    const TVector3D F = ProjectPointOnLine3D(ZeroVector3D, Z, C);
    const double D = Vec3DDistance(C, F);
    if (D <= LengthTolerance) return 0;
    const TVector3D N = Vec3DNormalize(Vec3DCross(Z, Vec3DNormalize(C - F)));
    std::unique_ptr<TP_LinearGeometry> P = ProjectCurveToPlane(N, ZeroVector3D, *FProfile1, false);
    if (!P) return 0;
    P->SetFill(true);
    P->Rebuild();
    const TVector3D c = P->GetCentroid(l, a);
    return FAngle * a * PointLineDistance3D(ZeroVector3D, Z, c);
}

void TPG_RevolvedElement::SetOrigin(const TVector3D& Value) {
    if (Vec3DEqualTol(Value, FOrigin, LengthTolerance)) return;
    FOrigin = Value;
    Rebuild();
}

void TPG_RevolvedElement::Translate(const TVector3D& value, bool Unconditional) {
    if (!Unconditional && Vec3DLength(value) < LengthTolerance) return;
    TP_3DGeometry::Translate(value, true);
    if (FProfile) FProfile->Translate(value, Unconditional);
}

void TPG_RevolvedElement::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    TP_3DGeometry::Scale(x_scale, y_scale, z_scale, point);
    if (FProfile) FProfile->Scale(x_scale, y_scale, z_scale, point);
}

void TPG_RevolvedElement::ScaleUniform(double value, const TVector3D& point) {
    TP_3DGeometry::ScaleUniform(value, point);
    if (FProfile) FProfile->ScaleUniform(value, point);
}

void TPG_RevolvedElement::Transform(const TMatrix4x4D& mat) {
    TP_3DGeometry::Transform(mat);
    if (FProfile) FProfile->Transform(mat);
}

void TPG_RevolvedElement::SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) {
    if (Vec3FLength(z) < LengthTolerance || Vec3FLength(x) < LengthTolerance) return;
    if (Vec3DEqualTol(orgn, FOrigin, LengthTolerance) && Vec3FEqualTol(z, FZ_Axe, LengthTolerance) &&
        Vec3FEqualTol(x, FX_Axe, LengthTolerance))
        return;
    Transform(MatAlignFrames3F(FOrigin, orgn, FZ_Axe, FX_Axe, z, x));
}

void TPG_RevolvedElement::Mirror(const TVector3D& point, const TVector3D& direction) {
    const TMatrix4x4D M0 = MatMirror(ZeroVector3D, direction);
    if (!Vec3DParallel(Vector3FTo3D(FZ_Axe), direction, PointTolerance)) {
        FX_Axe = MatTransformVector3F(M0, FX_Axe);
        FY_Axe = MatTransformVector3F(M0, FY_Axe);
        FZ_Axe = Vec3FCross(FX_Axe, FY_Axe);
    }
    for (auto& e : Edges) e->Transform(M0);
    for (auto& f : Topo.Faces) f->Transform(M0);
    const TMatrix4x4D M = MatMirror(point, direction);
    if (FProfile) FProfile->Transform(M);
    FOrigin = MatTransformPoint(M, FOrigin);
}

template <class F>
void TPG_RevolvedElement::ForEachCurve(F f) const {
    if (const auto* c = dynamic_cast<const TP_ComplexLinearGeometry*>(FProfile1)) {
        for (const TContour& contour : c->Contours())
            for (std::size_t j = 0; j < contour.size(); ++j) f(*contour[j], j == 0, j + 1 == contour.size());
    } else if (FProfile1) {
        f(*FProfile1, true, true);
    }
}

TVector3DArray2 TPG_RevolvedElement::ProfileContours(double tlr, double min_da, double max_da, int sc) const {
    if (const auto* c = dynamic_cast<const TP_ComplexLinearGeometry*>(FProfile1))
        return c->CalcContourVertices(tlr, min_da, max_da, sc);
    TVector3DArray v = FProfile1->CalcVertices(tlr, min_da, max_da, sc);
    if (FProfile1->Closed() && v.size() > 1 && Vec3DEqualTol(v.front(), v.back(), LengthTolerance)) v.pop_back();
    return {v};
}

std::shared_ptr<TP_RenderMesh> TPG_RevolvedElement::PrepareRenderMesh(TVOManager& rdm, int SLOD, double tlr,
                                                                      double min_da, double max_da,
                                                                      bool external_store) {
    if (FInvalid || !FProfile1) {
        if (!external_store) DropRenderMesh();
        return nullptr;
    }
    SLOD = std::max(SLOD, 4);
    auto mesh = AcquireRenderMesh(external_store);
    mesh->tm = MatTranslation(FOrigin);
    const bool partial = IsPartial();
    // A closed profile turned a full turn, or a part of one closed by its end caps.
    mesh->closed = FProfile1->Closed() && (!partial || FSolid);
    const int N = partial ? std::max(static_cast<int>(std::floor(SLOD * 0.5 * FAngle / Pi)) + 1, 2) : SLOD + 1;
    const double step = FAngle / (N - 1);
    const bool shaded = rdm.rms.Contains(rmShaded), wire = rdm.rms.Contains(rmWireframe);
    const TVector3D Z = Vec3DNormalize(Vector3FTo3D(FZ_Axe));
    std::vector<TMatrix4x4D> turns(static_cast<std::size_t>(N));
    for (int k = 0; k < N; ++k) turns[static_cast<std::size_t>(k)] = MatRotation(Z, k * step);
    // Station-major sweep of points: point j of station k at k*count + j.
    auto sweep = [&](TVector3DSpan pts) {
        TVector3DArray v;
        v.reserve(pts.size() * static_cast<std::size_t>(N));
        for (const TMatrix4x4D& m : turns)
            for (const TVector3D& p : pts) v.push_back(MatTransformPoint(m, p));
        return v;
    };
    auto sweepNormals = [&](const TVector3FArray& n) {
        TVector3FArray v;
        v.reserve(n.size() * static_cast<std::size_t>(N));
        for (const TMatrix4x4D& m : turns)
            for (const TVector3F& q : n) v.push_back(MatTransformVector3F(m, q));
        return v;
    };
    auto line = [&](const ISimpleArray& va, std::uint32_t pm, std::vector<std::uint32_t> idx) {
        AddRenderPrimitive(*mesh, rmWireframe, pm, va, nullptr, IndividualIndices(rdm, idx));
    };
    auto strided = [](std::uint32_t first, std::uint32_t stride, std::uint32_t count) {
        std::vector<std::uint32_t> r;
        for (std::uint32_t k = 0; k < count; ++k) r.push_back(first + k * stride);
        return r;
    };
    // Copies of the points turned by quarter turns (the last one on the start profile
    // for a full sweep), each a line strip.
    auto meridians = [&](TVector3DSpan pts) {
        const int Zc = static_cast<int>(std::floor(FAngle * 2 / Pi + RoundingSlack));
        if (Zc <= 0 || pts.empty()) return;
        TVector3DArray v;
        for (int i = 0; i < Zc; ++i) {
            const TMatrix4x4D m = MatRotation(Z, (i + 1) * Pi / 2);
            for (const TVector3D& p : pts) v.push_back(MatTransformPoint(m, p));
        }
        const ISimpleArray va = IndividualFloats(rdm, satVertex, PointFloats(v));
        const auto P = static_cast<std::uint32_t>(pts.size());
        for (int i = 0; i < Zc; ++i) line(va, GL_LINE_STRIP, strided(static_cast<std::uint32_t>(i) * P, 1, P));
    };
    const TVector3F Zf = Vector3DTo3F(Z);
    // The walls face outwards whatever the winding of a closed profile about the sweep (the
    // sweep runs along Z x X at the profile).
    TVector3F Np = FProfile1->Normal();
    if (Vec3FLength(Np) < PointTolerance) Np = FY_Axe;
    const bool turned = FProfile1->Closed() && Vec3FDot(Np, Vec3FCross(Zf, FX_Axe)) < 0;
    const float sense = turned ? -1.0f : 1.0f;
    if (turned) Np = Vec3FNegate(Np);
    auto normalAt = [&](const TVector3D& V, const TVector3F& T, const TVector3F& onAxisL) {
        const TVector3D R = V - Z * Vec3DDot(V, Z);
        const TVector3F L = Vec3DLength(R) < PointTolerance ? onAxisL : Vec3DNormalizeTo3F(R);
        const TVector3F C = Vec3FCross(Zf, L);
        return Vec3FScale(Vec3FNormalize(Vec3FCross(T, C)), sense);
    };
    ForEachCurve([&](const TP_LinearGeometry& C, bool, bool Last) {
        if (const auto* conic = dynamic_cast<const TPG_ConicCurve*>(&C)) {
            const bool closed = C.Closed();
            const double sw = conic->EndAngle() - conic->StartAngle();
            TVector3DArray pts;
            if (closed) {
                pts = C.CalcVertices(tlr, min_da, max_da, SLOD);
            } else {
                const int o = std::max(static_cast<int>(std::nearbyint(sw / (TwoPi / SLOD))), 1);
                pts = C.CalcVertices(tlr, min_da, max_da, o);
            }
            const auto P = static_cast<std::uint32_t>(pts.size());
            if (P < 2) return;
            const ISimpleArray va = IndividualFloats(rdm, satVertex, PointFloats(sweep(pts)));
            if (shaded) {
                TVector3FArray tan = C.CalcTangents(SLOD);
                tan.resize(P, tan.empty() ? XAxis3F : tan.back());
                TVector3FArray n(P);
                for (std::uint32_t j = 0; j < P; ++j) {
                    const TVector3F& T = tan[j];
                    const TVector3F L = Vec3FParallel(T, Zf, LengthTolerance)
                                            ? Vec3FNormalize(Vec3FCross(FProfile1->Normal(), Zf))
                                            : Vec3FNegate(T);
                    n[j] = normalAt(pts[j], T, L);
                }
                const ISimpleArray na = IndividualFloats(rdm, satNormal, VectorFloats(sweepNormals(n)));
                const std::uint32_t bands = closed ? P : P - 1;
                for (std::uint32_t j = 0; j < bands; ++j) {
                    std::vector<std::uint32_t> idx;
                    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(N); ++k)
                        idx.insert(idx.end(), {k * P + j, k * P + (j + 1) % P});
                    if (turned) idx = ReversedWinding(GL_TRIANGLE_STRIP, idx);
                    AddRenderPrimitive(*mesh, rmShaded, GL_TRIANGLE_STRIP, va, na, IndividualIndices(rdm, idx));
                }
            }
            if (wire) {
                const std::uint32_t profileMode = closed ? GL_LINE_LOOP : GL_LINE_STRIP;
                line(va, profileMode, strided(0, 1, P));
                if (partial) line(va, profileMode, strided((static_cast<std::uint32_t>(N) - 1) * P, 1, P));
                line(va, GL_LINE_STRIP, strided(0, P, static_cast<std::uint32_t>(N)));
                if (Last && !closed) line(va, GL_LINE_STRIP, strided(P - 1, P, static_cast<std::uint32_t>(N)));
                // Quadrant arcs at quarter turns from the conic's start angle.
                const int Y = static_cast<int>(std::floor(sw * 2 / Pi + RoundingSlack));
                if (Y > 0) {
                    TVector3DArray q;
                    for (int i = 0; i < Y; ++i) q.push_back(conic->AngleToPoint(conic->StartAngle() + i * Pi / 2));
                    const TVector3DArray sq = sweep(q);
                    // Arc i runs through the stations: point i of each station.
                    TVector3DArray arcs;
                    for (int i = 0; i < Y; ++i)
                        for (int k = 0; k < N; ++k) arcs.push_back(sq[static_cast<std::size_t>(k * Y + i)]);
                    const ISimpleArray qa = IndividualFloats(rdm, satVertex, PointFloats(arcs));
                    for (int i = 0; i < Y; ++i)
                        line(qa, GL_LINE_STRIP,
                             strided(static_cast<std::uint32_t>(i * N), 1, static_cast<std::uint32_t>(N)));
                }
                meridians(pts);
            }
            return;
        }
        const TVertexList& V = C.Vertices();
        const int M = static_cast<int>(V.size());
        if (M < 2) return;
        const bool closed = C.Closed();
        if (shaded) {
            const int segs = closed ? M : M - 1;
            for (int i = 0; i < segs; ++i) {
                const TVector3D A = V[static_cast<std::size_t>(i)];
                const TVector3D B = V[static_cast<std::size_t>((i + 1) % M)];
                const TVector3F T = Vec3DNormalizeTo3F(B - A);
                auto radial = [&](const TVector3D& p) { return p - Z * Vec3DDot(p, Z); };
                TVector3F L;
                const bool aOn = Vec3DLength(radial(A)) < PointTolerance, bOn = Vec3DLength(radial(B)) < PointTolerance;
                if (aOn && bOn) {
                    if (Vec3FParallel(T, Zf, LengthTolerance)) {
                        const TVector3F x = Vec3FCross(ZAxis3F, Zf);
                        L = Vec3FLength(x) < PointTolerance ? XAxis3F : Vec3FNormalize(x);
                    } else {
                        L = Vec3FNegate(T);
                    }
                } else {
                    L = Vec3DNormalizeTo3F(radial(aOn ? B : A));
                }
                const TVector3F n = Vec3FScale(Vec3FNormalize(Vec3FCross(T, Vec3FCross(Zf, L))), sense);
                TVector3DArray v;
                TVector3FArray nv;
                for (const TVector3D& end : {A, B})
                    for (const TMatrix4x4D& m : turns) {
                        v.push_back(MatTransformPoint(m, end));
                        nv.push_back(MatTransformVector3F(m, n));
                    }
                std::vector<std::uint32_t> idx;
                for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(N); ++k)
                    idx.insert(idx.end(), {k, k + static_cast<std::uint32_t>(N)});
                if (turned) idx = ReversedWinding(GL_TRIANGLE_STRIP, idx);
                AddRenderPrimitive(*mesh, rmShaded, GL_TRIANGLE_STRIP, IndividualFloats(rdm, satVertex, PointFloats(v)),
                                   IndividualFloats(rdm, satNormal, VectorFloats(nv)), IndividualIndices(rdm, idx));
            }
        }
        if (wire) {
            const auto uM = static_cast<std::uint32_t>(M);
            const ISimpleArray va = IndividualFloats(rdm, satVertex, PointFloats(sweep(V)));
            const std::uint32_t profileMode = closed ? GL_LINE_LOOP : GL_LINE_STRIP;
            line(va, profileMode, strided(0, 1, uM));
            if (partial) line(va, profileMode, strided((static_cast<std::uint32_t>(N) - 1) * uM, 1, uM));
            const std::uint32_t arcs = closed || Last ? uM : uM - 1;
            for (std::uint32_t j = 0; j < arcs; ++j)
                line(va, GL_LINE_STRIP, strided(j, uM, static_cast<std::uint32_t>(N)));
            meridians(V);
        }
    });
    if (FSolid && partial && shaded) {
        const double A = FAngle;
        AddSweepCaps(*mesh, rdm, ProfileContours(tlr, min_da, max_da, SLOD), Vec3FNegate(Np), TurnV(Np, A),
                     [this, A](const TVector3D& p) { return Turn(p, A); });
    }
    return mesh;
}

TAcadMeshList TPG_RevolvedElement::CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const {
    TAcadMeshList out;
    if (FInvalid || !FProfile1) return out;
    const TVector3D Z = Vec3DNormalize(Vector3FTo3D(FZ_Axe));
    const TVector3DArray2 contours = ProfileContours(tlr, min_da, max_da, 0);
    double R = -1;
    for (const TVector3DArray& c : contours)
        for (const TVector3D& p : c) R = std::max(R, PointLineDistance3D(ZeroVector3D, Z, p));
    // A profile on the axis has no radius to step by; the largest step then.
    const double A = R > LengthTolerance ? TessellationStepAngle(tlr / R, min_da, max_da) : max_da;
    const int n = std::max(static_cast<int>(std::ceil(Round4(FAngle / std::max(A, ParameterTolerance)))), 1);
    const double st = FAngle / n;
    const bool partial = IsPartial(), closed = FProfile1->Closed();
    if (FSolid || pf_mode) {
        auto m = std::make_unique<TPG_AcadMesh>(true);
        TVector3DArray row;
        for (const TVector3DArray& c : contours) row.insert(row.end(), c.begin(), c.end());
        const auto mc = static_cast<std::intptr_t>(row.size());
        const int rows = pf_mode ? n + 1 : 2;
        for (int s = 0; s < rows; ++s) {
            const TMatrix4x4D turn = MatRotation(Z, pf_mode ? s * st : s * FAngle);
            for (const TVector3D& p : row) m->Vertices.push_back(MatTransformPoint(turn, p));
        }
        if (pf_mode) {
            for (std::intptr_t s = 0; s < n; ++s) {
                std::intptr_t c0 = 0;
                for (const TVector3DArray& c : contours) {
                    const auto cm = static_cast<std::intptr_t>(c.size());
                    const std::intptr_t segs = closed ? cm : cm - 1;
                    for (std::intptr_t i = 0; i < segs; ++i) {
                        const std::intptr_t i1 = (i + 1) % cm;
                        m->Indices.insert(m->Indices.end(), {s * mc + c0 + i + 1, s * mc + c0 + i1 + 1,
                                                             (s + 1) * mc + c0 + i1 + 1, (s + 1) * mc + c0 + i + 1});
                    }
                    c0 += cm;
                }
            }
        }
        if (FSolid && partial) {
            TNativeIntArray cap;
            TessellateContours(cap, contours);
            const std::intptr_t endRow = pf_mode ? n * mc : mc;
            m->Indices.insert(m->Indices.end(), cap.begin(), cap.end());
            for (std::intptr_t v : cap) m->Indices.push_back(v + endRow);
        }
        for (TVector3D& v : m->Vertices) v = v + FOrigin;
        out.push_back(std::move(m));
    }
    if (!pf_mode) {
        ForEachCurve([&](const TP_LinearGeometry& C, bool, bool) {
            TVector3DArray pts = C.CalcVertices(tlr, min_da, max_da, 0);
            if (C.Closed() && !pts.empty() && !Vec3DEqualTol(pts.front(), pts.back(), LengthTolerance))
                pts.push_back(pts.front());
            auto grid = [&](const TVector3DArray& cols) {
                auto m = std::make_unique<TPG_AcadMesh>(false);
                m->RowsNumber = n + 1;
                m->ColumnsNumber = static_cast<int>(cols.size());
                for (int s = 0; s <= n; ++s) {
                    const TMatrix4x4D turn = MatRotation(Z, s * st);
                    for (const TVector3D& p : cols) m->Vertices.push_back(MatTransformPoint(turn, p) + FOrigin);
                }
                out.push_back(std::move(m));
            };
            if (C.Curved()) {
                grid(pts);
            } else {
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) grid({pts[i], pts[i + 1]});
            }
        });
    }
    return out;
}

void TPG_RevolvedElement::CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) {
    if (FInvalid || Topo.Faces.empty()) return;
    auto& F = Topo.Faces;
    const bool partial = IsPartial();
    const std::size_t k0 = FSolid && partial ? 2 : 0, c = F.size();
    const TVector3D D = SnapToAxes(ViewDir, Tol);
    for (int i = 0; i < Topo.WEdges.Count(); ++i) Topo.WEdges[i]->pe = std::make_unique<TEdge2D>();
    for (auto& f : F) f->IsVisible = false;
    auto S = [&F](std::size_t i) { return static_cast<TPT_RegularSurface*>(F[i].get()); };
    auto borders = [](const TPT_WEdge* e, const TPT_Face* f) { return e->LFace == f || e->RFace == f; };
    auto cut = [&D](TPT_Edge& a, TPT_Edge& b, TPT_Face* fa, TPT_Face* fb) {
        if (a.pe && b.pe && &a != &b) CutVisibleEdgeProjections(a, b, fa, fb, D, false);
    };
    auto hide = [&D](TPT_Face* by, TPT_Edge& e) {
        if (e.pe) by->HideEdge(e, D, true);
    };
    for (auto& f : F) {
        f->CalcVisibility(D, FSolid, Tol);
        f->Project(ViewTM);
    }
    for (std::size_t i = k0; i < c; ++i) {
        if (FSolid && !partial) F[i]->ClearHiddenParts(true);
        F[i]->SetProcessed(false);
    }
    if (k0 < c) {
        const TVector3D Zd = Vector3FTo3D(FZ_Axe);
        // In a full sweep the profile edges count as boundaries while they are cut.
        auto seams = [&](TEdgeType t) {
            if (partial) return;
            for (std::size_t i = k0; i < c; ++i) S(i)->V0->EType = t;
        };
        if (Vec3DParallel(D, Zd, LengthTolerance)) {
            seams(etBoundary);
            for (std::size_t i = k0; i + 1 < c; ++i)
                for (std::size_t j = i + 1; j < c; ++j) {
                    TPT_RegularSurface *a = S(i), *b = S(j);
                    if (!borders(b->U1, a)) cut(*a->V0, *b->U1, a, b);
                    for (auto& s : b->SilEdges) cut(*a->V0, *s, a, b);
                    if (!borders(a->U0, b)) cut(*a->U0, *b->V0, a, b);
                    for (auto& s : a->SilEdges) cut(*s, *b->V0, a, b);
                }
            seams(etSeam);
        } else if (std::fabs(Vec3DDot(D, Zd)) < LengthTolerance) {
            seams(etBoundary);
            for (std::size_t i = k0; i < c; ++i) {
                TPT_RegularSurface* a = S(i);
                for (std::size_t j = i + 1; j < c; ++j) {
                    TPT_RegularSurface* b = S(j);
                    if (partial) cut(*a->V0, *b->V1, a, b);
                    cut(*a->V0, *b->U1, a, b);
                    for (auto& s : b->SilEdges) cut(*a->V0, *s, a, b);
                    if (partial) cut(*a->V1, *b->V0, a, b);
                    cut(*a->V1, *b->U1, a, b);
                    for (auto& s : b->SilEdges) cut(*a->V1, *s, a, b);
                    if (!borders(a->U0, b)) {
                        cut(*a->U0, *b->V0, a, b);
                        cut(*a->U0, *b->V1, a, b);
                        cut(*a->U0, *b->U1, a, b);
                    }
                    for (auto& s : a->SilEdges) {
                        cut(*s, *b->V0, a, b);
                        cut(*s, *b->V1, a, b);
                    }
                }
                for (std::size_t k = k0; k < c; ++k)
                    if (k != i && F[k]->IsVisible)
                        for (auto& s : a->SilEdges) hide(F[k].get(), *s);
            }
            seams(etSeam);
        } else {
            for (std::size_t i = k0; i < c; ++i) {
                TPT_RegularSurface* a = S(i);
                for (std::size_t j = i; j < c; ++j) {
                    TPT_RegularSurface* b = S(j);
                    const bool lastOpen = j + 1 == c && !b->U1->HasTwoFaces();
                    if (partial) {
                        cut(*a->V0, *b->V1, a, b);
                        cut(*a->V0, *b->U0, a, b);
                        for (auto& s : b->SilEdges) cut(*a->V0, *s, a, b);
                        if (lastOpen) cut(*a->V0, *b->U1, a, b);
                        cut(*a->V1, *b->U0, a, b);
                        for (auto& s : b->SilEdges) cut(*a->V1, *s, a, b);
                        if (lastOpen) cut(*a->V1, *b->U1, a, b);
                        if (i < j) {
                            cut(*a->U0, *b->V0, a, b);
                            cut(*a->U0, *b->V1, a, b);
                        }
                    }
                    cut(*a->U0, *b->U1, a, b);
                    for (auto& s : b->SilEdges) cut(*a->U0, *s, a, b);
                    for (auto& s : a->SilEdges) {
                        if (j != i) {
                            cut(*s, *b->V0, a, b);
                            cut(*s, *b->V1, a, b);
                            cut(*s, *b->U0, a, b);
                        }
                        cut(*s, *b->U1, a, b);
                    }
                }
                if (partial)
                    for (std::size_t k = 0; k < c; ++k) {
                        if (!F[k]->IsVisible) continue;
                        if (a->V0->IsCurved() || k != i) hide(F[k].get(), *a->V0);
                        if (a->V1->IsCurved() || k != i) hide(F[k].get(), *a->V1);
                    }
                for (TPT_WEdge* u : {a->U0, a->U1})
                    if (u->pe) u->pe->ClearHiddenParts(false);
                for (std::size_t k = 0; k < c; ++k)
                    if (F[k]->IsVisible) {
                        hide(F[k].get(), *a->U0);
                        hide(F[k].get(), *a->U1);
                    }
                for (std::size_t k = 0; k < c; ++k)
                    if (k != i && F[k]->IsVisible)
                        for (auto& s : a->SilEdges) hide(F[k].get(), *s);
            }
        }
    }
    for (auto& f : F) {
        f->ClearHiddenParts(true);
        f->SetProcessed(false);
        f->ResetIntersected();
        f->CopyVBParts();
    }
}

void TPG_RevolvedElement::Extents(double tlr, double& Xmin, double& Xmax, double& Zmin, double& Zmax,
                                  TVector3DArray2* contours) const {
    Xmin = Zmin = 1e300;
    Xmax = Zmax = -1e300;
    const TVector3D X = Vector3FTo3D(FX_Axe), Z = Vector3FTo3D(FZ_Axe);
    const bool closed = FProfile1->Closed();
    TVector3D first;
    ForEachCurve([&](const TP_LinearGeometry& C, bool First, bool Last) {
        TVector3DArray pts = C.CalcVertices(tlr, MinTessellationAngle, MaxTessellationAngle, 0);
        for (const TVector3D& p : pts) {
            Xmin = std::min(Xmin, Vec3DDot(p, X));
            Xmax = std::max(Xmax, Vec3DDot(p, X));
            Zmin = std::min(Zmin, Vec3DDot(p, Z));
            Zmax = std::max(Zmax, Vec3DDot(p, Z));
        }
        if (!contours || pts.empty()) return;
        if (First) {
            contours->emplace_back();
            first = pts.front();
        } else {
            pts.erase(pts.begin());
            if (Last && closed && !pts.empty() && Vec3DEqualTol(pts.back(), first, PointTolerance)) pts.pop_back();
        }
        contours->back().insert(contours->back().end(), pts.begin(), pts.end());
    });
}

namespace {

// The bounding box about the axis: corners (relative to the origin) and outward planes,
// by the rows of sweeps (below a quarter, below a half, below three quarters, beyond).
void SweepBox(double theta, double Xmin, double Xmax, double Zmin, double Zmax, const TVector3D& X, const TVector3D& Y,
              const TVector3D& Z, double slack, TVector3DArray& P, TVector3DArray& N, TDoubleArray& Dist) {
    const double c = std::cos(theta), s = std::sin(theta);
    double X0 = -Xmax, Y0 = -Xmax, Y1 = Xmax;
    if (theta < Pi / 2 + slack) {
        X0 = Xmin * c;
        Y0 = 0;
        Y1 = Xmax * s;
    } else if (theta < Pi + slack) {
        X0 = Xmax * c;
        Y0 = 0;
        Y1 = Xmax;
    } else if (theta < 3 * Pi / 2 - ParameterTolerance) {
        X0 = -Xmax;
        Y0 = Xmax * s;
        Y1 = Xmax;
    }
    auto at = [&](double x, double y, double z) {
        return Vec3DAdd(Vec3DAdd(Vec3DScale(X, x), Vec3DScale(Y, y)), Vec3DScale(Z, z));
    };
    P = {at(X0, Y0, Zmin), at(Xmax, Y0, Zmin), at(Xmax, Y1, Zmin), at(X0, Y1, Zmin),
         at(X0, Y0, Zmax), at(Xmax, Y0, Zmax), at(Xmax, Y1, Zmax), at(X0, Y1, Zmax)};
    const bool half = theta < Pi - ParameterTolerance;
    // Below a half turn the end profile's plane through the axis bounds the sector.
    const TVector3D n0 = half ? Vec3DAdd(Vec3DScale(X, -s), Vec3DScale(Y, c)) : Vec3DNegate(X);
    N = {n0, X, Vec3DNegate(Y), Y, Vec3DNegate(Z), Z};
    Dist = {half ? 0 : -Vec3DDot(n0, P[0]),
            -Vec3DDot(X, P[1]),
            half ? 0 : -Vec3DDot(Vec3DNegate(Y), P[0]),
            -Vec3DDot(Y, P[2]),
            -Vec3DDot(Vec3DNegate(Z), P[0]),
            -Vec3DDot(Z, P[4])};
}

}  // namespace

std::unique_ptr<TBoundingObject> TPG_RevolvedElement::GetBoundingObject() const {
    auto bo = std::make_unique<TBoundingObject>(false);
    bo->SetOrigin(FOrigin);
    if (FInvalid || !FProfile1) return bo;
    double Xmin, Xmax, Zmin, Zmax;
    Extents(1.0, Xmin, Xmax, Zmin, Zmax, nullptr);
    if (Xmin > Xmax) return bo;
    SweepBox(FAngle, Xmin, Xmax, Zmin, Zmax, Vector3FTo3D(FX_Axe), Vector3FTo3D(FY_Axe), Vector3FTo3D(FZ_Axe),
             -ParameterTolerance, bo->Points, bo->Normals, bo->Distances);
    return bo;
}

std::unique_ptr<TBoundingMeshObject> TPG_RevolvedElement::GetBoundingMesh(int tlr_type, double tlr,
                                                                          bool bplanes_only) const {
    auto bm = std::make_unique<TBoundingMeshObject>();
    if (FInvalid || !FProfile1) return bm;
    bm->BOType = boRing;
    double Xmin, Xmax, Zmin, Zmax;
    TVector3DArray2 contours;
    Extents(tlr, Xmin, Xmax, Zmin, Zmax, bplanes_only ? nullptr : &contours);
    if (Xmin > Xmax) return bm;
    TVector3DArray P;
    SweepBox(FAngle, Xmin, Xmax, Zmin, Zmax, Vector3FTo3D(FX_Axe), Vector3FTo3D(FY_Axe), Vector3FTo3D(FZ_Axe),
             ParameterTolerance, P, bm->BPNormals, bm->BPDistances);
    for (const TVector3D& p : P) bm->BPoints.push_back(p + FOrigin);
    for (std::size_t k = 0; k < bm->BPNormals.size(); ++k) bm->BPDistances[k] -= Vec3DDot(bm->BPNormals[k], FOrigin);
    bm->ObjPoints = {FOrigin};
    bm->ObjAxes = {Vector3FTo3D(FX_Axe), Vector3FTo3D(FZ_Axe)};
    bm->ObjParameters = {Xmin, Xmax, FAngle};
    if (bplanes_only) return bm;
    double t = tlr;
    if (tlr_type == 1)
        t = tlr * Xmax;
    else if (tlr_type == 2)
        t = Xmax * (1 - std::cos(tlr / 2));
    const double A = Xmax > LengthTolerance ? TessellationStepAngle(t / Xmax, MinTessellationAngle, Pi / 2) : Pi / 2;
    const int n = std::max(static_cast<int>(std::ceil(Round4(FAngle / A))), 2);
    const int rows = IsPartial() ? n + 1 : n;
    TVector3DArray row;
    for (const TVector3DArray& c : contours) {
        row.insert(row.end(), c.begin(), c.end());
        bm->contours_count.push_back(static_cast<int>(c.size()));
    }
    const TVector3D Z = Vec3DNormalize(Vector3FTo3D(FZ_Axe));
    for (int r = 0; r < rows; ++r) {
        const TMatrix4x4D turn = MatRotation(Z, r * FAngle / n);
        for (const TVector3D& p : row) bm->BMPoints.push_back(MatTransformPoint(turn, p) + FOrigin);
    }
    bm->CreateFaces(4, rows, TwoPi - FAngle < AngleTolerance, FProfile1->Closed());
    return bm;
}

}  // namespace cvp
