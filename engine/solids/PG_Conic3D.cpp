/*
 * Builds cones, frustums and cylinders, right or with a shifted top, whose ends may be cut by
 * oblique planes. Factories and setters store plain numbers, and Rebuild turns them into a
 * boundary of two end curves, a seam line, optional caps and a ruled side face. The end point is
 * derived data: Rebuild recomputes it from the origin, frame, height and shifts, while the moving
 * methods carry it along. The mesh and visibility methods rely on the face order Rebuild produces,
 * with the side last and the caps, if present, before it. Areas, volumes and render data come from
 * the stored numbers, with closed formulas where the shape allows.
 */
#include "engine/solids/PG_Conic3D.h"

#include <cmath>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/brep/PT_ExtrudedSurface.h"
#include "engine/brep/PT_LoftedSurface.h"
#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/solids/SweepMeshes.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// A cut within half a degree of the axis direction makes the body invalid.
constexpr double MinCutDistance = Pi / 360;

// The unit normal of a cut plane turned by a about Y: cos(a) Z - sin(a) X.
TVector3D CutNormal(double a, const TVector3D& X, const TVector3D& Z) { return Z * std::cos(a) + X * -std::sin(a); }

// One end curve: an ellipse with radius ra along Xd and rb across, in the plane of N.
struct TEndCurve {
    // C is relative to the body's origin. Xd lies in the plane of N, so N x Xd gives the direction
    // that rb is measured along.
    TVector3D C, N, Xd;
    double ra = 0, rb = 0;
};

// The end curves in the frame (X, Y, Z) as the boundary has them; false when a generator
// runs along a cut plane.
bool EndCurves(double R1, double R2, double H, double DX, double DY, double bca, double tca, const TVector3D& X,
               const TVector3D& Y, const TVector3D& Z, TEndCurve& base, TEndCurve& top) {
    // The top centre seen from the base centre.
    const TVector3D c = Z * H + X * DX + Y * DY;
    // Pp and Pm start at the base ends of the generators on the +X and -X sides. With R1 = 2, R2 =
    // 1, H = 3 and no shift, their directions gp and gm are (-1, 0, 3) and (1, 0, 3), normalized.
    TVector3D Pp = X * R1, Pm = X * -R1;
    const TVector3D gp = Vec3DNormalize(Z * H + X * (R2 + DX) - Pp);
    const TVector3D gm = Vec3DNormalize(Z * H + X * (DX - R2) - Pm);
    // Both generators moved along themselves onto the plane through Q with normal n.
    auto onto = [&](const TVector3D& n, const TVector3D& Q) {
        // These are the cosines between generators and plane normal. Near zero the generator runs
        // along the plane, there is no usable crossing and the divisions below would blow up.
        const double kp = Vec3DDot(gp, n), km = Vec3DDot(gm, n);
        if (std::fabs(kp) < LengthTolerance || std::fabs(km) < LengthTolerance) return false;
        // The step is the signed distance to the plane divided by the cosine. From (2, 0, 0) along
        // (-1, 0, 3)/sqrt(10) to the plane z = 3 it is sqrt(10), which lands on (1, 0, 3).
        Pp = Pp + gp * (Vec3DDot(n, Q - Pp) / kp);
        Pm = Pm + gm * (Vec3DDot(n, Q - Pm) / km);
        return true;
    };
    // Same threshold as HasCut, so both agree on which ends count as cut.
    if (std::fabs(bca) > ParameterTolerance) {
        const TVector3D n = CutNormal(bca, X, Z);
        if (!onto(n, {})) return false;
        // On a cone the ellipse centre is off the axis, so it is taken midway between the two
        // generator points. With R1 = 2, R2 = 1, H = 3 and a 45 degree cut the points are (1.5, 0,
        // 1.5) and (-3, 0, -3), the centre (-0.75, 0, -0.75) and ra about 3.18.
        base.C = (Pp + Pm) * 0.5;
        base.N = n;
        // Y x n equals cos(a) X + sin(a) Z, the direction in the cut plane that climbs towards +X
        // for a positive angle.
        base.Xd = Vec3DCross(Y, n);
        base.ra = Vec3DDistance(base.C, Pp);
        base.rb = R1;
    } else {
        base = {{}, Z, X, R1, R1};
    }
    if (std::fabs(tca) > ParameterTolerance) {
        const TVector3D n = CutNormal(tca, X, Z);
        // The base cut may already have moved Pp and Pm. That does no harm, since they only slid
        // along their own generators.
        if (!onto(n, c)) return false;
        top.C = c;
        top.N = n;
        top.Xd = Vec3DCross(Y, n);
        top.ra = Vec3DDistance(Pp, Pm) / 2;
        top.rb = R2;
    } else {
        top = {c, Z, X, R2, R2};
    }
    return true;
}

// The two directions are narrowed to single precision here, while the centre and the radii are
// passed on as they are.
std::unique_ptr<TP_LinearGeometry> EllipseOf(const TEndCurve& e, bool fill) {
    return TPG_ConicCurve::Ellipse(e.C, Vector3DTo3F(e.N), Vector3DTo3F(e.Xd), e.ra, e.rb, fill);
}

}  // namespace

// Height and Z axis both come from the two points, so the top is not shifted. The radii are not
// checked here; Rebuild marks the body invalid if they are unusable.
std::unique_ptr<TPG_Conic3D> TPG_Conic3D::Cone(const TVector3D& startPoint, const TVector3D& endPoint, double radius1,
                                               double radius2, bool Solid) {
    auto s = std::make_unique<TPG_Conic3D>();
    s->FOrigin = startPoint;
    s->FEndPoint = endPoint;
    s->FSolid = Solid;
    s->FR1 = radius1;
    s->FR2 = radius2;
    s->FHeight = Vec3DDistance(startPoint, endPoint);
    // The frame must stand before Rebuild, which derives the end point and all curves from it.
    s->OrientZAxe(Vector3DTo3F(endPoint - startPoint));
    s->Rebuild();
    return s;
}

