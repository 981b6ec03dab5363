/*
 * Finds the model point that a cursor position should snap to, keeps it, hands it to the running
 * command and marks it on screen. A mouse move in automatic mode or a tentative click runs one
 * search, which picks candidates through the view and tries the active modes on them. The result
 * is either an active point, which replaces the point of the next data click, or a merely located
 * one, which only gets a grey marker. Both share one set of fields for point, type, geometry,
 * element and port, so a search resets them first and writes them together. A finished data click
 * or a reset clears the snap, and the key-in at the end creates the resident command and switches
 * its modes.
 */
#include "engine/app/snapping/SnapsCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/annotation/PLDimension.h"
#include "engine/cells/KM3TCell.h"
#include "engine/cells/KR3TCell.h"
#include "engine/cells/PLPort.h"
#include "engine/elements/PLElement.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_HatchObject.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Point.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/solids/PG_Conic3D.h"
#include "engine/solids/PG_Mesh.h"
#include "engine/solids/PG_Sphere.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApi.h"

#include <cmath>

namespace cvp {

namespace {

// Slack for comparing lengths. Tests such as d - T < Eps let a value that equals its limit pass in
// spite of rounding.
constexpr double Eps = LengthTolerance;
// The tessellation tolerance of the port marker's unit solids (a share of their unit size).
constexpr double PortMarkerTolerance = 0.02;

// Dereferences without a test, so an application must exist. The constructor, the destructor and
// the mode setters check CADApplication() before they use it.
TCADApplication& App() { return *CADApplication(); }

// Null for a null geometry and for an owner that is not an element. The search needs an element
// for every mode but the point-cloud ones and skips a candidate without it.
TPLElement* OwnerElement(const TP_Geometry* g) { return g ? dynamic_cast<TPLElement*>(g->Owner()) : nullptr; }

// The placement of the drawing that holds the element, when that drawing uses one.
bool DrawingPlacement(const TPLElement* e, TMatrix4x4D& m) {
    // `m` is written only when the answer is true. A caller that needs a matrix in both cases must
    // set the identity itself, as NearestPort does.
    if (!e || !CADApplication()) return false;
    // The file is looked up by the id of the topmost owner, so a nested element gets the placement
    // of the drawing its root belongs to.
    const TPLElement* root = e;
    while (root->Owner()) root = root->Owner();
    const TPLFile* doc = App().FileByID(root->FileId());
    if (!doc || !doc->UseModMat()) return false;
    m = doc->ModifyMatrix();
    return true;
}

// A point of the geometry in global coordinates: through its element and the drawing's placement.
TVector3D GlobalPoint(const TP_Geometry* g, const TPLElement* e, const TVector3D& v) {
    // The element's own transformation comes first and the drawing's placement second; swapping
    // them would give another point as soon as one of them rotates. With a null element the point
    // comes back unchanged, since DrawingPlacement then answers false too.
    TVector3D r = e ? e->RecalcVertex3D(v, g) : v;
    TMatrix4x4D m;
    if (DrawingPlacement(e, m)) r = MatTransformPoint(m, r);
    return r;
}

// The counterpart of GlobalPoint for directions: the placement is applied as to a vector, without
// its translation, and the result is normalized again because a matrix may scale.
TVector3D GlobalAxis(const TPLElement* e, const TVector3D& v) {
    TVector3D r = e ? e->RecalcAxe3D(v) : v;
    TMatrix4x4D m;
    if (DrawingPlacement(e, m)) r = MatTransformVector(m, r);
    return Vec3DNormalize(r);
}

// The kinds for which the segment index of a hit means something. For all others the search
// replaces the index by -1.
bool IsSegmentKind(const TP_Geometry* g) {
    return dynamic_cast<const TPG_Polyline*>(g) || dynamic_cast<const TPG_HatchObject*>(g);
}

// The ends of the picked piece: the segment of a polyline or hatch boundary, else the curve's
// start and end. False for kinds without ends.
bool PieceEnds(const TP_Geometry* g, const TPLElement* e, std::int32_t seg, TVector3D& A, TVector3D& B) {
    if (const auto* pl = dynamic_cast<const TPG_Polyline*>(g)) {
        // Segment i runs from vertex i to i + 1, and the last index wraps round to vertex 0: with
        // 4 vertices, segment 3 joins vertices 3 and 0. Fewer than two vertices, or an index of -1
        // from a hit without a segment, gives no ends.
        const int n = pl->VertsCount();
        if (n < 2 || seg < 0 || seg >= n) return false;
        A = pl->GetVertex(seg);
        B = seg == n - 1 ? pl->GetVertex(0) : pl->GetVertex(seg + 1);
    } else if (const auto* h = dynamic_cast<const TPG_HatchObject*>(g)) {
        // There is no wrap here, unlike for the polyline: 5 vertices give the segments 0 to 3, and
        // index 4 is refused.
        if (seg < 0 || seg + 1 >= h->VertsCount()) return false;
        A = h->GetVertex(seg);
        B = h->GetVertex(seg + 1);
    } else if (dynamic_cast<const TPG_Line*>(g) || dynamic_cast<const TPG_ConicCurve*>(g) ||
               dynamic_cast<const TPG_BSplineCurve*>(g)) {
        // These kinds are one piece, so the segment index is ignored. The B-spline gets ends as
        // well; the middle, centre and nearest modes have to exclude it themselves, because its
        // chord does not follow the curve.
        const auto* lg = static_cast<const TP_LinearGeometry*>(g);
        A = lg->GetStartPoint();
        B = lg->GetEndPoint();
    } else {
        return false;
    }
    // The ends are read in the geometry's own coordinates and leave in global ones. On every false
    // return above, A and B keep their former values.
    A = GlobalPoint(g, e, A);
    B = GlobalPoint(g, e, B);
    return true;
}

// The operand of an intersection: a global-coordinate copy without owner (the picked segment of a
// polyline or hatch boundary as a line).
std::unique_ptr<TP_Geometry> IntersectionOperand(TP_Geometry* g, const TPLElement* e, std::int32_t seg) {
    if (IsSegmentKind(g)) {
        // PieceEnds already answers in global coordinates, so the line needs none of the
        // transformations below.
        TVector3D A, B;
        if (!PieceEnds(g, e, seg, A, B)) return nullptr;
        return std::make_unique<TPG_Line>(A, B);
    }
    if (!dynamic_cast<TP_LinearGeometry*>(g)) return nullptr;
    // The work is done on a clone because moving the original would change the drawing. The caller
    // owns the copy and can keep it between two clicks.
    std::unique_ptr<TP_Geometry> c = g->Clone();
    if (!c) return nullptr;
    // The order is the geometry's origin shift, then the element's matrix, then the drawing's
    // placement (p * m applies m first). The highlighting in DrawDynamics builds the same chain,
    // so the operand lies where the curve is drawn.
    if (g->OnGetOrigin) c->Translate(g->OnGetOrigin(), true);
    TMatrix4x4D m = e ? e->RealMatrix3D(MatIdentity(), 0) : MatIdentity();
    TMatrix4x4D p;
    if (DrawingPlacement(e, p)) m = MatMultiply(p, m);
    if (!(m == MatIdentity())) c->Transform(m);
    return c;
}

// The first plant cell above the element that has ports: a section cell's own ports count for it.
// The axis mode takes plain plant cells only.
TKM3TCell* PortCell(TPLElement* e, bool axis) {
    // The climb starts at the element itself and does not stop at a cell without usable ports: it
    // goes on to the next owner until one qualifies or the chain ends.
    for (TPLElement* o = e; o; o = o->Owner()) {
        auto* cell = dynamic_cast<TKM3TCell*>(o);
        if (!cell) continue;
        if (axis) {
            // The exact type is compared because the cast above lets derived cells through as
            // well, section cells among them.
            if (cell->ElementType() == etKM3TCell && cell->PortsCount() > 0) return cell;
        } else if (const auto* section = dynamic_cast<const TKR3TCell*>(cell)) {
            // A section cell counts by its attach ports alone. When it has none it is passed over,
            // even if its general port count is above zero.
            if (section->AttachPortsCount() > 0) return cell;
        } else if (cell->PortsCount() > 0) {
            return cell;
        }
    }
    return nullptr;
}

// The port of the element nearest to the ray (P, V, global) in port or axis mode, and its global
// point: of the first plant cell above the element, or the element itself when it is a port.
bool NearestPort(TPLElement* e, bool axis, const TVector3D& P, const TVector3D& V, TSnapPortHit& hit) {
    hit = {};
    TMatrix4x4D frame;
    // Without a placement the drawing's frame is the global one.
    if (!DrawingPlacement(e, frame)) frame = MatIdentity();
    TKM3TCell* cell = PortCell(e, axis);
    auto* section = dynamic_cast<TKR3TCell*>(cell);
    // Section ports lie in the cell's owner frame; the global origins of the others in the drawing's.
    if (section) frame = MatMultiply(frame, section->RealMatrix3D(MatIdentity(), 0));
    // The ray is moved into the frame of the ports instead of moving each port out. The direction
    // is normalized again, since the inverse of a scaling matrix changes its length.
    const TMatrix4x4D inv = MatInverse(frame);
    const TVector3D lp = MatTransformPoint(inv, P), lv = Vec3DNormalize(MatTransformVector(inv, V));
    TVector3D C;
    if (section) {
        hit.SPort = section->GetNearestPort2(lp, lv);
        if (hit.SPort) C = hit.SPort->Origin();
    } else if (cell && axis) {
        // Here the point lies on an axis and need not be a port's origin; the port it belongs to
        // comes back through hit.Port, and without one the point is discarded below.
        C = cell->GetNearestAxePoint(lp, lv, ParameterTolerance, hit.Port);
    } else if (cell) {
        double dist = -1;  // any port for a start
        hit.Port = cell->GetNearestPort2(lp, lv, ParameterTolerance, dist);
        if (hit.Port) C = hit.Port->GlobalOrigin();
    } else if (!axis && e->ElementType() == etPort) {
        hit.Port = dynamic_cast<TPLPort*>(e);
        if (hit.Port) C = hit.Port->GlobalOrigin();
    }
    if (!hit.Port && !hit.SPort) return false;
    // Back from the search frame to global coordinates, which the distance test of the search
    // expects.
    hit.Point = MatTransformPoint(frame, C);
    return true;
}

// The comparison is exact and against upper case, so the caller converts the word first. An
// unknown word also returns stKeyPoint; `ok` must therefore be read before the result is used.
TSnapType SnapTypeOfWord(const std::string& w, bool& ok) {
    static const std::pair<const char*, TSnapType> words[] = {
        {"KEYPOINT", stKeyPoint},         {"MIDDLE", stMiddle}, {"CENTER", stCenter}, {"NEAREST", stNearest},
        {"INTERSECTION", stIntersection}, {"PORT", stPort},     {"AXE", stAxe},       {"CLOUDPOINT", stCloudPoint},
        {"AXEFROMCLOUD", stAxeFromCloud}};
    for (const auto& [word, st] : words)
        if (w == word) {
            ok = true;
            return st;
        }
    ok = false;
    return stKeyPoint;
}

}  // namespace

// The colour of an active marker. Key point and axis share one colour and differ by the marker's
// shape; white is left for a value outside the enumeration.
TVector3F SnapMarkerColor(TSnapType st) {
    switch (st) {
        case stKeyPoint:
        case stAxe: return {0, 0.7725f, 0.8984f};
        case stMiddle: return {0.8281f, 0, 0};
        case stNearest: return {0.8281f, 0.332f, 0};
        case stCenter: return {0, 0.8281f, 0};
        case stIntersection: return {0.5977f, 0.332f, 1.0f};
        case stCloudPoint: return {1.0f, 0.3333f, 0.8667f};
        case stAxeFromCloud: return {0.8f, 0.8f, 0};
        case stPort: return {1, 1, 0};
    }
    return {1, 1, 1};
}

// Sets up the resident command: only the key point mode is on, the events are wired to the methods
// below, and the object registers itself as the application's snapper, which is how
// LaunchSnapCommand finds it again.
TSnapCommand::TSnapCommand() {
    FResident = true;
    FPriority = cpHighest;
    // The order is relied on elsewhere. LocateSnapPoint tries slots 0 to 6 in this sequence, so
    // ports and nearest points can end a candidate before the later modes run, and it reads slots
    // 7 and 8 as the two point-cloud modes.
    static constexpr TSnapType order[9] = {stPort,   stAxe,          stNearest,    stKeyPoint,    stCenter,
                                           stMiddle, stIntersection, stCloudPoint, stAxeFromCloud};
    for (std::size_t i = 0; i < 9; ++i) FSnapModes[i] = {order[i] == stKeyPoint, order[i]};
    // The handlers capture `this`, so they must not be called after the object is gone. Where a
    // handler takes the point by reference, the method it calls can replace it.
    TPLEvents& ev = Events();
    ev.OnSnapPoint = [this](bool State, TVector3D& SPoint, bool& brk) { OnSnapPointEvent(State, SPoint, brk); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { OnDataDown(pt); };
    ev.OnDataMBUp = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D&, bool&) { OnDataUp(); };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t x, std::int32_t y, TVector3D& pt, bool&) {
        OnMouseMove(v, x, y, pt);
    };
    ev.OnReset = [this](bool& brk) { OnResetEvent(brk); };
    ev.OnDrawDynamics = [this](IView* v, bool&) { DrawDynamics(v); };
    // Unit solids, made once and reused for each marker: a cone that tapers from radius 1 to 0 for
    // the arrow head, one with equal radii that serves as a rod, and a ball.
    FConic1 = TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 1}, 1, 0, true);
    FConic2 = TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 1}, 1, 1, true);
    FSphere = TPG_Sphere::Sphere({0, 0, 0}, 1, true);
    if (CADApplication()) App().SetSnapper(this);
}

