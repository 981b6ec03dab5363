/*
 * Keeps a linear element built of joined parts consistent and rounds or chamfers its corners. The
 * list of sub-elements, the contours of the complex geometry, which hold pointers to the parts'
 * curves, and the corner records, which name a part by pointer and index, must change together, so
 * replacing and removing a part update all three. ModifyVertex drives a corner edit: it finds the
 * neighbours through the contours, has the corner move them back to the vertex, build a new arc or
 * segment and trim them to it, and then swaps the result into the list or drops the corner.
 * OnChange afterwards closes gaps at the joints and passes the change to the owner.
 */
#include "engine/elements/PComplexLinearElement.h"

#include <algorithm>
#include <cmath>

#include "engine/elements/PLCurve.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infrastructure/CvLogs.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// One part as it leaves the corner vertex: its meeting segment, or a circular arc.
struct TLeg {
    // Not owned. FilletAt goes back to it to ask an arc's curve for the parameter of a tangent
    // point.
    TPLinearElement* part = nullptr;
    bool atEnd = false;  // the part ends at the vertex (else it starts there)
    bool arc = false;
    TVector3D away;    // unit tangent leaving the vertex along the part
    // Stays 0 for an arc, whose limits are tested by curve parameter instead.
    double reach = 0;  // straight: the meeting segment's length
    TVector3D center;  // arc: the circle, counter-clockwise about normal
    TVector3D normal;
    double radius = 0;
};

// Reads one neighbour as a leg seen from the corner. Only an open circular arc or an uncurved part
// is accepted; a full circle, an ellipse, another curved kind or a piece shorter than the
// tolerance gives false, and leg may then be partly filled. The vertex is passed in and not
// checked against the part's end, so the caller must have brought that end there first.
bool MakeLeg(TPLinearElement* part, bool atEnd, const TVector3D& vertex, TLeg& leg) {
    auto* g = part ? part->LinearGeometry() : nullptr;
    if (!g || g->IsInvalid()) return false;
    leg.part = part;
    leg.atEnd = atEnd;
    if (auto* c = dynamic_cast<TPLCurve*>(part)) {
        const TPG_ConicCurve& k = *c->Conic();
        if (!k.IsCircle() || k.Closed() || k.Radius1() < LengthTolerance) return false;
        leg.arc = true;
        leg.center = k.Center();
        leg.radius = k.Radius1();
        leg.normal = Vec3DNormalize(Vector3FTo3D(k.Normal()));
        // Counter-clockwise travel runs from start to end; leaving the end goes backwards.
        const TVector3D travel = Vec3DNormalize(Vec3DCross(leg.normal, Vector3DFromTo(leg.center, vertex)));
        // With the centre at (0, 0), the normal along +Z and the vertex at (1, 0), travel is (0,
        // 1); a part that ends there leaves the vertex along (0, -1).
        leg.away = atEnd ? Vec3DNegate(travel) : travel;
        return Vec3DLength(leg.away) > 0;
    }
    if (g->Curved() || g->VertsCount() < 2) return false;
    const int n = g->VertsCount();
    // Of a part with several segments only the one touching the corner counts, so its neighbouring
    // vertex, not the part's other end, limits the trimming.
    const TVector3D far = atEnd ? g->GetVertex(n - 2) : g->GetVertex(1);
    leg.reach = Vec3DDistance(vertex, far);
    if (leg.reach < LengthTolerance) return false;
    leg.away = Vec3DScale(Vector3DFromTo(vertex, far), 1 / leg.reach);
    return true;
}

// A curve at distance r from a leg on the inside of the corner, in the plane's 2D frame.
struct TOffset {
    bool circle = false;
    TVector2D p, d;  // line: point and unit direction
    TVector2D c;     // circle: centre and radius
    double rho = 0;
};

