/*
 * Implements a plant cell that keeps, beside its element tree, an ordered list of pointers to the
 * ports in that tree. The list is rebuilt when graphics are generated or the cell is copied, and
 * emptied when the tree is cleared. Picking, orientation, grips and range measures all work from
 * it; in a linear cell two neighbouring ports bound one segment, so port order is geometry there.
 * Class and category IDs are derived from the attribute list and must be refreshed after that list
 * changes. Reading and writing of the record follow one field order, with later fields switched on
 * by version.
 */
#include "engine/cells/KM3TCell.h"

#include <cmath>
#include <limits>

#include "engine/cells/CellRecordUtils.h"
#include "engine/cells/PLPort.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/KindProperties.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/Utf8.h"

namespace cvp {

namespace {

// Owner kinds that RemovePort looks for when it climbs the tree.
constexpr TElementTypeSet PlantKinds{etKM3TCell, etKW3TCell};

double RayDistance(const TVector3D& ray_point, const TVector3D& ray_dir, const TVector3D& p) {
    return PointLineDistance3D(ray_point, ray_dir, p);
}

// Distance of p from the plane through ray_point square to ray_dir. The pickers break ties with
// it: of two points equally far from the ray, the one with the smaller value is preferred.
double Depth(const TVector3D& ray_point, const TVector3D& ray_dir, const TVector3D& p) {
    return PointPlaneDistance3D(p, ray_dir, ray_point);
}

// The key of an integer attribute as an ID; -1 for none, another kind or a key past 32 bits.
std::int32_t IntKey(const TKM3TAttrList& list, const char* name) {
    const TKM3TAttribute* a = list.AttrByName(name);
    if (!a || a->KeyType() != atInt || a->Key().Kind() != vkInteger) return -1;
    const std::int64_t v = a->Key().AsInt64();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int32_t>(v);
}

}  // namespace

TKM3TCell::TKM3TCell() {
    // Must stay the code under which the factory registers this class.
    FElementHeader.ElementType = etKM3TCell;
    Processed = false;
}

TKM3TCell::TKM3TCell(const std::string& CellName, const TVector3D& Origin) : TPLCell(CellName, Origin) {
    FElementHeader.ElementType = etKM3TCell;
}

TKM3TCell::~TKM3TCell() = default;

// Setting the flag also marks the model as due for an update. Clearing it leaves that mark
// standing, so the two flags can differ.
void TKM3TCell::SetIsModified(bool Value) {
    FModified = Value;
    if (Value) FNeedModelUpdate = true;
}

// --- ports ----------------------------------------------------------------------------

std::vector<TPLPort*> TKM3TCell::GetPorts() const {
    std::vector<TPLPort*> r;
    // The unchecked cast rests on FPorts holding nothing but TPLPort objects, a rule for any code
    // that adds to the list.
    for (TPLElement* e : FPorts) r.push_back(static_cast<TPLPort*>(e));
    return r;
}

TPLPort* TKM3TCell::GetPort(int index) const {
    if (index < 0 || index >= FPorts.Count()) return nullptr;
    return static_cast<TPLPort*>(FPorts.GetElement(index));
}

// With duplicate names the first port in list order wins; no match gives null.
TPLPort* TKM3TCell::GetPortByName(const std::string& pname) const {
    for (TPLElement* e : FPorts)
        if (static_cast<TPLPort*>(e)->Name() == pname) return static_cast<TPLPort*>(e);
    return nullptr;
}

int TKM3TCell::GetPortIndex(const TPLPort* aport) const { return aport ? FPorts.ElementIndex(aport) : -1; }

// Null and ports already listed are ignored, so a port has one place in the list however often it
// is offered.
void TKM3TCell::AddPort(TPLPort* port) {
    if (port && FPorts.ElementIndex(port) < 0) FPorts.Add(port);
}

// Takes the port off this list, then repeats the call on a plant cell found above, so that owners
// listing the same port drop it too. The climb ends at the first cell that does not list it.
void TKM3TCell::RemovePort(TPLPort* port) {
    if (!port || FPorts.ElementIndex(port) < 0) return;
    FPorts.Delete(port);
    if (auto* up = dynamic_cast<TKM3TCell*>(FindOwnerOfType(FOwner, PlantKinds, false))) up->RemovePort(port);
}

// Touches this cell's list alone; owners keep their entry, unlike with RemovePort.
void TKM3TCell::DropPort(TPLPort* port) { FPorts.Delete(port); }

// Rebuilds the list from the element tree, so a changed tree needs a new call. List order is the
// order in which CollectSubElements finds the ports.
void TKM3TCell::CollectPorts() {
    FPorts.Clear(false);
    TElements list;
    CollectSubElements(*this, {etPort}, &list, true);
    for (TPLElement* e : list) AddPort(static_cast<TPLPort*>(e));
}

// Null as the answer means the cell took the port. A port that could not be placed is handed back,
// so the caller still owns it; this happens for a negative index or when the port now at ind is
// not found among this cell's own elements.
std::unique_ptr<TPLPort> TKM3TCell::InsertPort(std::unique_ptr<TPLPort> aport, int ind) {
    if (!aport || ind < 0) return aport;
    if (ind > PortsCount() - 1) {
        AddSubElement(std::move(aport), true);
        return nullptr;
    }
    // ind counts ports while at counts elements. With ports at element positions 2, 5 and 7, ind 1
    // gives at 5: the new port becomes element 5 and port 1, just ahead of the old one.
    const int at = GetElementIndex(FPorts.GetElement(ind));
    if (at < 0) return aport;
    TPLPort* p = aport.get();
    p->SetOwner(this);
    p->SetLevel(Level());
    FElementHeader.Range = Range3DUnion(FElementHeader.Range, p->Range());
    FElements.insert(FElements.begin() + at, std::move(aport));
    // p also goes in at ind here, so that ports and elements keep the same relative order. A
    // linear cell depends on this, since neighbours in the list form its segments.
    std::vector<TPLElement*> list(FPorts.begin(), FPorts.end());
    list.insert(list.begin() + ind, p);
    FPorts.Clear(false);
    for (TPLElement* e : list) FPorts.Add(e);
    FModified = true;
    return nullptr;
}

// Compares the value text of CLASS without regard to case; a cell lacking the attribute is no
// nozzle.
bool TKM3TCell::IsNozzle() const {
    const TKM3TAttribute* a = FAT.AttrByName("CLASS");
    return a && utf8::Upper(VarToStr(a->Value())) == "PIPING_NOZZLE";
}

// Takes the integer keys of the two attributes, not the value text that IsNozzle reads. A missing
// or unusable key leaves -1.
void TKM3TCell::AssignIDs() {
    ClassId = IntKey(FAT, "CLASS");
    CategoryId = IntKey(FAT, "CATEGORY");
}

// --- picking --------------------------------------------------------------------------

TPLPort* TKM3TCell::GetNearestPort(const TVector3D& pt, double prec, double& min_dist) const {
    // min_dist goes in and out: a negative value means nothing found yet, and a caller can carry
    // it from cell to cell. Null then means that this cell offered nothing better.
    TPLPort* result = nullptr;
    for (TPLElement* e : FPorts) {
        auto* p = static_cast<TPLPort*>(e);
        const double d = Vec3DDistance(p->GlobalOrigin(), pt);
        // A port may be up to prec farther than the best so far and still replace it, so later
        // ports win near ties. With prec 5 and min_dist 100, a port at 103 is taken and min_dist
        // becomes 103.
        if (min_dist < 0 || d - min_dist < prec) {
            result = p;
            min_dist = d;
        }
    }
    return result;
}

TPLPort* TKM3TCell::GetNearestPort2(const TVector3D& ray_point, const TVector3D& ray_dir, double prec,
                                    double& min_dist) const {
    TPLPort* result = nullptr;
    TVector3D chosen;
    for (TPLElement* e : FPorts) {
        auto* p = static_cast<TPLPort*>(e);
        const TVector3D O = p->GlobalOrigin();
        const double d = RayDistance(ray_point, ray_dir, O);
        if (!(min_dist < 0 || d - min_dist < prec)) continue;
        // Two ports in line with the ray have the same distance, so the one of smaller depth
        // stays. The test needs a result from this cell, because chosen holds no point before
        // that.
        if (result && std::fabs(d - min_dist) < PointTolerance &&
            Depth(ray_point, ray_dir, O) > Depth(ray_point, ray_dir, chosen))
            continue;
        result = p;
        chosen = O;
        min_dist = d;
    }
    return result;
}

TPLPort* TKM3TCell::GetNearestPort3(const TVector3D& ray_point, const TVector3D& ray_dir, double prec, TVector3D& np,
                                    double tlr) const {
    if (PortsCount() == 0) return nullptr;
    // Port 0 is the starting candidate, so a cell with ports always yields a port and a point,
    // however far off the ray passes.
    TPLPort* result = GetPort(0);
    np = result->GlobalOrigin();
    double a = RayDistance(ray_point, ray_dir, np);
    if (IsLinear) {
        for (int i = 0; i + 1 < PortsCount(); ++i) {
            const TVector3D P = GetPort(i)->GlobalOrigin(), Q = GetPort(i + 1)->GlobalOrigin();
            const double L = Vec3DDistance(P, Q);
            const TVector3D u = Vec3DNormalize(Q - P);
            // Seen end-on, the whole segment has one distance to the ray and no single crossing
            // point, so depth decides between its two ends.
            if (Vec3DParallel(u, ray_dir, LengthTolerance)) {
                const double d = RayDistance(ray_point, ray_dir, P);
                if (d - a < prec) {
                    a = d;
                    if (Depth(ray_point, ray_dir, Q) > Depth(ray_point, ray_dir, P)) {
                        result = GetPort(i);
                        np = P;
                    } else {
                        result = GetPort(i + 1);
                        np = Q;
                    }
                }
                continue;
            }
            // n is the normal of a plane holding the ray and the common perpendicular of ray and
            // segment; the segment's line crosses it at the point closest to the ray. For a ray
            // along Z and u along X, n is (1,0,0), so a ray at x = 3 meets the axis at x = 3.
            const TVector3D n = Vec3DCross(ray_dir, Vec3DNormalize(Vec3DCross(u, ray_dir)));
            TVector3D I;
            // Inside the segment the distances to both ends add up to L. With L = 10, a point 2
            // beyond Q gives 12 + 2 - 10 = 4 and is no hit.
            const bool hit = IntersectLinePlane(u, P, n, ray_point, I) &&
                             Vec3DDistance(P, I) + Vec3DDistance(Q, I) - L <= LengthTolerance;
            if (hit) {
                const double d = RayDistance(ray_point, ray_dir, I);
                if (d - a < prec) {
                    a = d;
                    const int k = Vec3DDistance(I, Q) > Vec3DDistance(I, P) ? i : i + 1;
                    result = GetPort(k);
                    const TVector3D O = result->GlobalOrigin();
                    // tlr is a fraction of the segment length: with tlr 0.1 and L 200, a point
                    // less than 20 from the chosen port snaps to its origin, and one farther off
                    // stays on the axis.
                    np = Vec3DDistance(O, I) < tlr * L ? O : I;
                }
            } else {
                // Only Q is tried on a miss. P was either the starting candidate or the end of the
                // segment before.
                const double d = RayDistance(ray_point, ray_dir, Q);
                if (d - a < prec) {
                    a = d;
                    result = GetPort(i + 1);
                    np = Q;
                }
            }
        }
        return result;
    }
    for (int i = 1; i < PortsCount(); ++i) {
        const TVector3D O = GetPort(i)->GlobalOrigin();
        const double d = RayDistance(ray_point, ray_dir, O);
        if (d - a >= prec) continue;
        // A clear difference in distance settles the choice; within PointTolerance the port must
        // also have the smaller depth to replace the current one.
        if (std::fabs(d - a) > PointTolerance || Depth(ray_point, ray_dir, np) > Depth(ray_point, ray_dir, O)) {
            result = GetPort(i);
            np = O;
        }
        a = d;
    }
    return result;
}

TVector3D TKM3TCell::GetNearestAxePoint(const TVector3D& ray_point, const TVector3D& ray_dir, double prec,
                                        TPLPort*& nprt) const {
    // Without ports the answer is the cell's FGO and a null nprt.
    TVector3D result = FGO;
    nprt = nullptr;
    if (PortsCount() == 0) return result;
    double a = std::numeric_limits<double>::max();
    if (IsLinear) {
        const int last = PortsCount() - 2;
        for (int i = 0; i <= last; ++i) {
            const TVector3D P = GetPort(i)->GlobalOrigin(), Q = GetPort(i + 1)->GlobalOrigin();
            const double L = Vec3DDistance(P, Q);
            const TVector3D u = Vec3DNormalize(Q - P);
            if (Vec3DParallel(u, ray_dir, LengthTolerance)) {
                const double d = RayDistance(ray_point, ray_dir, P);
                if (d - a < prec) {
                    a = d;
                    if (Depth(ray_point, ray_dir, Q) > Depth(ray_point, ray_dir, P)) {
                        result = P;
                        nprt = GetPort(i);
                    } else {
                        result = Q;
                        nprt = GetPort(i + 1);
                    }
                }
                continue;
            }
            const TVector3D n = Vec3DCross(ray_dir, Vec3DNormalize(Vec3DCross(u, ray_dir)));
            // For unit vectors this product is the sine of the angle between segment and ray: 1
            // when square, 0.5 at 30 degrees. Near zero the crossing point would run far away, so
            // the segment is passed over.
            if (std::fabs(Vec3DDot(u, n)) < LengthTolerance) continue;
            TVector3D I;
            if (!IntersectLinePlane(u, P, n, ray_point, I)) continue;
            const double d = RayDistance(ray_point, ray_dir, I);
            if (d - a >= prec) continue;
            if (Vec3DDistance(I, P) + Vec3DDistance(I, Q) - L < PointTolerance) {
                a = d;
                nprt = Vec3DDistance(I, Q) > Vec3DDistance(I, P) ? GetPort(i) : GetPort(i + 1);
                result = I;
            } else if (Vec3DSameDirection(I - P, u, LengthTolerance)) {
                // Beyond its ends the run is prolonged only outwards: past Q for the last segment,
                // before P for the first. At inner bends such a point is dropped, as it lies on no
                // part of the run.
                if (i == last) {
                    nprt = GetPort(i + 1);
                    a = d;
                    result = I;
                }
            } else if (i == 0) {
                nprt = GetPort(0);
                a = d;
                result = I;
            }
        }
        return result;
    }
    for (TPLElement* e : FPorts) {
        auto* p = static_cast<TPLPort*>(e);
        // Point ports are left out of the axis search, but one can still be returned by the
        // fallback after the loop.
        if (p->PortType == ptPoint) continue;
        const TVector3D O = p->GlobalOrigin(), D = p->GlobalDirection();
        if (Vec3DParallel(D, ray_dir, LengthTolerance)) {
            const double d = RayDistance(ray_point, ray_dir, O);
            if (d - a < prec) {
                a = d;
                result = O;
                nprt = p;
            }
            continue;
        }
        const TVector3D n = Vec3DCross(ray_dir, Vec3DNormalize(Vec3DCross(D, ray_dir)));
        TVector3D I;
        if (!IntersectLinePlane(D, O, n, ray_point, I)) continue;
        const double d = RayDistance(ray_point, ray_dir, I);
        if (d - a < prec) {
            nprt = p;
            result = I;
            a = d;
            // A vector port's axis runs only inwards from the port.
            if (p->PortType == ptVector && Vec3DSameDirection(I - O, D, LengthTolerance)) result = O;
        }
    }
    // When no axis qualified, result is still FGO and the first port stands in. The linear branch
    // returns earlier without this fallback, so nprt can be null there.
    if (!nprt) nprt = GetPort(0);
    return result;
}

// --- orientation ----------------------------------------------------------------------

void TKM3TCell::OrientByPort(TPLPort* aport, TPLPort* target_port) {
    // Resetting first means that a missing port leaves the cell unrotated, not in its former
    // orientation.
    FCM = IdentityMatrix;
    IFCM = IdentityMatrix;
    if (!aport || !target_port) return;
    TVector3D A1, B1, A2, B2;
    if (aport->PortType == ptPoint) {
        if (target_port->PortType == ptPoint) {
            // Two point ports are matched by taking over the matrix of the cell that owns the
            // target; if the owner is no cell, identity stays.
            if (auto* owner = dynamic_cast<TPLCell*>(target_port->Owner())) FCM = owner->CellMatrix();
            IFCM = MatInverse(FCM);
            return;
        }
        const TVector3D D = target_port->GlobalDirection();
        // The cell's X axis is to follow D and its Z axis to stay as upright as D allows. For D =
        // (1,0,0), c is (0,1,0) and B2 is (0,0,1). A vertical D makes c vanish, so then Z follows
        // D and X the auxiliary direction.
        const TVector3D c = Vec3DCross(ZAxis3D, D);
        if (Vec3DLength(c) > LengthTolerance) {
            A2 = D;
            B2 = Vec3DNormalize(Vec3DCross(D, c));
        } else {
            A2 = target_port->GlobalAuxDirection();
            B2 = D;
        }
        A1 = XAxis3D;
        B1 = ZAxis3D;
    } else {
        // The negated direction makes the two ports face each other: a target pointing along
        // (1,0,0) turns the port to (-1,0,0).
        A2 = Vec3DNegate(target_port->GlobalDirection());
        B2 = target_port->GlobalAuxDirection();
        // An axial port swaps roles: its auxiliary direction is turned against the target, and its
        // direction follows the target's auxiliary one.
        if (aport->PortType == ptAxial) {
            A1 = aport->GlobalAuxDirection();
            B1 = aport->GlobalDirection();
        } else {
            A1 = aport->GlobalDirection();
            B1 = aport->GlobalAuxDirection();
        }
    }
    FCM = MatAlignDirections(A1, B1, A2, B2);
    IFCM = MatInverse(FCM);
}

void TKM3TCell::OrientByPort2(TPLPort* aport, TPLPort* target_port, const TVector3D& point, const TVector3D& vdir) {
    // Unlike in OrientByPort, a missing port leaves the present matrices as they are.
    if (!aport || !target_port) return;
    auto* T = dynamic_cast<TKM3TCell*>(GetTopOwner(target_port));
    auto* S = dynamic_cast<TKM3TCell*>(GetTopOwner(aport));
    const bool tLinear = T && T->IsLinear, sLinear = S && S->IsLinear;
    const TVector3D dir = target_port->GlobalDirection(), aux = target_port->GlobalAuxDirection();
    const bool bothTurn = aport->PortType == ptTurn && target_port->PortType == ptTurn;
    TVector3D A2, B2;
    if (tLinear) {
        const TVector3D O = target_port->GlobalOrigin();
        // A point away from the port's origin means joining somewhere along the run, so the
        // direction depends on the kind of target port; at the origin the ports are joined
        // directly.
        if (Vec3DDistance(point, O) > CoarseTolerance) {
            switch (target_port->PortType) {
                // If the end ports point outwards, both give one sense along the run: a first port
                // with (-1,0,0) is kept, a last port with (1,0,0) is negated, and each yields
                // (-1,0,0).
                case ptVector: A2 = T->GetPortIndex(target_port) == 0 ? dir : Vec3DNegate(dir); break;
                case ptTurn: A2 = PointOnLine3D(point, O, dir, PointTolerance, true) ? Vec3DNegate(dir) : aux; break;
                case ptBranch: A2 = Vec3DNegate(aux); break;
                default:  // point and axial ports: along the run, as from a vector port
                    A2 = Vec3DNegate(dir);
                    break;
            }
            // For a linear source the run direction becomes the secondary one, and A2 is set
            // square to it against the view. With B2 = (1,0,0) and vdir = (0,0,-1), W is (0,1,0)
            // and A2 is (0,0,1). A view along the run makes W vanish, so aux is used.
            if (sLinear) {
                B2 = A2;
                const TVector3D W = Vec3DCross(B2, vdir);
                A2 = Vec3DLength(W) > CoarseTolerance ? Vec3DCross(B2, Vec3DNormalize(W)) : aux;
            } else if (Vec3DParallel(A2, ZAxis3D, PointTolerance)) {
                // With a vertical A2 the cross product with Z would vanish, so X serves as the
                // second direction.
                B2 = XAxis3D;
            } else {
                // Gives the downward direction square to A2: for A2 = (1,0,0) the inner product is
                // (0,1,0) and B2 is (0,0,-1).
                B2 = Vec3DCross(Vec3DNormalize(Vec3DCross(ZAxis3D, A2)), A2);
            }
        } else {
            A2 = Vec3DNegate(dir);
            if (sLinear) {
                B2 = aux;
            } else if (bothTurn) {
                A2 = dir;
                B2 = aux;
            } else {
                B2 = aux;
                // When the view runs along aux, a second direction square to both A2 and the view
                // replaces it.
                if (Vec3DParallel(vdir, B2, LooseTolerance)) B2 = Vec3DNormalize(Vec3DCross(A2, vdir));
            }
        }
    } else {
        const bool bothPoint = aport->PortType == ptPoint && target_port->PortType == ptPoint;
        // Two turn ports or two point ports share one direction; other pairs face each other.
        A2 = bothTurn || bothPoint ? dir : Vec3DNegate(dir);
        B2 = aux;
    }
    // The target's directions were read before this reset and aport's are read after it, so a port
    // of this cell is taken with the matrix at identity. Keep this order.
    FCM = IdentityMatrix;
    TVector3D A1, B1;
    if (aport->PortType == ptAxial) {
        A1 = aport->GlobalAuxDirection();
        B1 = aport->GlobalDirection();
    } else {
        A1 = aport->GlobalDirection();
        B1 = aport->GlobalAuxDirection();
    }
    FCM = MatAlignDirections(A1, B1, A2, B2);
    IFCM = MatInverse(FCM);
}

// --- grips ----------------------------------------------------------------------------

void TKM3TCell::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    const TVector3D X = AxeX(), Y = AxeY(), Z = AxeZ();
    auto add = [&](THandleType t, THandleShape s, const std::string& name, const TVector3D& o, const TVector3D& x,
                   const TVector3D& y, const TVector3D& z, int index) {
        hl.push_back(std::make_unique<TPLHandle>(t, s, name, "", o, o, x, y, z, this, index));
    };
    if (!Routable) {
        // A cell that is not routable gets its grips at the first point or turn port, or at the
        // centre of its range if it has neither.
        TVector3D C = Range3DCenter(FElementHeader.Range);
        for (TPLElement* e : FPorts) {
            auto* p = static_cast<TPLPort*>(e);
            if (p->PortType == ptPoint || p->PortType == ptTurn) {
                C = p->GlobalOrigin();
                break;
            }
        }
        add(htOrigin, hsCircle2D, "Центр", C, X, Y, Z, 0);
        // The axes are cycled so that the last one is X, Y and Z for indices 1, 2 and 3, which
        // keeps the handedness of each triple.
        add(ht3DRotate, hsAxe3D, "Поворот", C, Y, Z, X, 1);
        add(ht3DRotate, hsAxe3D, "Поворот", C, Z, X, Y, 2);
        add(ht3DRotate, hsAxe3D, "Поворот", C, X, Y, Z, 3);
        return;
    }
    const int n = PortsCount();
    for (int i = 0; i < n; ++i) {
        TPLPort* p = GetPort(i);
        const TVector3D O = p->GlobalOrigin(), dir = p->GlobalDirection(), aux = p->GlobalAuxDirection(),
                        yd = p->GlobalYDirection();
        const std::string idx = std::to_string(i);
        if (IsLinear) {
            add(htPortMove, hsSquare2D, "Порт " + idx, O, XAxis3D, YAxis3D, ZAxis3D, i);
            if (p->PortType == ptVector) add(htPortExtend, hsVector3D, "Удлинение", O, aux, yd, dir, i);
            // A segment grip carries the index of the port that starts it and shares its type with
            // the port grip; the shape tells them apart. A rotatable linear cell with two vector
            // ports gets six grips: two moves, two extensions, one segment and one rotation.
            if (i + 1 < n) {
                const TVector3D M = Vec3DMidPoint(O, GetPort(i + 1)->GlobalOrigin());
                add(htPortMove, hsRhomb2D, "Сегмент " + idx, M, XAxis3D, YAxis3D, ZAxis3D, i);
                if (Rotatably && n == 2) add(htPortRotate, hsVector3D, "Вращение", M, dir, yd, aux, i);
            }
        } else {
            if (p->PortType == ptVector)
                add(htPortMove, hsSquare2D, "Порт " + idx, O, XAxis3D, YAxis3D, ZAxis3D, i);
            else
                add(htPortMove, hsCircle2D, "Порт " + idx, O, aux, yd, dir, i);
            add(htPortRotate, hsVector3D, "Вращение", O, dir, yd, aux, i);
        }
    }
}

