/*
 * Sweeps a profile curve along one vector, built from the distance and two sideways shifts in the
 * element's frame, and derives from it the faces, areas, meshes, bounds and visible edges. Rebuild
 * is the centre: it copies the caller's profile relative to the origin, makes a second copy at the
 * far end and spans the walls between them. The measuring and meshing methods read those copies
 * plus the extrusion vector, and add the origin back where world coordinates are wanted. Setters
 * that change the shape end in Rebuild, while plain motion moves the frame and the caller's
 * profile together. The caller's profile is borrowed, and the two copies live in the topology and
 * go with it.
 */
#include "engine/solids/PG_ExtrudedElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/brep/PT_ExtrudedSurface.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/geometry/Tessellation.h"
#include "engine/solids/SweepMeshes.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// A closed straight profile whose corners all turn one way about its normal, or a full
// conic; anything else takes the cutting passes.
bool ProfileConvex(const TP_LinearGeometry& p) {
    // An open profile leaves walls that can cover one another from some directions, so it never
    // counts as convex here.
    if (!p.Closed()) return false;
    if (dynamic_cast<const TPG_ConicCurve*>(&p)) return true;
    if (p.Curved() || dynamic_cast<const TP_ComplexLinearGeometry*>(&p)) return p.Convex();
    const TVertexList& v = p.Vertices();
    const std::size_t n = v.size();
    if (n < 3) return false;
    // The cross product of two successive edges, taken along the normal, is positive for a left
    // turn and negative for a right one. A unit square running counterclockwise gives +1 at four
    // corners and passes; an L shape gives one negative corner and fails.
    const TVector3D N = Vector3FTo3D(p.Normal());
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TVector3D a = v[(i + 1) % n] - v[i], b = v[(i + 2) % n] - v[(i + 1) % n];
        const double t = Vec3DDot(Vec3DCross(a, b), N);
        // Collinear edges and repeated vertices give a product near zero. They have no turning
        // sense, so they neither set the sign nor break it.
        if (std::fabs(t) < LengthTolerance) continue;
        const int s = t > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

}  // namespace

TPG_ExtrudedElement::~TPG_ExtrudedElement() = default;

// The frame comes from the two points alone: Z runs from start to end and X is world Z x axis. For
// an axis along +X this gives FX_Axe = (0,1,0) and FY_Axe = (0,0,1). The shifts are not set here,
// and with coinciding points the frame is left as constructed.
std::unique_ptr<TPG_ExtrudedElement> TPG_ExtrudedElement::Create1(TP_LinearGeometry* profile,
                                                                  const TVector3D& startPoint,
                                                                  const TVector3D& endPoint, bool is_solid) {
    auto e = std::make_unique<TPG_ExtrudedElement>();
    e->FDistance = Vec3DDistance(endPoint, startPoint);
    if (e->FDistance > LengthTolerance) {
        e->FZ_Axe = Vec3DNormalizeTo3F(endPoint - startPoint);
        const TVector3F x = Vec3FCross(ZAxis3F, e->FZ_Axe);
        // An axis parallel to world Z makes the cross product vanish; normalizing it would give no
        // usable direction, so world X stands in.
        e->FX_Axe = Vec3FLength(x) < LengthTolerance ? XAxis3F : Vec3FNormalize(x);
        e->FY_Axe = Vec3FCross(e->FZ_Axe, e->FX_Axe);
    }
    e->FProfile = profile;
    e->ApplySolid(is_solid);
    e->FOrigin = startPoint;
    e->FEndPoint = endPoint;
    e->Rebuild();
    return e;
}

// The two directions are normalized but not made perpendicular, so the caller must pass
// perpendicular ones to get an orthonormal frame. A negative dist is kept and extrudes against the
// direction.
std::unique_ptr<TPG_ExtrudedElement> TPG_ExtrudedElement::Create2(TP_LinearGeometry* profile, const TVector3D& origin,
                                                                  const TVector3F& direction, const TVector3F& x_axe,
                                                                  double dist, double dx, double dy, bool is_solid) {
    auto e = std::make_unique<TPG_ExtrudedElement>();
    e->FZ_Axe = Vec3FNormalize(direction);
    e->FX_Axe = Vec3FNormalize(x_axe);
    e->FY_Axe = Vec3FCross(e->FZ_Axe, e->FX_Axe);
    e->FProfile = profile;
    e->ApplySolid(is_solid);
    e->FOrigin = origin;
    e->FDistance = dist;
    e->FDX = dx;
    e->FDY = dy;
    e->Rebuild();
    return e;
}

// The full sweep vector, in world directions. With shifts 3 and 0 and a distance of 4 it is 5
// long, so FDistance is the length along FZ_Axe and not the length of the walls once a shift is
// set.
TVector3D TPG_ExtrudedElement::Extrusion() const {
    return Vector3FTo3D(FX_Axe) * FDX + Vector3FTo3D(FY_Axe) * FDY + Vector3FTo3D(FZ_Axe) * FDistance;
}

// Works only while no profile is set: to replace one, call ClearProfile first, otherwise the call
// does nothing. An open curve clears FSolid, and a closed curve set later does not bring it back.
void TPG_ExtrudedElement::SetProfile(TP_LinearGeometry* Value) {
    if (FProfile || !Value) return;
    FProfile = Value;
    FSolid = Value->Closed() && FSolid;
    Value->SetFill(FSolid);
    Rebuild();
}

// The topology goes first and the pointers after it, because FProfile1 and FProfile2 point at
// edges held there. The caller's curve is only forgotten, not deleted. FInvalid keeps the other
// methods returning empty results until a Rebuild succeeds in Validate.
void TPG_ExtrudedElement::ClearProfile() {
    ClearTopology();
    FProfile = FProfile1 = FProfile2 = nullptr;
    FInvalid = true;
    DropRenderMesh();
}

// Keeps the end point and moves the start. The body is first turned about the old origin and then
// shifted, so the profile follows both steps. The shifts FDX and FDY survive unless the two points
// meet.
void TPG_ExtrudedElement::SetStartPoint(const TVector3D& Value) {
    if (Vec3DEqualTol(Value, FOrigin, LengthTolerance)) return;
    FDistance = Vec3DDistance(Value, FEndPoint);
    if (FDistance < LengthTolerance) {
        // Onto the end point: the origin (and the profile) move there.
        FDX = FDY = 0;
        Translate(Value - FOrigin, false);
    } else {
        // Both the turn and the shift below carry FEndPoint along, so the wanted end is saved
        // first and put back afterwards.
        const TVector3D end = FEndPoint;
        const TVector3F D = Vec3DNormalizeTo3F(FEndPoint - Value);
        if (!Vec3FEqualTol(D, FZ_Axe, AngleTolerance)) OrientZAxe(D);
        Translate(Value - FOrigin, false);
        FEndPoint = end;
    }
    Rebuild();
}