TVector2D V2(double x, double y) { return {x, y}; }
TVector2D Sub2(const TVector2D& a, const TVector2D& b) { return {a.x - b.x, a.y - b.y}; }
TVector2D Add2(const TVector2D& a, const TVector2D& b) { return {a.x + b.x, a.y + b.y}; }
TVector2D Mul2(const TVector2D& a, double k) { return {a.x * k, a.y * k}; }
double Dot2(const TVector2D& a, const TVector2D& b) { return a.x * b.x + a.y * b.y; }
// Signed: (1, 0) by (0, 1) gives 1 and the reverse order -1. It is zero for parallel vectors,
// which is how Meet recognises parallel lines.
double Cross2(const TVector2D& a, const TVector2D& b) { return a.x * b.y - a.y * b.x; }
double Len2(const TVector2D& a) { return std::hypot(a.x, a.y); }

// The points where a line meets a circle.
void LineCircle(const TOffset& l, const TOffset& c, std::vector<TVector2D>& out) {
    const TVector2D w = Sub2(l.p, c.c);
    // Solves t*t + 2*b*t + q = 0 for the distance t along the line, which holds only while l.d has
    // unit length. From p = (-3, 0) along (1, 0) with a circle of radius 2 about the origin, b =
    // -3, q = 5 and disc = 4, so t is 1 or 5 and the points are (-2, 0) and (2, 0). A tangent line
    // yields the same point twice.
    const double b = Dot2(w, l.d), q = Dot2(w, w) - c.rho * c.rho, disc = b * b - q;
    if (disc < 0) return;
    const double root = std::sqrt(disc);
    out.push_back(Add2(l.p, Mul2(l.d, -b - root)));
    out.push_back(Add2(l.p, Mul2(l.d, -b + root)));
}

// Appends the common points of two offset curves: at most one for two lines, up to two once a
// circle is involved. Parallel lines, concentric circles and curves that miss each other add
// nothing, which FilletAt sees as no candidate.
void Meet(const TOffset& a, const TOffset& b, std::vector<TVector2D>& out) {
    if (!a.circle && !b.circle) {
        const double den = Cross2(a.d, b.d);
        if (std::fabs(den) < RoundoffTolerance) return;
        // The quotient is the distance from a.p along a.d to the crossing point.
        out.push_back(Add2(a.p, Mul2(a.d, Cross2(Sub2(b.p, a.p), b.d) / den)));
    } else if (!a.circle) {
        LineCircle(a, b, out);
    } else if (!b.circle) {
        LineCircle(b, a, out);
    } else {
        const TVector2D w = Sub2(b.c, a.c);
        const double dist = Len2(w);
        if (dist < LengthTolerance) return;
        // Distance from a's centre, towards b's, to the chord through both crossing points; h is
        // half that chord. Radii 5 and 5 with centres 6 apart give along = 3, h2 = 16 and h = 4. A
        // negative h2 means that the circles are apart or one lies inside the other.
        const double along = (dist * dist + a.rho * a.rho - b.rho * b.rho) / (2 * dist);
        const double h2 = a.rho * a.rho - along * along;
        if (h2 < 0) return;
        const TVector2D u = Mul2(w, 1 / dist), m = Add2(a.c, Mul2(u, along));
        const double h = std::sqrt(h2);
        out.push_back(Add2(m, Mul2(V2(-u.y, u.x), h)));
        out.push_back(Add2(m, Mul2(V2(u.y, -u.x), h)));
    }
}

// Whether t lies inside a part's own parameter span, clear of both ends.
bool Inside01(double t) { return t > ParameterTolerance && t < 1 - ParameterTolerance; }