// dx and dy are measured along the X and Y axes that OrientZAxe picks for the direction. The end
// point needs no setting, as Rebuild derives it.
std::unique_ptr<TPG_Conic3D> TPG_Conic3D::ExcentricCone(const TVector3D& origin, const TVector3F& direction,
                                                        double radius1, double radius2, double height, double dx,
                                                        double dy, bool Solid) {
    auto s = std::make_unique<TPG_Conic3D>();
    s->FOrigin = origin;
    s->FSolid = Solid;
    s->FHeight = height;
    s->FR1 = radius1;
    s->FR2 = radius2;
    s->FDX = dx;
    s->FDY = dy;
    s->OrientZAxe(direction);
    s->Rebuild();
    return s;
}

// Without needRebuild the end point, the topology and the validity check are left behind the new
// numbers until Rebuild runs.
void TPG_Conic3D::SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double r1, double r2, double h,
                          double dx, double dy, double bca, double tca, bool s, bool needRebuild) {
    FOrigin = o;
    FZ_Axe = z;
    // An X axis of no length is replaced by one perpendicular to both global Z and z. For z = (1,
    // 0, 0) that gives X = (0, 1, 0) and Y = (0, 0, 1). When z runs along global Z the product
    // vanishes and global X is used.
    if (Vec3FLength(x) >= LengthTolerance) {
        FX_Axe = x;
    } else {
        const TVector3F k = Vec3FCross(ZAxis3F, FZ_Axe);
        FX_Axe = Vec3FLength(k) < LengthTolerance ? XAxis3F : Vec3FNormalize(k);
    }
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
    FHeight = h;
    FR1 = r1;
    FR2 = r2;
    FDX = dx;
    FDY = dy;
    FBaseCutAngle = bca;
    FTopCutAngle = tca;
    FSolid = s;
    FInvalid = false;
    if (needRebuild) Rebuild();
}

void TPG_Conic3D::SetField(double& f, double v) {
    // The magnitude is taken before the comparison, so passing -3 to a field holding 3 changes
    // nothing and skips the rebuild.
    v = std::fabs(v);
    if (std::fabs(f - v) < LengthTolerance) return;
    f = v;
    Rebuild();
}

TVector3D TPG_Conic3D::TopOffset() const {
    return Vector3FTo3D(FZ_Axe) * FHeight + Vector3FTo3D(FX_Axe) * FDX + Vector3FTo3D(FY_Axe) * FDY;
}

// Splits an offset from the origin into shifts and height in the current frame. The dot products
// are lengths only for unit axes. The height loses its sign, so a caller whose offset points
// against Z has to turn the frame and call this again.
void TPG_Conic3D::TakeTop(const TVector3D& p) {
    FDX = Vec3DDot(Vector3FTo3D(FX_Axe), p);
    FDY = Vec3DDot(Vector3FTo3D(FY_Axe), p);
    FHeight = std::fabs(Vec3DDot(Vector3FTo3D(FZ_Axe), p));
}

// Moves the base centre while the top centre stays put. A sideways move changes the shifts and
// leaves the axis direction alone: with a global frame, moving the start from (0, 0, 0) to (1, 0,
// 0) gives FDX = -1.
void TPG_Conic3D::SetStartPoint(const TVector3D& value) {
    if (Vec3DEqualTol(value, FOrigin, LengthTolerance)) return;
    const TVector3D end = FEndPoint;
    FOrigin = value;
    const TVector3D p = end - value;
    TakeTop(p);
    // q is parallel to Z, so it differs from Z in direction only when the offset points backwards.
    // With the end at (0, 0, 5) and a new start at (0, 0, 8), q is (0, 0, -3), the height becomes
    // 3 and Z turns to (0, 0, -1).
    const TVector3D q = Vector3FTo3D(FZ_Axe) * Vec3DDot(Vector3FTo3D(FZ_Axe), p);
    // The height test comes first because a q of no length has no direction to normalize.
    if (FHeight > LengthTolerance && !Vec3FEqualTol(Vec3DNormalizeTo3F(q), FZ_Axe, LengthTolerance)) {
        OrientZAxe(Vec3DNormalizeTo3F(q));
        TakeTop(p);  // the shifts in the turned frame
    }
    Rebuild();
}

// Counterpart of SetStartPoint with the base centre fixed. The value itself is not stored: Rebuild
// finds it again from the height and shifts taken here.
void TPG_Conic3D::SetEndPoint(const TVector3D& value) {
    if (Vec3DEqualTol(value, FEndPoint, LengthTolerance)) return;
    const TVector3D p = value - FOrigin;
    TakeTop(p);
    const TVector3D q = Vector3FTo3D(FZ_Axe) * Vec3DDot(Vector3FTo3D(FZ_Axe), p);
    if (FHeight > LengthTolerance && !Vec3FEqualTol(Vec3DNormalizeTo3F(q), FZ_Axe, LengthTolerance)) {
        OrientZAxe(Vec3DNormalizeTo3F(q));
        TakeTop(p);
    }
    Rebuild();
}

// Chooses the closed area formulas and the render arrays shared between bodies of equal
// proportions.
bool TPG_Conic3D::IsRight() const {
    return std::fabs(FDX) <= LengthTolerance && std::fabs(FDY) <= LengthTolerance && !HasCut();
}

bool TPG_Conic3D::HasCut() const {
    return std::fabs(FBaseCutAngle) > ParameterTolerance || std::fabs(FTopCutAngle) > ParameterTolerance;
}