// The registration is withdrawn only while it still names this object; a snapper registered later
// stays in place.
TSnapCommand::~TSnapCommand() {
    if (CADApplication() && App().Snapper() == this) App().SetSnapper(nullptr);
}

// Without add_mode the given mode becomes the only active one. With it the mode is toggled, but
// the last active mode cannot be switched off.
void TSnapCommand::SetSnapMode(TSnapType st, bool add_mode) {
    if (!add_mode) {
        for (TSnapMode& m : FSnapModes) m.Active = m.SnapType == st;
    } else {
        int k = 0;
        for (const TSnapMode& m : FSnapModes) k += m.Active ? 1 : 0;
        // With key point and middle on (k = 2), adding middle switches it off. With key point
        // alone (k = 1), adding key point leaves it on and adding middle switches middle on too.
        for (TSnapMode& m : FSnapModes)
            if (m.SnapType == st) m.Active = k > 1 ? !m.Active : true;
    }
    // The hits of the last pick may still match, but they were judged under other modes, so the
    // next search has to start afresh instead of moving on to the next candidate.
    ResetLocate = true;
    if (CADApplication()) App().ChangeSnapModes();
}

// Switching the automatic mode forgets the element and ports of the last search and makes the next
// one start afresh. The active point and the choice of modes stay as they are.
void TSnapCommand::SetAutoMode(bool Value) {
    FAuto = Value;
    SnappedElement = nullptr;
    SnappedPort = nullptr;
    CSPort = nullptr;
    ResetLocate = true;
    if (CADApplication()) App().ChangeSnapModes();
}