// The origin stays, so only the direction and distance change. FEndPoint is not assigned here:
// Rebuild derives it from the origin, the axis and the distance.
void TPG_ExtrudedElement::SetEndPoint(const TVector3D& Value) {
    if (Vec3DEqualTol(Value, FEndPoint, LengthTolerance)) return;
    FDistance = Vec3DDistance(FOrigin, Value);
    if (FDistance < LengthTolerance) {
        FDX = FDY = 0;
    } else {
        const TVector3F D = Vec3DNormalizeTo3F(Value - FOrigin);
        if (!Vec3FEqualTol(D, FZ_Axe, AngleTolerance)) OrientZAxe(D);
    }
    Rebuild();
}

// A change below the tolerance costs no rebuild. A NaN gets past this test, because comparisons
// with NaN are false, and the Validate call in Rebuild then marks the element invalid; a finite
// value set later is accepted for the same reason and repairs it.
void TPG_ExtrudedElement::SetField(double& f, double v) {
    if (std::fabs(f - v) < LengthTolerance) return;
    f = v;
    Rebuild();
}

void TPG_ExtrudedElement::SetDistance(double a) { SetField(FDistance, a); }
void TPG_ExtrudedElement::SetDeltaX(double a) { SetField(FDX, a); }
void TPG_ExtrudedElement::SetDeltaY(double a) { SetField(FDY, a); }

// Takes the axes as given, without normalizing them, and leaves the profile where it is, unlike
// SetTransformation, which moves it along. With needRebuild false, FEndPoint, the profile copies
// and the faces still describe the old values until Rebuild is called.
void TPG_ExtrudedElement::SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double dist, double dx,
                                  double dy, bool s, bool needRebuild) {
    FOrigin = o;
    FZ_Axe = z;
    FX_Axe = x;
    FY_Axe = Vec3FCross(z, x);
    FDistance = dist;
    FDX = dx;
    FDY = dy;
    ApplySolid(s);
    if (needRebuild) Rebuild();
}

// A zero or negative distance is accepted; only a missing profile, a vanishing axis or a number
// that is not finite makes the element invalid.
void TPG_ExtrudedElement::Validate() {
    FInvalid = !FProfile || Vec3FLength(FZ_Axe) < LengthTolerance || Vec3FLength(FX_Axe) < LengthTolerance ||
               !std::isfinite(FDistance) || !std::isfinite(FDX) || !std::isfinite(FDY);
}

// Returns null for an invalid element, so the result must be tested. The topology is not copied:
// Create2 rebuilds it from the cloned profile and the same frame values.
std::unique_ptr<TP_Geometry> TPG_ExtrudedElement::Clone() const {
    if (FInvalid || !FProfile) return nullptr;
    // The clone's profile belongs to the clone's user, as a profile always does.
    std::unique_ptr<TP_LinearGeometry> p = CloneCurve(*FProfile);
    auto e = Create2(p.release(), FOrigin, FZ_Axe, FX_Axe, FDistance, FDX, FDY, FSolid);
    return e;
}

void TPG_ExtrudedElement::SetOrigin(const TVector3D& Value) {
    if (Vec3DEqualTol(Value, FOrigin, LengthTolerance)) return;
    Translate(Value - FOrigin, false);
}

// No Rebuild is needed, since the profile copies and the faces are relative to the origin. The
// caller's profile is in world coordinates and has to be moved as well, or the next Rebuild would
// put the body in the wrong place.
void TPG_ExtrudedElement::Translate(const TVector3D& value, bool Unconditional) {
    if (!Unconditional && Vec3DLength(value) < LengthTolerance) return;
    // The tolerance test has been made above, so the base class is told to move without a
    // condition.
    TP_3DGeometry::Translate(value, true);
    if (FProfile) FProfile->Translate(value, Unconditional);
    FEndPoint = FEndPoint + value;
}

void TPG_ExtrudedElement::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    // Read before anything is scaled, so that the vector still belongs to the old shape.
    const TVector3D T = Extrusion();
    TP_3DGeometry::Scale(x_scale, y_scale, z_scale, point);
    if (FProfile) FProfile->Scale(x_scale, y_scale, z_scale, point);
    FEndPoint = ScalePoint3D(FEndPoint, point, x_scale, y_scale, z_scale);
    // The extrusion vector scales with the body; the frame stays, so the distance and the
    // offsets become the scaled vector's parts along it (they are what the record keeps).
    const TVector3D S{T.x * x_scale, T.y * y_scale, T.z * z_scale};
    // Solves for the parts of the scaled vector along the frame. With FZ_Axe = (0.707,0,0.707),
    // FX_Axe = (0.707,0,-0.707), no shift and distance 1.414, the vector is (1,0,1). Scaling x by
    // 3 gives (3,0,1), whose parts are FDistance = 2.828 and FDX = 1.414: an uneven scale turns a
    // straight sweep into a shifted one.
    const TVector3D p = MatTransformVector(
        MatInverse(MatFromAxes(Vector3FTo3D(FX_Axe), Vector3FTo3D(FY_Axe), Vector3FTo3D(FZ_Axe))), S);
    // Parts that are not finite, as from a scale factor that is not finite, would make Validate
    // reject the element, so the old values are kept.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    FDX = p.x;
    FDY = p.y;
    FDistance = p.z;
    Rebuild();
}

// One factor for the three axes leaves directions alone, so the shifts and the distance are simply
// multiplied and no split along the frame is needed as in Scale. A negative factor reverses the
// sweep vector, as reflection through a point does.
void TPG_ExtrudedElement::ScaleUniform(double value, const TVector3D& point) {
    TP_3DGeometry::ScaleUniform(value, point);
    if (FProfile) FProfile->ScaleUniform(value, point);
    FEndPoint = ScalePointUniform3D(FEndPoint, point, value);
    FDX *= value;
    FDY *= value;
    FDistance *= value;
}

// The shifts and the distance are coordinates in the frame, so a turn or a move leaves them
// unchanged. A reflection does not, and Mirror corrects for that.
void TPG_ExtrudedElement::Transform(const TMatrix4x4D& mat) {
    TP_3DGeometry::Transform(mat);
    if (FProfile) FProfile->Transform(mat);
    FEndPoint = MatTransformPoint(mat, FEndPoint);
}