void TPG_Conic3D::Validate() {
    // Pessimistic start: every early return below leaves the body invalid, and only reaching the
    // end clears the mark.
    FInvalid = true;
    // Must come first, because a NaN makes each of the later comparisons false and would slip
    // through them.
    for (double v : {FR1, FR2, FHeight, FDX, FDY, FBaseCutAngle, FTopCutAngle})
        if (!std::isfinite(v)) return;
    // One radius may be zero, which makes a cone with a tip. Both being zero leaves no body.
    if (FR1 < LengthTolerance && FR2 < LengthTolerance) return;
    // A negative height passes only with unequal radii and a sideways shift. A height of zero also
    // passes here, though IsPointInside and PrepareRenderMesh turn it away.
    if (FHeight < 0 && (std::fabs(FR1 - FR2) < LengthTolerance ||
                        (std::fabs(FDX) < LengthTolerance && std::fabs(FDY) < LengthTolerance)))
        return;
    if (Vec3FLength(FZ_Axe) < LengthTolerance || Vec3FLength(FX_Axe) < LengthTolerance) return;
    // The limit is half a degree, so a cut of 89.4 degrees is accepted and one of 89.6 is not.
    // Angles beyond 90 degrees give a negative difference and fail too.
    if (Pi / 2 - std::fabs(FBaseCutAngle) < MinCutDistance || Pi / 2 - std::fabs(FTopCutAngle) < MinCutDistance) return;
    FInvalid = false;
}

std::unique_ptr<TP_Geometry> TPG_Conic3D::Clone() const {
    auto s = std::make_unique<TPG_Conic3D>();
    CopyBaseTo(*s);
    // The boundary is built anew for the copy by the Rebuild below, so SetData is told not to do
    // it.
    s->SetData(FOrigin, FZ_Axe, FX_Axe, FR1, FR2, FHeight, FDX, FDY, FBaseCutAngle, FTopCutAngle, FSolid, false);
    // SetData has just recomputed Y from Z and X. Rebuild uses Y for the end point before renewing
    // it, and does not renew it at all for an invalid body, so the source's own Y is put back.
    s->FY_Axe = FY_Axe;
    s->Rebuild();
    return s;
}

void TPG_Conic3D::Rebuild() {
    Validate();
    // Cleared before the validity test, so an invalid body keeps no faces from its former shape.
    ClearTopology();
    FEndPoint = FOrigin + TopOffset();
    if (FInvalid) return;
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
    const TVector3D X = Vector3FTo3D(FX_Axe), Y = Vector3FTo3D(FY_Axe), Z = Vector3FTo3D(FZ_Axe);
    TEndCurve base, top;
    // A generator running along a cut plane can be detected only here, so the body may still turn
    // invalid after passing Validate.
    if (!EndCurves(FR1, FR2, FHeight, FDX, FDY, FBaseCutAngle, FTopCutAngle, X, Y, Z, base, top)) {
        FInvalid = true;
        return;
    }
    // A shifted top does not matter here: equal radii without cuts still make the side a straight
    // sweep of the base circle.
    const bool extruded = !HasCut() && std::fabs(FR1 - FR2) <= LengthTolerance;
    // The order is fixed: CalcVisibleEdges reads Edges[0] as the base and Edges[1] as the top.
    TP_LinearGeometry* b = AddEdge(EllipseOf(base, FSolid));
    TP_LinearGeometry* t = AddEdge(EllipseOf(top, FSolid));
    TPT_WEdge *v0 = nullptr, *v1 = nullptr;
    if (FSolid) {
        // The caps create the wing edges from the end curves, and the side then takes the same
        // ones, which ties each cap to the side along its rim. An open body has no caps, so its
        // rims get wing edges of their own.
        auto bc = std::make_unique<TPT_PlanarFace>(b, true, Topo.WEdges);
        auto tc = std::make_unique<TPT_PlanarFace>(t, false, Topo.WEdges);
        bc->Outward = tc->Outward = true;
        // Read before the caps are moved into the face list, after which bc and tc are empty.
        v0 = bc->Loops.at(0).at(0);
        v1 = tc->Loops.at(0).at(0);
        AddFace(std::move(bc));
        AddFace(std::move(tc));
    } else {
        v0 = Topo.WEdges.NewWEdge(b, 0);
        v1 = Topo.WEdges.NewWEdge(t, 0);
    }
    // The seam joins the parameter 0 points of both curves. The closed side uses this one edge as
    // both its left and right border.
    TPT_WEdge* u =
        Topo.WEdges.NewWEdge(AddEdge(std::make_unique<TPG_Line>(b->PointAtParameter(0), t->PointAtParameter(0))), 0);
    u->EType = etSeam;
    // The side goes in last, after any caps, because other methods fetch it with Faces.back(). The
    // extrusion takes the top centre as its sweep vector, as the base is centred on the origin.
    if (extruded)
        AddFace(std::make_unique<TPT_ExtrudedSurface>(v0, v1, u, u, top.C));
    else
        AddFace(std::make_unique<TPT_LoftedSurface>(v0, v1, u, u));
    SetOwner(Owner());
}

double TPG_Conic3D::GetArea(bool only_lateral) const {
    if (FInvalid) return 0;
    // Shifted or cut bodies have no simple closed form and go to the base class. A cone with r = 3
    // and H = 4 gives 15 Pi lateral and 9 Pi for its cap; radii 5 and 2 with H = 4 give 35 Pi and
    // 29 Pi.
    if (IsRight()) {
        const double H = FHeight;
        double lateral, caps;
        if (std::fabs(FR1) < LengthTolerance || std::fabs(FR2) < LengthTolerance) {
            const double r = std::fabs(FR1) < LengthTolerance ? FR2 : FR1;
            lateral = Pi * r * std::sqrt(r * r + H * H);
            caps = Pi * r * r;
        } else {
            lateral = Pi * (FR1 + FR2) * std::sqrt((FR1 - FR2) * (FR1 - FR2) + H * H);
            caps = Pi * (FR1 * FR1 + FR2 * FR2);
        }
        return FSolid && !only_lateral ? lateral + caps : lateral;
    }
    return TP_3DGeometry::GetArea(only_lateral);
}