bool TSnapCommand::IsSnapActive(TSnapType st) const {
    for (const TSnapMode& m : FSnapModes)
        if (m.SnapType == st) return m.Active;
    return false;
}

// The picked curve and the global copy made of it belong together. The first is only a pointer
// into the drawing, the second is owned here and is destroyed by the reset.
void TSnapCommand::DropFirstOperand() {
    SnappedGeometry2 = nullptr;
    is_geometry2.reset();
}

// Cancels whatever the search has left and redraws the views. The early return spares the redraw
// when there is nothing to cancel.
void TSnapCommand::Unsnap() {
    if (!FLocated && !FSnapped && !FSnapPointActive) return;
    // A point that is merely located holds no click state, so only the located flag and the
    // element below need clearing for it.
    if (FSnapped || FSnapPointActive) {
        FSnapped = false;
        FSnapPointActive = false;
        ClickMode = false;
        FPickedFirst = false;
        DropFirstOperand();
    }
    FLocated = false;
    SnappedElement = nullptr;
    if (CADApplication()) App().CommandManager().DrawAll();
}

// `pt` is left alone when no point is active, so a caller can pass its own point and keep it.
bool TSnapCommand::ActiveSnapPoint(TVector3D& pt) const {
    if (!FSnapPointActive) return false;
    pt = FSnapPoint;
    return true;
}

// --- the search ---------------------------------------------------------------------------------

bool TSnapCommand::SnapToCloud(const TSnapCandidate& c, IView* view, std::int32_t vp_x, std::int32_t vp_y) {
    if (!CADApplication()) return false;
    // The axis is tried before the single point, so with both modes on a fitted axis wins and the
    // point is the fallback.
    for (TSnapType t : {stAxeFromCloud, stCloudPoint}) {
        if (!IsSnapActive(t)) continue;
        std::unique_ptr<TP_Geometry> so;
        if (!App().SnapCloudContent(c.Object, t, view, vp_x, vp_y, FSnapPoint, so)) continue;
        if (t == stAxeFromCloud) {
            // is_geometry2 owns the returned geometry and SnappedGeometry only points to it, so
            // that DrawDynamics can highlight it like a picked curve. Here the field does not hold
            // a first operand of an intersection.
            is_geometry2 = std::move(so);
            SnappedGeometry = is_geometry2.get();
        } else {
            SnappedGeometry = nullptr;
        }
        SnappedElement = nullptr;
        FSnapPointActive = true;
        FSnapType = t;
        return true;
    }
    return false;
}