// --- measures -------------------------------------------------------------------------

// In the frame of the first port; the parts are carried there from the cell's local frame.
double TKM3TCell::MeasureLinear(std::uint16_t el_aspect, bool sum_rng, bool volume) const {
    // Needs at least one port; CalcArea and CalcVolume check that before calling.
    TPLPort* p0 = GetPort(0);
    TMatrix4x4D M = MatFromNormal(p0->GlobalDirection());
    const TVector3D o = p0->GlobalOrigin();
    // Elements 12 to 14 hold the translation, so M places its frame at the first port's origin.
    M[12] = o.x;
    M[13] = o.y;
    M[14] = o.z;
    // A box aligned with the first port fits a slanting run closely. A 10 x 1 x 1 bar at 45
    // degrees fills 10 here, while its box along the world axes would hold about 60.
    const TMatrix4x4D W = MatMultiply(MatInverse(M), GetModelMatrix());
    double total = 0;
    TRange3D acc;
    bool have = false;
    for (const auto& e : FElements) {
        if (!e->IsVisible() || e->Aspect() != el_aspect) continue;
        TRange3D r;
        if (!e->CalcElementRange(W, el_aspect, r)) continue;
        // sum_rng measures one box around all parts; otherwise each part's box is measured and
        // added. Two unit cubes with a gap of 1 between them in line give volume 3 with it and 2
        // without.
        if (sum_rng) {
            acc = have ? Range3DUnion(acc, r) : r;
            have = true;
        } else {
            total += volume ? Range3DVolume(r) : Range3DSurfaceArea(r);
        }
    }
    if (!sum_rng) return total;
    if (!have) return 0;
    return volume ? Range3DVolume(acc) : Range3DSurfaceArea(acc);
}