// Each generator is pushed out along the surface normal by offset and then cut by the base plane
// (pb, nb) and the top plane (pt, nt). The crossing points form a closed polyhedron whose volume
// approximates the body. Offset 0 gives the body itself.
double TPG_Conic3D::RuledVolume(double r1, double r2, double dx, double dy, double h, double offset,
                                const TVector3D& pb, const TVector3D& nb, const TVector3D& pt, const TVector3D& nt) {
    // The polyhedron of n generators; two of them extrapolated to the limit (the error
    // falls with 1/n^2).
    auto polyhedron = [&](int n) {
        std::vector<TVector3D> bs(static_cast<std::size_t>(n)), ts(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            const double a = TwoPi * k / n, ca = std::cos(a), sa = std::sin(a);
            const TVector3D B{r1 * ca, r1 * sa, 0}, T{dx + r2 * ca, dy + r2 * sa, h};
            const TVector3D g = T - B;
            // Tangent of the circle times generator, which points outwards for a positive h: at
            // angle 0 with a vertical generator it is (1, 0, 0).
            const TVector3D m = Vec3DNormalize(Vec3DCross({-sa, ca, 0}, g));
            const TVector3D P = B + m * offset;
            const TVector3D d = Vec3DNormalize(g);
            IntersectLinePlane(d, P, nb, pb, bs[static_cast<std::size_t>(k)]);
            IntersectLinePlane(d, P, nt, pt, ts[static_cast<std::size_t>(k)]);
        }
        auto tri = [](const TVector3D& a, const TVector3D& b, const TVector3D& c) {
            return Vec3DDot(a, Vec3DCross(b, c));
        };
        double v = 0;
        for (std::size_t k = 0; k < bs.size(); ++k) {
            const std::size_t j = (k + 1) % bs.size();
            // Every triangle spans a tetrahedron with the origin, and the triple product is six
            // times its signed volume. The windings must agree all round for the parts outside the
            // body to cancel.
            v += tri(bs[k], bs[j], ts[j]) + tri(bs[k], ts[j], ts[k]);
            // The ends are fans from point 0. The condition drops the two steps that would repeat
            // point 0, leaving n - 2 triangles per end.
            if (k >= 1 && j != 0) v += tri(bs[0], bs[j], bs[k]) + tri(ts[0], ts[k], ts[j]);
        }
        return std::fabs(v) / 6;
    };
    const double coarse = polyhedron(1024), fine = polyhedron(2048);
    // If the fine result is off by e, the coarse one is off by 4e, and (4(V + e) - (V + 4e)) / 3
    // gives V.
    return (4 * fine - coarse) / 3;
}

// Without a thickness this is the body's own volume V. Otherwise Vt is the volume of the body
// grown or shrunk by t, and the result is the difference of the two.
double TPG_Conic3D::CalcVolume(double shell_thickness, bool only_lateral) const {
    if (FInvalid) return 0;
    const double t = shell_thickness, H = FHeight;
    const bool equal = std::fabs(FR1 - FR2) < LengthTolerance;
    double V, Vt;
    if (!HasCut()) {
        // The shifts do not appear, because sliding the sections sideways keeps their areas. With
        // one radius zero this is the cone formula, with equal radii Pi H R^2.
        V = Pi * H * (FR1 * FR1 + FR1 * FR2 + FR2 * FR2) / 3;
        if (std::fabs(t) < LengthTolerance) return V;
        if (equal) {
            // For R = 2, H = 10 and t = 0.5 the grown cylinder has 68.75 Pi, so the shell is 28.75
            // Pi. With only_lateral the length stays 10 and the shell is 22.5 Pi.
            Vt = Pi * (only_lateral ? H : H + 2 * t) * (FR1 + t) * (FR1 + t);
        } else {
            const TVector3D a = Vec3DNormalize({FDX, FDY, H});
            TVector3D Pb, Pt;
            // Heights of the two end planes after growing. They are negated in the calls below
            // because a plane is given there as normal . p + d = 0.
            const double zb = only_lateral ? 0 : -t, zt = only_lateral ? H : H + t;
            if (only_lateral) {
                Pt = {FDX, FDY, H};
            } else {
                IntersectLinePlaneND(a, {}, ZAxis3D, -zb, Pb);
                IntersectLinePlaneND(a, {}, ZAxis3D, -zt, Pt);
            }
            double rb = 0, rt = 0;
            // Four generators a quarter turn apart are offset by t and cut at both planes, and
            // their mean distances from the axis points serve as the new radii. With R1 = 3, R2 =
            // 0, H = 4, t = 1 and only_lateral, the radii become 4.25 and 1.25.
            for (double phi : {Pi, 1.5 * Pi, 0.0, 0.5 * Pi}) {
                const double c = std::cos(phi), s = std::sin(phi);
                const TVector3D B{FR1 * c, FR1 * s, 0}, T{FDX + FR2 * c, FDY + FR2 * s, H};
                const TVector3D g = Vec3DNormalize(T - B);
                const TVector3D m = Vec3DNormalize(Vec3DCross(Vec3DCross(ZAxis3D, {c, s, 0}), g));
                const TVector3D P = B + m * t;
                TVector3D F, G;
                IntersectLinePlaneND(g, P, ZAxis3D, -zb, F);
                IntersectLinePlaneND(g, P, ZAxis3D, -zt, G);
                rb += Vec3DDistance(F, Pb) / 4;
                rt += Vec3DDistance(G, Pt) / 4;
            }
            Vt = Pi * (Pt.z - Pb.z) * (rb * rb + rb * rt + rt * rt) / 3;
        }
    } else {
        // The volume does not depend on where the body stands, so the cut case works in local axes
        // with the base centre at zero.
        const TVector3D nb = CutNormal(FBaseCutAngle, XAxis3D, ZAxis3D), nt = CutNormal(FTopCutAngle, XAxis3D, ZAxis3D);
        const TVector3D c{FDX, FDY, H};
        if (equal && std::fabs(FDX) < LengthTolerance && std::fabs(FDY) < LengthTolerance) {
            // A right cylinder between two planes: its axial length times the section.
            V = Pi * H * FR1 * FR1;
            if (std::fabs(t) < LengthTolerance) return V;
            // Moving a plane by t along its normal moves its crossing with the axis by t /
            // cos(angle), so a 60 degree cut adds 2t at that end.
            const double grow =
                only_lateral ? 0 : t / std::cos(std::fabs(FBaseCutAngle)) + t / std::cos(std::fabs(FTopCutAngle));
            Vt = Pi * (H + grow) * (FR1 + t) * (FR1 + t);
        } else {
            V = RuledVolume(FR1, FR2, FDX, FDY, H, 0, {}, nb, c, nt);
            if (std::fabs(t) < LengthTolerance) return V;
            const TVector3D pb = only_lateral ? TVector3D{} : nb * -t;
            const TVector3D pt = only_lateral ? c : c + nt * t;
            Vt = RuledVolume(FR1, FR2, FDX, FDY, H, t, pb, nb, pt, nt);
        }
    }
    // With t < 0 the changed body is the smaller one, so the order is swapped.
    return t < 0 ? V - Vt : Vt - V;
}