// One search at a pixel. It picks the hits, decides whether to start afresh or to step to the next
// candidate, then runs each candidate through the active modes and lets `accept` keep the best
// point. It ends with FSnapPointActive set, with only FLocated set, with a first intersection
// operand stored, or with nothing found.
void TSnapCommand::LocateSnapPoint(IView* view, std::int32_t vp_x, std::int32_t vp_y) {
    // The last result is saved before the fields are cleared, so that stepping through the
    // candidates can recognize and skip it.
    TP_Geometry* prevGeometry = SnappedGeometry;
    TPLElement* prevElement = SnappedElement;
    std::int32_t prevInd = ind;
    SnappedGeometry = nullptr;
    SnappedElement = nullptr;
    SnappedPort = nullptr;
    CSPort = nullptr;
    FSnapPointActive = false;
    FLocated = false;
    ind = -1;

    ISnapView* sv = SnapViewOf(view);
    std::vector<TSnapCandidate> hits;
    if (sv) hits = sv->SnapPick(vp_x, vp_y, SnapPickSize, SnapPickSize, SnapPickLimit);
    // The count of 0 also makes the next pick that hits something start afresh, since its size
    // cannot equal it. A pending first operand is given up when the click or move meets nothing.
    if (hits.empty()) {
        FSnapPoint = {};
        FLocatedCount = 0;
        if (FPickedFirst) {
            DropFirstOperand();
            FPickedFirst = false;
        }
        return;
    }
    // Stepping to the next candidate takes a repeated click: the previous click must have left a
    // snap (FSnapped), nothing may have asked for a reset, and the pick must return exactly the
    // same hits in the same order.
    const bool cycling = !(FAuto && !ClickMode) && !(ClickMode && !FSnapped) && !ResetLocate &&
                         static_cast<std::int32_t>(hits.size()) == FLocatedCount && hits == LocatedElements;
    ResetLocate = false;
    std::int32_t start = 0;
    if (cycling) {
        // With three hits and the last result at index 0 the search starts at 1 and visits 1, 2,
        // 0. The hits are not empty here, so the modulo is never by zero.
        start = (FLocatedIndex + 1) % FLocatedCount;
    } else {
        prevGeometry = nullptr;
        prevElement = nullptr;
        prevInd = -1;
        // Moved only after the comparison with the old list above, which still needed both.
        LocatedElements = std::move(hits);
        FLocatedCount = static_cast<std::int32_t>(LocatedElements.size());
    }

    // P is the picked pixel at the depth of the first candidate visited and F the same pixel at
    // the far end of the depth range. P with V forms the ray for the distance tests; P and F span
    // the line by which the nearer end of a piece is chosen.
    const TVector3D P = sv->PixelToModel(vp_x, vp_y, LocatedElements[static_cast<std::size_t>(start)].Depth);
    const TVector3D F = sv->PixelToModel(vp_x, vp_y, 1.0);
    const TVector3D V = Vec3DNormalize(sv->ViewVector());
    const TVector3D VX = sv->ViewXVector();
    // The tolerance is fixed in pixels and converted to model units here, so it covers the same
    // distance on screen at each zoom.
    const double T = sv->UnitsPerPixel() * SnapTolerancePixels;
    double best = 0;
    // Slots 7 and 8 of the order set in the constructor.
    const bool cloud = FSnapModes[7].Active || FSnapModes[8].Active;

    for (std::int32_t k = 0; k < FLocatedCount; ++k) {
        const std::int32_t idx = (start + k) % FLocatedCount;
        const TSnapCandidate& c = LocatedElements[static_cast<std::size_t>(idx)];
        // A hit without an object offers no geometry to measure, so the picked point itself is
        // taken. Only the first active mode in slot order decides; if it is port or axis, which
        // need a real port, just the type is noted.
        if (!c.Object) {
            for (const TSnapMode& m : FSnapModes)
                if (m.Active) {
                    FSnapType = m.SnapType;
                    if (m.SnapType != stPort && m.SnapType != stAxe) {
                        FSnapPointActive = true;
                        FSnapPoint = P;
                    }
                    break;
                }
            continue;
        }
        // Point-cloud modes look at no element geometry: only the point-cloud layer answers.
        if (cloud) {
            if (SnapToCloud(c, view, vp_x, vp_y)) return;
            continue;
        }
        TP_Geometry* g = c.Geometry;
        // Items of a content layer carry no geometry and matter only to the point-cloud modes
        // above.
        if (!g) continue;
        TPLElement* e = OwnerElement(g);
        const std::int32_t seg = IsSegmentKind(g) ? c.Segment : -1;

        // Commits a found point of mode m (or tests it against the tolerance first); answers
        // whether the search ends here.
        auto accept = [&](TSnapType m, const TVector3D& C, const TSnapPortHit& port, bool bypass, bool& skipRest) {
            const double d = PointLineDistance3D(P, V, C);
            // All fields of the result are written together, so that point, mode, geometry,
            // segment and port describe the same candidate.
            auto commit = [&] {
                SnappedElement = e;
                SnappedGeometry = g;
                FSnapPoint = C;
                FSnapType = m;
                FLocatedIndex = idx;
                ind = seg;
                best = d;
                SnappedPort = port.Port;
                CSPort = port.SPort;
            };
            // A click takes a point at any distance, because the user has chosen the curve. The
            // centre passes as well: it normally lies far from the rim that was picked.
            const bool within = bypass || d - T < Eps || ClickMode || m == stCenter;
            if (within) {
                // When stepping, the first acceptable point ends the search; comparing distances
                // would bring back the same best candidate on each click.
                if (cycling) {
                    commit();
                    FSnapPointActive = true;
                    FLocated = false;
                    return true;
                }
                // The first point within tolerance replaces a merely located one, whatever its
                // distance. After that only an equal or smaller distance wins. With T = 5, a
                // middle at 8 is located, a key point at 3 becomes active, and another at 4 loses
                // to it.
                if (!FSnapPointActive) {
                    FSnapPointActive = true;
                    FLocated = false;
                    commit();
                } else if (d - best < Eps) {
                    commit();
                }
                // FSnapType is the committed mode, which need not be m when the new point has
                // lost. An intersection ends the whole search; a port or nearest point ends only
                // the remaining modes of this candidate.
                if (FSnapType == stIntersection) return true;
                if (FSnapType == stPort || FSnapType == stNearest) skipRest = true;
                return false;
            }
            // Outside the tolerance a point can only be located, and only while nothing is active.
            // The nearest of these is kept for the grey marker.
            if (FSnapPointActive) return false;
            if (!FLocated || d - best < Eps) {
                commit();
                FLocated = true;
            }
            return false;
        };

        // The same piece may occur more than once among the hits, so it is recognized by geometry,
        // element and segment, not by index. Another segment of the same polyline counts as a new
        // candidate.
        const bool sameAsPrevious = cycling && g == prevGeometry && e == prevElement && seg == prevInd;
        if (!e || sameAsPrevious) continue;

        bool skipRest = false;
        // The two point-cloud slots are left out; they were handled before this loop.
        for (std::size_t mi = 0; mi < 7 && !skipRest; ++mi) {
            const TSnapMode& mode = FSnapModes[mi];
            if (!mode.Active) continue;
            const TSnapType m = mode.SnapType;
            // Meshes and points: taken at any distance.
            if (m != stPort && m != stAxe) {
                if (const auto* mesh = dynamic_cast<const TPG_Mesh*>(g)) {
                    TVector3D s1, s2, np;
                    // A mesh answers with the segment nearest to the ray: its end nearer to P for
                    // the key point, its midpoint, or the nearest point on it. It has neither
                    // centre nor intersection.
                    if (m == stIntersection || m == stCenter || !mesh->GetNearestSegment(P, V, s1, s2, np)) continue;
                    TVector3D C = m == stKeyPoint ? (Vec3DDistance(s1, P) < Vec3DDistance(s2, P) ? s1 : s2)
                                  : m == stMiddle ? Vec3DMidPoint(s1, s2)
                                                  : np;
                    TMatrix4x4D pm;
                    if (DrawingPlacement(e, pm)) C = MatTransformPoint(pm, C);
                    // The fourth argument bypasses the tolerance, here and for the point below,
                    // which gives its single vertex in each mode other than port and axis.
                    if (accept(m, C, {}, true, skipRest)) return;
                    continue;
                }
                if (const auto* pg = dynamic_cast<const TPG_Point*>(g)) {
                    if (accept(m, GlobalPoint(g, e, pg->Vertex()), {}, true, skipRest)) return;
                    continue;
                }
            }
            TVector3D A, B;
            // Without ends the line-based branches below are skipped, but conics, polyline
            // centroids and ports can still answer.
            const bool hasEnds = PieceEnds(g, e, seg, A, B);
            bool found = false;
            TVector3D C;
            TSnapPortHit port;
            switch (m) {
                case stKeyPoint:
                    if (hasEnds) {
                        // The parts of a dimension give the end of their whole curve.
                        const auto* lg = dynamic_cast<const TP_LinearGeometry*>(g);
                        if (lg && e->Owner() && dynamic_cast<const TPLDimension*>(e->Owner()))
                            B = GlobalPoint(g, e, lg->GetEndPoint());
                        // Measured against the line through P and F, so the end that looks nearer
                        // to the cursor wins, however deep it lies. When both are equally near, A
                        // is taken.
                        C = PointLineDistanceAB(P, F, B) < PointLineDistanceAB(P, F, A) ? B : A;
                        found = true;
                    }
                    break;
                case stMiddle:
                    // The conic is tested first because PieceEnds gives it ends too, and the
                    // middle of its chord would not lie on the arc. A B-spline yields no middle
                    // for the same reason.
                    if (const auto* cc = dynamic_cast<const TPG_ConicCurve*>(g)) {
                        C = GlobalPoint(g, e, cc->PointAtParameter(0.5));
                        found = true;
                    } else if (hasEnds && !dynamic_cast<const TPG_BSplineCurve*>(g)) {
                        C = Vec3DMidPoint(A, B);
                        found = true;
                    }
                    break;
                case stCenter:
                    if (const auto* cc = dynamic_cast<const TPG_ConicCurve*>(g)) {
                        C = GlobalPoint(g, e, cc->Center());
                        // A polyline gives the centroid of the whole figure, not of the picked
                        // segment; the length and area that come with it are not used. A line or
                        // hatch segment falls back to its midpoint.
                        found = true;
                    } else if (auto* pl = dynamic_cast<TPG_Polyline*>(g)) {
                        double len = 0, area = 0;
                        C = GlobalPoint(g, e, pl->GetCentroid(len, area));
                        found = true;
                    } else if (hasEnds && !dynamic_cast<const TPG_BSplineCurve*>(g)) {
                        C = Vec3DMidPoint(A, B);
                        found = true;
                    }
                    break;
                case stNearest:
                    if (const auto* cc = dynamic_cast<const TPG_ConicCurve*>(g)) {
                        // The conic is cut by a plane through P that is normal to the screen's
                        // right direction. If the conic's axis is parallel to that direction, its
                        // own plane is parallel to the cutting plane and they would not cross, so
                        // the screen's up direction serves as the normal instead.
                        const TVector3D axis = GlobalAxis(e, Vector3FTo3D(cc->Normal()));
                        const TVector3D n = Vec3DLength(Vec3DCross(axis, VX)) <= Eps ? sv->ViewYVector() : VX;
                        TVector3DArray pts;
                        if (IntersectPlaneConic(n, P, *cc, pts) && !pts.empty()) {
                            TMatrix4x4D pm;
                            if (DrawingPlacement(e, pm))
                                for (TVector3D& q : pts) q = MatTransformPoint(pm, q);
                            // Of two cuts the one nearer to P is taken. The size test comes first,
                            // so that pts[1] is not read when there is a single cut.
                            C = pts.size() == 1 || Vec3DDistance(pts[0], P) < Vec3DDistance(pts[1], P) ? pts[0]
                                                                                                       : pts[1];
                            found = true;
                        }
                    } else if (hasEnds && !dynamic_cast<const TPG_BSplineCurve*>(g) &&
                               !dynamic_cast<const TPG_ConicCurve*>(g)) {
                        // M is the part of D perpendicular to the view direction, so the plane
                        // through P with normal M contains the line of sight, and Q is where the
                        // line passes under the cursor. For V = (0,0,1), A = (0,0,0), D = (1,0,0)
                        // and P = (3,2,0), M is (1,0,0) and Q is (3,0,0).
                        const TVector3D D = Vec3DNormalize(Vector3DFromTo(A, B));
                        const TVector3D N1 = Vec3DNormalize(Vec3DCross(V, D));
                        const TVector3D M = Vec3DCross(N1, V);
                        TVector3D Q;
                        if (Vec3DLength(D) > Eps && IntersectLinePlane(D, A, M, P, Q)) {
                            // Q lies on the endless line and is brought back to the segment. With
                            // a length of 10 and T = 1: aq = 4 keeps Q, 10.5 gives B, 12 gives
                            // nothing, and a Q lying 0.5 before A gives A.
                            const double aq = Vec3DDistance(A, Q), ab = Vec3DDistance(A, B);
                            if (!Vec3DSameDirection(Vector3DFromTo(A, Q), D, AngleTolerance)) {
                                if (aq - T < Eps) {
                                    C = A;
                                    found = true;
                                }
                            } else if (aq - ab < T) {
                                C = aq - ab > Eps ? B : Q;
                                found = true;
                            }
                        }
                    }
                    break;
                case stIntersection: {
                    if (ClickMode) {
                        // The first of two clicks only stores its curve. FPickedFirst tells the
                        // marker and the event handler that a click is pending, although no point
                        // is active yet. A kind that cannot serve as an operand leaves the state
                        // as it was, and the search goes on.
                        if (!is_geometry2) {
                            SnappedGeometry2 = g;
                            is_geometry2 = IntersectionOperand(g, e, seg);
                            if (!is_geometry2) {
                                SnappedGeometry2 = nullptr;
                                break;
                            }
                            FPickedFirst = true;
                            FSnapPoint = P;
                            FSnapType = stIntersection;
                            return;
                        }
                        // A line or conic clicked twice has no crossing with itself. A polyline or
                        // hatch is let through, since the second click may be on another of its
                        // segments.
                        const bool sameCurve = g == SnappedGeometry2 && (dynamic_cast<const TPG_Line*>(g) ||
                                                                         dynamic_cast<const TPG_ConicCurve*>(g));
                        if (sameCurve) break;
                        std::unique_ptr<TP_Geometry> op = IntersectionOperand(g, e, seg);
                        if (!op) break;
                        TVector3DArray pts;
                        if (IntersectCurvesInView(*is_geometry2, *op, P, V, VX, true, true, pts) && !pts.empty()) {
                            C = pts[0];
                            // The pair is complete, so the stored operand is dropped before the
                            // point is committed; the next click begins a new pair.
                            FPickedFirst = false;
                            DropFirstOperand();
                            found = true;
                        } else {
                            // When the two curves do not meet, the second one becomes the first
                            // operand, so the user can go on with a third curve without starting
                            // again.
                            SnappedGeometry2 = g;
                            is_geometry2 = std::move(op);
                            FSnapPoint = P;
                            FSnapType = stIntersection;
                            return;
                        }
                    } else {
                        // The automatic search finds the crossing by itself among the hits under
                        // the cursor, so it needs at least two.
                        if (FLocatedCount < 2) break;
                        std::unique_ptr<TP_Geometry> op = IntersectionOperand(g, e, seg);
                        if (!op) break;
                        // Only later hits are tried: the pair with an earlier one was already
                        // tested when that one was the current candidate. The inner loop stops at
                        // the first crossing.
                        for (std::int32_t j = idx + 1; j < FLocatedCount && !found; ++j) {
                            const TSnapCandidate& o = LocatedElements[static_cast<std::size_t>(j)];
                            if (!o.Geometry || o.Geometry == g) continue;
                            std::unique_ptr<TP_Geometry> op2 = IntersectionOperand(
                                o.Geometry, OwnerElement(o.Geometry), IsSegmentKind(o.Geometry) ? o.Segment : -1);
                            TVector3DArray pts;
                            // Segments only: the point must lie within both operands.
                            TVector3DArray back;
                            // The second call has the operands swapped and serves only as a test;
                            // the point is taken from the first, and `back` is thrown away.
                            if (op2 && IntersectCurvesInView(*op, *op2, P, V, VX, true, false, pts) && !pts.empty() &&
                                IntersectCurvesInView(*op2, *op, P, V, VX, true, false, back)) {
                                C = pts[0];
                                found = true;
                            }
                        }
                    }
                    break;
                }
                case stPort:
                case stAxe:
                    // On failure `port` holds no port and its point means nothing; `found` keeps
                    // it from being used.
                    found = NearestPort(e, m == stAxe, P, V, port);
                    C = port.Point;
                    break;
                default: break;
            }
            if (found && accept(m, C, port, false, skipRest)) return;
        }
    }
}