double TKM3TCell::CalcArea(std::uint16_t el_aspect, bool only_lateral, bool rng_area, bool sum_rng) const {
    // For a range measure a hidden cell counts as 0, and a linear cell with ports is measured in
    // the port's frame. All other cases go to the base class.
    if (rng_area) {
        if (!FVisible) return 0;
        if (IsLinear && PortsCount() > 0) return MeasureLinear(el_aspect, sum_rng, false);
    }
    return TPLCell::CalcArea(el_aspect, only_lateral, rng_area, sum_rng);
}

double TKM3TCell::CalcVolume(std::uint16_t el_aspect, double shell_thickness, bool only_lateral, bool rng_volume,
                             bool sum_rng) const {
    // Same choice as in CalcArea; shell_thickness and only_lateral have no effect on the measure
    // in the port's frame.
    if (rng_volume) {
        if (!FVisible) return 0;
        if (IsLinear && PortsCount() > 0) return MeasureLinear(el_aspect, sum_rng, true);
    }
    return TPLCell::CalcVolume(el_aspect, shell_thickness, only_lateral, rng_volume, sum_rng);
}

// --- lists, copies and transforms -----------------------------------------------------

void TKM3TCell::GenerateGraphics() {
    // The base call comes first, because the ports are then collected from the element tree as it
    // leaves it.
    TPLCell::GenerateGraphics();
    AssignIDs();
    CollectPorts();
}