// A fillet of radius r tangent to both legs on the inside of the corner at v: its centre
// and the two tangent points, nearest the vertex; false when the legs leave no room for it.
bool FilletAt(const TVector3D& v, const TLeg& a, const TLeg& b, double r, TVector3D& centre, TVector3D& ta,
              TVector3D& tb) {
    // An arc fixes the plane by itself; two straight legs span it by their directions. The loop
    // below then refuses a leg that leaves this plane, because the rest of the calculation is
    // two-dimensional.
    TVector3D n = a.arc ? a.normal : b.arc ? b.normal : Vec3DCross(a.away, b.away);
    if (Vec3DLength(n) < AngleTolerance) return false;
    n = Vec3DNormalize(n);
    if (Vec3DLength(Vec3DCross(a.away, b.away)) < AngleTolerance) return false;  // smooth or turning back
    for (const TLeg* l : {&a, &b}) {
        if (!l->arc && std::fabs(Vec3DDot(l->away, n)) > AngleTolerance) return false;
        if (l->arc && Vec3DLength(Vec3DCross(l->normal, n)) > AngleTolerance) return false;
    }
    // The frame has its origin at v and its first axis along leg a, so the length of a 2D point is
    // its distance from the vertex; the choice among candidates relies on this.
    const TVector3D e1 = a.away, e2 = Vec3DCross(n, e1);
    auto to2 = [&](const TVector3D& p) {
        const TVector3D w = Vector3DFromTo(v, p);
        return V2(Vec3DDot(w, e1), Vec3DDot(w, e2));
    };
    auto dir2 = [&](const TVector3D& d) { return V2(Vec3DDot(d, e1), Vec3DDot(d, e2)); };
    // The centre of a fillet lies at distance r from both legs, so it is a crossing point of their
    // offsets. For straight legs along (1, 0) and (0, 1) with r = 2 the offsets are the lines y =
    // 2 and x = 2; they meet at (2, 2), and the tangent points lie 2 from the vertex on each leg.
    auto offset = [&](const TLeg& l, const TLeg& other, TOffset& o) {
        const TVector2D d = dir2(l.away);
        TVector2D m = V2(-d.y, d.x);
        // Of the two normals of the leg, the one leaning towards the other leg points into the
        // corner.
        if (Dot2(m, dir2(other.away)) < 0) m = Mul2(m, -1);
        if (!l.arc) {
            o.p = Mul2(m, r);
            o.d = d;
            return true;
        }
        o.circle = true;
        o.c = to2(l.center);
        // When the arc's centre is on the inner side the fillet lies within the circle and the
        // offset circle shrinks, otherwise it grows: radius 10 with r = 2 gives 8 or 12. A circle
        // shrunk to nothing means that the fillet is too large for the arc.
        o.rho = Dot2(o.c, m) > 0 ? l.radius - r : l.radius + r;
        return o.rho > LengthTolerance;
    };
    TOffset oa, ob;
    if (!offset(a, b, oa) || !offset(b, a, ob)) return false;
    std::vector<TVector2D> candidates;
    Meet(oa, ob, candidates);
    // The tangent point of a fillet centred at c on a leg, if it falls inside the part.
    auto touch = [&](const TLeg& l, const TVector2D& c, TVector3D& t) {
        const TVector3D c3 = Vec3DAdd(v, Vec3DAdd(Vec3DScale(e1, c.x), Vec3DScale(e2, c.y)));
        if (!l.arc) {
            // The tangent point on a straight leg is the foot of the perpendicular from the
            // centre. It must fall strictly between the vertex and the far end, so that a piece of
            // the segment remains after trimming: in the right-angled case with r = 2 a segment of
            // length 2 is refused.
            const double s = Vec3DDot(Vector3DFromTo(v, c3), l.away);
            t = Vec3DAdd(v, Vec3DScale(l.away, s));
            return s > LengthTolerance && s < l.reach - LengthTolerance;
        }
        const TVector3D w = Vector3DFromTo(l.center, c3);
        if (Vec3DLength(w) < LengthTolerance) return false;
        // The tangent point of two circles lies on the line through their centres, hence on the
        // ray from the arc's centre through c3.
        t = Vec3DAdd(l.center, Vec3DScale(Vec3DNormalize(w), l.radius));
        return Inside01(l.part->LinearGeometry()->ParameterAtPoint(t));
    };
    // Negative while no candidate has passed. Circles can yield two fillets that touch both parts;
    // the one whose centre is nearest the vertex is kept.
    double best = -1;
    for (const TVector2D& c : candidates) {
        TVector3D pa, pb;
        if (!touch(a, c, pa) || !touch(b, c, pb)) continue;
        if (best >= 0 && Len2(c) >= best) continue;
        best = Len2(c);
        centre = Vec3DAdd(v, Vec3DAdd(Vec3DScale(e1, c.x), Vec3DScale(e2, c.y)));
        ta = pa;
        tb = pb;
    }
    return best >= 0;
}