bool TPG_Conic3D::IsPointInside(const TVector3D& p) {
    if (FInvalid || FHeight < LengthTolerance) return false;
    const TVector3D q = ToSolidPoint(p) - FOrigin;
    // Dividing by the squared length gives true coordinates even when an axis is not of unit
    // length.
    auto coord = [&q](const TVector3F& a) { return Vec3DDot(q, Vector3FTo3D(a)) / Vec3FLengthSqr(a); };
    const TVector3D l{coord(FX_Axe), coord(FY_Axe), coord(FZ_Axe)};
    const TVector3D nb = CutNormal(FBaseCutAngle, XAxis3D, ZAxis3D), nt = CutNormal(FTopCutAngle, XAxis3D, ZAxis3D);
    const TVector3D c{FDX, FDY, FHeight};
    // The base plane passes through the origin and the top plane through c. Points on or within
    // the tolerance of either plane count as outside.
    if (Vec3DDot(nb, l) <= LengthTolerance || Vec3DDot(nt, l - c) >= -LengthTolerance) return false;
    // Centre and radius vary linearly with height. For R1 = 2, R2 = 1, H = 4 and FDX = 2, a point
    // at z = 2 is compared with a circle of radius 1.5 around x = 1. Beside a tilted cut s may
    // leave 0..1, and the same line then extends the cone.
    const double s = l.z / FHeight, r = FR1 + (FR2 - FR1) * s;
    return std::hypot(l.x - s * FDX, l.y - s * FDY) < r - LengthTolerance;
}

// Points and planes are relative to the origin set here; GetBoundingMesh moves them to world
// coordinates. An invalid body yields an object with nothing but its origin.
std::unique_ptr<TBoundingObject> TPG_Conic3D::GetBoundingObject() const {
    auto bo = std::make_unique<TBoundingObject>(false);
    bo->SetOrigin(FOrigin);
    if (FInvalid) return bo;
    const TVector3D X = Vector3FTo3D(FX_Axe), Y = Vector3FTo3D(FY_Axe), Z = Vector3FTo3D(FZ_Axe);
    TEndCurve base, top;
    if (!EndCurves(FR1, FR2, FHeight, FDX, FDY, FBaseCutAngle, FTopCutAngle, X, Y, Z, base, top)) return bo;
    // With a cut the rectangles stand on the end curves' own axes.
    auto rectangle = [&](const TEndCurve& e, const TVector3D& centre, double r, bool cut, TVector3D* out) {
        const TVector3D ax = cut ? e.Xd : X, ay = cut ? Vec3DCross(e.N, e.Xd) : Y;
        const double ra = cut ? e.ra : r, rb = cut ? e.rb : r;
        const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i) out[i] = centre + (ax * (sx[i] * ra) + ay * (sy[i] * rb));
    };
    const bool bcut = std::fabs(FBaseCutAngle) > ParameterTolerance,
               tcut = std::fabs(FTopCutAngle) > ParameterTolerance;
    TVector3D P[8];
    // The corners run -X-Y, +X-Y, +X+Y, -X+Y, first for the base, then for the top. The normals
    // below rely on this order to point outwards: -X, +X, -Y, +Y, base, top.
    rectangle(base, base.C, FR1, bcut, P);  // around the cut ellipse's own centre
    rectangle(top, top.C, FR2, tcut, P + 4);
    bo->Points.assign(P, P + 8);
    bo->Normals[0] = Vec3DNormalize(Vec3DCross(P[0] - P[3], P[7] - P[3]));
    bo->Normals[1] = Vec3DNormalize(Vec3DCross(P[2] - P[1], P[5] - P[1]));
    bo->Normals[2] = Vec3DNormalize(Vec3DCross(P[1] - P[0], P[4] - P[0]));
    bo->Normals[3] = Vec3DNormalize(Vec3DCross(P[3] - P[2], P[6] - P[2]));
    bo->Normals[4] = bcut ? Vec3DNegate(base.N) : Vec3DNegate(Z);
    bo->Normals[5] = tcut ? top.N : Z;
    // Planes are kept as n . p + d = 0. A plain cylinder with radius 2 and height 5 gets -2 for
    // the four sides, 0 for the base, which passes through the origin, and -5 for the top.
    bo->Distances = {-Vec3DDot(bo->Normals[0], P[0]),
                     -Vec3DDot(bo->Normals[1], P[6]),
                     -Vec3DDot(bo->Normals[2], P[0]),
                     -Vec3DDot(bo->Normals[3], P[6]),
                     0,
                     -Vec3DDot(bo->Normals[5], top.C)};
    return bo;
}

void TPG_Conic3D::Translate(const TVector3D& value, bool Unconditional) {
    if (!Unconditional && Vec3DLength(value) < LengthTolerance) return;
    // The length test has been made above, so the base class is told to move without repeating it.
    TP_3DGeometry::Translate(value, true);
    FEndPoint = FEndPoint + value;
}