void TKM3TCell::ClearGeometry() {
    TPLCell::ClearGeometry();
    // The list holds bare pointers to elements of the tree that was just cleared, so it must be
    // emptied along with it.
    FPorts.Clear(false);
}

std::vector<std::unique_ptr<TPLElement>> TKM3TCell::Clear() {
    auto r = TPLCell::Clear();
    FPorts.Clear(false);
    return r;
}

void TKM3TCell::ClearObjects() {
    TPLCell::ClearObjects();
    FPorts.Clear(false);
}

void TKM3TCell::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    TPLCell::Mirror(point, direction, OwnerCall);
    // Toggled, so mirroring twice brings the flag back to its first state.
    Mirrored = !Mirrored;
}

void TKM3TCell::CopyPlantFieldsTo(TKM3TCell& c) const {
    c.ClassId = ClassId;
    c.CategoryId = CategoryId;
    c.NonScript = NonScript;
    c.Mirrored = Mirrored;
    c.Routable = Routable;
    c.IsLinear = IsLinear;
    c.FeatureType = FeatureType;
    c.SetNeedModelUpdate(FNeedModelUpdate);
    // The copy starts with model ID 0 and does not share the source's ID.
    c.ModelID = 0;
}

std::unique_ptr<TPLElement> TKM3TCell::CopyElement() const {
    std::unique_ptr<TPLElement> copy = TPLCell::CopyElement();
    auto* c = dynamic_cast<TKM3TCell*>(copy.get());
    if (!c) return copy;
    c->FAT.AddAttributes(&FAT, true);
    c->FPL.AddAttributes(&FPL, true);
    CopyPlantFieldsTo(*c);
    // The copy must list its own ports, not those of the source, so they are gathered from its own
    // tree.
    c->CollectPorts();
    return copy;
}

