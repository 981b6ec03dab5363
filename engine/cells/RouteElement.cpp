/*
 * Moves a plant cell and works out how the cells joined to it through paired ports follow.
 * CollectConnected gives the cells it reaches a route element, MovePort spreads the displacement
 * from element to element and stores it in dv, and Rebuild applies dv to a preview copy or to the
 * cell itself. A rigid cell has one displacement, a TLinearElement one per port, so its segments
 * can change length. ssmv carries the move at the start of a segment and semv the one at its end;
 * rm is raised when the move has to be cut or neighbours disagree on it.
 */
#include "engine/cells/RouteElement.h"

#include <algorithm>
#include <cmath>

#include "engine/cells/PLPort.h"
#include "engine/elements/ElementTree.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"

namespace cvp {

namespace {

constexpr TElementTypeSet PlantKinds{etKM3TCell, etKW3TCell};
// Moves shorter than this are no moves.
constexpr double MoveTolerance = CoarseTolerance;
// Directions of moves and segments this close (cross product length) are in line.
constexpr double InLineTolerance = 0.0088;

// The projection of v on p.
TVector3D Proj(const TVector3D& v, const TVector3D& p) { return Vec3DProjection(p, v); }

TKM3TCell* TopPlant(TPLElement* e) { return dynamic_cast<TKM3TCell*>(FindOwnerOfType(e, PlantKinds, true)); }

}  // namespace

// --- the rigid cell -------------------------------------------------------------------

void TRouteElement::Attach(TKM3TCell* e) {
    CElement = e;
    // Marks the cell as taken: CollectConnected skips a cell whose RE is set, which ends its
    // recursion in closed loops. e must not be null.
    CElement->RE = this;
    DElement.reset(static_cast<TKM3TCell*>(CElement->CopyElement().release()));
    Processed = Modified = false;
    dv.assign(1, ZeroVector3D);
}

// The port must belong to a plant cell, as Attach uses the result at once; ForPort tests this
// before it constructs.
TRouteElement::TRouteElement(TPLPort* sp) { Attach(TopPlant(sp)); }

// orgn and x come in as the point and direction of the search and leave, with y, as a frame at the
// port found. With no port near, the cell's own origin and axes are returned.
TRouteElement::TRouteElement(TKM3TCell* e, TVector3D& orgn, TVector3D& x, TVector3D& y) {
    Attach(e);
    const TVector3D P0 = orgn, X0 = x;
    TPLPort* port = e->GetNearestPort3(P0, X0, LengthTolerance, orgn, 0.1);
    if (!port) {
        x = e->AxeX();
        y = e->AxeY();
        orgn = e->GlobalOrigin();
        return;
    }
    x = port->GlobalDirection();
    for (TPLPort* p : e->GetPorts()) {
        const TVector3D y0 = p->GlobalDirection();
        if (Vec3DParallel(y0, x, PointTolerance)) continue;
        const TVector3D C = Vec3DCross(x, y0);
        // C is the normal of the plane of both ports. With an incoming x of (0,0,1) and ports
        // along (1,0,0) and (0,1,0), y becomes (0,1,0), in that plane. If the plane contains the
        // incoming x, it is edge on, and y becomes the normal instead.
        y = Len(Proj(C, X0)) < PointTolerance ? Vec3DNormalize(C) : Vec3DNormalize(Vec3DCross(C, x));
        return;
    }
    // No port differs in direction from the first, so its auxiliary direction supplies the second
    // axis.
    y = port->GlobalAuxDirection();
    const TVector3D C = Vec3DCross(x, y);
    if (Len(Proj(C, X0)) < PointTolerance) y = Vec3DNormalize(C);
}

TRouteElement::~TRouteElement() {
    // The cell must outlive its route element, since the back pointer is cleared here.
    if (CElement) CElement->RE = nullptr;
}

std::unique_ptr<TRouteElement> TRouteElement::ForPort(TPLPort* sp) {
    TKM3TCell* cell = TopPlant(sp);
    if (!cell) return nullptr;
    if (cell->IsLinear) return std::make_unique<TLinearElement>(sp);
    return std::make_unique<TRouteElement>(sp);
}

TRouteElement* TRouteElement::Neighbour(const TPLPort* p) {
    if (!p || !p->Pair) return nullptr;
    TKM3TCell* cell = TopPlant(p->Pair);
    // An element already processed in this pass is hidden, so the spread cannot turn back or
    // circle in a loop.
    if (!cell || !cell->RE || cell->RE->Processed) return nullptr;
    return cell->RE;
}

void TRouteElement::CollectConnected(TRouteList& elems) {
    for (TPLPort* p : CElement->GetPorts()) {
        if (!p->Pair) continue;
        TKM3TCell* cell = TopPlant(p->Pair->Owner());
        if (!cell || cell->RE || cell->FileId() != CElement->FileId()) continue;
        std::unique_ptr<TRouteElement> re = ForPort(p->Pair);
        TRouteElement* raw = re.get();
        // The list owns the element before the recursion appends more; raw stays valid because
        // only the unique_ptr can be moved.
        elems.push_back(std::move(re));
        raw->CollectConnected(elems);
    }
}

void TRouteElement::ResetFlag() {
    // Modified is not reset, so an element moved in the last pass but not reached in the next is
    // still rebuilt, with a zero displacement.
    Processed = false;
    dv[0] = ZeroVector3D;
}

// psv tells how far the arriving segment can still shorten, pointing towards this cell; a zero
// vector means the cell follows the move in full.
void TRouteElement::MovePort(bool preserve_dir, TPLPort* st_prt, const TVector3D& psv, TVector3D& ssmv, TVector3D& semv,
                             bool& rm) {
    const TVector3D P = psv;
    Processed = Modified = true;
    int n = 0;
    TVector3D first;
    for (TPLPort* p : CElement->GetPorts()) {
        if (!p->Pair || p == st_prt) continue;
        TRouteElement* nb = Neighbour(p);
        if (!nb) continue;
        nb->MovePort(preserve_dir, p->Pair, P, ssmv, semv, rm);
        if (!rm) {
            const TVector3D R = Len(P) < MoveTolerance ? semv : ssmv;
            // A rigid cell can take only one displacement, so neighbours that answer with moves
            // further apart than MoveTolerance raise rm.
            if (n == 0)
                first = R;
            else
                rm = !Vec3DEqualTol(R, first, MoveTolerance);
        }
        ++n;
    }
    if (n == 0) {
        if (Len(P) < MoveTolerance) {
            semv = ssmv;
        } else {
            const TVector3D Z = Proj(ssmv, P);
            TVector3D R = ssmv - Z;
            // The arriving segment absorbs the part along P and the cell takes the rest. With P =
            // (100,0,0) and ssmv = (150,20,0), Z is too long: ssmv is cut to (100,20,0), semv is
            // (0,20,0) and rm is raised.
            if (Len(Z) > MoveTolerance && Vec3DSameDirection(Z, P, LengthTolerance) && Len(Z) > Len(P)) {
                rm = true;
                ssmv = Vec3DAdd(R, P);
            }
            if (Len(Z) <= MoveTolerance) R = ssmv;
            semv = R;
        }
    }
    dv[0] = Len(P) < MoveTolerance ? ssmv : semv;
}

void TRouteElement::Rebuild(bool dynam) {
    if (!Modified || (dynam && !DElement)) return;
    if (dynam) {
        // Measured from the cell, which stays put during a preview, so moves do not add up: 5 and
        // then 8 leaves the copy 8 away, not 13.
        DElement->SetGlobalOrigin(Vec3DAdd(CElement->GlobalOrigin(), dv[0]));
    } else {
        if (OnBeforeModify) OnBeforeModify(this);
        CElement->Translate(dv[0], false);
        if (OnAfterModify) OnAfterModify(this);
    }
    // Cleared only after a rebuild with no move, so that a preview copy is first put back on its
    // cell.
    if (Len(dv[0]) < MoveTolerance) Modified = false;
    dv[0] = ZeroVector3D;
    Processed = false;
}

// --- the run --------------------------------------------------------------------------

void TLinearElement::Size() {
    const auto n = static_cast<std::size_t>(CElement->PortsCount());
    // Replaces the single entry made by Attach, so Size has to run after it.
    dv.assign(n, ZeroVector3D);
    proc_flag.assign(n, false);
    PCount = 0;
}

TVector3D TLinearElement::Origin(int i) const { return CElement->GetPort(i)->GlobalOrigin(); }

TVector3D TLinearElement::Reserve(int a, int b) const {
    if (!Valid(a) || !Valid(b)) return ZeroVector3D;
    const TVector3D d = Origin(b) - Origin(a);
    // The vector from a to b, shortened to what the segment can give up. If MinLen were 10, a
    // length of 100 would give 90, and lengths of 15 or 5 would both give 10.
    return Vec3DScale(Vec3DNormalize(d), std::max(MinLen, Len(d) - MinLen));
}

TLinearElement::TLinearElement(TPLPort* sp) : TRouteElement(sp) {
    SPort = std::max(0, CElement->GetPortIndex(sp));
    // A branch port has run on both sides, so both are walked. From another port the walk goes one
    // way: entry at port 3 of four visits 3, 2, 1, 0.
    if (sp->PortType == ptBranch) {
        Bidirectional = true;
        PStep = 1;
    } else {
        PStep = SPort == 0 ? 1 : -1;
    }
    if (Valid(SPort + PStep)) SlVector = Vec3DNormalize(Origin(SPort + PStep) - Origin(SPort));
    Size();
}

TLinearElement::TLinearElement(TKM3TCell* e, TVector3D& orgn, TVector3D& x, TVector3D& y) {
    Attach(e);
    Size();
    TPLPort* nprt = nullptr;
    orgn = e->GetNearestAxePoint(orgn, x, LengthTolerance, nprt);
    PStep = 1;
    Bidirectional = true;
    const int last = e->PortsCount() - 1;
    if (!nprt || last < 1) return;
    int i = e->GetPortIndex(nprt), j = 0;
    if (i == 0) {
        j = 1;
    } else if (i == last) {
        j = i - 1;
        PStep = -1;
    } else if (PointOnLine3D(orgn, nprt->GlobalOrigin(), nprt->GlobalDirection(), PointTolerance, true)) {
        j = i + 1;
    } else {
        j = i;
        i = i - 1;
    }
    // i and j are now the ends of the segment holding orgn, and PStep leads from i to j; the
    // segment branch of MovePort relies on that.
    const TVector3D A = Origin(i), B = Origin(j);
    const double len = Vec3DDistance(A, B);
    SlVector = Vec3DNormalize(B - A);
    SPort = i;
    // Within a tenth of the length an end is taken, otherwise the whole segment moves. On a length
    // of 200, a point 15 from B snaps to B, and one in the middle sets SegmentMove.
    if (Vec3DDistance(B, orgn) < 0.1 * len) {
        SPort = j;
        orgn = B;
    } else if (Vec3DDistance(A, orgn) > 0.1 * len) {
        SegmentMove = true;
    } else {
        orgn = A;
    }
    const TPLPort* p = e->GetPort(SPort);
    const TVector3D dir = p->GlobalDirection(), aux = p->GlobalAuxDirection();
    if (p->PortType == ptBranch) {
        const TVector3D W = Vec3DCross(aux, dir);
        // Tests the incoming x, so y has to be set before x is overwritten.
        y = Vec3DPerpendicular(x, W, LengthTolerance) ? W : dir;
        x = aux;
    } else {
        const TVector3D W = Vec3DCross(dir, aux);
        y = Vec3DPerpendicular(x, W, LengthTolerance) ? W : aux;
        x = dir;
    }
}

void TLinearElement::CollectConnected(TRouteList& elems) {
    auto walk = [&](int from, int step) {
        for (int i = from; Valid(i); i += step) {
            TPLPort* p = CElement->GetPort(i);
            if (!p->Pair) continue;
            TKM3TCell* cell = TopPlant(p->Pair->Owner());
            if (!cell || cell->RE) continue;
            std::unique_ptr<TRouteElement> re = ForPort(p->Pair);
            TRouteElement* raw = re.get();
            elems.push_back(std::move(re));
            raw->CollectConnected(elems);
        }
    };
    walk(SPort, PStep);
    // Entry at branch port 2 of five visits 2, 3, 4 first and then 1, 0.
    if (Bidirectional) walk(SPort - PStep, -PStep);
}

void TLinearElement::ResetFlag() {
    Processed = false;
    std::fill(proc_flag.begin(), proc_flag.end(), false);
    std::fill(dv.begin(), dv.end(), ZeroVector3D);
}

void TLinearElement::MovePort(bool preserve_dir, TPLPort* st_prt, const TVector3D& psv, TVector3D& ssmv,
                              TVector3D& semv, bool& rm) {
    const TVector3D P = psv;
    Processed = Modified = true;
    TVector3D T;
    if (st_prt) {
        const int k = CElement->GetPortIndex(st_prt);
        if (!Valid(k) || proc_flag[static_cast<std::size_t>(k)]) return;
        const bool branch = st_prt->PortType == ptBranch;
        if (branch) {
            // A branch splits the run: this block handles the side behind the walk, the code after
            // it the side ahead. PStep is a member, so each reversal is undone before returning.
            PStep = -PStep;
            if (Len(P) < MoveTolerance) {
                MovePortAt(preserve_dir, k + PStep, Reserve(k, k + PStep), ssmv, T, rm);
                PStep = -PStep;
            } else {
                MovePortAt(preserve_dir, k, P, ssmv, semv, rm);
                PStep = -PStep;
                // The first walk marked port k as done; clearing the flag lets the second one
                // start from it.
                proc_flag[static_cast<std::size_t>(k)] = false;
            }
        } else if (k != SPort) {
            PStep = -PStep;  // the walk starts at the other end
        }
        if (Len(P) < MoveTolerance) {
            if (preserve_dir)
                MovePortAt(true, k + PStep, Reserve(k, k + PStep), ssmv, semv, rm);
            else
                proc_flag[static_cast<std::size_t>(SPort)] = true;
            // Set after the walk, because the walk may have cut ssmv.
            dv[static_cast<std::size_t>(k)] = ssmv;
        } else {
            MovePortAt(preserve_dir, k, P, ssmv, semv, rm);
        }
        if (!branch && k != SPort) PStep = -PStep;
        return;
    }
    const int s = SPort;
    if (!Valid(s)) return;
    if (SegmentMove) {
        TVector3D V = Reserve(s + PStep, s);
        // Sliding a segment along itself would turn nothing and move both corners off their lines,
        // so only the sideways part is kept.
        if (preserve_dir) ssmv = ssmv - Proj(ssmv, V);
        semv = ssmv;
        PStep = -PStep;
        // The arguments are swapped: the result at this end lands in ssmv and becomes the starting
        // move for the other end.
        MovePortAt(preserve_dir, s, V, semv, ssmv, rm);
        PStep = -PStep;
        V = Vec3DNegate(V);
        MovePortAt(preserve_dir, s + PStep, V, ssmv, semv, rm);
        dv[static_cast<std::size_t>(s)] = ssmv;
        return;
    }
    TPLPort* sp = CElement->GetPort(s);
    // The neighbour at the start port gets a zero reserve and so follows in full. If a later walk
    // cuts ssmv, rm shows that this neighbour has already taken the longer move.
    if (TRouteElement* nb = Neighbour(sp)) nb->MovePort(preserve_dir, sp->Pair, ZeroVector3D, ssmv, T, rm);
    if (preserve_dir) {
        const int last = CElement->PortsCount() - 1;
        if (s > 0 && s < last) {
            PStep = -PStep;
            MovePortAt(true, s + PStep, Reserve(s, s + PStep), ssmv, T, rm);
            PStep = -PStep;
        }
        MovePortAt(true, s + PStep, Reserve(s, s + PStep), ssmv, T, rm);
    } else {
        proc_flag[static_cast<std::size_t>(s)] = true;
    }
    dv[static_cast<std::size_t>(s)] = ssmv;
}

// Moves port k, where psv is the reserve of the arriving segment and ssmv the move at that
// segment's other end. On return ssmv may be shorter and semv holds the move of port k where one
// was worked out.
void TLinearElement::MovePortAt(bool preserve_dir, int k, const TVector3D& psv, TVector3D& ssmv, TVector3D& semv,
                                bool& rm) {
    if (!Valid(k)) return;
    TVector3D P = psv;
    const int j = k + PStep;
    const auto uk = static_cast<std::size_t>(k);
    // Each port is handled once per pass; MovePort clears the flag where a branch needs a second
    // walk.
    if (proc_flag[uk]) return;
    proc_flag[uk] = true;
    TPLPort* port = CElement->GetPort(k);
    TVector3D T;
    if (!Valid(j)) {  // an end port
        if (port->Pair) {
            if (TRouteElement* nb = Neighbour(port)) nb->MovePort(preserve_dir, port->Pair, P, ssmv, semv, rm);
            dv[uk] = semv;
        } else if (preserve_dir) {
            TVector3D Z = Proj(ssmv, P);
            semv = ssmv - Z;
            if (Len(Z) > MoveTolerance && Vec3DSameDirection(Z, P, LengthTolerance) && Len(Z) > Len(P)) {
                // The whole move shrinks in proportion and keeps its direction: with P = (90,0,0)
                // and ssmv = (180,40,0), semv becomes (0,20,0) and ssmv (90,20,0).
                semv = Vec3DScale(semv, Len(P) / Len(Z));
                Z = P;
                rm = true;
            }
            ssmv = Vec3DAdd(Z, semv);
            dv[uk] = semv;
        } else {
            dv[uk] = ssmv;
        }
        return;
    }
    // With directions free, port k takes the move and the walk stops, as the next segment can turn
    // to follow.
    if (!preserve_dir) {
        dv[uk] = ssmv;
        return;
    }
    TVector3D S = Reserve(k, j);
    const double L = Len(S);
    const TVector3D U = Vec3DNormalize(S), uP = Vec3DNormalize(P), uM = Vec3DNormalize(ssmv);
    // The tolerance bounds the sine of the angle, so 0.0088 is about half a degree.
    if (Vec3DParallel(uM, uP, InLineTolerance)) {
        // Along the arriving segment: port k stays.
        if (Vec3DSameDirection(uM, uP, InLineTolerance) && Len(ssmv) > std::max(MinLen, Len(P) - MinLen)) {
            ssmv = P;
            rm = true;
        }
        semv = ZeroVector3D;
        dv[uk] = ZeroVector3D;
        return;
    }
    if (Vec3DParallel(uM, U, InLineTolerance)) {
        // Along the leaving segment: port k follows.
        if (Vec3DSameDirection(uM, U, InLineTolerance) && Len(ssmv) > L) {
            ssmv = S;
            rm = true;
        }
        semv = ssmv;
        dv[uk] = ssmv;
        return;
    }
    if (Vec3DParallel(U, uP, InLineTolerance)) {
        // The two segments are in line.
        bool moved = false;
        TVector3D B0;
        if (port->PortType == ptBranch && port->Pair)
            if (TRouteElement* nb = Neighbour(port)) {
                nb->MovePort(true, port->Pair, P, ssmv, semv, rm);
                // The branch neighbour has moved by this much along the line, which changes what
                // the arriving segment can give.
                P = Vec3DAdd(P, Proj(semv, uP));
                B0 = semv;
                moved = true;
            }
        TVector3D Z = Proj(ssmv, uP);
        const TVector3D R = ssmv - Z;
        if (Len(Z) > MoveTolerance && Vec3DSameDirection(Z, uP, LengthTolerance) && Len(Z) > Len(P)) {
            Z = P;
            rm = true;
        }
        ssmv = Vec3DAdd(R, Z);
        // Only the sideways part travels on: with P = (90,0,0) and ssmv = (30,5,0), the arriving
        // segment absorbs 30 and port k passes (0,5,0) to port j.
        if (!moved) semv = R;
        MovePortAt(true, j, S, semv, T, rm);
        // The branch neighbour already took B0, so a different answer from port j raises rm.
        if (moved && !rm) rm = !Vec3DEqualTol(semv, B0, MoveTolerance);
        dv[uk] = semv;
        ssmv = Vec3DAdd(Z, semv - Proj(semv, uP));
        return;
    }
    // The general case: the corner moves in the plane of both segments.
    const TVector3D C = Vec3DNormalize(Vec3DCross(uP, U));
    // Q is the move within the plane and K the part across it. For P = (90,0,0), S = (0,90,0) and
    // ssmv = (20,30,5), Q is (20,30,0) and K is (0,0,5); the corner slides (0,30,0) along the
    // leaving segment and, with K added, dv is (0,30,5). Both segments keep their directions.
    TVector3D Q = Vec3DProjectOnPlane(ssmv, C);
    dv[uk] = ZeroVector3D;
    if (Len(Q) > MoveTolerance) {
        const TVector3D N2 = Vec3DCross(C, uP);
        TVector3D X = P;
        IntersectLinePlane(U, P, N2, Q, X);
        if (Vec3DDot(U, X - Vec3DAdd(P, S)) < -MinLen) {
            dv[uk] = X - P;
        } else {
            // The leaving segment would get shorter than the minimum.
            dv[uk] = S;
            // Shortens Q along its own line until the corner stops at the end of S: with the same
            // P and S, Q = (20,120,0) becomes (15,90,0).
            IntersectLinePlane(Vec3DNormalize(Q), ZeroVector3D, N2, Vec3DAdd(P, S), Q);
            S = Vec3DScale(U, MinLen);
            rm = true;
        }
        const TVector3D N3 = Vec3DCross(U, C);
        if (Vec3DDot(N3, Q - P) > -MinLen) {
            // The same limit for the arriving segment: Q = (120,60,0) is cut back to (90,45,0),
            // and the corner moves by (0,45,0).
            IntersectLinePlane(Vec3DNormalize(Q), ZeroVector3D, N3, P, Q);
            dv[uk] = Q - P;
            rm = true;
        }
    }
    const TVector3D K = Proj(ssmv, C);
    if (Len(K) > MoveTolerance) {
        TVector3D Kin = K;
        // The part across the plane shifts port k sideways, so the next port has to answer for it
        // as well.
        MovePortAt(true, j, S, Kin, T, rm);
    }
    ssmv = Vec3DAdd(K, Q);
    dv[uk] = Vec3DAdd(dv[uk], K);
    semv = dv[uk];
}

void TLinearElement::Rebuild(bool dynam) {
    if (!Modified || (dynam && !DElement)) return;
    TKM3TCell* D = CElement;
    if (dynam) {
        D = DElement.get();
        D->AssignTransformation(CElement->GlobalOrigin(), D->CellMatrix());
    } else if (OnBeforeModify) {
        OnBeforeModify(this);
    }
    bool moved = false;
    const int n = std::min(D->PortsCount(), static_cast<int>(dv.size()));
    // All targets are worked out before the first SetOrigin, because outside a preview D is the
    // very cell that Origin reads from.
    std::vector<TVector3D> targets;
    for (int i = 0; i < n; ++i) {
        const TVector3D G = Vec3DAdd(Origin(i), dv[static_cast<std::size_t>(i)]);
        // Ports are set in the cell's frame: for an unrotated cell at (1000,0,0), a port at
        // (1100,0,0) moved by (0,30,0) gets (100,30,0).
        targets.push_back(MatTransformPoint(CElement->InvCellMatrix(), G - CElement->GlobalOrigin()));
        moved = moved || Len(dv[static_cast<std::size_t>(i)]) >= MoveTolerance;
    }
    for (int i = 0; i < n; ++i) D->GetPort(i)->SetOrigin(targets[static_cast<std::size_t>(i)]);
    std::fill(dv.begin(), dv.end(), ZeroVector3D);
    std::fill(proc_flag.begin(), proc_flag.end(), false);
    if (OnModify) OnModify(this, D);
    if (!dynam && OnAfterModify) OnAfterModify(this);
    // As in the rigid cell, Modified lasts until a rebuild without movement has restored the copy.
    if (!moved) Modified = false;
    Processed = false;
}

}  // namespace cvp