// Carries the body with its profile from the present frame to the given one. Vanishing axes are
// refused, and a frame equal to the present one within the tolerance is left alone.
void TPG_ExtrudedElement::SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) {
    if (Vec3FLength(z) < LengthTolerance || Vec3FLength(x) < LengthTolerance) return;
    if (Vec3DEqualTol(orgn, FOrigin, LengthTolerance) && Vec3FEqualTol(z, FZ_Axe, LengthTolerance) &&
        Vec3FEqualTol(x, FX_Axe, LengthTolerance))
        return;
    Transform(MatAlignFrames3F(FOrigin, orgn, FZ_Axe, FX_Axe, z, x));
}

// Turns the body about its origin until FZ_Axe meets the given direction. X is chosen anew by the
// rule of Create1, so a special X direction passed to Create2 is not kept through this call.
void TPG_ExtrudedElement::OrientZAxe(const TVector3F& axe) {
    if (Vec3FLength(axe) < LengthTolerance) return;
    const TVector3F A = Vec3FNormalize(axe);
    if (Vec3FEqualTol(A, FZ_Axe, LengthTolerance)) return;
    const TVector3F x = Vec3FCross(ZAxis3F, A);
    const TVector3F X = Vec3FLength(x) < LengthTolerance ? XAxis3F : Vec3FNormalize(x);
    Transform(
        MatAlignFrames(FOrigin, FOrigin, Vector3FTo3D(FX_Axe), Vector3FTo3D(FZ_Axe), Vector3FTo3D(X), Vector3FTo3D(A)));
}

void TPG_ExtrudedElement::Mirror(const TVector3D& point, const TVector3D& direction) {
    Transform(MatMirror(point, direction));
    // A reflection reverses handedness, while FY_Axe is defined as FZ_Axe x FX_Axe. Mirrored
    // across x = 0, the axes X and Z become -X and Z, whose product is -Y; a shift of 2 along Y,
    // which the mirror leaves in place, must then be stored as -2.
    FDY = -FDY;
}

// Makes the whole topology again from the caller's profile and the frame values. Pointers to edges
// or faces taken before the call must not be used after it.
void TPG_ExtrudedElement::Rebuild() {
    Validate();
    ClearTopology();
    // Cleared before the validity test, so that an invalid element does not keep pointers into the
    // topology just dropped.
    FProfile1 = FProfile2 = nullptr;
    if (FInvalid) {
        DropRenderMesh();
        return;
    }
    // The end of the axis, without the shifts: with FDX or FDY set it is not the point where the
    // origin is swept to.
    FEndPoint = FOrigin + Vector3FTo3D(FZ_Axe) * FDistance;
    const TVector3D T = Extrusion();
    std::unique_ptr<TP_LinearGeometry> p1 = CloneCurve(*FProfile);
    // From here on the copies are relative to the origin. That keeps a later Translate cheap and
    // obliges the mesh methods to add FOrigin.
    p1->Translate(Vec3DNegate(FOrigin), true);
    std::unique_ptr<TP_LinearGeometry> p2 = CloneCurve(*p1);
    p2->Translate(T, true);
    FProfile1 = AddEdge(std::move(p1));
    FProfile2 = AddEdge(std::move(p2));
    FProfile1->SetFill(FSolid);
    FProfile2->SetFill(FSolid);

    // True when a closed profile's normal runs with the sweep. The start cap has to face against
    // the sweep and the end cap along it, so the two caps get opposite flags.
    bool Inv = false;
    if (FProfile1->Closed()) {
        const TVector3F n = FProfile1->Normal();
        Inv = Vec3FSameDirection(Vec3FProjection(n, Vec3DNormalizeTo3F(T)), n, LengthTolerance);
    }
    // The caps are made even for a hollow body, because their loops supply the edges from which
    // the walls are built. They become faces only when the body is solid.
    auto S = std::make_unique<TPT_PlanarFace>(FProfile1, Inv, Topo.WEdges);
    auto E = std::make_unique<TPT_PlanarFace>(FProfile2, !Inv, Topo.WEdges);
    // Plain pointers are kept because the owning ones are empty once a solid's caps have been
    // handed over.
    TPT_PlanarFace* s = S.get();
    TPT_PlanarFace* e = E.get();
    if (FSolid) {
        S->Outward = E->Outward = true;
        // The caps must be added before the walls, start cap first: CalcVisibleEdges finds them at
        // positions 0 and 1 and takes the walls from position 2.
        AddFace(std::move(S));
        AddFace(std::move(E));
    }
    auto side = [&](const TVector3D& P) {
        TP_LinearGeometry* line = AddEdge(std::make_unique<TPG_Line>(P, P + T));
        return Topo.WEdges.NewWEdge(line, 0);
    };
    auto surface = [&](TPT_WEdge* v0, TPT_WEdge* v1, TPT_WEdge* u0, TPT_WEdge* u1) {
        AddFace(std::make_unique<TPT_ExtrudedSurface>(v0, v1, u0, u1, T));
    };
    if (FProfile1->Closed()) {
        bool Rev = Inv;
        for (std::size_t i = 0; i < s->Loops.size() && i < e->Loops.size(); ++i) {
            const TPT_PlanarFace::TLoop& L = s->Loops[i];
            const TPT_PlanarFace::TLoop& R = e->Loops[i];
            const int n = static_cast<int>(L.size()), m = static_cast<int>(R.size());
            // Walls pair the start and end edges one to one, so a loop that is empty or differs in
            // count gets none.
            if (n == 0 || m != n) {
                Rev = !Rev;
                continue;
            }
            // On a loop run backwards an edge begins at its far end, so the corner is taken from
            // there.
            auto at = [&](TPT_WEdge* w) { return Rev ? w->EndPoint() : w->StartPoint(); };
            TPT_WEdge* W0 = side(at(L[0]));
            TPT_WEdge* W1 = W0;
            int curved = 0;
            for (TPT_WEdge* w : L) curved += w->IsCurved() ? 1 : 0;
            // Neighbouring walls share one side line. For four edges the lines are made at corners
            // 0, 3, 2 and 1 and the walls for edges 3, 2, 1 and 0; the last wall takes the first
            // line again, which closes the ring with four lines. The end cap faces the other way,
            // so its loop is read from the opposite end.
            for (int k = n - 1; k >= 0; --k) {
                TPT_WEdge* W2 = nullptr;
                if (k > 0) {
                    W2 = side(at(L[k]));
                } else {
                    W2 = W0;
                    // A single closed curve such as a circle has one wall that meets itself, so
                    // the same line bounds it on both sides and is marked as a seam.
                    if (n == 1 && curved == 1) W0->EType = etSeam;
                }
                surface(L[k], R[m - 1 - k], W1, W2);
                W1 = W2;
            }
            Rev = !Rev;
        }
    } else if (!s->Loops.empty() && !e->Loops.empty()) {
        const TPT_PlanarFace::TLoop& L = s->Loops[0];
        const TPT_PlanarFace::TLoop& R = e->Loops[0];
        const int n = static_cast<int>(L.size());
        if (n > 0 && static_cast<int>(R.size()) == n) {
            // An open profile does not close on itself: three edges give three walls and four side
            // lines, the first and last of which border one wall only.
            TPT_WEdge* W1 = side(L[0]->StartPoint());
            for (int k = 0; k < n; ++k) {
                TPT_WEdge* W2 = side(L[k]->EndPoint());
                surface(L[k], R[n - 1 - k], W1, W2);
                W1 = W2;
            }
        }
    }
    // A surface lets its caps go; the edges stay with the side surfaces.
    S.reset();
    E.reset();
    SetOwner(Owner());
}

