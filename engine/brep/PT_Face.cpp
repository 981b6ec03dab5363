/*
 * Supplies the base behaviour of faces and the two tests that place one face against a plane or an
 * axis. Operations that depend on the surface kind throw until a subclass overrides them, while
 * moves and projection updates work here on the rules, silhouettes and whatever edges
 * ForEachBoundaryEdge yields. ClassifyFaceToPlane and ClassifyFaceToAxis switch on the other
 * face's SType, try exact tests on planes, radii and axes first, and fall back on bounding boxes.
 */
#include "engine/brep/PT_Face.h"

#include "engine/brep/PT_PlanarFace.h"
#include "engine/brep/PT_RegularSurface.h"
#include "engine/brep/PT_RevolvedSurface.h"
#include "engine/brep/PT_SphericalSurface.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"

#include <algorithm>
#include <cmath>

namespace cvp {

// Always throws, which is why the stubs below that have a return type contain no return statement.
void TPT_Face::Abstract(const char* operation) const {
    throw EAbstractError(std::string("Abstract face operation: ") + operation);
}

TRange3D TPT_Face::CalcRange() { Abstract("CalcRange"); }
TRange3D TPT_Face::CalcRealRange(const TMatrix4x4D&, const TRange3D&) { Abstract("CalcRealRange"); }
double TPT_Face::GetArea() const { Abstract("GetArea"); }
TEdgeFrame TPT_Face::CalcEdgeFrame(const TPT_Edge&, double, const TVector3F&) const { Abstract("CalcEdgeFrame"); }
bool TPT_Face::IsFacing(const TPT_Face&, bool, bool) const { Abstract("IsFacing"); }
TBOIntersectionStatus TPT_Face::ClassifyFace(const TPT_Face&) const { Abstract("ClassifyFace"); }
TRange3D TPT_Face::GetProjectedRange() const { Abstract("GetProjectedRange"); }
void TPT_Face::IntersectRay(TRaySurfaceIntersection&, const TVector3D&, const TVector3D&, bool, bool) const {
    Abstract("IntersectRay");
}
TVector3DArray TPT_Face::CalcVertices(double, double, double) const { Abstract("CalcVertices"); }
bool TPT_Face::IsEdgePointHidden(const TPT_Edge&, const TVector3D&, const TVector3D&, double, bool) const {
    Abstract("IsEdgePointHidden");
}
void TPT_Face::IntersectCurve(TP_Geometry*, int, TParametricObjectList&) const { Abstract("IntersectCurve"); }
void TPT_Face::IntersectEdge(TPT_Edge&, bool) const { Abstract("IntersectEdge"); }
void TPT_Face::CutEdge(TPT_Edge&, TPT_Face*, const TVector3D&) { Abstract("CutEdge"); }
void TPT_Face::HideEdge(TPT_Edge&, const TVector3D&, bool) const { Abstract("HideEdge"); }
void TPT_Face::ClearEdges() { Abstract("ClearEdges"); }
void TPT_Face::CalcSegments(double) { Abstract("CalcSegments"); }
void TPT_Face::Draw(double) const { Abstract("Draw"); }
void TPT_Face::AddEdge(TPT_WEdge*, bool, bool) { Abstract("AddEdge"); }
void TPT_Face::RemoveEdge(TPT_WEdge*) { Abstract("RemoveEdge"); }
void TPT_Face::CreateProjections() { Abstract("CreateProjections"); }
void TPT_Face::Project(const TMatrix4x4D&) { Abstract("Project"); }
int TPT_Face::GetContoursCount() const { Abstract("GetContoursCount"); }
int TPT_Face::GetContourCount(int) const { Abstract("GetContourCount"); }
TPT_WEdge* TPT_Face::GetEdge(int, int) const { Abstract("GetEdge"); }
TSurfaceData TPT_Face::GetSurfaceData(double, double) const { Abstract("GetSurfaceData"); }

// The default for faces without curvature. K is cleared so that the caller does not go on with a
// vector from an earlier edge.
double TPT_Face::CalcCurvature(const TPT_Edge&, double, const TVector3F&, TVector3F& K) const {
    K = {};
    return 0;
}

// Moves the rules, the bounding box and the silhouettes together. Boundary edges are not touched
// here, as they can belong to two faces and would be shifted twice.
void TPT_Face::Translate(const TVector3D& V) {
    for (auto& r : Rules) r->Translate(V, false);
    Range3DTranslate(rng, V);
    for (auto& s : SilEdges) s->GObj->Translate(V, false);
}

void TPT_Face::ScaleUniform(double Factor, const TVector3D& Center) {
    for (auto& r : Rules) r->ScaleUniform(Factor, Center);
}

// Changes the rules alone; unlike Translate, it leaves rng and the silhouettes as they are.
// Subclasses extend it for their own cached data.
void TPT_Face::Transform(const TMatrix4x4D& M) {
    for (auto& r : Rules) r->Transform(M);
}

// Yields nothing by default, so for a face without an override the walkers below reach just its
// silhouettes.
void TPT_Face::ForEachBoundaryEdge(const std::function<void(TPT_WEdge&)>&) const {}

// The flag sits on the edge, which a neighbouring face may share, so setting it through one face
// is seen by the other. Visibility code reads it to leave finished edges alone.
void TPT_Face::SetProcessed(bool Value) {
    ForEachBoundaryEdge([&](TPT_WEdge& e) { e.Processed = Value; });
    for (auto& s : SilEdges) s->Processed = Value;
}

// The common walk behind the projection updates below. Edges without a projection are skipped, so
// the callbacks can take a reference.
void TPT_Face::ForEachProjection(const std::function<void(TEdge2D&)>& f) const {
    ForEachBoundaryEdge([&](TPT_WEdge& e) {
        if (e.pe) f(*e.pe);
    });
    for (auto& s : SilEdges)
        if (s->pe) f(*s->pe);
}

void TPT_Face::ClearHiddenParts(bool JoinCuts) {
    ForEachProjection([&](TEdge2D& p) { p.ClearHiddenParts(JoinCuts); });
}

void TPT_Face::ResetIntersected() {
    ForEachProjection([](TEdge2D& p) { p.Intersected = false; });
}

void TPT_Face::CopyEnableParts() {
    ForEachProjection([](TEdge2D& p) { p.CopyEnableParts(); });
}

void TPT_Face::CopyVBParts() {
    ForEachProjection([](TEdge2D& p) { p.CopyVBParts(); });
}

// Places Other against the plane through P0 with normal N, where Range is the box of the face that
// owns the plane. The answer starts as unknown and stays so unless a test below can prove more.
TBOIntersectionStatus ClassifyFaceToPlane(const TPT_Face& Other, const TVector3D& P0, const TVector3D& N,
                                          const TRange3D& Range, bool Outward) {
    TBOIntersectionStatus result = boisUnknown;
    // Compares one plane of the other face with the given one. It writes result only when it
    // learns something, so successive calls build on earlier answers.
    auto planeTest = [&](const TVector3D& OtherP, const TVector3D& OtherN, bool OtherOutward) {
        if (Vec3DParallel(N, OtherN, PointTolerance)) {
            const double d = PointPlaneDistance3D(OtherP, N, P0);
            // Parallel planes that face each other, with the other on or in front of this one. For
            // N along z at height 0, a plane at height 5 facing down gives distance 5 and counts
            // as boisNonIntersect if both point outward, else as boisOutside.
            if (d >= -PointTolerance && !Vec3DSameDirection(N, OtherN, LengthTolerance))
                result = OtherOutward && Outward ? boisNonIntersect : boisOutside;
        } else if (Range3DOverlap(Other.rng, Range, -PointTolerance)) {
            // The cast requires the box side codes and TBOIntersectionStatus to keep matching
            // numeric values; renumbering either enumeration breaks it.
            result = static_cast<TBOIntersectionStatus>(PlaneRangeSide(P0, N, Other.rng, LengthTolerance));
            // The other box straddles this plane, so the roles are swapped. If the own box lies
            // wholly on one side of the other plane, the two cannot be said to cross and the
            // answer goes back to unknown.
            if (result != boisInside && result != boisOutside) {
                const int own = PlaneRangeSide(OtherP, OtherN, Range, LengthTolerance);
                if (own == BoxSideInside || own == BoxSideOutside) result = boisUnknown;
            }
        }
    };
    // These two answers end the classification; after anything else the next test may still
    // improve the result.
    auto final = [&] { return result == boisIntersect || result == boisOutside; };
    switch (Other.SType) {
        case st2DRegion:
            if (auto* p = dynamic_cast<const TPT_PlanarFace*>(&Other)) {
                const TVector3D OtherN = Vector3FTo3D(p->GetNormal());
                // The plane satisfies normal times point plus distance equals zero, so scaling the
                // normal by the negated distance gives a point on it: normal z and distance -3
                // give height 3.
                planeTest(Vec3DScale(OtherN, -p->GetDist()), OtherN, p->Outward);
            }
            return result;
        case stMesh: return static_cast<TBOIntersectionStatus>(PlaneRangeSide(P0, N, Other.rng, LengthTolerance));
        case stExtruded:
        case stLofted: {
            auto* s = dynamic_cast<const TPT_RegularSurface*>(&Other);
            if (!s) return boisUnknown;
            const bool overlap = Range3DOverlap(Other.rng, Range, -PointTolerance);
            // A flat side has the same normal everywhere, so the sample at (0, 0) stands for the
            // whole face.
            if (s->IsPlanar) {
                const TSurfaceData sd = s->GetSurfaceData(0, 0);
                planeTest(sd.pt, Vector3FTo3D(sd.n), true);
                return result;
            }
            const TP_LinearGeometry* c0 = s->V0->GObj;
            // An end counts as free when no second face adjoins V0 and the profile lies in a
            // plane; that plane can then be tested in place of an end face.
            const bool freeEnd = !s->V0->HasTwoFaces() && c0->Planar();
            if (Other.SType == stLofted) {
                if (freeEnd) {
                    TSurfaceData sd = s->GetSurfaceData(0, 0);
                    // Orients the profile normal against the rule direction at v = 0, and along it
                    // at v = 1 below, so that both end normals point away from the face.
                    planeTest(sd.pt, Vector3FTo3D(Vec3FNormalize(Vec3FProjection(c0->Normal(), Vec3FNegate(sd.vv)))),
                              true);
                    if (final()) return result;
                    sd = s->GetSurfaceData(0, 1);
                    planeTest(sd.pt, Vector3FTo3D(Vec3FNormalize(Vec3FProjection(s->V1->GObj->Normal(), sd.vv))), true);
                    return result;
                }
                return overlap ? boisIntersect : result;
            }
            const TVector3D A = s->V0->CalcVertex(0), B = s->V1->CalcVertex(0);
            const TVector3D Dir = Vec3DNormalize(Vector3DFromTo(A, B));
            if (freeEnd) {
                const TVector3D ON = Vec3DNormalize(Vec3DProjection(Vector3FTo3D(c0->Normal()), Vector3DFromTo(A, B)));
                planeTest(A, ON, true);
                if (final()) return result;
                planeTest(B, Vec3DNegate(ON), true);
                if (final()) return result;
            }
            auto* conic = dynamic_cast<const TPG_ConicCurve*>(c0);
            const TGeometryOwner* owner = c0->Owner();
            // With the sweep direction parallel to the plane, the distance from the centre holds
            // along the whole length, so a single radius comparison settles the case.
            if (conic && owner && owner->ElementType() == etConic && Vec3DPerpendicular(Dir, N, PointTolerance)) {
                const double r = std::max(conic->Radius1(), conic->Radius2());
                const double d = PointPlaneDistance3D(conic->Center(), N, P0);
                // With radius 2, a centre at distance 1.5 reaches through the plane, one at 3 lies
                // outside, and one at -3 leaves the earlier answer standing.
                if (r - std::fabs(d) > PointTolerance) return boisIntersect;
                return d > 0 ? boisOutside : result;
            }
            return overlap ? boisIntersect : result;
        }
        case stSpherical: {
            auto* s = dynamic_cast<const TPT_SphericalSurface*>(&Other);
            if (!s) return boisUnknown;
            const TVector3D Z = Vector3FTo3D(*s->FZAxe), X = Vector3FTo3D(*s->FXAxe);
            TVector3D OtherN = Z;
            if (!s->U0->HasTwoFaces() && Vec3DParallel(N, Z, PointTolerance)) {
                planeTest(s->V0->StartPoint(), Z, true);
                if (final()) return result;
                OtherN = Vec3DNegate(Z);
                planeTest(s->V0->EndPoint(), OtherN, true);
                if (final()) return result;
            }
            // The centre is the zero point of the solid's frame, like the face's own points.
            const double d = PointPlaneDistance3D({0, 0, 0}, N, P0);
            // Compares a reach r with the centre's distance and updates the shared result. With r
            // 5, distance 4 intersects, 6 is outside, and -6 changes nothing.
            auto byRadius = [&](double r) {
                if (r - std::fabs(d) > PointTolerance) return result = boisIntersect;
                if (d > 0) result = boisOutside;
                return result;
            };
            // When the plane is square to a principal axis, the radius along that axis is the
            // exact reach. The sign OtherN was left with does not matter, since the test is just
            // for parallel directions.
            if (Vec3DParallel(N, X, PointTolerance))
                byRadius(s->FR1);
            else if (Vec3DParallel(N, Vec3DCross(OtherN, X), PointTolerance))
                byRadius(s->FR2);
            if (final()) return result;
            // For an oblique plane the largest radius bounds the reach in any direction.
            return byRadius(std::max({s->FR1, s->FR2, s->FR3}));
        }
        case stRevolved: {
            auto* s = dynamic_cast<const TPT_RevolvedSurface*>(&Other);
            if (!s) return boisUnknown;
            const TVector3D A = Vector3FTo3D(*s->FAxe);
            // End planes help just up to half a turn. With a wider sweep, say 270 degrees, the
            // surface extends to both sides of its own end planes.
            if (!s->V0->HasTwoFaces() && Pi - s->FAngle > -PointTolerance) {
                const TVector3D X = Vec3DCross(Vector3FTo3D(*s->FXAxe), A);
                TVector3D ON = Vec3DNormalize(Vec3DProjection(Vector3FTo3D(s->V0->GObj->Normal()), X));
                planeTest(s->V0->CalcVertex(0), ON, true);
                if (final()) return result;
                // The second end normal is the first one turned by the sweep angle and then
                // negated, because the face lies on the opposite side of that end.
                ON = Vec3DNegate(MatTransformVector(MatRotation(A, s->FAngle), ON));
                planeTest(s->V1->CalcVertex(0), ON, true);
                if (final()) return result;
            }
            if (Vec3DPerpendicular(A, N, LengthTolerance)) {
                // The axis lies along the plane; it passes through the zero point of the
                // solid's frame, like the faces' points.
                double r = 0;
                if (auto* c = dynamic_cast<const TPG_ConicCurve*>(s->V0->GObj)) {
                    // The farthest reach from the axis: a circle of radius 1 whose centre is 4
                    // away gives 5.
                    r = std::max(c->Radius1(), c->Radius2()) + PointLineDistance3D(ZeroVector3D, A, c->Center());
                } else if (!s->V0->GObj->Curved()) {
                    auto* a0 = dynamic_cast<const TPG_ConicCurve*>(s->U0->GObj);
                    auto* a1 = dynamic_cast<const TPG_ConicCurve*>(s->U1->GObj);
                    // A straight profile is farthest from the axis at one of its ends, so the
                    // larger of the two end arcs bounds the reach.
                    r = std::max(a0 ? a0->Radius1() : 0.0, a1 ? a1->Radius1() : 0.0);
                }
                // The whole reach has to clear the plane on the side of N: an axis at distance 6
                // with reach 5 is outside, touching included.
                if (PointPlaneDistance3D(ZeroVector3D, N, P0) - r >= -PointTolerance) return boisOutside;
                return result;
            }
            return Range3DOverlap(Other.rng, Range, -PointTolerance) ? boisIntersect : result;
        }
        default:
            // B-spline and patch faces are not classified.
            return boisUnknown;
    }
}

TBOIntersectionStatus ClassifyFaceToAxis(const TPT_Face& Other, const TVector3D& L, const TVector3D& D,
                                         const TVector3D& W, double R1, double R2, const TRange3D& Range) {
    // Describes the other face by an axis OL and OD, a rule or profile direction OW and a radius
    // band from ORmin to ORmax, then compares that with the band R1 to R2 around L and D.
    auto* s = dynamic_cast<const TPT_RegularSurface*>(&Other);
    if (!s) return boisUnknown;
    TVector3D OL, OD, OW;
    double ORmin = 0, ORmax = 0;
    auto* c0 = dynamic_cast<const TPG_ConicCurve*>(s->V0->GObj);
    auto* c1 = dynamic_cast<const TPG_ConicCurve*>(s->V1->GObj);
    switch (Other.SType) {
        case stExtruded:
            if (!c0 || !c1) return boisUnknown;
            OL = c0->Center();
            OD = Vec3DNormalize(Vector3DFromTo(OL, c1->Center()));
            OW = OD;
            ORmin = std::min(c0->Radius1(), c0->Radius2());
            ORmax = std::max(c0->Radius1(), c0->Radius2());
            break;
        case stLofted:
            if (!c0 || !c1) return boisUnknown;
            // The direction of one rule. It differs from the axis on a cone, which later selects
            // the stricter radius comparison.
            OW = Vec3DNormalize(Vector3DFromTo(c0->GetStartPoint(), c1->GetStartPoint()));
            OL = c0->Center();
            OD = Vector3FTo3D(c0->Normal());
            // Without parallel arcs centred on one axis, the lofted face has no radius band to
            // compare.
            if (!Vec3DParallel(Vector3FTo3D(c1->Normal()), OD, PointTolerance) ||
                !PointOnLine3D(c1->Center(), OL, OD, PointTolerance, true))
                return boisUnknown;
            ORmin = std::min({c0->Radius1(), c0->Radius2(), c1->Radius1(), c1->Radius2()});
            ORmax = std::max({c0->Radius1(), c0->Radius2(), c1->Radius1(), c1->Radius2()});
            break;
        case stRevolved: {
            // The axis through the zero point of the solid's frame.
            auto* r = dynamic_cast<const TPT_RevolvedSurface*>(&Other);
            if (!r) return boisUnknown;
            OL = ZeroVector3D;
            OD = Vector3FTo3D(*r->FAxe);
            if (c0) {
                OW = Vector3FTo3D(c0->Normal());
                // The band runs on both sides of the centre's distance: a circle of radius 1
                // centred 5 from the axis covers 4 to 6.
                const double dc = PointLineDistance3D(OL, OD, c0->Center());
                ORmin = dc - std::min(c0->Radius1(), c0->Radius2());
                ORmax = dc + std::max(c0->Radius1(), c0->Radius2());
            } else if (!r->V0->GObj->Curved()) {
                auto* a0 = dynamic_cast<const TPG_ConicCurve*>(r->U0->GObj);
                auto* a1 = dynamic_cast<const TPG_ConicCurve*>(r->U1->GObj);
                if (!a0 || !a1) return boisUnknown;
                OW = Vec3DNormalize(Vector3DFromTo(a0->GetStartPoint(), a1->GetStartPoint()));
                ORmin = std::min(a0->Radius1(), a1->Radius1());
                ORmax = std::max(a0->Radius1(), a1->Radius1());
            } else {
                return boisUnknown;
            }
            break;
        }
        case stSpherical: {
            auto* sp = dynamic_cast<const TPT_SphericalSurface*>(&Other);
            if (!sp) return boisUnknown;
            OL = ZeroVector3D;  // the centre, at the zero point of the solid's frame
            OD = Vector3FTo3D(*sp->FZAxe);
            auto* a0 = dynamic_cast<const TPG_ConicCurve*>(sp->U0->GObj);
            auto* a1 = dynamic_cast<const TPG_ConicCurve*>(sp->U1->GObj);
            // A zone that stays clear of both poles, with its axis parallel to the given one, has
            // a hollow like a ring and can join the common band comparison below.
            if (a0 && a1 && Vec3DParallel(D, OD, PointTolerance) && sp->FLat1 + Pi / 2 > PointTolerance &&
                Pi / 2 - sp->FLat2 > PointTolerance) {
                ORmin = std::min({a0->Radius1(), a0->Radius2(), a1->Radius1(), a1->Radius2()});
                // If the zone contains the equator, it is widest there and the body radii apply,
                // as for latitudes -30 to 60 degrees. Otherwise the wider end arc is the limit.
                ORmax = sp->FLat1 < LengthTolerance && sp->FLat2 > -LengthTolerance
                            ? std::max(sp->FR1, sp->FR2)
                            : std::max({a0->Radius1(), a0->Radius2(), a1->Radius1(), a1->Radius2()});
                OW = Vec3DNormalize(Vector3DFromTo(a0->GetStartPoint(), a1->GetStartPoint()));
                break;
            }
            // Otherwise the face is treated as a full ball of the largest radius, decided here
            // without the common part.
            ORmax = std::max({sp->FR1, sp->FR2, sp->FR3});
            TBOIntersectionStatus result = boisUnknown;
            if (PointOnLine3D(OL, L, D, PointTolerance, true)) {
                // A ball centred on the axis stays within the hollow when its radius does not
                // exceed R1: radius 3 inside 5 does not intersect.
                if (R1 - ORmax > -PointTolerance) result = boisNonIntersect;
            } else if (PointLineDistance3D(OL, OD, L) - ORmax - R2 > -PointTolerance) {
                result = boisOutside;
            } else if (PointInRange3D(OL, Range, PointTolerance)) {
                result = boisIntersect;
            }
            if (result == boisUnknown && Range3DOverlap(Other.rng, Range, -PointTolerance))
                result = static_cast<TBOIntersectionStatus>(Range3DCylinderSide(Range, OL, OD, ORmax, LengthTolerance));
            return result;
        }
        default: return boisUnknown;
    }
    TBOIntersectionStatus result = boisUnknown;
    if (Vec3DParallel(OD, D, LengthTolerance)) {
        if (PointOnLine3D(L, OL, OD, PointTolerance, true)) {
            // Both surfaces run parallel to the axis, so equal radii mean touching and are
            // accepted within the tolerance. The bands 2 to 3 and 3 to 4 do not intersect here,
            // while the strict branch below leaves them undecided.
            if (Vec3DParallel(OD, OW, PointTolerance) && Vec3DParallel(D, W, PointTolerance)) {
                if (ORmin - R2 > -LengthTolerance || R1 - ORmax > -LengthTolerance) result = boisNonIntersect;
            } else if (ORmin - R2 > 0 || R1 - ORmax > 0) {
                result = boisNonIntersect;
            }
        } else if (PointLineDistance3D(OL, OD, L) - ORmax - R2 > -PointTolerance) {
            result = boisOutside;
        }
    }
    if (result == boisUnknown && Range3DOverlap(Other.rng, Range, -PointTolerance)) {
        // The boxes overlap, but one face may still sit in the hollow of the other. First the own
        // box is tried against the other's inner radius, then the other box against R1; if neither
        // fits, an intersection is assumed.
        if (Range3DCylinderSide(Range, OL, OD, ORmin, LengthTolerance) == BoxSideInside) return boisNonIntersect;
        return Range3DCylinderSide(Other.rng, L, D, R1, LengthTolerance) == BoxSideInside ? boisNonIntersect
                                                                                          : boisIntersect;
    }
    // Reached with an answer from the axis tests, or with unknown when the boxes do not overlap.
    return result;
}

}  // namespace cvp