// Lighter than CopyElement: parameters are not added and ports are not collected here, but the
// range is carried over.
std::unique_ptr<TPLElement> TKM3TCell::CopyElement2() const {
    std::unique_ptr<TPLElement> copy = TPLCell::CopyElement2();
    auto* c = dynamic_cast<TKM3TCell*>(copy.get());
    if (!c) return copy;
    c->FAT.AddAttributes(&FAT, true);
    CopyPlantFieldsTo(*c);
    c->FElementHeader.Range = FElementHeader.Range;
    return copy;
}

// --- records --------------------------------------------------------------------------

namespace {

// Version 0 or below selects the fullest form. Version 5 has neither flags nor parameters, 6 has
// the flags only, and 9 has both.
bool HasFlags(int version) { return version <= 0 || version > 5; }
bool HasParams(int version) { return version <= 0 || version > 8; }

}  // namespace

int TKM3TCell::GetSize(int version) const {
    // The 5 bytes are the 32-bit model ID and the update flag. This sum must change together with
    // WritePlantRecord.
    int n = TPLCell::GetSize(version) + FAT.GetSize(version) + 5;
    if (HasFlags(version)) n += 2;
    // The parameter flag takes its byte even when there is no list to follow it.
    if (HasParams(version)) n += 1 + (FPL.Count() > 0 ? FPL.GetSize(version) : 0);
    return n;
}