// --- events ---------------------------------------------------------------------------------------

void TSnapCommand::OnSnapPointEvent(bool, TVector3D&, bool&) {
    // Turns the outcome of a click into a held snap when a point or a first operand was found, and
    // ends the click. While FSnapped is set, OnMouseMove keeps the point instead of searching
    // again.
    FSnapped = ClickMode && (FSnapPointActive || FPickedFirst);
    ClickMode = false;
}

// The clicked point is replaced before the running command uses it; without an active snap it
// passes unchanged.
void TSnapCommand::OnDataDown(TVector3D& pt) {
    if (FSnapPointActive) pt = FSnapPoint;
}

// The data click has used up the snap, so point, click state and operand are all cleared and the
// next point starts without them.
void TSnapCommand::OnDataUp() {
    FSnapPointActive = false;
    FPickedFirst = false;
    FSnapped = false;
    ClickMode = false;
    DropFirstOperand();
    if (CADApplication()) App().CommandManager().RedrawDynam = true;
}

// A tentative click: searches at the pixel, then either runs the command of the active shortcut
// with the found point or announces the result through the listener.
void TSnapCommand::TentativePoint(IView* Sender, TShiftState, std::int32_t vp_x, std::int32_t vp_y,
                                  const TVector3D& ptIn) {
    const bool wasActive = FSnapPointActive;
    // Must be set before the search, which reads it to drop the tolerance, to build intersections
    // from two clicks and to allow stepping through the hits.
    ClickMode = true;
    LocateSnapPoint(Sender, vp_x, vp_y);
    TCADApplication& app = App();
    TPLListener& l = app.Listener();
    const TAppShortCut* asc = l.ActiveShortCut();
    // A shortcut that acts on button down and is no navigation gets the view's id (0 without a
    // view) and the point as text. If nothing was found, the point of the click is used instead of
    // the snap point.
    if (asc && asc->NavigationMode == vnNone && asc->OnButtonDown) {
        const TVector3D p = FSnapPointActive ? FSnapPoint : ptIn;
        const std::string line =
            asc->Command + " " + std::to_string(Sender ? Sender->ViewId() : 0) + " " + Vec3DToText(p, 4);
        app.CommandManager().Execute(line);
        return;
    }
    // The event gets a copy. It is written back to FSnapPoint only if the active state differs
    // from the one before the click.
    TVector3D pt = FSnapPoint;
    l.SnapPointEvent(Sender, FSnapPointActive, pt);
    if (wasActive != FSnapPointActive) {
        FSnapPoint = pt;
        app.CommandManager().RedrawDynam = true;
    }
    l.RepeatDynam();
}