// The lateral area is the perimeter of the section across the sweep times the sweep length. A unit
// square swept by (3,0,4) has length 5 and a section of 1 by 0.8, so 3.6 x 5 = 18, the same as its
// walls 5 + 5 + 4 + 4. A solid adds two caps of 1 and gives 20.
double TPG_ExtrudedElement::GetArea(bool only_lateral) const {
    if (FInvalid || !FProfile1) return 0;
    const TVector3D T = Extrusion();
    const double h = Vec3DLength(T);
    // Guards the division below; a body without extent reports zero, caps included.
    if (h < LengthTolerance) return 0;
    // The section across T has the perimeter of every side wall; only its outline is wanted.
    std::unique_ptr<TP_LinearGeometry> P = ProjectCurveToPlane(T * (1 / h), ZeroVector3D, *FProfile1, false, true);
    double lateral = 0;
    if (P) {
        P->Rebuild();
        lateral = P->GetLength() * h;
    }
    if (!FSolid || only_lateral) return lateral;
    return lateral + 2 * FProfile1->GetArea(false);
}

// Base area times the height measured along the profile normal: the unit square swept by (3,0,4)
// holds 1 x 4 = 4, since the sideways part adds nothing. The absolute value makes the sense of the
// normal irrelevant. Both arguments are ignored, and a closed hollow body reports the volume it
// encloses.
double TPG_ExtrudedElement::CalcVolume(double, bool) const {
    if (FInvalid || !FProfile1 || !FProfile1->Closed()) return 0;
    const TVector3D n = Vec3DNormalize(Vector3FTo3D(FProfile1->Normal()));
    return FProfile1->GetArea(false) * std::fabs(Vec3DDot(Extrusion(), n));
}

// Calls f with a curve and two flags, first and last in its contour. The flags are counted per
// contour, so a profile with holes reports several firsts and lasts; a simple profile is both at
// once. A null profile gives no call.
template <class F>
void TPG_ExtrudedElement::ForEachCurve(const TP_LinearGeometry* profile, F f) const {
    if (const auto* c = dynamic_cast<const TP_ComplexLinearGeometry*>(profile)) {
        for (const TContour& contour : c->Contours())
            for (std::size_t j = 0; j < contour.size(); ++j) f(*contour[j], j == 0, j + 1 == contour.size());
    } else if (profile) {
        f(*profile, true, true);
    }
}

// Points are relative to the origin, one list per contour. The repeated closing vertex is dropped
// because users of the lists wrap from the last point to the first themselves and would otherwise
// make a face of zero width.
TVector3DArray2 TPG_ExtrudedElement::CapContours(double tlr, double min_da, double max_da, int sc) const {
    if (const auto* c = dynamic_cast<const TP_ComplexLinearGeometry*>(FProfile1))
        return c->CalcContourVertices(tlr, min_da, max_da, sc);
    TVector3DArray v = FProfile1->CalcVertices(tlr, min_da, max_da, sc);
    // A closed polyline may repeat its first vertex at the end.
    if (v.size() > 1 && Vec3DEqualTol(v.front(), v.back(), LengthTolerance)) v.pop_back();
    return {v};
}