// Field order and version tests must match ReadPlantRecord; the sum returned counts the bytes of
// each part written.
int TKM3TCell::WritePlantRecord(TStream& Stream, int version) {
    int n = WriteCellRecord(Stream, version);
    n += FAT.WriteToStream(Stream, version);
    WriteValue<std::int32_t>(Stream, ModelID);
    WriteValue<std::uint8_t>(Stream, FNeedModelUpdate ? 1 : 0);
    n += 5;
    if (HasFlags(version)) {
        WriteValue<std::uint8_t>(Stream, NonScript ? 1 : 0);
        WriteValue<std::uint8_t>(Stream, Mirrored ? 1 : 0);
        n += 2;
    }
    if (HasParams(version)) {
        // Derived from the list at this moment, so the stored flag agrees with whether a list
        // follows.
        FUseParameters = FPL.Count() > 0;
        WriteValue<std::uint8_t>(Stream, FUseParameters ? 1 : 0);
        n += 1;
        if (FUseParameters) n += FPL.WriteToStream(Stream, version);
    }
    return n;
}

void TKM3TCell::ReadPlantRecord(TStream& Stream, int version) {
    ReadCellRecord(Stream, version);
    FatStream = &Stream;
    ReadAttrListBounded(Stream, RecordEnd(), FAT, version);
    // Each fixed group is checked against the record's end before it is read, with the size of the
    // whole group: 4 + 1 bytes here.
    NeedInRecord(Stream, 5, "the model ID");
    ModelID = ReadValue<std::int32_t>(Stream);
    FNeedModelUpdate = ReadValue<std::uint8_t>(Stream) != 0;
    if (HasFlags(version)) {
        NeedInRecord(Stream, 2, "the plant flags");
        NonScript = ReadValue<std::uint8_t>(Stream) != 0;
        Mirrored = ReadValue<std::uint8_t>(Stream) != 0;
    }
    if (HasParams(version)) {
        NeedInRecord(Stream, 1, "the parameter flag");
        FUseParameters = ReadValue<std::uint8_t>(Stream) != 0;
        if (FUseParameters)
            ReadAttrListBounded(Stream, RecordEnd(), FPL, version);
        else
            FPL.Clear();
    }
    // The IDs are derived from the attributes just read, so this must follow the reading of FAT.
    AssignIDs();
}