void TPG_Conic3D::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    TP_3DGeometry::Scale(x_scale, y_scale, z_scale, point);
    FEndPoint = ScalePoint3D(FEndPoint, point, x_scale, y_scale, z_scale);
    // Height and shifts are read back from the scaled points, so the base class has to scale
    // first. The radii keep their values.
    const TVector3D p = FEndPoint - FOrigin;
    FHeight = Vec3DDot(Vector3FTo3D(FZ_Axe), p);
    FDX = Vec3DDot(Vector3FTo3D(FX_Axe), p);
    FDY = Vec3DDot(Vector3FTo3D(FY_Axe), p);
}

void TPG_Conic3D::ScaleUniform(double value, const TVector3D& point) {
    TP_3DGeometry::ScaleUniform(value, point);
    FEndPoint = ScalePointUniform3D(FEndPoint, point, value);
    // Only lengths are scaled; the cut angles are unaffected by uniform scaling.
    for (double* f : {&FR1, &FR2, &FHeight, &FDX, &FDY}) *f *= value;
}

void TPG_Conic3D::Transform(const TMatrix4x4D& mat) {
    TP_3DGeometry::Transform(mat);
    FEndPoint = MatTransformPoint(mat, FEndPoint);
}

void TPG_Conic3D::Mirror(const TVector3D& point, const TVector3D& direction) {
    // The reflected frame is made right-handed again, so the shift along Y changes sign; the
    // side and the caps are built anew in that frame (reflected faces would work out their
    // normals inward on their next drawing).
    MirrorFrame(point, direction);
    FDY = -FDY;
    Rebuild();
}

std::unique_ptr<TBoundingMeshObject> TPG_Conic3D::GetBoundingMesh(int tlr_type, double tlr, bool bplanes_only) const {
    auto bm = std::make_unique<TBoundingMeshObject>();
    if (FInvalid || Topo.Faces.empty()) return bm;
    const auto bo = GetBoundingObject();
    bm->BPNormals = bo->Normals;
    for (const TVector3D& p : bo->Points) bm->BPoints.push_back(p + FOrigin);
    // Shifting a plane by the origin changes d by -n . origin: a top plane with d = -5 on a body
    // at z = 10 becomes -15, which is zero at z = 15.
    for (std::size_t k = 0; k < 6; ++k) bm->BPDistances.push_back(bo->Distances[k] - Vec3DDot(bo->Normals[k], FOrigin));
    // A sideways shift decides first, so a sheared cylinder is also boExConic.
    if (std::fabs(FDX) > LengthTolerance || std::fabs(FDY) > LengthTolerance)
        bm->BOType = boExConic;
    else if (std::fabs(FR1 - FR2) > LengthTolerance)
        bm->BOType = boConic;
    else
        bm->BOType = boCylinder;
    bm->ObjPoints = {FOrigin, FEndPoint, {}};
    bm->ObjAxes = {Vector3FTo3D(FZ_Axe)};
    bm->ObjParameters = {FR1, FR2, FHeight, FDX, FDY};
    if (bplanes_only) return bm;
    const double r = std::max(FR1, FR2);
    // Type 1 is a fraction of the larger radius. Type 2 is an angle turned into the sagitta of its
    // chord: 60 degrees at radius 10 gives about 1.34. For other values tlr is used as a length.
    if (tlr_type == 1)
        tlr *= r;
    else if (tlr_type == 2)
        tlr = r * (1 - std::cos(tlr / 2));
    const TPT_Face* side = Topo.Faces.back().get();
    int cols = 0, rows = 0;
    TVector3DArray v;
    if (const auto* e = dynamic_cast<const TPT_ExtrudedSurface*>(side))
        v = e->CalcVertices(tlr, MinTessellationAngle, MaxTessellationAngle, false, cols, rows);
    else if (const auto* l = dynamic_cast<const TPT_LoftedSurface*>(side))
        v = l->CalcVertices(tlr, MinTessellationAngle, MaxTessellationAngle, false, cols, rows);
    // Two sections (base and top rims) of w points.
    const int w = static_cast<int>(v.size() / 2);
    if (w < 3) return bm;
    for (const TVector3D& p : v) bm->BMPoints.push_back(p + FOrigin);
    bm->contours_count = {w};
    bm->CreateFaces(4, 2, false, true);
    // Marks the side lines at each quarter as real, and clears the flag on all other edges. With w
    // = 32 they start at points 0, 8, 16 and 24. The lower bound of 1 avoids a modulo by zero when
    // w is 3.
    const int quarter = std::max(w / 4, 1);
    for (auto& e : bm->BMEdges) e->real = e->spi % quarter == 0 && e->epi == e->spi + w;
    return bm;
}

TAcadMeshList TPG_Conic3D::CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const {
    TAcadMeshList out;
    if (FInvalid || Topo.Faces.empty()) return out;
    const TPT_Face* side = Topo.Faces.back().get();
    auto m = std::make_unique<TPG_AcadMesh>(pf_mode);
    int cols = 0, rows = 0;
    if (const auto* e = dynamic_cast<const TPT_ExtrudedSurface*>(side))
        m->Vertices = e->CalcVertices(tlr, min_da, max_da, true, cols, rows);
    else if (const auto* l = dynamic_cast<const TPT_LoftedSurface*>(side))
        m->Vertices = l->CalcVertices(tlr, min_da, max_da, true, cols, rows);
    for (TVector3D& v : m->Vertices) v = v + FOrigin;
    // Two rows of a vertices, the last of each repeating its first.
    const int a = static_cast<int>(m->Vertices.size() / 2);
    m->RowsNumber = 2;
    m->ColumnsNumber = a;
    auto face = [&m](std::intptr_t p, std::intptr_t q, std::intptr_t r, std::intptr_t s) {
        m->Indices.insert(m->Indices.end(), {p, q, r, s});
    };
    if (pf_mode) {
        // Face indices count from 1. With a = 5 the first side face is 1, 2, 7, 6: two neighbours
        // on the base, then their partners on the top.
        for (int c = 0; c <= a - 2; ++c) face(c + 1, c + 2, a + c + 2, a + c + 1);
        if (FSolid) {
            // Each cap is a fan of a - 3 triangles that leaves out the repeated closing point. The
            // fourth index repeats the first to fill the quad.
            for (int k = 0; k <= a - 4; ++k) face(1, k + 2, k + 3, 1);
            for (int k = 0; k <= a - 4; ++k) face(a + 1, a + k + 2, a + k + 3, a + 1);
        }
        out.push_back(std::move(m));
        return out;
    }
    TVector3DArray bottom, top;
    // Rim points are copied before the mesh is moved away, without the repeated last point. The
    // test on a keeps the iterator ranges from starting past their end.
    if (FSolid && a > 1) {
        bottom.assign(m->Vertices.begin(), m->Vertices.begin() + (a - 1));
        top.assign(m->Vertices.begin() + a, m->Vertices.begin() + (2 * a - 1));
    }
    out.push_back(std::move(m));
    if (FSolid && a > 1) {
        out.push_back(TPG_AcadMesh::CapMesh(std::move(bottom)));
        out.push_back(TPG_AcadMesh::CapMesh(std::move(top)));
    }
    return out;
}