std::shared_ptr<TP_RenderMesh> TPG_ExtrudedElement::PrepareRenderMesh(TVOManager& rdm, int SLOD, double tlr,
                                                                      double min_da, double max_da,
                                                                      bool external_store) {
    if (FInvalid || !FProfile1) {
        // A mesh meant for an external store is not the kept one, so the kept mesh is dropped only
        // for a call on the element's own behalf.
        if (!external_store) DropRenderMesh();
        return nullptr;
    }
    SLOD = std::max(SLOD, 4);
    auto mesh = AcquireRenderMesh(external_store);
    // The vertices stay relative to the origin, and the matrix places them.
    mesh->tm = MatTranslation(FOrigin);
    // A solid has a closed profile and both caps.
    mesh->closed = FSolid;
    const TVector3D T = Extrusion();
    const bool shaded = rdm.rms.Contains(rmShaded), wire = rdm.rms.Contains(rmWireframe);
    // The walls face outwards whatever the winding of a closed profile about the extrusion.
    TVector3F N = FProfile1->Normal();
    // A straight open profile may have no normal; the axis then stands in.
    if (Vec3FLength(N) < PointTolerance) N = FZ_Axe;
    // Only a closed profile has an outside. When its normal runs against the sweep, edge x sweep
    // points inwards, so normals and winding are both reversed, and N is negated to run with the
    // sweep for the caps.
    const bool turned = FProfile1->Closed() && Vec3DDot(Vector3FTo3D(N), T) < 0;
    const float sense = turned ? -1.0f : 1.0f;
    if (turned) N = Vec3FNegate(N);
    // Puts the far points after the near ones, so that point k has its partner at n + k. The index
    // lists below rely on this layout.
    auto pair = [&T](TVector3DSpan pts) {
        TVector3DArray v(pts.begin(), pts.end());
        v.reserve(pts.size() * 2);
        for (const TVector3D& p : pts) v.push_back(p + T);
        return v;
    };
    auto seq = [](std::uint32_t from, std::uint32_t n, bool close) {
        std::vector<std::uint32_t> r;
        for (std::uint32_t k = 0; k < n; ++k) r.push_back(from + k);
        if (close && n > 0) r.push_back(from);
        return r;
    };
    ForEachCurve(FProfile1, [&](const TP_LinearGeometry& C, bool, bool Last) {
        if (const auto* conic = dynamic_cast<const TPG_ConicCurve*>(&C)) {
            const bool closed = C.Closed();
            TVector3DArray pts;
            if (closed) {
                pts = C.CalcVertices(tlr, min_da, max_da, SLOD);
            } else {
                // SLOD counts segments for a full turn, and an arc gets its share: a quarter turn
                // at SLOD 32 gives 8 + 1 = 9 points, hence 8 segments. A very short arc rounds to
                // none and is held at one.
                const int q =
                    static_cast<int>(std::nearbyint((conic->EndAngle() - conic->StartAngle()) / (TwoPi / SLOD))) + 1;
                pts = C.CalcVertices(tlr, min_da, max_da, std::max(q - 1, 1));
            }
            const auto q = static_cast<std::uint32_t>(pts.size());
            if (q < 2) return;
            const TVector3DArray band = pair(pts);
            const ISimpleArray va = IndividualFloats(rdm, satVertex, PointFloats(band));
            if (shaded) {
                TVector3FArray tan = C.CalcTangents(SLOD);
                // The loop below reads one tangent per point, so a shorter list is filled with its
                // last tangent, or with the X axis if it is empty.
                tan.resize(q, tan.empty() ? XAxis3F : tan.back());
                TVector3FArray nrm(2 * q);
                const TVector3F t3 = Vector3DTo3F(T);
                // Tangent x sweep points outwards for a curve running counterclockwise about the
                // sweep: at (1,0,0) the tangent (0,1,0) and a sweep along +Z give (1,0,0). Both
                // ends of a generator share this normal.
                for (std::uint32_t k = 0; k < q; ++k)
                    nrm[k] = nrm[q + k] = Vec3FScale(Vec3FNormalize(Vec3FCross(tan[k], t3)), sense);
                std::vector<std::uint32_t> idx;
                // The strip alternates far and near points, which makes its first triangle face
                // along the normals above. A closed curve needs the first pair again at the end to
                // fill the last segment.
                for (std::uint32_t k = 0; k < q; ++k) idx.insert(idx.end(), {q + k, k});
                if (closed) idx.insert(idx.end(), {q, 0});
                if (turned) idx = ReversedWinding(GL_TRIANGLE_STRIP, idx);
                AddRenderPrimitive(*mesh, rmShaded, GL_TRIANGLE_STRIP, va,
                                   IndividualFloats(rdm, satNormal, VectorFloats(nrm)), IndividualIndices(rdm, idx));
            }
            if (wire) {
                AddRenderPrimitive(*mesh, rmWireframe, GL_LINE_STRIP, va, nullptr,
                                   IndividualIndices(rdm, seq(0, q, closed)));
                AddRenderPrimitive(*mesh, rmWireframe, GL_LINE_STRIP, va, nullptr,
                                   IndividualIndices(rdm, seq(q, q, closed)));
                // Generator lines at quarter turns from the start angle (and at the end of
                // the last arc of an open contour).
                const double sweep = (conic->EndAngle() - conic->StartAngle());
                // The slack keeps an exact quarter turn from falling just under 1 and losing its
                // line. An arc of 100 degrees gives l = 1, so lines at 0 and 90, and one more at
                // 100 if it ends an open contour; elsewhere the next curve draws that line as its
                // own start.
                const int l = static_cast<int>(std::floor(sweep * 2 / Pi + RoundingSlack));
                TVector3DArray g;
                for (int k = 0; k <= l; ++k) g.push_back(conic->AngleToPoint(conic->StartAngle() + k * Pi / 2));
                if (Last && !closed && sweep - l * Pi / 2 > ParameterTolerance)
                    g.push_back(conic->AngleToPoint(conic->EndAngle()));
                const auto c = static_cast<std::uint32_t>(g.size());
                std::vector<std::uint32_t> idx;
                for (std::uint32_t k = 0; k < c; ++k) idx.insert(idx.end(), {c + k, k});
                AddRenderPrimitive(*mesh, rmWireframe, GL_LINES, IndividualFloats(rdm, satVertex, PointFloats(pair(g))),
                                   nullptr, IndividualIndices(rdm, idx));
            }
            return;
        }
        const TVertexList& V = C.Vertices();
        const int q = static_cast<int>(V.size());
        if (q < 2) return;
        const bool closed = C.Closed();
        if (wire) {
            const ISimpleArray va = IndividualFloats(rdm, satVertex, PointFloats(pair(V)));
            const auto uq = static_cast<std::uint32_t>(q);
            AddRenderPrimitive(*mesh, rmWireframe, GL_LINE_STRIP, va, nullptr,
                               IndividualIndices(rdm, seq(0, uq, closed)));
            AddRenderPrimitive(*mesh, rmWireframe, GL_LINE_STRIP, va, nullptr,
                               IndividualIndices(rdm, seq(uq, uq, closed)));
        }
        const int segs = closed ? q : q - 1;
        for (int k = 0; k < segs; ++k) {
            const TVector3D P0 = V[k], P1 = V[(k + 1) % q];
            // Each segment has four vertices of its own, so that its normal stays flat and does
            // not blend into the neighbour's.
            const TVector3DArray quad = {P0, P1, P0 + T, P1 + T};
            const ISimpleArray va = IndividualFloats(rdm, satVertex, PointFloats(quad));
            if (shaded) {
                const TVector3F n = Vec3FScale(Vec3DNormalizeTo3F(Vec3DCross(P1 - P0, T)), sense);
                // Swapping the near and far index in each pair reverses the triangles to match the
                // reversed normal.
                AddRenderPrimitive(*mesh, rmShaded, GL_TRIANGLE_STRIP, va,
                                   IndividualFloats(rdm, satNormal, VectorFloats(TVector3FArray(4, n))),
                                   IndividualIndices(rdm, turned ? std::vector<std::uint32_t>{0, 2, 1, 3}
                                                                 : std::vector<std::uint32_t>{2, 0, 3, 1}));
            }
            if (wire) {
                // A segment draws only the line at its start, since the line at its end is the
                // start of the next one. The last segment of an open contour has no successor and
                // draws both.
                std::vector<std::uint32_t> idx = {2, 0};
                if (!closed && Last && k == segs - 1) idx.insert(idx.end(), {3, 1});
                AddRenderPrimitive(*mesh, rmWireframe, GL_LINES, va, nullptr, IndividualIndices(rdm, idx));
            }
        }
    });
    if (FSolid && shaded) {
        // N runs with the sweep for a solid by now, so the near cap faces along -N and the far cap
        // along N.
        AddSweepCaps(*mesh, rdm, CapContours(tlr, min_da, max_da, SLOD), Vec3FNegate(N), N,
                     [&T](const TVector3D& p) { return p + T; });
    }
    return mesh;
}