// The unit direction in which a leg runs (start to end) at its point p.
TVector3D TravelAt(const TLeg& l, const TVector3D& p) {
    // away points from the vertex, so it runs against the travel of a part that ends there.
    if (!l.arc) return l.atEnd ? Vec3DNegate(l.away) : l.away;
    return Vec3DNormalize(Vec3DCross(l.normal, Vector3DFromTo(l.center, p)));
}

// Moves the leg's end at the vertex to p: along its circle for an arc, else the end vertex.
void MoveLegEnd(TPLinearElement& part, bool atEnd, const TVector3D& p) {
    // Has two ways to move an end. An open conic keeps its shape and only its end angle changes;
    // any other part, or a point that is not on the conic, has its end point set directly.
    TP_LinearGeometry* g = part.LinearGeometry();
    if (!g) return;
    if (auto* c = dynamic_cast<TPLCurve*>(&part); c && !c->Conic()->Closed()) {
        TPG_ConicCurve& k = *c->Conic();
        const double t = k.ParameterAtPoint(p);
        // The parameter is taken as linear between the end angles, so t = 0.5 on an arc from 0 to
        // 90 degrees gives 45. The distance test below confirms the result before the angle is
        // used.
        const double theta = k.StartAngle() + (k.EndAngle() - k.StartAngle()) * t;
        if (Vec3DDistance(k.AngleToPoint(theta), p) < PointTolerance) {
            if (atEnd)
                k.SetEndAngle(theta);
            else
                k.SetStartAngle(theta);
            part.OnChange(nullptr);
            return;
        }
    }
    if (atEnd)
        g->SetEndPoint(p);
    else
        g->SetStartPoint(p);
    part.OnChange(nullptr);
}

}  // namespace

TPVertexElement::TPVertexElement(bool rounded, TPLinearElement* prev_elem, TPLinearElement* next_elem, double param)
    : FPrevElement(prev_elem), FNextElement(next_elem), FIsRounded(rounded) {
    // Written as a negated comparison so that NaN is refused too. After an early return no corner
    // element has been made.
    if (!prev_elem || !next_elem || !(param >= LengthTolerance) || !std::isfinite(param)) return;
    // The corner is where the previous part ends; the next part is expected to start at the same
    // point.
    FVertex = prev_elem->EndPoint();
    FParam = param;
    Build();
}

// Rebuilds the corner from untrimmed neighbours: both ends are first moved to vert, since Build
// measures the legs from there and then trims them again. The answer is false for a sharp corner,
// a missing neighbour, an unusable param or a corner with no room. Where both neighbours exist
// they are then left meeting at vert, which ModifyVertex relies on when it drops the corner.
bool TPVertexElement::Modify(TVertexType vtype, const TVector3D& vert, double param) {
    FMade.reset();
    FElement = nullptr;
    FVertex = vert;
    FParam = param;
    FIsRounded = vtype == ctRounded;
    if (!FPrevElement || !FNextElement) return false;
    MoveLegEnd(*FPrevElement, true, vert);
    MoveLegEnd(*FNextElement, false, vert);
    if (vtype == ctSharp || !(param >= LengthTolerance) || !std::isfinite(param)) return false;
    Build();
    return FMade != nullptr;
}