void TSnapCommand::OnMouseMove(IView* Sender, std::int32_t vp_x, std::int32_t vp_y, TVector3D& pt) {
    TCADApplication& app = App();
    TPLListener& l = app.Listener();
    // Snapping on the move serves a running command; without one no point is being asked for.
    if (!l.ActiveCommand()) return;
    TCommandManager& cm = app.CommandManager();
    // A held tentative point wins over the cursor: the command keeps receiving it until it is
    // accepted or reset.
    if (FSnapped) {
        cm.RedrawDynam = true;
        pt = FSnapPoint;
        return;
    }
    if (!FAuto || FIgnoreASMode) return;
    try {
        // Each move judges its hits afresh and never steps to the next candidate.
        ResetLocate = true;
        // The old state is kept to tell whether anything visible has changed, so that a move over
        // the same point causes neither an event nor a redraw.
        const TVector3D oldPoint = FSnapPoint;
        TPLElement* oldElement = SnappedElement;
        TP_Geometry* oldGeometry = SnappedGeometry;
        TP_Geometry* oldFirst = SnappedGeometry2;
        const bool oldActive = FSnapPointActive, oldLocated = FLocated;
        LocateSnapPoint(Sender, vp_x, vp_y);
        bool redraw = oldElement != SnappedElement || oldGeometry != SnappedGeometry || oldFirst != SnappedGeometry2;
        const bool moved = !Vec3DEqualTol(FSnapPoint, oldPoint, LengthTolerance);
        if (FSnapPointActive) {
            // An unmoved point is announced again if it was only located before, since it has now
            // become active.
            if (moved || oldLocated) {
                TVector3D sp = FSnapPoint;
                l.SnapPointEvent(Sender, true, sp);
                redraw = true;
            }
            pt = FSnapPoint;
        } else {
            // Without an active point, listeners are told only if the point moved, including the
            // jump to the zero point when the pick is empty. Otherwise a change of the flags or of
            // the highlighted objects is enough for a redraw.
            DropFirstOperand();
            if (moved) {
                TVector3D sp = FSnapPoint;
                l.SnapPointEvent(Sender, false, sp);
                redraw = true;
            } else {
                redraw = redraw || oldActive || oldLocated != FLocated;
            }
        }
        if (redraw) cm.RedrawDynam = true;
    } catch (const std::exception& e) {
        // A failure during the search is logged and ends here, so the mouse move goes on with the
        // point it has at that moment.
        Log::CaughtException("SnapAuto", e);
        app.ToErrorLog("Error in SnapAuto block");
    }
}

void TSnapCommand::OnResetEvent(bool& BreakExecuting) {
    // With nothing to cancel, the reset is left to the running command.
    if (!FLocated && !FSnapped && !FSnapPointActive) {
        BreakExecuting = false;
        return;
    }
    // A held tentative point uses up the reset: the first reset drops the snap and the command
    // goes on. An automatic snap is dropped as well, but the flag stays as the caller passed it.
    if (FSnapped) BreakExecuting = true;
    if (FSnapped || FSnapPointActive) {
        TPLListener& l = App().Listener();
        TVector3D sp = FSnapPoint;
        l.SnapPointEvent(l.LastView, false, sp);
        FSnapPointActive = false;
        FSnapped = false;
        ClickMode = false;
        FPickedFirst = false;
        DropFirstOperand();
        l.RepeatDynam();
    }
    FLocated = false;
    SnappedElement = nullptr;
}

// --- drawing -------------------------------------------------------------------------------------

void TSnapCommand::DrawDynamics(IView* view) {
    // Highlights what was snapped to and then draws the marker. A merely located point gets the
    // marker alone, since the first condition needs an active point or a pending operand.
    GLApi& gl = CurrentGL();
    // Off while the overlay is drawn, so that the model cannot hide it and the plain colours show;
    // DrawPortMarker turns lighting on for itself.
    GLCapsOff overlay(gl, {GL_DEPTH_TEST, GL_LIGHTING});
    if (FSnapPointActive || FPickedFirst) {
        TRenderSettings& rs = App().RenderSettings;
        auto hilite = [&](TP_Geometry* g) {
            if (!g) return;
            const TPLElement* e = OwnerElement(g);
            // OpenGL applies the matrix given last first, so a vertex gets the origin shift, then
            // the element's matrix, then the placement.
            TMatrix4x4D m = e ? e->RealMatrix3D(MatIdentity(), 0) : MatIdentity();
            TMatrix4x4D p;
            if (DrawingPlacement(e, p)) m = MatMultiply(p, m);
            const TVector4F col = FSnapType == stAxeFromCloud ? TVector4F{1, 0, 0, 1} : rs.HiliteColor;
            gl.Color4f(col.x, col.y, col.z, col.w);
            // One wider than the element's own line, so the highlight shows beside it.
            gl.LineWidth(e ? e->LineWidth() + 1.0f : 2.0f);
            gl.PushMatrix();
            gl.MultMatrixd(m.m);
            if (g->OnGetOrigin) {
                const TVector3D o = g->OnGetOrigin();
                gl.Translated(o.x, o.y, o.z);
            }
            g->Draw(true, false, false, rs.GeometryTolerance, false);
            gl.PopMatrix();
        };
        // Both curves are shown while an intersection is being built; after completion the first
        // operand is null and `hilite` skips it.
        if (FSnapType == stIntersection) {
            hilite(SnappedGeometry);
            hilite(SnappedGeometry2);
        } else if ((FSnapType == stPort || FSnapType == stAxe) && SnappedElement) {
            // A port belongs to an element, so the whole element is drawn in construction mode
            // instead of one curve.
            if (view) SnappedElement->DrawConstruction(rs, view->ViewOptions(), true, false);
        } else {
            hilite(SnappedGeometry);
        }
    }
    if (FSnapPointActive || FLocated || FPickedFirst) DrawMarker(view);
}