// With pf_mode the walls, and the caps of a solid, go into one mesh. Otherwise a solid gives one
// mesh for its caps and each profile curve a mesh of its own for its walls. A hollow body without
// pf_mode has no cap mesh.
TAcadMeshList TPG_ExtrudedElement::CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const {
    TAcadMeshList out;
    if (FInvalid || !FProfile1) return out;
    const TVector3D T = Extrusion();
    if (FSolid || pf_mode) {
        const TVector3DArray2 contours = CapContours(tlr, min_da, max_da, 0);
        auto m = std::make_unique<TPG_AcadMesh>(true);
        for (const TVector3DArray& c : contours) m->Vertices.insert(m->Vertices.end(), c.begin(), c.end());
        const auto n = static_cast<std::intptr_t>(m->Vertices.size());
        // The far points follow the n near ones, so an index becomes its partner on the far end by
        // adding n.
        for (std::intptr_t k = 0; k < n; ++k) m->Vertices.push_back(m->Vertices[k] + T);
        if (pf_mode) {
            std::intptr_t s = 0;
            const bool closed = FProfile1->Closed();
            for (const TVector3DArray& c : contours) {
                const auto cm = static_cast<std::intptr_t>(c.size());
                const std::intptr_t faces = closed ? cm : cm - 1;
                for (std::intptr_t k = 0; k < faces; ++k) {
                    const std::intptr_t k1 = (k + 1) % cm;
                    // Face indices count from 1. For one contour of four points the last face, k =
                    // 3, wraps to k1 = 0 and becomes 4, 1, 5, 8. The offset s skips the points of
                    // the contours before this one.
                    m->Indices.insert(m->Indices.end(), {s + k + 1, s + k1 + 1, n + s + k1 + 1, n + s + k + 1});
                }
                s += cm;
            }
        }
        if (FSolid) {
            TNativeIntArray cap;
            TessellateContours(cap, contours);
            m->Indices.insert(m->Indices.end(), cap.begin(), cap.end());
            // Both ends have the same points in the same order, so the near cap's division serves
            // for the far cap too.
            for (std::intptr_t v : cap) m->Indices.push_back(v + n);
        }
        for (TVector3D& v : m->Vertices) v = v + FOrigin;
        out.push_back(std::move(m));
    }
    if (!pf_mode) {
        ForEachCurve(FProfile1, [&](const TP_LinearGeometry& C, bool, bool) {
            auto m = std::make_unique<TPG_AcadMesh>(!C.Curved());
            TVector3DArray pts = C.CalcVertices(tlr, min_da, max_da, 0);
            // A closed curved curve repeats its first column so that the grid closes.
            if (C.Curved() && C.Closed() && !pts.empty()) pts.push_back(pts.front());
            const auto n = static_cast<std::intptr_t>(pts.size());
            m->Vertices = pts;
            for (const TVector3D& p : pts) m->Vertices.push_back(p + T);
            if (C.Curved()) {
                // A curved wall is a grid of two rows, near and far, and needs no index list; a
                // straight one is written as separate four-sided faces.
                m->RowsNumber = 2;
                m->ColumnsNumber = static_cast<int>(n);
            } else {
                const std::intptr_t faces = C.Closed() ? n : n - 1;
                for (std::intptr_t d = 0; d < faces; ++d) {
                    const std::intptr_t d1 = (d + 1) % n;
                    m->Indices.insert(m->Indices.end(), {d + 1, d1 + 1, n + d1 + 1, n + d + 1});
                }
            }
            for (TVector3D& v : m->Vertices) v = v + FOrigin;
            out.push_back(std::move(m));
        });
    }
    return out;
}