// Both legs are read before either part is trimmed, because trimming changes the geometry they are
// taken from. On each early return FMade and FElement stay null and the parts stay as they were.
void TPVertexElement::Build() {
    // The parts are only trimmed here; the owner hears of the change from its caller.
    TLeg a, b;
    if (!MakeLeg(FPrevElement, true, FVertex, a) || !MakeLeg(FNextElement, false, FVertex, b)) return;
    if (FIsRounded) {
        TVector3D c, ta, tb;
        if (!FilletAt(FVertex, a, b, FParam, c, ta, tb)) return;
        const TVector3D x = Vec3DNormalize(Vector3DFromTo(c, ta));
        // The normal is chosen so that the arc sets off from ta in the direction in which the
        // previous part arrives, which makes the joint smooth and puts the arc's start on that
        // part. With centre (2, 2), ta = (2, 0) and arrival along (-1, 0), x is (0, -1) and n is
        // -Z, and the sweep to tb = (0, 2) is a quarter turn.
        const TVector3D n = Vec3DNormalize(Vec3DCross(x, TravelAt(a, ta)));
        const double sweep = Vec3DAngle2Pi(x, Vector3DFromTo(c, tb), n);
        if (sweep < AngleTolerance) return;
        auto arc = std::make_unique<TPLCurve>();
        arc->Conic()->SetData(c, Vec3DNormalizeTo3F(n), Vec3DNormalizeTo3F(x), FParam, FParam, 0, sweep, false, false,
                              true);
        arc->OnChange(nullptr);
        // The arc's own end points are used instead of ta and tb, so that the neighbours meet the
        // curve that was really built.
        MoveLegEnd(*FPrevElement, true, arc->StartPoint());
        MoveLegEnd(*FNextElement, false, arc->EndPoint());
        FMade = std::move(arc);
    } else {
        // For a chamfer FParam is the distance cut off along each leg, not the length of the new
        // segment: 3 on both legs of a right angle gives a segment of about 4.24. Only straight
        // legs can be cut this way.
        if (a.arc || b.arc || a.reach < FParam || b.reach < FParam) return;
        const TVector3D p = Vec3DAdd(FVertex, Vec3DScale(a.away, FParam));
        const TVector3D q = Vec3DAdd(FVertex, Vec3DScale(b.away, FParam));
        MoveLegEnd(*FPrevElement, true, p);
        MoveLegEnd(*FNextElement, false, q);
        FMade = std::make_unique<TPLLine>(p, q);
    }
    FElement = FMade.get();
}

bool TPComplexLinearElement::isPlanar(TVector3F& Normal, double& D) const {
    ComplexGeometry()->GetPlane(D, Normal);
    return ComplexGeometry()->Planar();
}

// A corner whose element is already among the parts gets its index from there; otherwise it keeps
// the index it came with, which BindCorners can resolve later. Null is ignored.
void TPComplexLinearElement::AddVertexElement(std::unique_ptr<TPVertexElement> elem) {
    if (!elem) return;
    if (const int i = elem->FElement ? GetElementIndex(elem->FElement) : -1; i >= 0) elem->FIndex = i;
    FVertexElements.push_back(std::move(elem));
}

// A corner without an element matches nothing, so null is never reported as a corner.
bool TPComplexLinearElement::IsVertexElement(const TPLElement* elem) const {
    return std::any_of(FVertexElements.begin(), FVertexElements.end(),
                       [&](const auto& v) { return v->FElement && v->FElement == elem; });
}

// Reverses the direction of the whole: parts change order, each curve is turned, and the corner
// indices are mirrored to stay with their parts. With 5 parts, index 1 becomes 3. Indices outside
// the list are left alone.
void TPComplexLinearElement::Inverse() {
    // TEMP_LIST is turned along only when it has one entry for each part.
    const bool temp = TEMP_LIST.size() == FElements.size();
    std::reverse(FElements.begin(), FElements.end());
    for (auto& v : FVertexElements)
        if (v->FIndex >= 0 && v->FIndex < Count()) v->FIndex = Count() - 1 - v->FIndex;
    if (temp) std::reverse(TEMP_LIST.begin(), TEMP_LIST.end());
    if (FGeometry) {
        // The curve of the whole: each contour in reverse order of reversed curves.
        std::vector<TContour> contours = ComplexGeometry()->Contours();
        // The contours were copied above because the geometry is emptied and refilled here.
        // Turning both the order and the curves keeps the joints: A to B, B to C becomes C to B, B
        // to A.
        ComplexGeometry()->Clear();
        bool first = true;
        for (TContour& c : contours) {
            std::reverse(c.begin(), c.end());
            if (!first) ComplexGeometry()->AppendOwnedContour({});
            for (TP_LinearGeometry* g : c) {
                g->Inverse();
                ComplexGeometry()->AddGeometry(g);
            }
            first = false;
        }
        ComplexGeometry()->Rebuild();
    }
    FModified = true;
}

