// The frames of a callout and the attachment of its leaders to the label.
#include "engine/annotation/PLCallOut.h"

#include "engine/elements/PLBSpline.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace cvp {

namespace {

// a - b.

constexpr double Cos30 = 0.8660254037844387;
constexpr double Tan60 = 1.7320508075688772;
constexpr double Cos22_5 = 0.9238795325112867;
constexpr double Sqrt2 = 1.4142135623730951;

// A vector in label units: x runs along the reading direction, y up the label, and the frame
// centre is the origin. The frame outlines and attachment points below are worked out in these
// coordinates and turned into world coordinates at the end.
struct TV2 {
    double x = 0, y = 0;
};

TV2 operator+(TV2 a, TV2 b) { return {a.x + b.x, a.y + b.y}; }
TV2 operator-(TV2 a, TV2 b) { return {a.x - b.x, a.y - b.y}; }
TV2 operator*(double s, TV2 a) { return {s * a.x, s * a.y}; }
double Len(TV2 a) { return std::hypot(a.x, a.y); }
// A zero vector comes back as zero instead of dividing by zero. An attachment point that falls on
// the frame centre, as with a label of zero size, therefore gets a zero inward direction.
TV2 Unit(TV2 a) {
    const double l = Len(a);
    return l > 0 ? TV2{a.x / l, a.y / l} : TV2{};
}
// The z component of the cross product: positive when b lies counterclockwise of a, zero when the
// two are parallel.
double Cross(TV2 a, TV2 b) { return a.x * b.y - a.y * b.x; }

// +1 above zero, else -1 (zero counts as negative).
double Sgn(double v) { return v > 0 ? 1.0 : -1.0; }
// The sign of a value that is not zero; zero, which has no side, counts as positive.
double Sg(double v) { return v < 0 ? -1.0 : 1.0; }

// Relies on the order of TAttachmentPoint: the points tied to a text line must stay at the end of
// the enumeration, from apFirstStringTop on. A new value added after them would count as a string
// point.
bool IsStringPoint(TAttachmentPoint ap) { return ap >= apFirstStringTop; }

bool Finite(const TVector3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The vertices of a regular polygon of N vertices: U R cos(2 pi k / N) + V R sin(2 pi k / N), k = 1..N.
std::vector<TV2> RegularVertices(int N, double R, TV2 U, TV2 V) {
    // Counting from 1 to N makes the last vertex R * U. The order is counterclockwise when V is U
    // turned by +90 degrees and clockwise when V is its opposite.
    std::vector<TV2> out;
    for (int k = 1; k <= N; ++k) {
        const double a = TwoPi * k / N;
        out.push_back(R * std::cos(a) * U + R * std::sin(a) * V);
    }
    return out;
}

TVector3DArray To3D(const std::vector<TV2>& v) {
    TVector3DArray out;
    for (const TV2& p : v) out.push_back({p.x, p.y, 0});
    return out;
}

// The sizes of the frame kinds (label units).
struct TFrameSize {
    double w = 0, h = 0;  // rectangle and capsule
    double Rc = 0;        // circle radius
    double Rt = 0;        // triangle circumradius
    double b = 0, a = 0;  // rhombus diagonals along x and y
    double Rh = 0;        // hexagon circumradius
    double Ro = 0;        // octagon circumradius
};

// With FrameAutoSize the sizes follow from the label box lw x lh, otherwise from the style's width
// and height. The capsule's w leaves out its two half circles, which add h / 2 at each end.
TFrameSize FrameSize(const TCallOutSettings& s, double lw, double lh) {
    TFrameSize f;
    const bool a = s.FrameAutoSize;
    f.w = a ? lw : s.FrameWidth;
    f.h = a ? lh : s.FrameHeight;
    // The automatic circle passes through the corners of the label box: a 6 x 8 label gives
    // sqrt(36 + 64) / 2 = 5.
    f.Rc = a ? std::sqrt(f.w * f.w + f.h * f.h) / 2 : s.FrameWidth / 2.0;
    // For the automatic triangle, whose tip points up, the first term puts the upper box corners
    // on the slanted edges and the second keeps the base, at -Rt / 2, from rising above the bottom
    // of the box. A 4 x 2 label gives max(2 * 1.732 + 1, 2) = 4.46.
    f.Rt = a ? std::max(lw / 2 * Tan60 + lh / 2, lh) : s.FrameWidth * 0.5 / 0.5;
    // Diagonals of twice the label size put the box corners exactly on the edges: at (lw / 2, lh /
    // 2) the edge equation x / lw + y / lh = 1 gives 1/2 + 1/2.
    f.b = a ? 2 * lw : s.FrameWidth;
    f.a = a ? 2 * lh : s.FrameHeight;
    f.Rh = a ? std::max(lw / 2 + (lh / 2) / Tan60, lh / 2) : s.FrameWidth / 2.0;
    f.Ro = a ? std::max(std::max(lw, lh) / 2, Sqrt2 / 4 * (lw + lh)) : s.FrameWidth / 2.0;
    return f;
}

// The outline polygon of a straight-edged frame kind (label units).
std::vector<TV2> FramePolygon(TFrameType t, const TFrameSize& f, bool updated) {
    switch (t) {
        case ftRectangle: return {{-f.w / 2, -f.h / 2}, {f.w / 2, -f.h / 2}, {f.w / 2, f.h / 2}, {-f.w / 2, f.h / 2}};
        // Both choices of the second axis give the same three corners, the tip at (0, Rt) and the
        // base at -Rt / 2. They differ in the direction of travel: counterclockwise for a new
        // shape, clockwise for one being updated.
        case ftTriangle: return RegularVertices(3, f.Rt, {0, 1}, updated ? TV2{1, 0} : TV2{-1, 0});
        case ftRhomb: return {{f.b / 2, 0}, {0, f.a / 2}, {-f.b / 2, 0}, {0, -f.a / 2}};
        case ftHexagon: return RegularVertices(6, f.Rh, {1, 0}, {0, 1});
        case ftOctagon: {
            // Turning the axes by 22.5 degrees puts the corners at 22.5, 67.5 and so on, so flat
            // sides cross the x and y axes.
            const double c = std::cos(Pi / 8), s = std::sin(Pi / 8);
            return RegularVertices(8, f.Ro, {c, s}, {-s, c});
        }
        // Kinds without straight-edged outlines give an empty list; circle and capsule are handled
        // by their own branches in the callers.
        default: return {};
    }
}

// The first crossing (t >= 0) of the ray t * r with the segment a-b.
std::optional<double> RaySegment(TV2 r, TV2 a, TV2 b) {
    // Solves t * r = a + s * (b - a) by crossing both sides with e and with r. For r = (1, 0), a =
    // (2, -1), b = (2, 1): den = 2, t = 4 / 2 = 2, s = 1 / 2, so the hit is (2, 0), halfway along
    // the segment.
    const TV2 e = b - a;
    const double den = Cross(r, e);
    // A ray parallel to the segment counts as a miss, which also covers a segment of zero length.
    if (std::fabs(den) < RoundoffTolerance) return std::nullopt;
    const double t = Cross(a, e) / den, s = Cross(a, r) / den;
    // The slack at both ends of the segment keeps a ray through a polygon corner from slipping
    // between the two edges that meet there.
    if (t < 0 || s < -RoundingSlack || s > 1 + RoundingSlack) return std::nullopt;
    return t;
}

// The crossing of the ray t * r with the half circle about c of radius rho on the side x * side >= c.x * side.
std::optional<double> RayHalfCircle(TV2 r, TV2 c, double rho, double side) {
    // The roots of |t * r - c| = rho, which take this form when r has length 1. For r = (1, 0), c
    // = (2, 0), rho = 1, side = 1: rc = 2 and disc = 1, so t is 1 or 3; t = 1 lies on the inner
    // half of the circle and is rejected, leaving 3.
    const double rc = r.x * c.x + r.y * c.y;
    const double disc = rc * rc - (c.x * c.x + c.y * c.y) + rho * rho;
    if (disc < 0) return std::nullopt;
    std::optional<double> best;
    for (double t : {rc - std::sqrt(disc), rc + std::sqrt(disc)}) {
        if (t < 0 || (t * r.x - c.x) * side < -RoundingSlack) continue;
        if (!best || t > *best) best = t;
    }
    return best;
}

}  // namespace

// --- frame --------------------------------------------------------------------------------------

void TPLCallOut::UpdateFrame() {
    // The frame is built about the origin in label coordinates, whether new or reused, and carried
    // to its place by the last two calls. It depends on lbl_width and lbl_height, so the label
    // must be measured first.
    const TCallOutSettings& s = Settings();
    if (s.FrameType == ftNone) {
        DropPart(FFrame);
        return;
    }
    // From here on FFrame is either null or of the class the style needs, so each branch below
    // either updates it or sets made. The last else can use FFrame without a null check for that
    // reason.
    if (FFrame && !IsFrameKind(FFrame, s.FrameType)) DropPart(FFrame);
    const TFrameSize f = FrameSize(s, lbl_width, lbl_height);
    const TVector3F x{1, 0, 0}, z{0, 0, 1};
    std::unique_ptr<TPLElement> made;
    switch (s.FrameType) {
        case ftCircle:
            if (auto* c = dynamic_cast<TPLCurve*>(FFrame)) {
                c->SetFill(TFillType::None);
                // Starting again from the origin and the plain axes discards the rotation and
                // shift left by an earlier update, which would otherwise be applied twice.
                c->SetParams({}, z, x, f.Rc, f.Rc, 0, 360, true);
            } else {
                made = TPLCurve::Circle({}, z, f.Rc);
            }
            break;
        case ftCapsule: {
            // Made anew: lower line, right half circle, upper line, left half circle.
            DropPart(FFrame);
            const double rho = f.h / 2;
            // Each arc starts along its given axis and sweeps 180 degrees counterclockwise, so the
            // right one runs from bottom to top and the left one from top to bottom. With w = 4
            // and h = 2 the lower line goes from (-2, -1) to (2, -1) and the whole capsule is 6
            // wide.
            auto right = TPLCurve::Arc({f.w / 2, 0, 0}, {0, -1, 0}, z, rho, rho, 0, 180);
            auto left = TPLCurve::Arc({-f.w / 2, 0, 0}, {0, 1, 0}, z, rho, rho, 0, 180);
            std::vector<std::unique_ptr<TPLElement>> contour;
            contour.push_back(std::make_unique<TPLLine>(left->EndPoint(), right->StartPoint()));
            // The ends of the upper line are read while right still owns its arc; after the move
            // below the pointer is null.
            const TVector3D upperFrom = right->EndPoint(), upperTo = left->StartPoint();
            contour.push_back(std::move(right));
            contour.push_back(std::make_unique<TPLLine>(upperFrom, upperTo));
            contour.push_back(std::move(left));
            auto cs = std::make_unique<TPLComplexShape>();
            cs->AddContour(contour, true);
            made = std::move(cs);
            break;
        }
        default: {
            std::vector<TV2> v = FramePolygon(s.FrameType, f, FFrame != nullptr);
            if (auto* sh = dynamic_cast<TPLShape*>(FFrame)) {
                sh->SetFill(TFillType::None);
                // The straight-edged kinds share the class TPLShape, so a change from a rectangle
                // to a hexagon, say, keeps the object and replaces its points.
                sh->PolylineGeometry()->SetData(To3D(v), false, true);
                sh->OnChange(nullptr);
            } else {
                made = std::make_unique<TPLShape>(To3D(v), TFillType::None);
            }
            break;
        }
    }
    if (made) {
        // A new frame needs the part list put in order again. A reused one keeps its place in the
        // list and needs just the current styles manager and header.
        FFrame = AdoptPart(std::move(made), s.FrameAttr);
        AssembleElement();
    } else {
        FFrame->SetStyles(FSM);
        FFrame->SetDisplayHeader(s.FrameAttr);
    }
    // Rotation comes before translation: the outline is still centred on the origin here, and
    // turning it after the shift would swing it away from the frame centre.
    FFrame->Transform(LabelRotation(), false);
    FFrame->Translate(FFrameCenter, false);
}

// A null element belongs to no kind, since the casts then yield null. The polygon kinds are not
// told apart.
bool TPLCallOut::IsFrameKind(const TPLElement* e, TFrameType t) {
    switch (t) {
        case ftNone: return false;
        case ftCircle: return dynamic_cast<const TPLCurve*>(e) != nullptr;
        case ftCapsule: return dynamic_cast<const TPLComplexShape*>(e) != nullptr;
        default: return dynamic_cast<const TPLShape*>(e) != nullptr;
    }
}

// --- attachment ---------------------------------------------------------------------------------

void TPLCallOut::AttachLeader(TPLLeader& leader, bool KeepLabel) {
    // The steps fit the leader line to the style, measure how its last segment arrives, choose a
    // point on the label or frame facing that direction, and then move either the leader's end or
    // the label. With KeepLabel the label stays; without it the leader's end stays and the label
    // goes to it, save that apCenter then draws the end back to the outline.
    const TCallOutSettings& s = Settings();
    bool reassemble = false;
    // Step 1: the leader line kind of the style.
    auto* spline = dynamic_cast<TPLBSpline*>(leader.FLeaderLine);
    if (s.LeaderType == ltCurve && !spline) {
        // The points are copied before the old line is freed, because the new line is built from
        // them. The branch for the opposite change does the same.
        TVector3DArray pts;
        for (int i = 0; i < leader.PointCount(); ++i) pts.push_back(leader.GetPoint(i));
        DropPart(leader.FLeaderLine);
        leader.FLeaderLine =
            static_cast<TPLinearElement*>(AdoptPart(TPLBSpline::CubicSpline(std::move(pts), false), s.LeaderLineAttr));
        reassemble = true;
    } else if (s.LeaderType == ltLinear && spline) {
        TVector3DArray pts;
        for (int i = 0; i < spline->IPCount(); ++i) pts.push_back(spline->GetPoint(i));
        std::unique_ptr<TPLElement> line;
        if (pts.size() == 2)
            line = std::make_unique<TPLLine>(pts[0], pts[1]);
        else
            line = std::make_unique<TPLLineString>(std::move(pts));
        DropPart(leader.FLeaderLine);
        leader.FLeaderLine = static_cast<TPLinearElement*>(AdoptPart(std::move(line), s.LeaderLineAttr));
        reassemble = true;
    }
    TPLinearElement& line = *leader.FLeaderLine;
    const int n = LeaderLinePointCount(line);
    // The direction of arrival is taken from the last two points, so a line with fewer cannot be
    // attached.
    if (n < 2) return;

    // Step 2: the end and the last segment, in label coordinates.
    const TVector3D C0 = FFrameCenter;
    const TMatrix4x4D M = LabelRotation();
    // M turns label directions into world directions and Mi turns them back; neither includes the
    // frame centre, which is added separately.
    const TMatrix4x4D Mi = MatInverse(M);
    // When the label stays, the segment is taken to aim at the frame centre, so the chosen side
    // depends on where the previous point lies and not on the leader's old end.
    TVector3D E = KeepLabel ? FFrameCenter : LeaderLinePoint(line, n - 1);
    const TVector3D P = LeaderLinePoint(line, n - 2);
    TVector3D L3 = MatTransformVector(Mi, E - P);
    // Coinciding points have no direction; the leader is then treated as arriving from the left,
    // which also keeps the division by lenL valid.
    if (Vec3DLength(L3) < PointTolerance) L3 = {1, 0, 0};
    const double lenL = Vec3DLength(L3);
    const double lx = L3.x, ly = L3.y;
    const TVector3F uf = Vector3DTo3F(Vec3DScale(L3, 1.0 / lenL));
    const TV2 u{uf.x, uf.y};
    double theta = std::atan2(u.y, u.x);
    // Brings the angle of travel into the range 0 to 2 pi. The attachment point lies on the
    // opposite side, which is why the formulas for Q below carry minus signs.
    if (theta < 0) theta += TwoPi;
    const double W = lbl_width, H = lbl_height;
    const TFrameSize f = FrameSize(s, W, H);
    const TAttachmentPoint ap = s.AttachmentPoint;
    // A nearly vertical segment would let rounding noise pick the side, so it counts as travelling
    // right and attaches on the left. In the same way a nearly horizontal one attaches at the
    // bottom through y0.
    const double x0 = std::fabs(lx) < LengthTolerance ? 1.0 : Sg(lx);
    const double y0 = std::fabs(ly) < LengthTolerance ? 1.0 : Sg(ly);
    // Coordinates so large that the attachment overflows leave the leader and the label as they are.
    auto SetEnd = [&](const TVector3D& p) {
        if (Finite(p)) SetLeaderLinePoint(line, n - 1, p);
    };
    // The frame is shifted by the distance from C0, the centre on entry, so this may run at most
    // once per call; each path below keeps to that.
    auto MoveCentre = [&](const TVector3D& c) {
        if (!Finite(c)) return;
        FFrameCenter = c;
        MoveFrame(c - C0);
        PlaceLabel();
    };
    // Reads FFrameCenter at the time of the call, so after MoveCentre it gives points relative to
    // the new centre.
    auto toWorld = [&](TV2 p) { return Vec3DAdd(FFrameCenter, MatTransformVector(M, {p.x, p.y, 0})); };
    auto toWorldDir = [&](TV2 p) { return MatTransformVector(M, {p.x, p.y, 0}); };

    // Step 3: the attachment point Q with the inward direction d, or the end for apCenter.
    TV2 Q, d;
    bool center = ap == apCenter;
    std::optional<TV2> centerEnd;  // apCenter: the end relative to the frame centre
    TFrameType frame = s.FrameType;
    // String points have no attachment on a frame other than the label box: the rectangle
    // takes the label box's, the other frames their left or right point.
    TAttachmentPoint fap = ap;
    // The circle is excluded because its default case handles string points by attaching where the
    // arriving direction meets the circle.
    if (IsStringPoint(ap) && frame != ftNone && frame != ftRectangle && frame != ftCircle) fap = apLeftOrRight;
    switch (frame) {
        case ftNone:
        case ftRectangle:
            if (center) {
                TV2 F;
                // If the previous point is already within the label box, F stays zero and the
                // leader runs to the centre.
                if (!(std::fabs(lx) <= W / 2 && std::fabs(ly) <= H / 2)) {
                    // (ax, ay) lies on the circle through the box corners, so it can pass beyond
                    // one pair of sides but not both, and that pair is the one the leader crosses.
                    // For W = 8, H = 6 and u = (0.6, 0.8): rho = 5 and the point is (3, 4); 4
                    // exceeds 3, so F.y = -3 and F.x = 3 * -3 / 4 = -2.25.
                    const double rho = std::sqrt((W * W + H * H) / 4);
                    const double ax = rho * u.x, ay = rho * u.y;
                    if (std::fabs(ax) > W / 2) {
                        F.x = -Sg(ax) * W / 2;
                        F.y = std::fabs(ax) > LengthTolerance ? F.x * ay / ax : -Sg(ay) * H / 2;
                    } else if (std::fabs(ay) > H / 2) {
                        F.y = -Sg(ay) * H / 2;
                        F.x = std::fabs(ay) > LengthTolerance ? ax * F.y / ay : -Sg(ax) * W / 2;
                    }
                }
                centerEnd = F;
                break;
            }
            switch (fap) {
                case apNearestEdge:
                    // The larger component decides the side, and a tie goes to the left or right.
                    // A segment (3, 1) attaches at the middle of the left side with d = (1, 0).
                    if (std::fabs(ly) > std::fabs(lx)) {
                        Q = {0, -Sg(ly) * H / 2};
                        d = {0, Sg(ly)};
                    } else {
                        Q = {-Sg(lx) * W / 2, 0};
                        d = {Sg(lx), 0};
                    }
                    break;
                case apNearestPoint:
                    // Sgn counts zero as negative, so a leader rising exactly vertically takes the
                    // lower right corner.
                    Q = {-Sgn(lx) * W / 2, -Sgn(ly) * H / 2};
                    d = Unit(-1.0 * Q);
                    break;
                case apLeftOrRight:
                    Q = {-x0 * W / 2, 0};
                    d = {x0, 0};
                    break;
                case apTopOrBottom:
                    Q = {0, -y0 * H / 2};
                    d = {0, y0};
                    break;
                default: {
                    // The label's vertical offset is in multiples of the font height when the
                    // style says so, otherwise in plain units.
                    const double k = s.UseTxtSize ? FFontHeight : 1.0;
                    const double Hs = FLabel ? FLabel->AllStringsHeight() : 0.0;
                    const double hs = FLabel && FLabel->TextStyle() ? FLabel->TextStyle()->SymbolHeight() : 0.0;
                    // Heights are measured from the middle of the text block. With Hs = 10 and hs
                    // = 2 the first line's centre is at 4, its bottom at 5 - 2.4 = 2.6 and the
                    // last line's centre at -4; the outermost two points lie at 5 and -5, moved
                    // outwards by the offset.
                    double yq = 0;
                    switch (fap) {
                        case apFirstStringTop: yq = Hs / 2 + s.LabelVertOffset * k; break;
                        case apFirstStringCenter: yq = (Hs - hs) / 2; break;
                        case apFirstStringBottom: yq = Hs / 2 - 1.2 * hs; break;
                        case apLastStringCenter: yq = -(Hs - hs) / 2; break;
                        default: yq = -Hs / 2 - s.LabelVertOffset * k; break;
                    }
                    Q = {-x0 * W / 2, yq};
                    d = {x0, 0};
                    break;
                }
            }
            break;
        case ftCircle: {
            switch (fap) {
                case apNearestEdge: d = std::fabs(ly) > std::fabs(lx) ? TV2{0, Sg(ly)} : TV2{Sg(lx), 0}; break;
                case apNearestPoint: {
                    // Rounds the direction to the nearest multiple of 45 degrees: 57 degrees
                    // becomes 45.
                    const double phi = std::nearbyint(4 * theta / Pi) * Pi / 4;
                    d = {std::cos(phi), std::sin(phi)};
                    break;
                }
                case apLeftOrRight: d = {x0, 0}; break;
                case apTopOrBottom: d = {0, y0}; break;
                default: d = u; break;
            }
            Q = -f.Rc * d;
            if (center) centerEnd = Q;
            break;
        }
        case ftTriangle: {
            // rho is the distance from the centre to an edge, half the circumradius in an
            // equilateral triangle. The points built with rho are edge midpoints, those built with
            // R are corners.
            const double R = f.Rt, rho = R / 2;
            switch (fap) {
                case apNearestEdge:
                    // A rising leader takes the base whatever its sideways direction; a level or
                    // falling one takes the slanted edge on the side it comes from.
                    Q = ly > 0 ? TV2{0, -rho} : lx > 0 ? TV2{-rho * Cos30, rho / 2} : TV2{rho * Cos30, rho / 2};
                    break;
                case apLeftOrRight: Q = lx > 0 ? TV2{-rho * Cos30, rho / 2} : TV2{rho * Cos30, rho / 2}; break;
                case apTopOrBottom: Q = ly > 0 ? TV2{0, -rho} : TV2{0, R}; break;
                default: Q = ly < 0 ? TV2{0, R} : lx > 0 ? TV2{-R * Cos30, -R / 2} : TV2{R * Cos30, -R / 2}; break;
            }
            d = Unit(-1.0 * Q);
            break;
        }
        case ftRhomb:
            switch (fap) {
                case apNearestEdge:
                    Q = {-Sgn(lx) * f.b / 4, -Sgn(ly) * f.a / 4};
                    // Unlike the other points of the rhombus, d is perpendicular to the edge and
                    // in general does not aim at the centre. With b = 8, a = 4 and a leader going
                    // up and right, Q = (-2, -1) and d points along (2, 4), at right angles to the
                    // edge (4, -2).
                    d = Unit(TV2{Sgn(lx) * f.a / 2, Sgn(ly) * f.b / 2});
                    break;
                case apNearestPoint:
                    Q = std::fabs(ly) > std::fabs(lx) ? TV2{0, -Sgn(ly) * f.a / 2} : TV2{-Sgn(lx) * f.b / 2, 0};
                    d = Unit(-1.0 * Q);
                    break;
                case apTopOrBottom:
                    Q = {0, -Sgn(ly) * f.a / 2};
                    d = Unit(-1.0 * Q);
                    break;
                default:
                    Q = {-Sgn(lx) * f.b / 2, 0};
                    d = Unit(-1.0 * Q);
                    break;
            }
            break;
        case ftHexagon:
        case ftOctagon: {
            const bool hex = frame == ftHexagon;
            const double R = hex ? f.Rh : f.Ro;
            // The distance from the centre to a flat side, as opposed to R for a corner.
            const double r = R * (hex ? Cos30 : Cos22_5);
            // Takes the direction of travel and returns the point opposite to it, on the side the
            // leader comes from.
            auto polar = [](double rad, double phi) { return TV2{-rad * std::cos(phi), -rad * std::sin(phi)}; };
            switch (fap) {
                case apNearestEdge:
                    Q = hex ? polar(r, std::nearbyint(3 * theta / Pi) * Pi / 3 + Pi / 6)
                            : polar(r, std::nearbyint(4 * theta / Pi) * Pi / 4);
                    break;
                case apNearestPoint:
                    Q = hex ? polar(R, std::nearbyint(3 * theta / Pi) * Pi / 3)
                            : polar(R, std::nearbyint(4 * theta / Pi) * Pi / 4 + Pi / 8);
                    break;
                case apTopOrBottom: Q = {0, -Sgn(ly) * r}; break;
                // On the x axis the hexagon has a corner, at R, and the octagon a flat side, at r.
                default: Q = {-Sgn(lx) * (hex ? R : r), 0}; break;
            }
            d = Unit(-1.0 * Q);
            break;
        }
        case ftCapsule: {
            const double w = f.w, h = f.h;
            switch (fap) {
                case apNearestEdge:
                    // The half circles extend the capsule to (w + h) / 2 on each side: with w = 6
                    // and h = 2 the outermost points are at x = 4 and -4.
                    Q = std::fabs(ly) > std::fabs(lx) ? TV2{0, -Sgn(ly) * h / 2} : TV2{-Sgn(lx) * (w + h) / 2, 0};
                    d = Unit(-1.0 * Q);
                    break;
                case apTopOrBottom:
                    Q = {0, -Sgn(ly) * h / 2};
                    d = Unit(-1.0 * Q);
                    break;
                case apNearestPoint:
                    // The leader aims at the centre of the half circle on its own side, not at the
                    // frame centre, so it meets the curve at a right angle.
                    Q = lx > 0 ? TV2{-w / 2 - (h / 2) * std::cos(theta), -(h / 2) * std::sin(theta)}
                               : TV2{w / 2 - (h / 2) * std::cos(theta), -(h / 2) * std::sin(theta)};
                    d = {std::cos(theta), std::sin(theta)};
                    break;
                default:
                    Q = {-Sgn(lx) * (w + h) / 2, 0};
                    d = Unit(-1.0 * Q);
                    break;
            }
            break;
        }
    }
    // Reached with apCenter on the triangle, rhombus, hexagon, octagon and capsule. The Q and d
    // set by their default cases are not used then.
    if (center && !centerEnd) {
        // The ray from the centre towards the previous point, crossed with the frame outline.
        const TV2 r = -1.0 * u;
        std::optional<double> t;
        if (frame == ftCapsule) {
            const double w = f.w, h = f.h;
            // The four pieces are tried in turn and the first hit is taken: the outline is convex
            // around the centre, so the ray leaves it at one place, and a hit at a joint is the
            // same point for both pieces.
            t = RaySegment(r, {-w / 2, -h / 2}, {w / 2, -h / 2});
            if (!t) t = RayHalfCircle(r, {w / 2, 0}, h / 2, 1);
            if (!t) t = RaySegment(r, {w / 2, h / 2}, {-w / 2, h / 2});
            if (!t) t = RayHalfCircle(r, {-w / 2, 0}, h / 2, -1);
        } else {
            const std::vector<TV2> v = FramePolygon(frame, f, false);
            for (std::size_t i = 0; i < v.size(); ++i)
                if (auto ti = RaySegment(r, v[i], v[(i + 1) % v.size()]))
                    if (!t || *ti < *t) t = ti;
        }
        // A crossing beyond the previous point means that this point lies inside the frame, and
        // the leader then runs to the centre. With the outline at t = 3, a segment of length 10
        // ends on the outline and one of length 2 at the centre.
        centerEnd = t && *t <= lenL ? *t * r : TV2{};
    }

    // Step 4: apCenter, no inline leader.
    if (center) {
        // The label moves first, because toWorld must place the end relative to the new centre.
        if (!KeepLabel) MoveCentre(E);
        SetEnd(toWorld(*centerEnd));
        if (leader.FInlineLeader) {
            DropPart(leader.FInlineLeader);
            reassemble = true;
        }
        if (reassemble) AssembleElement();
        return;
    }

    // Step 5: the other attachment points.
    const TVector3D Qw = toWorldDir(Q), dw = toWorldDir(d);
    const bool underline =
        s.UnderlineText && IsUnderlinePoint(ap) && !FLeaders.empty() && FLeaders.front().get() == &leader;
    // One line serves as inline leader and underline, so the part is also needed when the style
    // has an underline but no inline leader.
    if (s.InlineLeader || underline) {
        TVector3D E2;
        if (KeepLabel) {
            const TVector3D A = Vec3DAdd(FFrameCenter, Qw);
            E2 = A;
            // The end is set back from the attachment point A against the inward direction, and
            // the line then runs forward to A, or across the label when underlining. With the
            // centre at x = 0, a label 10 wide, an inline length of 2 and a leader from the left,
            // A is at -5, E at -7 and the underlined end E2 at 5.
            E = s.InlineLeader ? A - Vec3DScale(dw, s.InlineLeaderLength) : A;
            if (underline) E2 = Vec3DAdd(A, Vec3DScale(dw, lbl_width));
            SetEnd(E);
        } else {
            E2 = s.InlineLeader ? Vec3DAdd(E, Vec3DScale(dw, s.InlineLeaderLength)) : E;
            // The centre is found from the attachment point, so E2 is lengthened for the underline
            // after the move. With E at x = 0 and the same sizes as above, E2 is 2, the centre
            // goes to 7 and the underline ends at 12.
            MoveCentre(E2 - Qw);
            if (underline) E2 = Vec3DAdd(E2, Vec3DScale(dw, lbl_width));
        }
        // Matches SetEnd and MoveCentre: on overflow an existing inline leader keeps its old ends
        // and no new one is made.
        if (!Finite(E) || !Finite(E2)) {
            // Nothing to join.
        } else if (!leader.FInlineLeader) {
            leader.FInlineLeader = static_cast<TPLLine*>(AdoptPart(std::make_unique<TPLLine>(E, E2), s.LeaderLineAttr));
            reassemble = true;
        } else {
            leader.FInlineLeader->SetStartPoint(E);
            leader.FInlineLeader->SetEndPoint(E2);
            leader.FInlineLeader->SetStyles(FSM);
            leader.FInlineLeader->SetDisplayHeader(s.LeaderLineAttr);
        }
    } else {
        // An inline leader left from an earlier style is dropped, and the leader line itself then
        // ends at the attachment point.
        if (leader.FInlineLeader) {
            DropPart(leader.FInlineLeader);
            reassemble = true;
        }
        if (KeepLabel) {
            SetEnd(Vec3DAdd(FFrameCenter, Qw));
        } else {
            MoveCentre(E - Qw);
        }
    }
    // Parts made or dropped in the steps above are put in order here in one go.
    if (reassemble) AssembleElement();
}

}  // namespace cvp