int TKM3TCell::WriteToStream(TStream& Stream, int version) {
    // Taken before anything is written, because FinishWrite needs the record's start as well as
    // its byte count.
    const std::int64_t start = Stream.Position();
    return FinishWrite(Stream, start, WritePlantRecord(Stream, version), version);
}

int TKM3TCell::ReadFromStream(TStream& Stream, int version) {
    ReadPlantRecord(Stream, version);
    return FinishRead(Stream);
}

namespace {
// The attribute's value as text, with its key in brackets when it has one.
std::string AttributeText(const TKM3TAttribute& a) {
    std::string text = VarToStr(a.Value());
    // A value PIPE with key 7 becomes "PIPE (7)".
    if (!a.Key().IsNull()) text += " (" + VarToStr(a.Key()) + ")";
    return text;
}
}  // namespace

void TKM3TCell::FillKindProperties(TKindProperties& p) const {
    TPLCell::FillKindProperties(p);
    p.Extended.Add("ID класса", ClassId);
    p.Extended.Add("ID категории", CategoryId);
    p.Extended.Add("ID модели", ModelID);
    p.Extended.Add("Функция элемента", FeatureType);
    p.Extended.Add("Созданный по скрипту", NonScript);
    p.Extended.Add("Зеркалирован", Mirrored);
    p.Extended.Add("Количество портов", PortsCount());
    // Attributes before the first separator are the category's, those after it the class's.
    bool classPart = false;
    const TKM3TAttrList& attrs = Attributes();
    for (int i = 0; i < attrs.Count(); ++i) {
        const TKM3TAttribute* a = attrs.GetAttribute(i);
        if (!a) continue;
        const std::string name = a->Name();
        // Tests whether the name begins with the dashes. Only the first such entry is swallowed; a
        // later one is listed among the class attributes like any other.
        if (!classPart && name.rfind("---------", 0) == 0) {
            classPart = true;
            continue;
        }
        (classPart ? p.ClassAttributes : p.CategoryAttributes).Add(name, AttributeText(*a));
    }
    // Parameters are shown by value alone, without the key that AttributeText adds.
    const TKM3TAttrList& params = Params();
    for (int i = 0; i < params.Count(); ++i)
        if (const TKM3TAttribute* a = params.GetAttribute(i)) p.Parameters.Add(a->Name(), VarToStr(a->Value()));
}

}  // namespace cvp