// With a null sender only this element's range and modified flag are refreshed; neither neighbours
// nor owner hear of it. With a sender, the curves joined to it are pulled to its ends and the
// owner is notified. A closed curve has no ends to follow, so that step is skipped for it.
void TPComplexLinearElement::OnChange(TPLElement* Sender) {
    if (FGeometry) FElementHeader.Range = FGeometry->GetRange();
    FModified = true;
    if (!Sender) return;
    auto* sg = dynamic_cast<TP_LinearGeometry*>(Sender->Geometry());
    if (sg && !sg->Closed() && FGeometry) {
        TP_LinearGeometry *pe = nullptr, *ne = nullptr;
        int contour = 0;
        ComplexGeometry()->GetJoinedElements(sg, pe, ne, contour);
        auto tell = [](TP_LinearGeometry* g) {
            // The null sender keeps a neighbour's update from being treated as a new change to
            // follow.
            if (auto* e = dynamic_cast<TPLElement*>(g->Owner())) e->OnChange(nullptr);
        };
        // The previous curve must end where the changed one starts. The curve itself is excluded,
        // and a joint already within tolerance is not touched.
        if (pe && pe != sg && !Vec3DEqualTol(pe->GetEndPoint(), sg->GetStartPoint(), LengthTolerance)) {
            pe->SetEndPoint(sg->GetStartPoint());
            tell(pe);
        }
        if (ne && ne != sg && !Vec3DEqualTol(ne->GetStartPoint(), sg->GetEndPoint(), LengthTolerance)) {
            ne->SetStartPoint(sg->GetEndPoint());
            tell(ne);
        }
        // Taken again because the neighbours may have moved since the first reading.
        FElementHeader.Range = FGeometry->GetRange();
    }
    if (FOwner) FOwner->OnChange(this);
}

// Puts now in the place of old in the contours, or takes old out when now is null. The work is
// done on a copy, so the geometry is left untouched when old is not found.
void TPComplexLinearElement::ReplaceCurve(const TP_Geometry* old, TP_LinearGeometry* now) {
    if (!FGeometry || !old) return;
    std::vector<TContour> contours = ComplexGeometry()->Contours();
    bool found = false;
    for (TContour& c : contours) {
        for (auto it = c.begin(); it != c.end();) {
            if (*it == old) {
                found = true;
                if (now) {
                    *it++ = now;
                    continue;
                }
                it = c.erase(it);
                continue;
            }
            ++it;
        }
    }
    if (!found) return;
    // Contours are put back as they were (not through AddContour, which turns holes).
    ComplexGeometry()->Clear();
    bool first = true;
    for (const TContour& c : contours) {
        // A contour that lost its last curve is not put back.
        if (c.empty()) continue;
        if (!first) ComplexGeometry()->AppendOwnedContour({});
        for (TP_LinearGeometry* g : c) ComplexGeometry()->AddGeometry(g);
        first = false;
    }
    ComplexGeometry()->Rebuild();
}

// An index out of range hands el straight back. Otherwise the contours and corners are switched
// before the base call, while the former element is still in the list, so that they do not go on
// pointing to an element that has left.
std::unique_ptr<TPLElement> TPComplexLinearElement::SetSubElement(int ind, std::unique_ptr<TPLElement> el) {
    if (ind < 0 || ind >= Count()) return el;
    TPLElement* former = FElements[static_cast<std::size_t>(ind)].get();
    ReplaceCurve(former->Geometry(), el ? dynamic_cast<TP_LinearGeometry*>(el->Geometry()) : nullptr);
    // A corner goes on naming the part in its place.
    for (auto& v : FVertexElements)
        if (v->FElement == former) v->FElement = dynamic_cast<TPLinearElement*>(el.get());
    return TPLComplexElement::SetSubElement(ind, std::move(el));
}

