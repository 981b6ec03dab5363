#include "engine/geometry/Tessellation.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Point.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/GLApi.h"

namespace cvp {
namespace {

enum class TCombineKind { Keep, None };

// ---- the fast path: simple contours by ear clipping ---------------------------------------
//
// Contours that are simple, do not touch one another and form one outer contour with holes
// directly inside it (what the odd winding rule fills as the outer less the holes) are
// triangulated here without GLU: holes are bridged into the outer contour, then ears are
// clipped; larger polygons find the vertices inside an ear candidate through a uniform grid
// of cells over the triangle's box. Anything else (crossing or touching edges, nested contours,
// degenerate or non-finite input, an ear search that stalls) goes to GLU.

struct TFastPoint {
    double x, y;
};

inline double Orient(const TFastPoint& p, const TFastPoint& q, const TFastPoint& r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

struct TFastNode {
    double x = 0, y = 0;
    int Index = 0;  // the input vertex
    TFastNode* Prev = nullptr;
    TFastNode* Next = nullptr;
    std::int32_t Cell = -1;  // place in the cell arrays; -1 not indexed, -2 among the late ones
};

inline double Cross(const TFastNode* a, const TFastNode* b, const TFastNode* c) {
    return (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
}
inline bool SamePlace(const TFastNode* a, const TFastNode* b) { return a->x == b->x && a->y == b->y; }

// p inside or on the counter-clockwise triangle abc.
inline bool InTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax) >= 0 && (cx - bx) * (py - by) - (cy - by) * (px - bx) >= 0 &&
           (ax - cx) * (py - cy) - (ay - cy) * (px - cx) >= 0;
}
// The same for either orientation.
inline bool InTriangleAny(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    return InTriangle(ax, ay, bx, by, cx, cy, px, py) || InTriangle(ax, ay, cx, cy, bx, by, px, py);
}

// Whether two segments share a point, a point within tol of the other segment counting.
inline bool SegmentsMeet(const TFastPoint& a, const TFastPoint& b, const TFastPoint& c, const TFastPoint& d,
                         double tol) {
    auto nearSegment = [tol](const TFastPoint& p, const TFastPoint& s, const TFastPoint& e, double o) {
        const double dx = e.x - s.x, dy = e.y - s.y, len2 = dx * dx + dy * dy;
        if (o * o > tol * tol * len2) return false;
        const double t = (p.x - s.x) * dx + (p.y - s.y) * dy, slack = tol * std::sqrt(len2);
        return t >= -slack && t <= len2 + slack;
    };
    const double o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    if (nearSegment(c, a, b, o1) || nearSegment(d, a, b, o2) || nearSegment(a, c, d, o3) || nearSegment(b, c, d, o4))
        return true;
    return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

struct TGridScratch {
    std::vector<std::uint32_t> Next, Start, Fill, Edges;
    std::vector<std::uint64_t> Pairs;
};

// True when no two edges of the contours meet but consecutive edges of one contour at their
// shared vertex, and those do not fold back over each other. A uniform grid of about four
// cells per edge (edges along curves crowd few cells) holds the edges by the cells they pass;
// edges are compared within a cell.

bool ContoursAreSimple(const std::vector<TFastPoint>& P, const std::vector<std::size_t>& Ends, double tol,
                       TGridScratch& scratch) {
    const std::size_t n = P.size();
    double x0 = P[0].x, x1 = x0, y0 = P[0].y, y1 = y0;
    for (const TFastPoint& p : P) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    std::vector<std::uint32_t>& next = scratch.Next;  // edge e runs from P[e] to P[next[e]]
    next.resize(n);
    for (std::size_t c = 0, begin = 0; c < Ends.size(); begin = Ends[c++])
        for (std::size_t i = begin; i < Ends[c]; ++i)
            next[i] = static_cast<std::uint32_t>(i + 1 < Ends[c] ? i + 1 : begin);
    const std::size_t side = std::max<std::size_t>(1, static_cast<std::size_t>(2 * std::sqrt(static_cast<double>(n))));
    const double w = (x1 - x0) / static_cast<double>(side), h = (y1 - y0) / static_cast<double>(side);
    const double iw = w > 0 ? 1 / w : 0, ih = h > 0 ? 1 / h : 0;
    const double last = static_cast<double>(side - 1);
    // A span too wide for a double (inf * 0) gives NaN: such a coordinate goes to the first cell.
    auto cell = [last](double v) { return static_cast<std::size_t>(v > 0 ? std::min(v, last) : 0.0); };
    auto column = [&](double x) { return cell((x - x0) * iw); };
    auto row = [&](double y) { return cell((y - y0) * ih); };
    // The cells an edge passes, column by column (its y-range within each column's strip, widened
    // by tol), as (cell, edge) pairs; then the edges grouped by cell.
    std::vector<std::uint64_t>& pairs = scratch.Pairs;
    pairs.clear();
    for (std::size_t e = 0; e < n; ++e) {
        const TFastPoint& a = P[e];
        const TFastPoint& b = P[next[e]];
        const TFastPoint& l = a.x <= b.x ? a : b;
        const TFastPoint& r = a.x <= b.x ? b : a;
        const std::size_t c0 = column(l.x - tol), c1 = column(r.x + tol);
        auto add = [&](std::size_t c, double ya, double yb) {
            const std::size_t r1 = row(std::max(ya, yb) + tol);
            for (std::size_t rr = row(std::min(ya, yb) - tol); rr <= r1; ++rr)
                pairs.push_back(static_cast<std::uint64_t>(rr * side + c) << 32 | e);
        };
        if (c0 == c1 || !(r.x > l.x)) {
            for (std::size_t c = c0; c <= c1; ++c) add(c, l.y, r.y);
            continue;
        }
        const double slope = (r.y - l.y) / (r.x - l.x);
        for (std::size_t c = c0; c <= c1; ++c) {
            const double xa = std::max(l.x, x0 + w * static_cast<double>(c));
            const double xb = std::min(r.x, x0 + w * static_cast<double>(c + 1));
            add(c, l.y + slope * (xa - l.x), l.y + slope * (xb - l.x));
        }
    }
    std::vector<std::uint32_t>& start = scratch.Start;
    start.assign(side * side + 1, 0);
    for (std::uint64_t cp : pairs) ++start[(cp >> 32) + 1];
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<std::uint32_t>& fill = scratch.Fill;
    std::vector<std::uint32_t>& edges = scratch.Edges;
    fill.assign(start.begin(), start.end() - 1);
    edges.resize(start.back());
    for (std::uint64_t cp : pairs) edges[fill[cp >> 32]++] = static_cast<std::uint32_t>(cp);

    for (std::size_t cell = 0; cell + 1 < start.size(); ++cell)
        for (std::uint32_t i = start[cell]; i < start[cell + 1]; ++i)
            for (std::uint32_t j = i + 1; j < start[cell + 1]; ++j) {
                std::uint32_t e = edges[i], f = edges[j];
                const TFastPoint &a = P[e], &b = P[next[e]], &c = P[f], &d = P[next[f]];
                if ((std::max(a.x, b.x) + tol < std::min(c.x, d.x)) | (std::max(c.x, d.x) + tol < std::min(a.x, b.x)) |
                    (std::max(a.y, b.y) + tol < std::min(c.y, d.y)) | (std::max(c.y, d.y) + tol < std::min(a.y, b.y)))
                    continue;
                if (next[f] == e) std::swap(e, f);
                if (next[e] == f) {
                    // Consecutive edges meet at their shared vertex; they must not fold back.
                    const TFastPoint &p = P[e], &q = P[f], &r = P[next[f]];
                    const double dot = (q.x - p.x) * (r.x - q.x) + (q.y - p.y) * (r.y - q.y);
                    if (dot < 0 && std::fabs(Orient(p, q, r)) <= tol * std::max(std::hypot(q.x - p.x, q.y - p.y),
                                                                                std::hypot(r.x - q.x, r.y - q.y)))
                        return false;
                    continue;
                }
                if (SegmentsMeet(a, b, c, d, tol)) return false;
            }
    return true;
}

// Crossing-number test of a point against a contour (the point off its edges).
inline bool PointInContour(const TFastPoint& p, const std::vector<TFastPoint>& P, std::size_t begin, std::size_t end) {
    bool inside = false;
    for (std::size_t i = begin, j = end - 1; i < end; j = i++) {
        const TFastPoint &a = P[i], &b = P[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

class TEarClipper {
public:
    // Triangles (input vertex numbers, counter-clockwise) of the outer contour [0, Ends[0]),
    // counter-clockwise, less the holes that follow, clockwise; the contours checked for the
    // fast path already. False when the ear search stalls.
    bool Triangulate(const std::vector<TFastPoint>& P, const std::vector<std::size_t>& Ends,
                     std::vector<int>& Triangles);

private:
    TFastNode* NewNode(int index, const TFastPoint& p) {
        TFastNode& n = fPool[fUsed++];
        n = TFastNode{};
        n.x = p.x;
        n.y = p.y;
        n.Index = index;
        return &n;
    }
    TFastNode* Ring(const std::vector<TFastPoint>& P, std::size_t begin, std::size_t end);
    void Remove(TFastNode* n) {
        n->Next->Prev = n->Prev;
        n->Prev->Next = n->Next;
        if (n->Cell >= 0) {
            Unindex(n);
        } else if (n->Cell == -2) {
            fLate.erase(std::find(fLate.begin(), fLate.end(), n));
            n->Cell = -1;
        }
        if (fIndexed) {
            Watch(n->Prev);
            Watch(n->Next);
        }
    }
    // A node whose neighbours changed may have become reflex or flat: then it may block ears.
    void Watch(TFastNode* p) {
        if (p->Cell == -1 && p->Next != p && Cross(p->Prev, p, p->Next) <= 0) {
            p->Cell = -2;
            fLate.push_back(p);
        }
    }
    void Unindex(TFastNode* n);
    // Drops repeated and collinear points from start up to end (null: the whole ring).
    TFastNode* Filter(TFastNode* start, TFastNode* end = nullptr);
    static bool LocallyInside(const TFastNode* a, const TFastNode* b);
    static TFastNode* Bridge(TFastNode* hole, TFastNode* outer);
    TFastNode* Split(TFastNode* a, TFastNode* b);
    bool IsEar(const TFastNode* ear) const;
    bool IsEarHashed(const TFastNode* ear) const;
    std::size_t Column(double x) const { return static_cast<std::size_t>(std::clamp((x - fMinX) * fInvW, 0.0, fLast)); }
    std::size_t Row(double y) const { return static_cast<std::size_t>(std::clamp((y - fMinY) * fInvH, 0.0, fLast)); }
    void IndexCells(TFastNode* start, double x0, double y0, double x1, double y1);

    std::vector<TFastNode> fPool;
    std::vector<TFastNode*> fSort;
    std::size_t fUsed = 0;
    // The ring's nodes that may block an ear by cell of a uniform grid (row by row), as plain
    // arrays scanned in place; a removed node keeps its slot with NaN for x, which no box holds.
    // Only reflex and flat nodes block an ear, and a convex node turns reflex or flat only when a
    // neighbour goes: the convex ones are left out, and those that turn later are kept apart.
    bool fIndexed = false;
    std::vector<TFastNode*> fLate;
    double fMinX = 0, fMinY = 0, fInvW = 0, fInvH = 0, fLast = 0;
    std::size_t fSide = 1;
    std::vector<std::uint32_t> fStart;
    std::vector<double> fX, fY;
    std::vector<TFastNode*> fCellNode;
    std::vector<std::uint32_t> fFill;
};

void TEarClipper::Unindex(TFastNode* n) {
    fX[static_cast<std::size_t>(n->Cell)] = std::numeric_limits<double>::quiet_NaN();
    n->Cell = -1;
}

TFastNode* TEarClipper::Ring(const std::vector<TFastPoint>& P, std::size_t begin, std::size_t end) {
    TFastNode* first = nullptr;
    TFastNode* last = nullptr;
    for (std::size_t i = begin; i < end; ++i) {
        TFastNode* n = NewNode(static_cast<int>(i), P[i]);
        if (!first) {
            first = n;
        } else {
            last->Next = n;
            n->Prev = last;
        }
        last = n;
    }
    last->Next = first;
    first->Prev = last;
    return first;
}

// A node of what is left.
TFastNode* TEarClipper::Filter(TFastNode* start, TFastNode* end) {
    if (!end) end = start;
    TFastNode* p = start;
    bool again = false;
    do {
        again = false;
        if (p->Next != p && (SamePlace(p, p->Next) || Cross(p->Prev, p, p->Next) == 0)) {
            Remove(p);
            p = end = p->Prev;
            if (p == p->Next) break;
            again = true;
        } else {
            p = p->Next;
        }
    } while (again || p != end);
    return end;
}

// The diagonal a-b leaves a into the polygon's inside.
bool TEarClipper::LocallyInside(const TFastNode* a, const TFastNode* b) {
    return Cross(a->Prev, a, a->Next) > 0 ? Cross(a, b, a->Next) <= 0 && Cross(a, a->Prev, b) <= 0
                                          : Cross(a, b, a->Prev) > 0 || Cross(a, a->Next, b) > 0;
}

// The outer node that the hole's leftmost node is bridged to: the end of the edge a ray to
// the left meets first, or the vertex inside the triangle it spans seen at the least angle.
TFastNode* TEarClipper::Bridge(TFastNode* hole, TFastNode* outer) {
    TFastNode* p = outer;
    const double hx = hole->x, hy = hole->y;
    double qx = -std::numeric_limits<double>::infinity();
    TFastNode* m = nullptr;
    do {
        if (hy <= p->y && hy >= p->Next->y && p->Next->y != p->y) {
            const double x = p->x + (hy - p->y) * (p->Next->x - p->x) / (p->Next->y - p->y);
            if (x <= hx && x > qx) {
                qx = x;
                m = p->x < p->Next->x ? p : p->Next;
                if (x == hx) return m;
            }
        }
        p = p->Next;
    } while (p != outer);
    if (!m) return nullptr;
    const TFastNode* stop = m;
    const double mx = m->x, my = m->y;
    double best = std::numeric_limits<double>::infinity();
    p = m;
    do {
        if (hx >= p->x && p->x >= mx && hx != p->x && InTriangleAny(hx, hy, mx, my, qx, hy, p->x, p->y)) {
            const double tan = std::fabs(hy - p->y) / (hx - p->x);
            if (LocallyInside(p, hole) &&
                (tan < best || (tan == best && (p->x > m->x || (p->x == m->x && Cross(m->Prev, m, p->Prev) > 0 &&
                                                                Cross(p->Next, m, m->Next) > 0))))) {
                m = p;
                best = tan;
            }
        }
        p = p->Next;
    } while (p != stop);
    return m;
}

// Links a to b by two copies of the diagonal; the copy of b, on the other ring.
TFastNode* TEarClipper::Split(TFastNode* a, TFastNode* b) {
    TFastNode* a2 = NewNode(a->Index, {a->x, a->y});
    TFastNode* b2 = NewNode(b->Index, {b->x, b->y});
    TFastNode* an = a->Next;
    TFastNode* bp = b->Prev;
    a->Next = b;
    b->Prev = a;
    a2->Next = an;
    an->Prev = a2;
    b2->Next = a2;
    a2->Prev = b2;
    bp->Next = b2;
    b2->Prev = bp;
    return b2;
}

bool TEarClipper::IsEar(const TFastNode* ear) const {
    const TFastNode *a = ear->Prev, *b = ear, *c = ear->Next;
    if (Cross(a, b, c) <= 0) return false;  // reflex or flat
    const double x0 = std::min({a->x, b->x, c->x}), x1 = std::max({a->x, b->x, c->x});
    const double y0 = std::min({a->y, b->y, c->y}), y1 = std::max({a->y, b->y, c->y});
    for (const TFastNode* p = c->Next; p != a; p = p->Next)
        if (p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 && !SamePlace(p, a) &&
            InTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) && Cross(p->Prev, p, p->Next) <= 0)
            return false;
    return true;
}

bool TEarClipper::IsEarHashed(const TFastNode* ear) const {
    const TFastNode *a = ear->Prev, *b = ear, *c = ear->Next;
    if (Cross(a, b, c) <= 0) return false;
    const double x0 = std::min({a->x, b->x, c->x}), x1 = std::max({a->x, b->x, c->x});
    const double y0 = std::min({a->y, b->y, c->y}), y1 = std::max({a->y, b->y, c->y});
    auto blocks = [&](std::size_t k) {
        const double x = fX[k], y = fY[k];
        // One branch for the box (most points lie outside it, on no predictable side).
        if (!((x >= x0) & (x <= x1) & (y >= y0) & (y <= y1))) return false;
        const TFastNode* p = fCellNode[k];
        return p != a && p != c && !SamePlace(p, a) && InTriangle(a->x, a->y, b->x, b->y, c->x, c->y, x, y) &&
               Cross(p->Prev, p, p->Next) <= 0;
    };
    // The cells of a row of the box are contiguous.
    const std::size_t c0 = Column(x0), c1 = Column(x1), r1 = Row(y1);
    for (std::size_t r = Row(y0); r <= r1; ++r)
        for (std::size_t k = fStart[r * fSide + c0], end = fStart[r * fSide + c1 + 1]; k < end; ++k)
            if (blocks(k)) return false;
    for (const TFastNode* p : fLate)
        if (p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 && p != a && p != c && !SamePlace(p, a) &&
            InTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) && Cross(p->Prev, p, p->Next) <= 0)
            return false;
    return true;
}

// About four cells a node (nodes along curves crowd few cells); a node's cell comes from the
// same arithmetic as a query's, so a node in a box is in the box's cells.
void TEarClipper::IndexCells(TFastNode* start, double x0, double y0, double x1, double y1) {
    fSort.clear();
    TFastNode* p = start;
    do {
        if (Cross(p->Prev, p, p->Next) <= 0) fSort.push_back(p);
        p = p->Next;
    } while (p != start);
    const std::size_t n = fSort.size();
    fSide = std::max<std::size_t>(1, static_cast<std::size_t>(2 * std::sqrt(static_cast<double>(n))));
    fMinX = x0;
    fMinY = y0;
    fInvW = x1 > x0 ? static_cast<double>(fSide) / (x1 - x0) : 0;
    fInvH = y1 > y0 ? static_cast<double>(fSide) / (y1 - y0) : 0;
    fLast = static_cast<double>(fSide - 1);
    fStart.assign(fSide * fSide + 1, 0);
    for (TFastNode* q : fSort) {
        q->Cell = static_cast<std::int32_t>(Row(q->y) * fSide + Column(q->x));
        ++fStart[static_cast<std::size_t>(q->Cell) + 1];
    }
    for (std::size_t k = 1; k < fStart.size(); ++k) fStart[k] += fStart[k - 1];
    fX.resize(n);
    fY.resize(n);
    fCellNode.resize(n);
    std::vector<std::uint32_t>& fill = fFill;
    fill.assign(fStart.begin(), fStart.end() - 1);
    for (TFastNode* q : fSort) {
        const std::uint32_t k = fill[static_cast<std::size_t>(q->Cell)]++;
        fX[k] = q->x;
        fY[k] = q->y;
        fCellNode[k] = q;
        q->Cell = static_cast<std::int32_t>(k);
    }
}

bool TEarClipper::Triangulate(const std::vector<TFastPoint>& P, const std::vector<std::size_t>& Ends,
                              std::vector<int>& Triangles) {
    if (fPool.size() < P.size() + 2 * Ends.size()) fPool.resize(P.size() + 2 * Ends.size());
    fUsed = 0;
    fIndexed = false;
    fLate.clear();
    fX.clear();
    fY.clear();
    fCellNode.clear();
    TFastNode* outer = Ring(P, 0, Ends[0]);
    if (Ends.size() > 1) {
        // Holes by their leftmost vertex, left to right, each bridged to the ring so far.
        std::vector<TFastNode*> holes;
        for (std::size_t c = 1; c < Ends.size(); ++c) {
            TFastNode* ring = Ring(P, Ends[c - 1], Ends[c]);
            TFastNode* left = ring;
            for (TFastNode* q = ring->Next; q != ring; q = q->Next)
                if (q->x < left->x || (q->x == left->x && q->y < left->y)) left = q;
            holes.push_back(left);
        }
        std::sort(holes.begin(), holes.end(),
                  [](const TFastNode* a, const TFastNode* b) { return a->x < b->x || (a->x == b->x && a->y < b->y); });
        for (TFastNode* hole : holes) {
            TFastNode* bridge = Bridge(hole, outer);
            if (!bridge) return false;
            TFastNode* other = Split(bridge, hole);
            Filter(other, other->Next);
            outer = Filter(bridge, bridge->Next);
        }
    }
    TFastNode* ear = Filter(outer);
    const bool hashed = P.size() > 80;
    if (hashed) {
        double x0 = P[0].x, x1 = x0, y0 = P[0].y, y1 = y0;
        for (const TFastPoint& p : P) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        IndexCells(ear, x0, y0, x1, y1);
        fIndexed = true;
    }
    TFastNode* stop = ear;
    bool filtered = false;
    while (ear->Prev != ear->Next) {
        TFastNode* prev = ear->Prev;
        TFastNode* next = ear->Next;
        if (hashed ? IsEarHashed(ear) : IsEar(ear)) {
            Triangles.insert(Triangles.end(), {prev->Index, ear->Index, next->Index});
            Remove(ear);
            ear = next->Next;
            stop = ear;
            filtered = false;
            continue;
        }
        ear = next;
        if (ear == stop) {
            if (filtered) return false;  // no ear left: not for the fast path
            ear = stop = Filter(ear);
            filtered = true;
        }
    }
    return true;
}

struct TContourBox {
    double x0, y0, x1, y1;
};

// A single contour that turns left at every vertex (straight runs allowed, no reversal)
// and winds once: convex and simple.
bool IsConvexContour(std::span<const TFastPoint> P) {
    const std::size_t n = P.size();
    int xTurns = 0;
    double lastDx = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = i + 1 < n ? i + 1 : i + 1 - n, k = i + 2 < n ? i + 2 : i + 2 - n;
        const TFastPoint &a = P[i], &b = P[j], &c = P[k];
        const double o = Orient(a, b, c);
        if (o < 0) return false;
        if (o == 0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) <= 0) return false;
        const double dx = b.x - a.x;
        if (dx != 0) {
            if (lastDx != 0 && (dx > 0) != (lastDx > 0)) ++xTurns;
            lastDx = dx;
        }
    }
    // The direction of x changes twice around a closed convex contour (the closing pair included).
    double firstDx = 0;
    for (std::size_t i = 0; i < n && firstDx == 0; ++i) firstDx = P[(i + 1) % n].x - P[i].x;
    if (lastDx != 0 && firstDx != 0 && (firstDx > 0) != (lastDx > 0)) ++xTurns;
    return xTurns == 2;
}

// A contour that every ray from k crosses once, counter-clockwise (clockwise with turn -1):
// simple, k in its kernel.
bool RadiallyMonotone(std::span<const TFastPoint> P, const TFastPoint& k, double tol, double turn = 1) {
    const std::size_t n = P.size();
    int ups = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double ax = P[i].x - k.x, ay = turn * (P[i].y - k.y);
        const TFastPoint& q = P[i + 1 < n ? i + 1 : 0];
        const double bx = q.x - k.x, by = turn * (q.y - k.y);
        const double reach = std::fabs(ax) + std::fabs(ay) + std::fabs(bx) + std::fabs(by);
        if (!(ax * by - ay * bx > tol * reach)) return false;
        if (ay < 0 && by >= 0) ++ups;
    }
    return ups == 1;
}

// A cheaper proof that contours are simple and apart, for the common plate with holes: the outer
// contour (the largest, counter-clockwise) convex, every hole radially monotone about its mean,
// the box of all holes more than tol inside every edge of the outer contour, and the holes' boxes
// more than tol apart. Then no two edges meet, as ContoursAreSimple would find; false proves
// nothing (that check decides).
bool SimpleByShape(const std::vector<TFastPoint>& P, const std::vector<std::size_t>& Ends,
                   const std::vector<double>& Areas, double tol, std::vector<TContourBox>& Boxes) {
    const std::size_t count = Ends.size();
    if (count < 2 || count > 64) return false;
    const std::size_t outer = static_cast<std::size_t>(
        std::max_element(Areas.begin(), Areas.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
        Areas.begin());
    auto range = [&](std::size_t c) {
        const std::size_t b = c == 0 ? 0 : Ends[c - 1];
        return std::span<const TFastPoint>(P.data() + b, Ends[c] - b);
    };
    if (!(Areas[outer] > 0) || !IsConvexContour(range(outer))) return false;
    Boxes.resize(count);
    TContourBox all{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (std::size_t c = 0; c < count; ++c) {
        if (c == outer) continue;
        const std::span<const TFastPoint> h = range(c);
        TContourBox b{h[0].x, h[0].y, h[0].x, h[0].y};
        TFastPoint mean{0, 0};
        for (const TFastPoint& p : h) {
            b.x0 = std::min(b.x0, p.x);
            b.x1 = std::max(b.x1, p.x);
            b.y0 = std::min(b.y0, p.y);
            b.y1 = std::max(b.y1, p.y);
            mean.x += p.x;
            mean.y += p.y;
        }
        mean.x /= static_cast<double>(h.size());
        mean.y /= static_cast<double>(h.size());
        if (!RadiallyMonotone(h, mean, RoundoffTolerance, Areas[c] > 0 ? 1 : -1)) return false;
        for (std::size_t g = 0; g < c; ++g)
            if (g != outer && b.x0 <= Boxes[g].x1 + tol && Boxes[g].x0 <= b.x1 + tol && b.y0 <= Boxes[g].y1 + tol &&
                Boxes[g].y0 <= b.y1 + tol)
                return false;
        Boxes[c] = b;
        all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
    }
    // The box's corners inside the convex outer contour: so is the box, and every hole in it.
    const std::span<const TFastPoint> o = range(outer);
    const TFastPoint corners[4] = {{all.x0, all.y0}, {all.x1, all.y0}, {all.x1, all.y1}, {all.x0, all.y1}};
    for (std::size_t i = 0; i < o.size(); ++i) {
        const TFastPoint& a = o[i];
        const TFastPoint& b = o[i + 1 < o.size() ? i + 1 : 0];
        const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        for (const TFastPoint& q : corners) {
            const double side = Orient(a, b, q);
            if (!(side > 0 && side * side > tol * tol * len2)) return false;
        }
    }
    return true;
}

// Clips the ears of a contour radially monotone about k: a convex vertex whose neighbours
// leave k on the left of their new edge is an ear (nothing else lies in its angle), and the
// rest stays radially monotone. False when no such ear is left.
bool ClipAboutKernel(const std::vector<TFastPoint>& P, const TFastPoint& k, const std::vector<int>& numbers,
                     std::vector<int>& Triangles) {
    const std::size_t n = P.size();
    std::vector<std::uint32_t> prev(n), next(n);
    for (std::size_t i = 0; i < n; ++i) {
        prev[i] = static_cast<std::uint32_t>(i == 0 ? n - 1 : i - 1);
        next[i] = static_cast<std::uint32_t>(i + 1 == n ? 0 : i + 1);
    }
    std::size_t left = n, b = 0, stall = 0;
    while (left > 3) {
        const std::size_t a = prev[b], c = next[b];
        if (Orient(P[a], P[b], P[c]) > 0 && Orient(P[a], P[c], k) > 0) {
            Triangles.insert(Triangles.end(), {numbers[a], numbers[b], numbers[c]});
            next[a] = static_cast<std::uint32_t>(c);
            prev[c] = static_cast<std::uint32_t>(a);
            --left;
            b = a;  // a may have become an ear
            stall = 0;
        } else {
            b = c;
            if (++stall > left) return false;
        }
    }
    const std::size_t a = prev[b], c = next[b];
    if (Orient(P[a], P[b], P[c]) > 0) Triangles.insert(Triangles.end(), {numbers[a], numbers[b], numbers[c]});
    return true;
}

// What the fast path works in, kept from one polygon to the next (no allocation once grown).
struct TFastScratch {
    std::vector<TFastPoint> Points, Ordered;
    std::vector<int> Numbers, OrderedNumbers, Local;
    std::vector<std::size_t> Ends, OrderedEnds;
    std::vector<double> Areas;
    std::vector<TContourBox> Boxes;
    TGridScratch Grid;
    TEarClipper Clipper;
};

// Triangles of the contours as numbers of their vertices (counting all contours from 0), in
// the orientation GLU gives them; false when the contours are not for the fast path.
bool FastTriangulate(const TVector3DArray2& Contours, std::size_t count, std::vector<int>& Triangles,
                     TFastScratch& scratch) {
    Triangles.clear();
    // The plane: the axis plane across the largest component of the normal (as GLU projects).
    double nx = 0, ny = 0, nz = 0;
    std::size_t total = 0;
    for (std::size_t ci = 0; ci < count; ++ci) {
        const TVector3DArray& c = Contours[ci];
        const std::size_t m = c.size();
        total += m;
        for (std::size_t i = 0; i < m; ++i) {
            const TVector3D &p = c[i], &q = c[i + 1 < m ? i + 1 : 0];
            nx += (p.y - q.y) * (p.z + q.z);
            ny += (p.z - q.z) * (p.x + q.x);
            nz += (p.x - q.x) * (p.y + q.y);
        }
    }
    if (total < 3 || !std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(nz)) return false;
    const int axis = std::fabs(nx) >= std::fabs(ny) && std::fabs(nx) >= std::fabs(nz) ? 0
                     : std::fabs(ny) >= std::fabs(nz)                                 ? 1
                                                                                      : 2;
    const double along = axis == 0 ? nx : axis == 1 ? ny : nz;
    if (along == 0) return false;
    const double mirror = along < 0 ? -1 : 1;  // the filled side counter-clockwise
    std::vector<TFastPoint>& points = scratch.Points;
    std::vector<int>& numbers = scratch.Numbers;  // input vertex of each point
    std::vector<std::size_t>& ends = scratch.Ends;
    points.clear();
    numbers.clear();
    ends.clear();
    points.reserve(total);
    numbers.reserve(total);
    int k = 0;
    for (std::size_t ci = 0; ci < count; ++ci) {
        const TVector3DArray& c = Contours[ci];
        const std::size_t begin = points.size();
        for (const TVector3D& v : c) {
            const TFastPoint p = axis == 0   ? TFastPoint{v.y, mirror * v.z}
                                 : axis == 1 ? TFastPoint{v.z, mirror * v.x}
                                             : TFastPoint{v.x, mirror * v.y};
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
            if (points.size() == begin || p.x != points.back().x || p.y != points.back().y) {
                points.push_back(p);
                numbers.push_back(k);
            }
            ++k;
        }
        while (points.size() > begin + 1 && points.back().x == points[begin].x && points.back().y == points[begin].y) {
            points.pop_back();
            numbers.pop_back();
        }
        if (points.size() - begin < 3) return false;
        ends.push_back(points.size());
    }
    std::vector<double>& areas = scratch.Areas;
    areas.assign(ends.size(), 0);
    for (std::size_t c = 0, begin = 0; c < ends.size(); begin = ends[c++]) {
        for (std::size_t i = begin; i < ends[c]; ++i) {
            const TFastPoint &p = points[i], &q = points[i + 1 < ends[c] ? i + 1 : begin];
            areas[c] += p.x * q.y - q.x * p.y;
        }
        if (!(areas[c] != 0)) return false;
    }

    if (ends.size() == 1 && areas[0] > 0 && IsConvexContour(points)) {
        const std::size_t n = points.size();
        for (std::size_t i = 1; i + 1 < n; ++i)
            if (Orient(points[0], points[i], points[i + 1]) > 0)
                Triangles.insert(Triangles.end(), {numbers[0], numbers[i], numbers[i + 1]});
        return true;
    }

    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    TFastPoint mean{0, 0};
    for (const TFastPoint& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
        mean.x += p.x;
        mean.y += p.y;
    }
    const double tol = RoundoffTolerance * std::hypot(x1 - x0, y1 - y0);
    if (ends.size() == 1) {
        mean.x /= static_cast<double>(points.size());
        mean.y /= static_cast<double>(points.size());
        if (RadiallyMonotone(points, mean, RoundoffTolerance) && ClipAboutKernel(points, mean, numbers, Triangles))
            return true;
        Triangles.clear();
    }
    if (!SimpleByShape(points, ends, areas, tol, scratch.Boxes) && !ContoursAreSimple(points, ends, tol, scratch.Grid))
        return false;

    // One outer contour, filled side counter-clockwise; every other one directly inside it.
    const std::size_t outer = static_cast<std::size_t>(
        std::max_element(areas.begin(), areas.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
        areas.begin());
    if (areas[outer] < 0) return false;
    auto beginOf = [&ends](std::size_t c) { return c == 0 ? std::size_t{0} : ends[c - 1]; };
    std::vector<TContourBox>& boxes = scratch.Boxes;
    boxes.resize(ends.size());
    for (std::size_t c = 0; c < ends.size(); ++c) {
        TContourBox b{points[beginOf(c)].x, points[beginOf(c)].y, points[beginOf(c)].x, points[beginOf(c)].y};
        for (std::size_t i = beginOf(c); i < ends[c]; ++i) {
            b.x0 = std::min(b.x0, points[i].x);
            b.x1 = std::max(b.x1, points[i].x);
            b.y0 = std::min(b.y0, points[i].y);
            b.y1 = std::max(b.y1, points[i].y);
        }
        boxes[c] = b;
    }
    for (std::size_t c = 0; c < ends.size(); ++c) {
        if (c == outer) continue;
        const TFastPoint& p = points[beginOf(c)];
        if (!PointInContour(p, points, beginOf(outer), ends[outer])) return false;
        for (std::size_t g = 0; g < ends.size(); ++g)
            if (g != outer && g != c && p.x >= boxes[g].x0 && p.x <= boxes[g].x1 && p.y >= boxes[g].y0 &&
                p.y <= boxes[g].y1 && PointInContour(p, points, beginOf(g), ends[g]))
                return false;  // an island in a hole
    }
    // The outer contour first, counter-clockwise, then the holes clockwise.
    std::vector<TFastPoint>& ordered = scratch.Ordered;
    std::vector<int>& orderedNumbers = scratch.OrderedNumbers;
    std::vector<std::size_t>& orderedEnds = scratch.OrderedEnds;
    ordered.clear();
    orderedNumbers.clear();
    orderedEnds.clear();
    ordered.reserve(points.size());
    orderedNumbers.reserve(points.size());
    auto take = [&](std::size_t c, bool reverse) {
        const std::size_t b = beginOf(c), e = ends[c];
        for (std::size_t i = 0; i < e - b; ++i) {
            const std::size_t j = reverse ? e - 1 - i : b + i;
            ordered.push_back(points[j]);
            orderedNumbers.push_back(numbers[j]);
        }
        orderedEnds.push_back(ordered.size());
    };
    take(outer, false);
    for (std::size_t c = 0; c < ends.size(); ++c)
        if (c != outer) take(c, areas[c] > 0);
    std::vector<int>& local = scratch.Local;
    local.clear();
    if (!scratch.Clipper.Triangulate(ordered, orderedEnds, local)) return false;
    Triangles.reserve(local.size());
    for (int v : local) Triangles.push_back(orderedNumbers[static_cast<std::size_t>(v)]);
    return true;
}

struct TTessState {
    GLUtesselator* Tess = nullptr;
    int Count = 0;
    TTessModeArray Modes;
    TNativeIntArray2 Addresses;
    TTessCombineEvent OnCombine;
    bool Direct = true;
    TCombineKind Combine = TCombineKind::Keep;
    // Combine vertices nobody took over; freed at the next reset.
    std::vector<std::unique_ptr<TVector3D>> Unclaimed;
    // A recorded polygon waits here until its end decides between the fast path and GLU.
    bool FastPath = true;
    bool LastFast = false;
    bool Buffering = false;
    std::size_t PendingCount = 0;
    TVector3DArray2 Pending;
    std::vector<std::vector<const void*>> PendingData;
    std::vector<int> FastTriangles;
    std::vector<const void*> FastData;
    TFastScratch Fast;

    ~TTessState() {
        if (Tess) gluDeleteTess(Tess);
    }
};

// One tessellator a thread: meshes and shapes are made on several threads at once.
TTessState& State() {
    thread_local TTessState state;
    return state;
}

using TCallback = void(GLAPIENTRY*)();

void GLAPIENTRY OnError(GLenum) {}

void GLAPIENTRY OnDirectBegin(GLenum type) { CurrentGL().Begin(type); }
void GLAPIENTRY OnDirectVertex(void* data) { CurrentGL().Vertex3dv(static_cast<const double*>(data)); }
void GLAPIENTRY OnDirectEnd() { CurrentGL().End(); }

void GLAPIENTRY OnRecordBegin(GLenum type) {
    TTessState& s = State();
    ++s.Count;
    s.Modes.push_back({static_cast<std::uint32_t>(type), 0});
    s.Addresses.emplace_back();
}

void GLAPIENTRY OnRecordVertex(void* data) {
    TTessState& s = State();
    if (s.Modes.empty()) return;
    s.Modes.back()[1] += 1;
    s.Addresses.back().push_back(reinterpret_cast<std::intptr_t>(data));
}

void GLAPIENTRY OnRecordEnd() {}

void GLAPIENTRY OnCombine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4], void** outData) {
    TTessState& s = State();
    if (s.Combine == TCombineKind::None) {
        *outData = nullptr;
        return;
    }
    auto v = std::make_unique<TVector3D>(TVector3D{coords[0], coords[1], coords[2]});
    *outData = v.get();
    if (!s.Direct && s.OnCombine)
        s.OnCombine(std::move(v));
    else
        s.Unclaimed.push_back(std::move(v));
}

GLUtesselator* Tess() {
    InitTessellator();
    return State().Tess;
}

void SetCallbacks(bool direct, TCombineKind combine) {
    TTessState& s = State();
    GLUtesselator* t = Tess();
    s.Direct = direct;
    s.Combine = combine;
    gluTessCallback(t, GLU_TESS_BEGIN, reinterpret_cast<TCallback>(direct ? OnDirectBegin : OnRecordBegin));
    gluTessCallback(t, GLU_TESS_VERTEX, reinterpret_cast<TCallback>(direct ? OnDirectVertex : OnRecordVertex));
    gluTessCallback(t, GLU_TESS_END, reinterpret_cast<TCallback>(direct ? OnDirectEnd : OnRecordEnd));
    gluTessCallback(t, GLU_TESS_COMBINE, reinterpret_cast<TCallback>(OnCombine));
}

void ResetResult() {
    TTessState& s = State();
    s.Count = 0;
    s.Modes.clear();
    s.Addresses.clear();
    s.Unclaimed.clear();
}

// Feeds the contours with the data pointer of vertex k at Data(k).
template <class F>
void FeedContours(const TVector3DArray2& Contours, F Data) {
    TessBeginPolygon();
    std::size_t k = 0;
    for (const TVector3DArray& contour : Contours) {
        TessBeginContour();
        for (const TVector3D& v : contour) TessVertex(v, Data(k++));
        TessEndContour();
    }
    TessEndPolygon();
}

// Calls f(a, b, c) for every triangle of the recorded primitives, in order.
template <class F>
void ForEachTriangle(const TTessModeArray& Modes, const TNativeIntArray2& Addresses, F f) {
    for (std::size_t p = 0; p < Modes.size() && p < Addresses.size(); ++p) {
        const TNativeIntArray& a = Addresses[p];
        const std::size_t m = std::min<std::size_t>(Modes[p][1], a.size());
        auto P = [&](std::size_t i) -> const TVector3D& { return *reinterpret_cast<const TVector3D*>(a[i]); };
        switch (Modes[p][0]) {
            case GL_TRIANGLES:
                for (std::size_t i = 0; i + 2 < m; i += 3) f(P(i), P(i + 1), P(i + 2));
                break;
            case GL_TRIANGLE_STRIP:
                for (std::size_t i = 0; i + 2 < m; ++i) f(P(i), P(i + 1), P(i + 2));
                break;
            case GL_TRIANGLE_FAN:
                for (std::size_t i = 0; i + 2 < m; ++i) f(P(0), P(i + 1), P(i + 2));
                break;
            case GL_QUADS:
                for (std::size_t i = 0; i + 4 <= m; i += 4) {
                    f(P(i), P(i + 1), P(i + 2));
                    f(P(i), P(i + 2), P(i + 3));
                }
                break;
            case GL_QUAD_STRIP:
                for (std::size_t i = 0; i + 4 <= m; i += 2) {
                    f(P(i), P(i + 1), P(i + 2));
                    f(P(i + 1), P(i + 2), P(i + 3));
                }
                break;
            default: break;
        }
    }
}

template <class T>
void IntersectIntervals(std::vector<T>& A, const std::vector<T>& B) {
    std::vector<T> R;
    for (std::size_t i = 0; i + 1 < A.size(); i += 2) {
        const T s = A[i], e = A[i + 1];
        if (!(e - s > SpanTolerance)) continue;
        bool open = false;
        for (std::size_t j = 0; j + 1 < B.size(); j += 2) {
            const T b0 = B[j], b1 = B[j + 1];
            if (!open) {
                if (s >= b0 && b1 > s) {
                    R.push_back(s);
                    open = true;
                } else if (b0 > s && e > b0) {
                    R.push_back(b0);
                    open = true;
                }
            }
            if (open) {
                if (b1 > s && e > b1) {
                    R.push_back(b1);
                    open = false;
                } else if (e > b0 && b1 >= e) {
                    R.push_back(e);
                    open = false;
                }
            }
            if (b1 > e) break;
        }
    }
    A = std::move(R);
}

}  // namespace

void InitTessellator() {
    TTessState& s = State();
    if (s.Tess) return;
    s.Tess = gluNewTess();
    gluTessCallback(s.Tess, GLU_TESS_ERROR, reinterpret_cast<TCallback>(OnError));
    SetCallbacks(true, TCombineKind::Keep);
}

void FreeTessellator() {
    TTessState& s = State();
    if (s.Tess) gluDeleteTess(s.Tess);
    s.Tess = nullptr;
    ResetResult();
}

void SetTessellationMode(bool Direct) {
    if (!Direct) ResetResult();
    SetCallbacks(Direct, TCombineKind::Keep);
}

TTessCombineEvent& OnTessCombine() { return State().OnCombine; }

void GetTessellationResult(TTessModeArray& Modes, TNativeIntArray2& Addresses) {
    Modes = State().Modes;
    Addresses = State().Addresses;
}

const TTessModeArray& TessModes() { return State().Modes; }
const TNativeIntArray2& TessAddresses() { return State().Addresses; }
int TessCount() { return State().Count; }

void SetTessellationFastPath(bool Enabled) { State().FastPath = Enabled; }
bool LastTessellationWasFast() { return State().LastFast; }

void TessBeginPolygon() {
    TTessState& s = State();
    s.LastFast = false;
    if (!s.Direct && s.FastPath) {
        s.Buffering = true;
        s.PendingCount = 0;
        return;
    }
    gluTessBeginPolygon(Tess(), nullptr);
}

void TessBeginContour() {
    TTessState& s = State();
    if (!s.Buffering) {
        gluTessBeginContour(Tess());
        return;
    }
    if (s.PendingCount == s.Pending.size()) {
        s.Pending.emplace_back();
        s.PendingData.emplace_back();
    }
    s.Pending[s.PendingCount].clear();
    s.PendingData[s.PendingCount].clear();
    ++s.PendingCount;
}

void TessVertex(const TVector3D& Coords, const void* Data) {
    TTessState& s = State();
    if (s.Buffering) {
        if (s.PendingCount == 0) return;  // outside a contour, as GLU ignores it
        s.Pending[s.PendingCount - 1].push_back(Coords);
        s.PendingData[s.PendingCount - 1].push_back(Data);
        return;
    }
    // GLU copies the coordinates; it takes them through a non-const pointer.
    gluTessVertex(Tess(), const_cast<GLdouble*>(&Coords.x), const_cast<void*>(Data));
}

void TessEndContour() {
    if (!State().Buffering) gluTessEndContour(Tess());
}

void TessEndPolygon() {
    TTessState& s = State();
    if (!s.Buffering) {
        gluTessEndPolygon(Tess());
        return;
    }
    s.Buffering = false;
    if (FastTriangulate(s.Pending, s.PendingCount, s.FastTriangles, s.Fast)) {
        s.LastFast = true;
        if (s.FastTriangles.empty()) return;
        std::vector<const void*>& data = s.FastData;
        data.clear();
        for (std::size_t c = 0; c < s.PendingCount; ++c)
            data.insert(data.end(), s.PendingData[c].begin(), s.PendingData[c].end());
        ++s.Count;
        s.Modes.push_back(
            {static_cast<std::uint32_t>(GL_TRIANGLES), static_cast<std::uint32_t>(s.FastTriangles.size())});
        TNativeIntArray& addresses = s.Addresses.emplace_back(s.FastTriangles.size());
        for (std::size_t i = 0; i < addresses.size(); ++i)
            addresses[i] = reinterpret_cast<std::intptr_t>(data[static_cast<std::size_t>(s.FastTriangles[i])]);
        return;
    }
    // Not for the fast path: GLU gets the polygon as it came.
    GLUtesselator* t = Tess();
    gluTessBeginPolygon(t, nullptr);
    for (std::size_t c = 0; c < s.PendingCount; ++c) {
        gluTessBeginContour(t);
        for (std::size_t i = 0; i < s.Pending[c].size(); ++i)
            gluTessVertex(t, &s.Pending[c][i].x, const_cast<void*>(s.PendingData[c][i]));
        gluTessEndContour(t);
    }
    gluTessEndPolygon(t);
}

void TessellatePolygon(const TVector3DArray2& Contours, const std::uint16_t* Indices) {
    ResetResult();
    SetCallbacks(false, TCombineKind::None);
    FeedContours(Contours, [&](std::size_t k) { return Indices + k; });
}

void TessellateContours(TNativeIntArray& Faces, const TVector3DArray2& Contours) {
    ResetResult();
    SetCallbacks(false, TCombineKind::None);
    std::size_t total = 0;
    for (const TVector3DArray& c : Contours) total += c.size();
    TNativeIntArray numbers(total);
    for (std::size_t k = 0; k < total; ++k) numbers[k] = static_cast<std::intptr_t>(k + 1);
    FeedContours(Contours, [&](std::size_t k) { return &numbers[k]; });

    Faces.clear();
    const TTessState& s = State();
    for (std::size_t p = 0; p < s.Modes.size(); ++p) {
        const TNativeIntArray& a = s.Addresses[p];
        const std::size_t m = a.size();
        auto v = [&](std::size_t j) { return *reinterpret_cast<const std::intptr_t*>(a[j]); };
        auto face = [&](std::intptr_t x, std::intptr_t y, std::intptr_t z) { Faces.insert(Faces.end(), {x, y, z, x}); };
        switch (s.Modes[p][0]) {
            case GL_TRIANGLES:
                for (std::size_t j = 0; j + 2 < m; j += 3) face(v(j), v(j + 1), v(j + 2));
                break;
            case GL_TRIANGLE_STRIP:
                // One triangle per face, each wound like the strip's first: two strip triangles
                // merged into a quadrilateral need not be convex.
                for (std::size_t j = 0; j + 2 < m; ++j)
                    if (j % 2 == 0)
                        face(v(j), v(j + 1), v(j + 2));
                    else
                        face(v(j + 1), v(j), v(j + 2));
                break;
            case GL_TRIANGLE_FAN:
                for (std::size_t j = 0; j + 2 < m; ++j) face(v(0), v(j + 1), v(j + 2));
                break;
            default: break;
        }
    }
    ResetResult();
}

double TessellationArea(const TTessModeArray& Modes, const TNativeIntArray2& Addresses) {
    double area = 0;
    ForEachTriangle(Modes, Addresses, [&](const TVector3D& a, const TVector3D& b, const TVector3D& c) {
        area += TriangleArea3D(a, b, c);
    });
    return area;
}

TVector3D TessellationCentroid(const TTessModeArray& Modes, const TNativeIntArray2& Addresses, double& Area) {
    Area = 0;
    TVector3D C;
    ForEachTriangle(Modes, Addresses, [&](const TVector3D& a, const TVector3D& b, const TVector3D& c) {
        const double t = TriangleArea3D(a, b, c);
        Area += t;
        C = Vec3DAdd(C, Vec3DScale(TriangleCentroid(a, b, c), t));
    });
    return Area > LengthTolerance ? Vec3DScale(C, 1 / Area) : C;
}

double TessellationStepAngle(double ratio, double MinAngle, double MaxAngle) {
    // A tolerance of nothing (a NaN or non-positive ratio) gets the finest step.
    if (std::isnan(ratio) || ratio <= 0) return MinAngle;
    if (ratio > 1) return MaxAngle;
    const double a = 2 * std::acos(1 - ratio);
    if (MinAngle - a > LengthTolerance) return MinAngle;
    while (MaxAngle - MinAngle > LengthTolerance) {
        if (MaxAngle < a) return MaxAngle;
        MaxAngle /= 2;
    }
    return a;
}

TVector3FArray CirclePoints3F(double R, double Sweep, int Count) {
    if (Count < 3) Count = 4;
    TVector3FArray result(static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        const double phi = Sweep / Count * i;
        result[static_cast<std::size_t>(i)] = {static_cast<float>(R * std::cos(phi)),
                                               static_cast<float>(R * std::sin(phi)), 0};
    }
    return result;
}

TVector3FArray CircleTangents3F(int Count) {
    if (Count < 3) Count = 4;
    TVector3FArray result(static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        const double phi = TwoPi / Count * i;
        result[static_cast<std::size_t>(i)] = {static_cast<float>(-std::sin(phi)), static_cast<float>(std::cos(phi)),
                                               0};
    }
    return result;
}

TVector3F PolygonNormal3F(TVector3DSpan Points, bool& Linear, bool& Planar, bool& SelfIntersect) {
    Linear = true;
    Planar = true;
    SelfIntersect = false;
    const int n = static_cast<int>(Points.size());
    if (n < 3) return {};
    auto P = [&](int i) -> const TVector3D& { return Points[static_cast<std::size_t>(((i % n) + n) % n)]; };
    auto same = [&](int a, int b) { return Vec3DEqualTol(P(a), P(b), PointTolerance); };

    // The normal: the first edge, then the first later vertex off its line.
    TVector3F N;
    int i = 0;
    while (i < n && same(i, i + 1)) ++i;
    if (i >= n) return {};
    const int j = i + 1;
    const TVector3D e1 = Vector3DFromTo(P(i), P(j));
    bool found = false;
    for (; i < n; ++i) {
        const int k = i + 2;
        if (same(k, j)) continue;
        const TVector3D c = Vec3DCross(e1, Vector3DFromTo(P(j), P(k)));
        const double len = Vec3DLength(c);
        if (len > LengthTolerance) {
            N = Vector3DTo3F(Vec3DScale(c, 1 / len));
            found = true;
            break;
        }
    }
    if (!found) return {};
    Linear = false;

    // The turning sum about N.
    double sum = 0;
    for (i = 0; i < n && Planar; ++i) {
        if (same(i, i + 1)) continue;
        const int a = i + 1;
        const TVector3D u1 = Vec3DNormalize(Vector3DFromTo(P(i), P(a)));
        while (i < n && same(i + 2, a)) ++i;
        const TVector3D u2 = Vec3DNormalize(Vector3DFromTo(P(a), P(i + 2)));
        bool parallel = false;
        sum += Vec3DSignedAngleChecked(u1, u2, N, parallel);
        Planar = parallel;
    }
    if (!Planar) return {};
    if (std::isnan(N.x) || std::isnan(N.y) || std::isnan(N.z)) {
        Planar = false;
        return {};
    }
    if (std::fabs(sum + TwoPi) <= PointTolerance) return Vec3FNegate(N);
    if (std::fabs(std::fabs(sum) - TwoPi) > PointTolerance) SelfIntersect = true;
    return N;
}

void IntersectParamIntervals(TSingleArray& A, const TSingleArray& B) { IntersectIntervals(A, B); }
void IntersectParamIntervals(TDoubleArray& A, const TDoubleArray& B) { IntersectIntervals(A, B); }

void GeometryKindName(std::string& Name, const TP_Geometry* Geometry) {
    if (dynamic_cast<const TPG_Point*>(Geometry))
        Name = "Точка";
    else if (dynamic_cast<const TPG_Line*>(Geometry))
        Name = "Отрезок";
    else if (auto* p = dynamic_cast<const TPG_Polyline*>(Geometry))
        Name = p->Closed() ? "Многоугольник" : "Ломаная";
    else if (auto* c = dynamic_cast<const TPG_ConicCurve*>(Geometry))
        Name = !c->Closed() ? "Дуга"
                            : (std::fabs(c->Radius1() - c->Radius2()) < LengthTolerance ? "Окружность" : "Эллипс");
    else if (dynamic_cast<const TPG_BSplineCurve*>(Geometry))
        Name = "Сплайн";
    else if (auto* g = dynamic_cast<const TP_ComplexLinearGeometry*>(Geometry))
        Name = g->Closed() ? "Составная область" : "Составная линия";
}

}  // namespace cvp