// The port marker at the snap point, shaded: a plant port's axes as rods with a ball at its point,
// a vector port's as a rod and an arrow head, a section port as a ball; all grey while only
// located. The unit scratch solids are placed and sized by the matrix.
void TSnapCommand::DrawPortMarker(double s) {
    // DrawMarker has already moved the origin to the snap point, so the solids need only be turned
    // and scaled here.
    GLApi& gl = CurrentGL();
    auto solid = [&](const TP_3DGeometry& g, const TMatrix4x4D& m, const TVector3F& c) {
        const TVector3F col = FSnapPointActive ? c : SnapLocatedColor;
        gl.Color3f(col.x, col.y, col.z);
        gl.PushMatrix();
        gl.MultMatrixd(m.m);
        g.Draw(false, true, false, PortMarkerTolerance, false);
        gl.PopMatrix();
    };
    gl.Enable(GL_LIGHTING);
    // The matrices below scale the solids, and their normals with them; without normalizing, the
    // shading would change with the marker's size.
    gl.Enable(GL_NORMALIZE);
    if (CSPort) {
        solid(*FSphere, MatScaleAxes(MatIdentity(), s, s, s), {0.31f, 0.54f, 1.0f});
    } else {
        TMatrix4x4D pm;
        const bool placed = DrawingPlacement(SnappedPort, pm);
        // The port's directions are turned by the drawing's placement as vectors and brought back
        // to unit length, so that a scaled drawing does not change the marker's size.
        auto axis = [&](const TVector3D& v) { return Vec3DNormalize(placed ? MatTransformVector(pm, v) : v); };
        const TVector3D X = axis(SnappedPort->GlobalAuxDirection()), Y = axis(SnappedPort->GlobalYDirection()),
                        Z = axis(SnappedPort->GlobalDirection());
        // With s standing for 6 pixels a rod has a radius of 1.2 and a length of 15 pixels.
        const double r = 0.2 * s, len = 2.5 * s;
        // The unit solids run along their own Z: one frame along the direction, one along the
        // auxiliary direction, both turned by the port's Y.
        const TMatrix4x4D alongZ = MatFromAxes(X, Y, Z), alongX = MatFromAxes(Vec3DNegate(Z), Y, X);
        if (SnappedPort->PortType == ptVector) {
            solid(*FConic2, MatScaleAxes(alongX, r, r, len), {0, 0, 1});
            solid(*FConic1, MatScaleAxes(alongZ, s, s, 2 * s), {1, 0, 0});
        } else {
            solid(*FConic2, MatScaleAxes(alongZ, r, r, len), {1, 0, 0});
            solid(*FConic2, MatScaleAxes(alongX, r, r, len), {0, 0, 1});
            solid(*FSphere, MatScaleAxes(alongZ, s, s, s), {1, 1, 0});
        }
    }
    // Back to the state DrawDynamics has set, since other overlay drawing may follow.
    gl.Disable(GL_NORMALIZE);
    gl.Disable(GL_LIGHTING);
}

void TSnapCommand::DrawMarker(IView* view) {
    ISnapView* sv = SnapViewOf(view);
    if (!sv) return;
    double u = sv->UnitsPerPixel();
    if (sv->Perspective()) {
        // In perspective the marker must grow with distance to keep its size on screen. A near
        // distance of 10 and a depth of 90 give a factor of (10 + 90) / 10 = 10. The depth counts
        // as at least 1, a near distance of practically zero skips the division, and a point
        // outside the frustum gets no marker.
        double depth = 0;
        if (!sv->PointInFrustum(FSnapPoint, depth)) return;
        const double pn = sv->NearDistance();
        if (pn > Eps) u *= (pn + std::max(depth, 1.0)) / pn;
    }
    // The half size is 6 pixels and the band 2, both in model units; the outlines below are built
    // from these two.
    const double s = 6 * u, t = 2 * u;
    fsize = s;
    th = t;
    GLApi& gl = CurrentGL();
    const TVector3F col = FSnapPointActive ? SnapMarkerColor(FSnapType) : SnapLocatedColor;

    gl.PushMatrix();
    gl.Translated(FSnapPoint.x, FSnapPoint.y, FSnapPoint.z);
    // Drawn before the rotation below because its rods follow the port's directions in the model
    // and must not turn towards the viewer.
    if (FSnapType == stPort && (SnappedPort || CSPort)) {
        DrawPortMarker(s);
        gl.PopMatrix();
        return;
    }
    // Undoes the view's rotation, so x and y of the outlines run along the screen and the marker
    // faces the viewer from each direction.
    const TMatrix4x4D inv = view ? view->InvRotationMatrix() : MatIdentity();
    gl.MultMatrixd(inv.m);

    // After the first click of an intersection there is no result yet; a white dot of 3 pixels
    // shows where the curve was picked.
    if (FSnapType == stIntersection && FPickedFirst && !FSnapPointActive) {
        gl.Color3f(1, 1, 1);
        gl.PointSize(3);
        gl.Begin(GL_POINTS);
        gl.Vertex3d(0, 0, 0);
        gl.End();
        gl.PopMatrix();
        return;
    }

    // `outline` holds a closed figure, which also gets the black band; `strips` holds open lines,
    // which do not.
    std::vector<TVector2D> outline;
    std::vector<std::vector<TVector2D>> strips;
    auto polygon = [&](int n, double r) {
        for (int i = 0; i < n; ++i) outline.push_back({r * std::cos(i * TwoPi / n), r * std::sin(i * TwoPi / n)});
    };
    switch (FSnapType) {
        case stKeyPoint: outline = {{s, s}, {-s, s}, {-s, -s}, {s, -s}}; break;
        case stMiddle: outline = {{0, s}, {s, -s}, {-s, -s}}; break;
        case stNearest: outline = {{s, 0}, {0, -s}, {-s, 0}, {0, s}}; break;
        case stCenter:
        case stAxeFromCloud: polygon(12, s); break;
        case stIntersection: {
            // In pixels a = 3 and s = 6, so the points run (3,0), (6,3), (3,6), (0,3) and so on
            // round the centre: the contour of a diagonal cross.
            const double a = 1.5 * t;
            outline = {{a, 0},  {s, s - a},   {s - a, s},   {0, a},  {-s + a, s}, {-s, s - a},
                       {-a, 0}, {-s, -s + a}, {-s + a, -s}, {0, -a}, {s - a, -s}, {s, -s + a}};
            break;
        }
        case stAxe:
            // Two brackets with a gap between them: in pixels the left one goes from (-6,-6) to
            // (-2.4,-6), up to (-2.4,6) and back to (-6,6); the right one mirrors it.
            strips = {{{-s, -s}, {-0.4 * s, -s}, {-0.4 * s, s}, {-s, s}},
                      {{s, -s}, {0.4 * s, -s}, {0.4 * s, s}, {s, s}}};
            break;
        case stCloudPoint: {
            // Four corners, one in each quadrant. With a = 3 and b = 8 pixels the first runs
            // (8,3), (3,3), (3,8), and together they form a plus sign open at its ends.
            const double a = 1.5 * t, b = s + t;
            for (const double sx : {1.0, -1.0})
                for (const double sy : {1.0, -1.0})
                    strips.push_back({{sx * b, sy * a}, {sx * a, sy * a}, {sx * a, sy * b}});
            break;
        }
        case stPort: break;
    }
    // The black band under the outline.
    if (FSnapType != stAxeFromCloud && !outline.empty()) {
        gl.Color3f(0, 0, 0);
        gl.Begin(GL_TRIANGLE_STRIP);
        // One step more than there are points: the index wraps to the first point and closes the
        // band.
        for (std::size_t i = 0; i <= outline.size(); ++i) {
            const TVector2D v = outline[i % outline.size()];
            // The square is scaled as a whole: (6 - 2) / 6 and (6 + 2) / 6 put its edges at 4 and
            // 8 pixels, exactly t on either side. Moving the corners by t along the diagonal, as
            // for the other shapes, would make the band thinner.
            if (FSnapType == stKeyPoint) {
                const double fi = (s - t) / s, fo = (s + t) / s;
                gl.Vertex3d(v.x * fi, v.y * fi, 0);
                gl.Vertex3d(v.x * fo, v.y * fo, 0);
            } else {
                const double r = std::hypot(v.x, v.y);
                // The guards keep the inner point from crossing the centre when r is not above t,
                // and avoid a division by zero for a point at the centre.
                const double fi = r > t ? (r - t) / r : 0, fo = r > 0 ? (r + t) / r : 1;
                gl.Vertex3d(v.x * fi, v.y * fi, 0);
                gl.Vertex3d(v.x * fo, v.y * fo, 0);
            }
        }
        gl.End();
    }
    gl.LineWidth(2);
    // This type keeps its own colour even while it is only located.
    const TVector3F c = FSnapType == stAxeFromCloud ? SnapMarkerColor(stAxeFromCloud) : col;
    gl.Color3f(c.x, c.y, c.z);
    if (!outline.empty()) {
        gl.Begin(GL_LINE_LOOP);
        for (const TVector2D& v : outline) gl.Vertex3d(v.x, v.y, 0);
        gl.End();
    }
    for (const auto& strip : strips) {
        gl.Begin(GL_LINE_STRIP);
        for (const TVector2D& v : strip) gl.Vertex3d(v.x, v.y, 0);
        gl.End();
    }
    gl.PopMatrix();
}