void TPG_Conic3D::CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) {
    if (FInvalid || Topo.Faces.empty()) return;
    // The cast relies on Rebuild always adding the ruled side as the last face.
    auto* S = static_cast<TPT_RegularSurface*>(Topo.Faces.back().get());
    const TVector3D v = SnapToAxes(ViewDir, Tol);
    S->CalcVisibility(v, true, Tol);
    S->Project(ViewTM);
    // Both edge normals point from base towards top. The bottom cap is therefore seen when looking
    // along its normal and the top cap when looking against it: a view straight down (0, 0, -1)
    // shows only the top.
    const TVector3D nb = Vector3FTo3D(Edges[0]->Normal()), nt = Vector3FTo3D(Edges[1]->Normal());
    if (FSolid) {
        if (Vec3DDot(v, nb) > Tol) Topo.Faces[0]->IsVisible = true;
        if (Vec3DDot(v, nt) < -Tol) Topo.Faces[1]->IsVisible = true;
    } else {
        // Without caps to hide it, the side counts as visible as soon as either rim is.
        S->IsVisible = (S->V0->pe && S->V0->pe->IsVisible()) || (S->V1->pe && S->V1->pe->IsVisible());
        S->SetProcessed(false);
        if (!S->SilEdges.empty()) CutVisibleEdgeProjections(*S->V0, *S->V1, S, S, v, false);
    }
    S->ClearHiddenParts(true);
    S->ResetIntersected();
    // Here the view runs within the plane of the rim, so that end appears edge-on as a line.
    if (std::fabs(Vec3DDot(v, nb)) < Tol && S->V0->pe) S->V0->pe->CopyEnableParts();
    if (std::fabs(Vec3DDot(v, nt)) < Tol && S->V1->pe) S->V1->pe->CopyEnableParts();
    S->CopyVBParts();
}