// The index is looked up before the base call shifts the list. Removing part 2 drops its corner
// and turns a corner index of 5 into 4.
std::unique_ptr<TPLElement> TPComplexLinearElement::RemoveSubElement(TPLElement* elem) {
    const int i = GetElementIndex(elem);
    if (i < 0) return nullptr;
    ReplaceCurve(elem->Geometry(), nullptr);
    if (FGeometry) FElementHeader.Range = FGeometry->GetRange();
    // The corner of the part goes with it; the later corners move up with their parts.
    std::erase_if(FVertexElements,
                  [&](const auto& v) { return v->FElement == elem || (!v->FElement && v->FIndex == i); });
    for (auto& v : FVertexElements)
        if (v->FIndex > i) --v->FIndex;
    return TPLComplexElement::RemoveSubElement(elem);
}

// Answers the element that left the list, now the caller's, or null when nothing was changed. The
// part at ind must be the element of a corner. If no new corner element can be made, the former
// one is removed, which also happens when a neighbour is missing.
std::unique_ptr<TPLElement> TPComplexLinearElement::ModifyVertex(int ind, TVertexType vtype, const TVector3D& vert,
                                                                 double param) {
    if (ind < 0 || ind >= Count() || !std::isfinite(param) || !std::isfinite(vert.x) || !std::isfinite(vert.y) ||
        !std::isfinite(vert.z))
        return nullptr;
    TPLElement* former = GetSubElement(ind);
    const auto it = std::find_if(FVertexElements.begin(), FVertexElements.end(),
                                 [&](const auto& v) { return v->FElement && v->FElement == former; });
    if (it == FVertexElements.end()) return nullptr;
    TPVertexElement& corner = **it;
    // The neighbours are the parts joined to the corner in its contour.
    auto* curve = dynamic_cast<TP_LinearGeometry*>(former->Geometry());
    TP_LinearGeometry *pe = nullptr, *ne = nullptr;
    int contour = 0;
    if (FGeometry && curve) ComplexGeometry()->GetJoinedElements(curve, pe, ne, contour);
    // Accepts a joined curve only if its owner is another linear part in this element's own list.
    auto partOf = [&](TP_LinearGeometry* g) -> TPLinearElement* {
        auto* e = g && g != curve ? dynamic_cast<TPLinearElement*>(dynamic_cast<TPLElement*>(g->Owner())) : nullptr;
        return e && GetElementIndex(e) >= 0 ? e : nullptr;
    };
    corner.FPrevElement = partOf(pe);
    corner.FNextElement = partOf(ne);
    // Kept apart because erasing the corner below destroys the record that corner refers to.
    TPLinearElement* prev = corner.FPrevElement;
    if (corner.Modify(vtype, vert, param)) {
        std::unique_ptr<TPLinearElement> made = corner.TakeElement();
        TPLinearElement* now = made.get();
        // The element comes from the corner without the look of the whole, so display header and
        // level are copied to it.
        made->SetDisplayHeader(FDisplayHeader);
        made->SetLevel(Level());
        std::unique_ptr<TPLElement> out = SetSubElement(ind, std::move(made));
        // The former element is cut loose from this one before it is handed out.
        out->SetOwner(nullptr);
        out->SetComplexId(0);
        // SetSubElement redirects only corners that still name the former element; Modify has
        // already cleared that here, so the new one is entered explicitly.
        corner.FElement = now;
        corner.FIndex = ind;
        OnChange(now);
        return out;
    }
    // No corner element: the corner is dropped with its element, the neighbours meet at vert.
    FVertexElements.erase(it);
    std::unique_ptr<TPLElement> out = RemoveSubElement(former);
    // Closes the joint, refreshes the range and notifies the owner. Without a previous part the
    // sender is null and the owner is not told.
    OnChange(prev);
    return out;
}