// --- key-in and registration ---------------------------------------------------------------------

void LaunchSnapCommand(const TStringArray& pars, TCommandDef& cd) {
    TCADApplication* app = CADApplication();
    if (!app) return;
    // There is one snapper for the application. Later launches find the one registered by its
    // constructor and change its modes instead of adding a second command.
    auto* snap = dynamic_cast<TSnapCommand*>(app->Snapper());
    if (!snap) {
        std::unique_ptr<TPLCommand> c = TPLCommand::CreateFromDef(cd, "");
        snap = dynamic_cast<TSnapCommand*>(c.get());
        if (!snap) return;
        // The listener takes over ownership; `snap` still points to the same object and is used
        // below.
        app->Listener().AddCommand(std::move(c), &cd);
    } else {
        // Launching again cancels the current snap first, even if the word that follows turns out
        // to be unknown.
        snap->Unsnap();
    }
    if (pars.empty()) return;
    // Upper case makes the key-in independent of case: "Snap middle on" gives MIDDLE and ON.
    const std::string w = utf8::Upper(pars[0]);
    const std::string w2 = pars.size() > 1 ? utf8::Upper(pars[1]) : std::string();
    // The automatic mode is a switch beside the nine modes, so it is handled before the word
    // lookup. Without ON or OFF it toggles.
    if (w == "AUTO") {
        if (w2 == "ON")
            snap->SetAutoMode(true);
        else if (w2 == "OFF")
            snap->SetAutoMode(false);
        else
            snap->SetAutoMode(!snap->AutoMode());
        return;
    }
    bool ok = false;
    const TSnapType st = SnapTypeOfWord(w, ok);
    // ON as the second word asks for add mode, so the given mode joins the others or is toggled
    // among them. An unknown word changes no mode.
    if (ok) snap->SetSnapMode(st, w2 == "ON");
}

void RegisterSnapCommands(TCommandManager& cm) {
    auto& ls = LocStrings();
    std::unique_ptr<TCommandDef> cd = TCommandDef::CreateCommandDef(CommandClassOf<TSnapCommand>(), "Snap", "Основные",
                                                                    ls.L("Привязка к элементам"), false);
    // The command manager starts the command through this function, which handles the reuse of the
    // resident object.
    cd->CP = LaunchSnapCommand;
    // Once in upper case these must match the words of SnapTypeOfWord, plus AUTO. The descriptions
    // below run parallel: the loop reads both arrays by the same index, so a new value needs its
    // text at the same position.
    const char* values[] = {"KeyPoint", "Middle", "Center",     "Nearest",      "Intersection",
                            "Port",     "Axe",    "CloudPoint", "AxeFromCloud", "Auto"};
    const char* descriptions[] = {"Привязка к ключевой точке",
                                  "Привязка к середине",
                                  "Привязка к центру",
                                  "Привязка к ближайшей точке",
                                  "Привязка к пересечению",
                                  "Привязка к порту",
                                  "Привязка к оси",
                                  "Привязка к облакам точек",
                                  "Привязка к оси по облаку",
                                  "Автоматический режим привязки"};
    TParameterDef p1;
    p1.Name = ls.L("Значения");
    for (std::size_t i = 0; i < std::size(values); ++i) {
        p1.Values.push_back(values[i]);
        p1.Descriptions.push_back(descriptions[i]);
    }
    TParameterDef p2;
    p2.Name = ls.L("Активность");
    p2.Values = {"On", "Off"};
    p2.Descriptions = {"Включить", "Отключить"};
    cd->Parameters = {p1, p2};
    // The keys follow the order of the values, because their descriptions are fetched by the same
    // index. Only the last one, Auto, has a text of its own.
    const std::pair<char, const char*> keys[] = {
        {'K', "KeyPoint"}, {'M', "Middle"}, {'C', "Center"},     {'N', "Nearest"},      {'I', "Intersection"},
        {'P', "Port"},     {'J', "Axe"},    {'L', "CloudPoint"}, {'H', "AxeFromCloud"}, {'U', "Auto"}};
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        const std::string desc = i + 1 == std::size(keys) ? "Автоматический режим" : descriptions[i];
        // Each shortcut runs the key-in itself, for example "Snap KeyPoint" for K, so keys and
        // typed commands take the same path through LaunchSnapCommand.
        cd->DefaultShortCuts.push_back(TAppShortCut::Create(static_cast<std::uint16_t>(keys[i].first),
                                                            std::string("Snap ") + keys[i].second, desc));
    }
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