std::shared_ptr<TP_RenderMesh> TPG_Conic3D::PrepareRenderMesh(TVOManager& rdm, int SLOD, double, double, double,
                                                              bool external_store) {
    // A flat or negative height cannot be drawn. The kept mesh is dropped as well, unless the
    // caller stores the mesh itself.
    if (FInvalid || FHeight < PointTolerance) {
        if (!external_store) DropRenderMesh();
        return nullptr;
    }
    // SLOD is the number of points per ring, and three is the least that encloses an area.
    const int S = std::max(SLOD, 3);
    const auto US = static_cast<std::size_t>(S);
    const std::string suffix = "_" + std::to_string(S);
    const bool right = IsRight(), cylinder = right && std::fabs(FR1 - FR2) <= LengthTolerance;
    const bool shaded = rdm.rms.Contains(rmShaded), wire = rdm.rms.Contains(rmWireframe);
    auto mesh = AcquireRenderMesh(external_store);
    // The caps share the side's rings.
    mesh->closed = FSolid;
    const TMatrix4x4D F = MatFrameXZ3F(FOrigin, FX_Axe, FZ_Axe);

    std::string vkey, nkey;
    std::vector<TVector3D> ring(2 * US), normal(2 * US);
    TVector3D nb{0, 0, 1}, nt{0, 0, 1};
    auto circle = [&](int i) { return TVector3D{std::cos(TwoPi * i / S), std::sin(TwoPi * i / S), 0}; };
    // All cylinders with the same S share one unit ring pair, and the matrix supplies radius and
    // height. Stretching along Z leaves the radial normals correct.
    if (cylinder) {
        mesh->tm = MatScaleAxes(F, FR1, FR1, FHeight);
        vkey = "CYL_VERT" + suffix;
        nkey = "CYL_NORM" + suffix;
        for (int i = 0; i < S; ++i) {
            ring[i] = circle(i);
            ring[US + i] = circle(i) + TVector3D{0, 0, 1};
            normal[i] = normal[US + i] = circle(i);
        }
    } else if (right) {
        // Sizes are divided by the base radius, or by the top one when the base is a tip. With
        // radii 2 and 1 and height 4 the key holds a = 2 and b = 0.5, which a cone with 4, 2 and 8
        // shares. The scale by r is uniform, so normals keep their direction.
        const bool rev = FR1 <= LengthTolerance;
        const double r = rev ? FR2 : FR1, a = FHeight / r, b = (rev ? FR1 : FR2) / r;
        mesh->tm = MatScaleAxes(F, r, r, r);
        const std::string ab = RenderKeyNumber(a, 8) + "_" + RenderKeyNumber(b, 8) + suffix;
        vkey = (rev ? "CONIC_VERT_REV_" : "CONIC_VERT_") + ab;
        nkey = (rev ? "CONIC_NORM_REV_" : "CONIC_NORM_") + ab;
        for (int i = 0; i < S; ++i) {
            ring[i] = rev ? TVector3D{} : circle(i);
            ring[US + i] = rev ? circle(i) + TVector3D{0, 0, a} : (circle(i) * b) + TVector3D{0, 0, a};
        }
    } else {
        // Shifted or cut bodies keep their real sizes in the arrays, so the matrix only places the
        // frame.
        mesh->tm = F;
        // Local rings; cut ends as the boundary makes them, in single precision.
        TEndCurve base, top;
        EndCurves(FR1, FR2, FHeight, FDX, FDY, FBaseCutAngle, FTopCutAngle, XAxis3D, YAxis3D, ZAxis3D, base, top);
        const double d = std::fabs(FBaseCutAngle) > ParameterTolerance ? base.ra : FR1;
        const double e = std::fabs(FTopCutAngle) > ParameterTolerance ? top.ra : FR2;
        nb = base.N;
        nt = top.N;
        for (int i = 0; i < S; ++i) {
            const double c = std::cos(TwoPi * i / S), s = std::sin(TwoPi * i / S);
            ring[i] = base.C + base.Xd * (d * c) + TVector3D{0, FR1 * s, 0};
            ring[US + i] = top.C + top.Xd * (e * c) + TVector3D{0, FR2 * s, 0};
            // tau is the derivative of the base ring by the angle; crossed with the generator it
            // gives the outward side normal.
            const TVector3D tau = base.Xd * (-d * s) + TVector3D{0, FR1 * c, 0};
            normal[i] = normal[US + i] = Vec3DNormalize(Vec3DCross(tau, ring[US + i] - ring[i]));
        }
    }
    if (right && !cylinder)
        for (int i = 0; i < S; ++i) {
            // The tangent comes from the angle and not from the ring, because a base ring
            // collapsed to a tip has no tangent of its own.
            const TVector3D tau{-std::sin(TwoPi * i / S), std::cos(TwoPi * i / S), 0};
            normal[i] = normal[US + i] = Vec3DNormalize(Vec3DCross(tau, ring[US + i] - ring[i]));
        }
    auto add = [&mesh](TRenderMode mode, GLenum pm, const ISimpleArray& va, const ISimpleArray& na,
                       const ISimpleArray& ia) { AddRenderPrimitive(*mesh, mode, pm, va, na, ia); };
    auto indices = [&rdm](const std::string& name, auto make) { return KeyedIndices(rdm, name, make); };
    ISimpleArray va = rdm.GetSimpleArray(satVertex, vkey);
    FillFloats(*va, ring);
    ISimpleArray na;
    if (shaded) {
        na = rdm.GetSimpleArray(satNormal, nkey);
        FillFloats(*na, normal);
    }
    ISimpleArray side = indices("CONIC_SURFACE_IND" + suffix, [S] {
        std::vector<std::uint32_t> v;
        // The strip alternates top and base and ends by repeating the first pair to close the
        // side. S = 4 gives 4, 0, 5, 1, 6, 2, 7, 3, 4, 0.
        for (int i = 0; i < S; ++i)
            v.insert(v.end(), {static_cast<std::uint32_t>(S + i), static_cast<std::uint32_t>(i)});
        v.insert(v.end(), {static_cast<std::uint32_t>(S), 0u});
        return v;
    });
    add(rmShaded, GL_TRIANGLE_STRIP, va, na, side);
    ISimpleArray bottom, topInd;
    // The same index lists serve as cap fans and as the rim loops of the wireframe, so either use
    // requires them.
    if ((FSolid && shaded) || wire) {
        bottom = indices("CONIC_BOTTOM_IND" + suffix + "_", [S] { return RingFan(0, S, true); });
        topInd =
            indices("CONIC_TOP_IND" + suffix + "_", [S] { return RingFan(static_cast<std::uint32_t>(S), S, false); });
    }
    if (FSolid && shaded) {
        ISimpleArray cn = rdm.GetSimpleArray(satNormal, HasCut() ? "" : "CONIC_CAPS_NORM" + suffix);
        if (!cn->Prepared()) {
            std::vector<TVector3D> n(2 * US);
            // Laid out like the vertex array, base ring first, so the fan indices fit both arrays.
            for (std::size_t i = 0; i < US; ++i) {
                n[i] = Vec3DNegate(nb);
                n[US + i] = nt;
            }
            FillFloats(*cn, n);
        }
        add(rmShaded, GL_TRIANGLE_FAN, va, cn, bottom);
        add(rmShaded, GL_TRIANGLE_FAN, va, cn, topInd);
    }
    if (wire) {
        add(rmWireframe, GL_LINE_LOOP, va, nullptr, bottom);
        add(rmWireframe, GL_LINE_LOOP, va, nullptr, topInd);
        add(rmWireframe, GL_LINES, va, nullptr, indices("CONIC_RULES_IND" + suffix, [S] {
                std::vector<std::uint32_t> v;
                // Four side lines a quarter ring apart: S = 16 joins 0, 4, 8 and 12 to 16, 20, 24
                // and 28.
                for (int k = 0; k < 4; ++k)
                    v.insert(v.end(),
                             {static_cast<std::uint32_t>(k * (S / 4)), static_cast<std::uint32_t>(k * (S / 4) + S)});
                return v;
            }));
    }
    return mesh;
}

void TPG_Conic3D::Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const {
    if (FInvalid) return;
    // When the larger radius is under 1.1 times the tolerance, the body is reduced to its axis
    // line. With tlr = 2 a radius of 2 draws the line and a radius of 3 the full body.
    if (!Construction && tlr > 0 && std::max(FR1, FR2) / tlr < 1.1) {
        GLApi& gl = CurrentGL();
        // The line carries no normals, so lighting is switched off around it. In wireframe the
        // lighting state is left alone.
        if (!Wireframe) gl.Disable(GL_LIGHTING);
        gl.Begin(GL_LINES);
        gl.Vertex3dv(&FOrigin.x);
        gl.Vertex3dv(&FEndPoint.x);
        gl.End();
        if (!Wireframe) gl.Enable(GL_LIGHTING);
        return;
    }
    TP_3DGeometry::Draw(Wireframe, FillMode, Construction, tlr, DynLOD);
}

}  // namespace cvp