std::vector<std::unique_ptr<TPLElement>> TPComplexLinearElement::Clear() {
    // The contours are emptied before the parts leave, since they point to the parts' curves. The
    // corners stay with their indices but name no element.
    if (FGeometry) ComplexGeometry()->Clear();
    for (auto& v : FVertexElements) v->FElement = nullptr;
    return TPLComplexElement::Clear();
}

void TPComplexLinearElement::ClearObjects() {
    if (FGeometry) ComplexGeometry()->Clear();
    for (auto& v : FVertexElements) v->FElement = nullptr;
    TPLComplexElement::ClearObjects();
}

// Resolves each corner's index to the part at that place. A bad index is logged and its corner
// kept without an element; a part that is no linear element leaves it null as well.
void TPComplexLinearElement::BindCorners() {
    for (auto& v : FVertexElements) {
        v->FElement = nullptr;
        if (v->FIndex < 0 || v->FIndex >= Count()) {
            Log::Warning("TPComplexLinearElement", "corner index " + std::to_string(v->FIndex) +
                                                       " names no part of element " + std::to_string(ID()));
            continue;
        }
        v->FElement = dynamic_cast<TPLinearElement*>(GetSubElement(v->FIndex));
    }
}

// Adds a grip at each vertex and at each segment's midpoint. firstVertex and segmentName only
// number the captions, so a part can continue the count of earlier ones: 5 with three vertices
// names them 5, 6 and 7. The grip itself carries the part's own index j.
void TPComplexLinearElement::PartHandles(TPLElement* part, int firstVertex, int segmentName, bool closedSegments,
                                         std::vector<std::unique_ptr<TPLHandle>>& hl) const {
    auto* g = dynamic_cast<TP_LinearGeometry*>(part->Geometry());
    if (!g) return;
    const TVertexList v = g->GetVertices();
    const int n = static_cast<int>(static_cast<std::uint16_t>(v.size()));
    for (int j = 0; j < n; ++j) {
        const TVector3D& p = v[static_cast<std::size_t>(j)];
        hl.push_back(std::make_unique<TPLHandle>(htVertex, hsSquare2D, "Вершина " + std::to_string(firstVertex + j), "",
                                                 p, p, XAxis3D, YAxis3D, ZAxis3D, part, j));
        // The last vertex starts a segment only on a closed curve, and only if the caller wants
        // it; the modulo then joins vertex 3 of 4 back to vertex 0.
        if (j == n - 1 && !(closedSegments && g->Closed())) continue;
        const TVector3D m = Vec3DMidPoint(p, v[static_cast<std::size_t>((j + 1) % n)]);
        hl.push_back(std::make_unique<TPLHandle>(htCenter, hsRhomb2D, "Сегмент " + std::to_string(segmentName + j), "",
                                                 m, m, XAxis3D, YAxis3D, ZAxis3D, part, j));
    }
}

// Decides whether the element is drawn and, if so, leaves colour and line width set in GL and dist
// and tlr set for the drawing that follows. False means wrong aspect, no geometry or out of view,
// with the GL state untouched by this method.
bool TPComplexLinearElement::PrepareDraw(const TRenderSettings& rs, TViewOptions& VO, bool highlight,
                                         const TVector4F& hc, bool CheckVisibility) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0 || !FGeometry) return false;
    if (CheckVisibility) {
        if (!Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return false;
    } else {
        // Without the visibility test no distance is measured, so the preset one is used.
        dist = FDIST;
    }
    // Must come before the tolerance, which is derived from the distance.
    if (dist < 0) dist = 0;
    tlr = ViewTolerance(rs, VO, dist);
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    GLColor(highlight ? hc : FColor);
    // A highlighted element is drawn one pixel wider, 3 instead of 2, as well as in the highlight
    // colour.
    CurrentGL().LineWidth(highlight ? w + 1 : w);
    return true;
}

}  // namespace cvp