// Handles three views: along the sweep, across the axis, and any other. In each the faces are
// first projected; walls of a profile that is not convex can cover one another and, except along
// the sweep, get extra passes that cut and hide their edges pairwise.
void TPG_ExtrudedElement::CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) {
    if (FInvalid || Topo.Faces.empty()) return;
    auto& F = Topo.Faces;
    // Skips a solid's caps, which Rebuild puts first. The cast in S is valid only from this
    // position on, where the walls are.
    const std::size_t f0 = FSolid ? 2 : 0, c = F.size();
    auto S = [&F](std::size_t i) { return static_cast<TPT_RegularSurface*>(F[i].get()); };
    const TVector3D p = SnapToAxes(ViewDir, Tol);
    const TVector3D d = Vec3DNormalize(Extrusion());
    // Every pass starts from fresh projections.
    for (int i = 0; i < Topo.WEdges.Count(); ++i) Topo.WEdges[i]->pe = std::make_unique<TEdge2D>();
    for (auto& f : F) {
        f->SilEdges.clear();
        f->IsVisible = false;
    }
    // True when the face has the edge as its own border. Such a pair meets along the edge itself,
    // so it is left out of the tests below.
    auto borders = [](const TPT_WEdge* e, const TPT_Face* f) { return e->LFace == f || e->RFace == f; };
    auto cut = [&p](TPT_Edge& a, TPT_Edge& b, TPT_Face* fa, TPT_Face* fb) {
        if (a.pe && b.pe) CutVisibleEdgeProjections(a, b, fa, fb, p, false);
    };
    auto hide = [&p](TPT_Face* by, TPT_Edge& e) {
        if (e.pe) by->HideEdge(e, p, true);
    };
    const bool alongAxis = Vec3DParallel(p, d, Tol);
    if (alongAxis) {
        // Walls are seen edge-on here, so only one profile outline shows: the start curve when
        // looking along the sweep, the end curve when looking against it. For a solid the cap at
        // that end is the visible face.
        const bool same = Vec3DDot(p, d) > 0;
        for (std::size_t i = f0; i < c; ++i) {
            TPT_RegularSurface* s = S(i);
            if (!FSolid) s->IsVisible = true;
            s->CreateProjections();
            s->Project(ViewTM);
            TPT_WEdge* v = same ? s->V0 : s->V1;
            if (v->pe) v->pe->SetVisible();
        }
        if (FSolid) {
            TPT_Face* cap = F[same ? 0 : 1].get();
            cap->IsVisible = true;
            cap->CreateProjections();
            cap->Project(ViewTM);
        }
    } else if (std::fabs(Vec3DDot(p, Vector3FTo3D(FZ_Axe))) < LengthTolerance) {
        for (std::size_t i = f0; i < c; ++i) {
            F[i]->CalcVisibility(p, true, Tol);
            F[i]->Project(ViewTM);
        }
        if (FSolid) {
            // Seen across the axis, the rims of holes lie within the line of the cap and are
            // hidden. This relies on Rebuild adding the outer loop's walls first, one per edge:
            // for a rectangle with a round hole, faces 2 to 5 are the outer walls and face 6 is
            // the hole.
            const auto* cap = static_cast<const TPT_PlanarFace*>(F[0].get());
            const std::size_t outer = cap->Loops.empty() ? 0 : cap->Loops[0].size();
            for (std::size_t i = f0 + outer; i < c; ++i) {
                if (S(i)->V0->pe) S(i)->V0->pe->SetHide();
                if (S(i)->V1->pe) S(i)->V1->pe->SetHide();
            }
        }
        if (!ProfileConvex(*FProfile1)) {
            for (auto& f : F) f->SetProcessed(false);
            for (std::size_t i = f0; i + 1 < c; ++i)
                for (std::size_t j = i + 1; j < c; ++j) {
                    TPT_RegularSurface *a = S(i), *b = S(j);
                    if (!borders(b->U1, a)) cut(*a->V0, *b->U1, a, b);
                    for (auto& sil : b->SilEdges) cut(*a->V0, *sil, a, b);
                    if (!borders(a->U0, b)) cut(*a->U0, *b->V0, a, b);
                    for (auto& sil : a->SilEdges) cut(*sil, *b->V0, a, b);
                }
        }
    } else {
        for (auto& f : F) {
            f->CalcVisibility(p, FSolid, Tol);
            f->Project(ViewTM);
        }
        if (FSolid)
            for (auto& f : F) {
                f->ClearHiddenParts(true);
                f->SetProcessed(false);
            }
        if (!ProfileConvex(*FProfile1)) {
            for (auto& f : F) f->SetProcessed(false);
            // The sign tells which end is farther along the view direction; it selects the rim to
            // be tested below.
            const double toward = Vec3DDot(p, Vec3DProjection(Vector3FTo3D(FZ_Axe), d));
            for (std::size_t i = f0; i < c; ++i) {
                TPT_RegularSurface* a = S(i);
                if (a->V0->IsCurved()) {
                    // A curved wall can pass in front of its own edges, so its rims are also cut
                    // against the wall itself; flat walls skip this.
                    cut(*a->V0, *a->V1, a, a);
                    cut(*a->V0, *a->U0, a, a);
                    cut(*a->V0, *a->U1, a, a);
                    if (a->V0->pe && !a->V0->pe->Intersected) hide(a, *a->V0);
                    cut(*a->V1, *a->U0, a, a);
                    cut(*a->V1, *a->U1, a, a);
                    if (a->V1->pe && !a->V1->pe->Intersected) hide(a, *a->V1);
                }
                for (std::size_t j = i + 1; j < c; ++j) {
                    TPT_RegularSurface* b = S(j);
                    cut(*a->V0, *b->V1, a, b);
                    if (!borders(b->U1, a)) cut(*a->V0, *b->U1, a, b);
                    for (auto& sil : b->SilEdges) cut(*a->V0, *sil, a, b);
                    cut(*a->V1, *b->V0, a, b);
                    if (!borders(b->U1, a)) cut(*a->V1, *b->U1, a, b);
                    for (auto& sil : b->SilEdges) cut(*a->V1, *sil, a, b);
                    cut(*a->U0, *b->V0, a, b);
                    if (!borders(a->U0, b)) cut(*a->U0, *b->V1, a, b);
                    for (auto& sil : a->SilEdges) {
                        cut(*sil, *b->V0, a, b);
                        cut(*sil, *b->V1, a, b);
                    }
                }
                // The rim farther along the view is the one that other walls can cover. It is
                // tested as a whole only if no cut crossed it.
                TPT_WEdge* rim = toward < LengthTolerance ? a->V0 : a->V1;
                if (rim->pe && !rim->pe->Intersected)
                    for (std::size_t k = 0; k < c; ++k)
                        if (k != i && F[k]->IsVisible) hide(F[k].get(), *rim);
                for (std::size_t k = 0; k < c; ++k) {
                    if (!F[k]->IsVisible) continue;
                    // Only U0 is tested, because in a closed loop the U1 of a wall is the U0 of
                    // the next one.
                    if (!borders(a->U0, F[k].get())) hide(F[k].get(), *a->U0);
                    if (k != i)
                        for (auto& sil : a->SilEdges) hide(F[k].get(), *sil);
                }
            }
        }
    }
    for (auto& f : F) {
        f->ClearHiddenParts(true);
        f->SetProcessed(false);
        f->ResetIntersected();
        f->CopyVBParts();
    }
    if (alongAxis || std::fabs(Vec3FDot(FProfile1->Normal(), Vector3DTo3F(p))) < Tol)
        for (std::size_t i = f0; i < c; ++i) {
            TPT_RegularSurface* s = S(i);
            for (TPT_WEdge* e : {s->V0, s->V1, s->U0})
                if (e->pe) e->pe->EnableParts = e->pe->VisibleParts;
            // The last wall's U1 is no later wall's U0, so on an open profile it would be missed
            // without this step.
            if (i + 1 == c && s->U1->pe) s->U1->pe->EnableParts = s->U1->pe->VisibleParts;
        }
}

// D is the sweep direction, N5 the normal of the profile plane and A, B two directions in that
// plane. For a level profile swept by (3,0,4), D is (0.6,0,0.8) while N5 stays (0,0,1), so the box
// leans with the body. Without shifts D is the axis itself, which also covers a zero distance.
void TPG_ExtrudedElement::BoundingFrame(TVector3D& D, TVector3D& N5, TVector3D& A, TVector3D& B) const {
    const TVector3D T = Extrusion();
    D = std::fabs(FDX) < LengthTolerance && std::fabs(FDY) < LengthTolerance ? Vector3FTo3D(FZ_Axe) : Vec3DNormalize(T);
    N5 = D;
    if (FProfile1->Planar() && Vec3FLength(FProfile1->Normal()) > LengthTolerance) {
        const TVector3D pr = Vec3DProjection(Vector3FTo3D(FProfile1->Normal()), D);
        // A vanishing projection means that the sweep lies in the profile plane; N5 then remains
        // the sweep direction.
        if (Vec3DLength(pr) > LengthTolerance) N5 = Vec3DNormalize(pr);
    }
    A = Vec3DNormalize(Vec3DProjectOnPlane(Vector3FTo3D(FX_Axe), N5));
    B = Vec3DNormalize(Vec3DProjectOnPlane(Vector3FTo3D(FY_Axe), N5));
}

// Points and planes are relative to the origin, which is stored separately. An invalid or empty
// profile returns an object without points, and GetBoundingMesh checks for that.
std::unique_ptr<TBoundingObject> TPG_ExtrudedElement::GetBoundingObject() const {
    auto bo = std::make_unique<TBoundingObject>(false);
    bo->SetOrigin(FOrigin);
    if (FInvalid || !FProfile1) return bo;
    TVector3D D, N5, A, B;
    BoundingFrame(D, N5, A, B);
    constexpr double big = std::numeric_limits<double>::max();
    double minA = big, maxA = -big, minB = big, maxB = -big, minC = big;
    ForEachCurve(FProfile1, [&](const TP_LinearGeometry& C, bool, bool) {
        for (const TVector3D& q : C.CalcVertices(1.0, MinTessellationAngle, MaxTessellationAngle, 0)) {
            minA = std::min(minA, Vec3DDot(q, A));
            maxA = std::max(maxA, Vec3DDot(q, A));
            minB = std::min(minB, Vec3DDot(q, B));
            maxB = std::max(maxB, Vec3DDot(q, B));
            minC = std::min(minC, Vec3DDot(q, N5));
        }
    });
    // No point was sampled, so the extents still hold their starting values.
    if (minA > maxA) return bo;
    const TVector3D T = Extrusion();
    // The prism's base lies in the profile plane; D carries it along T.
    const TVector3D P0 = A * minA + B * minB + N5 * minC;
    const TVector3D P1 = P0 + A * (maxA - minA), P2 = P1 + B * (maxB - minB);
    const TVector3D P3 = P0 + B * (maxB - minB);
    // Corners 0 to 3 lie on the near end and 4 to 7 are the same corners swept, so 0 and 6 are
    // opposite and between them touch the six planes.
    bo->Points = {P0, P1, P2, P3, P0 + T, P1 + T, P2 + T, P3 + T};
    // Both normals are perpendicular to D, so the side planes run along the sweep and lean with
    // it.
    const TVector3D n1 = Vec3DNormalize(Vec3DCross(B, D)), n3 = Vec3DNormalize(Vec3DCross(D, A));
    // Outward whatever the sense of T along the profile normal.
    const double sense = Vec3DDot(T, N5) < 0 ? -1 : 1;
    const TVector3D n5 = N5 * sense;
    bo->Normals = {Vec3DNegate(n1), n1, Vec3DNegate(n3), n3, Vec3DNegate(n5), n5};
    bo->Distances.assign(6, 0);
    for (std::size_t k = 0; k < 6; ++k) {
        const TVector3D& ref = (k % 2 == 0) == (sense > 0 || k < 4) ? bo->Points[0] : bo->Points[6];
        // A plane is held as n.x + d = 0, with negative values inside the box.
        bo->Distances[k] = -Vec3DDot(bo->Normals[k], ref);
    }
    // The side planes: fix any normal that points into the box.
    const TVector3D mid = (bo->Points[0] + bo->Points[6]) * 0.5;
    for (std::size_t k = 0; k < 4; ++k)
        if (Vec3DDot(bo->Normals[k], mid) + bo->Distances[k] > 0) {
            bo->Normals[k] = Vec3DNegate(bo->Normals[k]);
            bo->Distances[k] = -Vec3DDot(bo->Normals[k], k % 2 == 0 ? bo->Points[0] : bo->Points[6]);
        }
    return bo;
}

// Turns the bounding box into world coordinates and adds the sampled contours of both ends. With
// bplanes_only it stops after the box, before any curve is sampled for the contours.
std::unique_ptr<TBoundingMeshObject> TPG_ExtrudedElement::GetBoundingMesh(int, double tlr, bool bplanes_only) const {
    auto bm = std::make_unique<TBoundingMeshObject>();
    if (FInvalid || !FProfile1) return bm;
    const TVector3D T = Extrusion();
    bool Fw = true;
    if (FProfile1->Closed()) {
        const TVector3F n = FProfile1->Normal();
        Fw = Vec3FSameDirection(Vec3FProjection(n, Vec3DNormalizeTo3F(T)), n, LengthTolerance);
    }
    bm->BOType = boBox;
    const std::unique_ptr<TBoundingObject> bo = GetBoundingObject();
    if (bo->Points.size() != 8) return bm;
    for (std::size_t k = 0; k < 8; ++k) bm->BPoints.push_back(bo->Points[k] + FOrigin);
    bm->BPNormals = bo->Normals;
    bm->BPDistances.assign(6, 0);
    // Moving a plane by the origin lowers d by n.origin: the plane x = 2 has d = -2, and with the
    // origin at x = 10 it becomes -12, which is x = 12.
    for (std::size_t k = 0; k < 6; ++k) bm->BPDistances[k] = bo->Distances[k] - Vec3DDot(bm->BPNormals[k], FOrigin);
    bm->ObjPoints = {FOrigin, FOrigin + (Vector3FTo3D(FZ_Axe) * FDistance)};
    bm->ObjParameters = {FDistance};
    if (bplanes_only) return bm;
    const bool closed = FProfile1->Closed();
    TVector3D first;
    ForEachCurve(FProfile1, [&](const TP_LinearGeometry& C, bool First, bool Last) {
        TVector3DArray pts = C.CalcVertices(tlr, MinTessellationAngle, MaxTessellationAngle, 0);
        if (pts.empty()) return;
        if (First) {
            bm->contours_count.push_back(0);
            first = pts.front();
        } else {
            pts.erase(pts.begin());  // the previous curve's last point
            if (Last && closed && !pts.empty() && Vec3DEqualTol(pts.back(), first, PointTolerance)) pts.pop_back();
        }
        // Against the profile normal a contour is taken backwards.
        if (!Fw) std::reverse(pts.begin(), pts.end());
        // Start of the current contour in the point list. Reversed pieces must go in there and not
        // at the end: pieces a b c and d e become c b a, then e d c b a, which is the whole
        // contour backwards.
        const auto at = bm->BMPoints.size() - static_cast<std::size_t>(bm->contours_count.back());
        bm->BMPoints.insert(Fw ? bm->BMPoints.end() : bm->BMPoints.begin() + static_cast<std::ptrdiff_t>(at),
                            pts.begin(), pts.end());
        bm->contours_count.back() += static_cast<int>(pts.size());
    });
    const std::size_t t = bm->BMPoints.size();
    for (std::size_t k = 0; k < t; ++k) bm->BMPoints[k] = bm->BMPoints[k] + FOrigin;
    // The count t is taken before the loop, since the list grows while the swept copies are
    // appended. The near contours all come first, the far ones after them in the same order.
    for (std::size_t k = 0; k < t; ++k) bm->BMPoints.push_back(bm->BMPoints[k] + T);
    bm->CreateFaces(4, 2, false, closed);
    return bm;
}

}  // namespace cvp
