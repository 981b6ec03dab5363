/*
 * Fills the area inside a planar boundary with families of parallel lines, solid or dashed, and
 * keeps the result as a flat list of segment ends in space. The Create functions set up pattern
 * data without making lines; Attach supplies the boundary, and Rebuild cuts the lines against it
 * and makes one pick per segment. Vertices 2i and 2i+1 form segment i, a pairing that drawing and
 * picking rely on. Moves act on the finished vertices, not on the pattern or the boundary. The
 * record functions store pattern and vertices together, so a hatch that has been read can be drawn
 * before it is attached.
 */
#include "engine/geometry/PG_HatchObject.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/P_2DLinearGeometry.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/geometry/PG_2DLine.h"
#include "engine/geometry/PG_2DPolyline.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/Tessellation.h"
#include "platform/Codepage.h"
#include "platform/gl/GLApi.h"

namespace cvp {
namespace {

// Copies the value's bytes as they lie in memory, so the type of T fixes the width in the record.
// Callers name T wherever the argument's own type could have another width.
template <class T>
void Put(TStream& S, T v) {
    S.WriteBuffer(&v, sizeof v);
}
// False on a short read; callers chain these with || so that the first missing field ends the
// reading.
template <class T>
bool Get(TStream& S, T& v) {
    return S.Read(&v, sizeof v) == sizeof v;
}

// A solid family through the default base point: no dash entries are set, and FDY is the distance
// between neighbouring lines.
TPG_PatternData Family(double angle, double spacing) {
    TPG_PatternData p;
    p.FAngle = angle;
    p.FDY = spacing;
    return p;
}

// The drawn stretches of one dash period [0, L): the positive entries, neighbours merged.
TDoubleArray DrawnInPeriod(const TDoubleArray& e, double& L) {
    // L counts gaps as well as dashes. Entries 5, -2, 1, -2 give L = 10 and the stretches 0..5 and
    // 7..8, returned as the flat list 0, 5, 7, 8.
    L = 0;
    for (double v : e) L += std::fabs(v);
    TDoubleArray r;
    double pos = 0;
    for (double v : e) {
        const double len = std::fabs(v);
        if (v > 0) {
            // Two positive entries in a row continue one stretch: 2, 1, -3 gives 0..3, not 0..2
            // and 2..3. A zero entry neither draws nor moves pos, so it does not break the merge.
            if (!r.empty() && std::fabs(r.back() - pos) <= RoundoffTolerance)
                r.back() = pos + len;
            else
                r.insert(r.end(), {pos, pos + len});
        }
        pos += len;
    }
    return r;
}

// The line parameter of the crossing of the line (P, D) with the edge AB, collected.
void AddEdgeCrossing(const TVector2D& P, const TVector2D& D, const TVector2D& A, const TVector2D& B, TDoubleArray& ts) {
    // D is a unit vector, so sa and sb are the signed distances of A and B from the line, positive
    // to the left of D.
    const double sa = D.x * (A.y - P.y) - D.y * (A.x - P.x), sb = D.x * (B.y - P.y) - D.y * (B.x - P.x);
    // The half-open rule: an end on the line counts only with the edge whose other end lies
    // above it, so a vertex the boundary only touches gives no crossing or two.
    if ((sa > 0) == (sb > 0)) return;
    // The signs differ here, so the divisor cannot be zero. With sa = 2 and sb = -1 the crossing
    // lies 2/3 of the way from A to B. An edge lying on the line has both values 0 and has already
    // returned.
    const double f = sa / (sa - sb);
    const TVector2D X{A.x + (B.x - A.x) * f, A.y + (B.y - A.y) * f};
    ts.push_back(D.x * (X.x - P.x) + D.y * (X.y - P.y));
}

}  // namespace

// The angle and spacing go into the single family. The two vectors are ignored, since the plane
// comes from the area at Rebuild.
std::unique_ptr<TPG_HatchObject> TPG_HatchObject::CreateHatch(double angle, double spacing, const TVector3D&,
                                                              const TVector3D&, bool is_snapable) {
    auto h = std::make_unique<TPG_HatchObject>();
    h->FPatternType = ptUserDefined;
    h->pda = {Family(angle, spacing)};
    h->FDefinitionNumber = 1;
    h->FSnapable = is_snapable;
    return h;
}

std::unique_ptr<TPG_HatchObject> TPG_HatchObject::CreateCrossHatch(double angle1, double spacing1, double angle2,
                                                                   double spacing2, const TVector3D& orgn,
                                                                   const TVector3D& x_axe, bool is_snapable) {
    auto h = CreateHatch(angle1, spacing1, orgn, x_axe, is_snapable);
    h->pda.push_back(Family(angle2, spacing2));
    h->FDefinitionNumber = 2;
    return h;
}

std::unique_ptr<TPG_HatchObject> TPG_HatchObject::CreatePatternHatch(const TVector2D& orgn, THatchPatterns hp,
                                                                     double ang, bool is_snapable) {
    auto h = std::make_unique<TPG_HatchObject>();
    h->FPatternType = ptUserDefined;
    // The count has to be taken before hp is moved from on the next line.
    h->FDefinitionNumber = static_cast<std::uint16_t>(hp.size());
    h->pda = std::move(hp);
    h->FOrigin = orgn;
    h->FAngle = ang;
    h->FSnapable = is_snapable;
    return h;
}

std::unique_ptr<TPG_HatchObject> TPG_HatchObject::CreateBySymbols(const TP_LinearGeometry*, double angle,
                                                                  double row_space, double, double scale,
                                                                  const TVector3D&, const TVector3D&,
                                                                  bool is_snapable) {
    auto h = std::make_unique<TPG_HatchObject>();
    h->FAngle = angle;
    h->FSpacing = row_space;
    h->FScale = scale;
    h->FSnapable = is_snapable;
    return h;
}

// Keeps the pointer, not a copy, and each later Rebuild reads through it, so the area must still
// exist then. A null area changes nothing, and without rebuild_geom the old lines stay.
void TPG_HatchObject::Attach(TP_LinearGeometry* area, bool inv_norm, bool rebuild_geom) {
    if (!area) return;
    FArea = area;
    FInvertNormal = inv_norm;
    if (rebuild_geom) Rebuild();
}

TVector3D TPG_HatchObject::GetVertex(int index) const {
    const int n = static_cast<int>(FVertices.size());
    if (n == 0) return {};
    // A single segment clamps the index, so 5 gives its end and -1 its start. Longer lists wrap
    // round instead: with 6 vertices -1 gives vertex 5 and 7 gives vertex 1.
    if (n == 2) return FVertices[static_cast<std::size_t>(std::clamp(index, 0, 1))];
    const int k = ((index % n) + n) % n;
    return FVertices[static_cast<std::size_t>(k)];
}

// Copies the settings and the pattern but not the area, the vertices or the picks. The copy has to
// be attached and rebuilt before it has lines.
std::unique_ptr<TP_Geometry> TPG_HatchObject::Clone() const {
    auto h = std::make_unique<TPG_HatchObject>();
    h->FType = FType;
    h->FPatternType = FPatternType;
    h->FGradientType = FGradientType;
    h->FHatchStyle = FHatchStyle;
    h->FPatternColor = FPatternColor;
    h->FLineWidth = FLineWidth;
    h->FAngle = FAngle;
    h->FSpacing = FSpacing;
    h->FScale = FScale;
    h->FOrigin = FOrigin;
    h->FSnapable = FSnapable;
    h->FAssociative = FAssociative;
    h->FAssociativeBoundary = FAssociativeBoundary;
    h->FInvertNormal = FInvertNormal;
    h->FPatternName = FPatternName;
    h->FPatternNameWidth = FPatternNameWidth;
    h->FDefinitionNumber = FDefinitionNumber;
    h->pda = pda;
    return h;
}

// Data holds the index of the segment's first vertex, so pick 3 carries 6. Draw passes the
// addresses of these elements to NameOf, and a new assign may move them. FVertsCount must be set
// before the call.
void TPG_HatchObject::MakePicks() {
    FPicks.assign(static_cast<std::size_t>(FVertsCount / 2), {});
    for (std::size_t i = 0; i < FPicks.size(); ++i) {
        FPicks[i].Obj = this;
        FPicks[i].Data = reinterpret_cast<void*>(static_cast<std::intptr_t>(2 * i));
    }
}

// The old lines are dropped before the area is checked, so rebuilding a hatch without an area
// empties it, including vertices that came from a stream. The picks come last because their number
// follows from the new vertex count.
void TPG_HatchObject::Rebuild() {
    FVertices.clear();
    FVertsCount = 0;
    FPicks.clear();
    if (!FArea) return;
    GenerateHatchLines();
    MakePicks();
}

// Works in a 2D frame of the boundary's plane: flattens the boundary, cuts each pattern line
// against it, pairs the sorted crossings into inside spans, clips dashes to the spans and maps the
// ends back to space. Expects an attached area and an empty vertex list, both ensured by Rebuild.
void TPG_HatchObject::GenerateHatchLines() {
    if (FType != hotHatch) return;
    double dist = 0;
    TVector3F nf;
    FArea->GetPlane(dist, nf);
    const TVector3D N0{nf.x, nf.y, nf.z};
    const TVector3D N = FInvertNormal ? Vec3DScale(N0, -1) : N0;
    // X is horizontal and lies in the plane. When N runs along Z the cross product vanishes and
    // has no direction to normalise, so the world X axis is used instead.
    const TVector3D X =
        Vec3DParallel(N, {0, 0, 1}, LengthTolerance) ? TVector3D{1, 0, 0} : Vec3DNormalize(Vec3DCross(N, {0, 0, 1}));
    const TMatrix4x4D M = MatFromXZ(X, N), Minv = MatInverse(M);
    // The point of the plane nearest the origin. It uses N0, not N, because dist belongs to the
    // normal GetPlane returned: for the plane z = 5 with normal (0, 0, 1) dist is -5 and P0 is (0,
    // 0, 5), whichever way the hatch faces.
    const TVector3D P0 = Vec3DScale(N0, -dist);

    // The boundary in the plane frame, one list of 2D curves per contour.
    std::vector<const TP_LinearGeometry*> curves;
    if (auto* region = dynamic_cast<const TP_ComplexLinearGeometry*>(FArea)) {
        for (const TContour& c : region->Contours()) curves.insert(curves.end(), c.begin(), c.end());
    } else {
        curves.push_back(FArea);
    }
    std::vector<std::unique_ptr<TP_2DLinearGeometry>> flat;
    for (const TP_LinearGeometry* c : curves) {
        // Transform changes a curve in place, so a copy is turned into the plane frame and the
        // boundary itself stays as it is.
        std::unique_ptr<TP_Geometry> copy = c->Clone();
        auto* lin = dynamic_cast<TP_LinearGeometry*>(copy.get());
        if (!lin) continue;
        if (auto* bs = dynamic_cast<TPG_BSplineCurve*>(lin)) bs->ConvertToCR();  // spans in Bezier form
        lin->Transform(Minv);
        if (auto g = lin->Generate2DGeometry()) flat.push_back(std::move(g));
    }
    if (flat.empty()) return;
    TRange2D R = flat.front()->GetRange2D();
    for (const auto& g : flat) {
        const TRange2D r = g->GetRange2D();
        // Both ends of r enter each minimum and maximum, so a range with swapped ends still widens
        // R correctly. The loop includes the first curve again, which puts its own ends in order
        // too.
        R = {std::min({R.Xmin, r.Xmin, r.Xmax}), std::min({R.Ymin, r.Ymin, r.Ymax}), std::max({R.Xmax, r.Xmin, r.Xmax}),
             std::max({R.Ymax, r.Ymin, r.Ymax})};
    }

    for (const TPG_PatternData& fam : pda) {
        // Written as a negated comparison so that a NaN spacing is rejected along with zero and
        // negative ones.
        if (!(fam.FDY > LengthTolerance)) continue;  // no spacing: no lines
        // D runs along the lines and U is D turned a quarter turn counter-clockwise, the direction
        // in which the lines are stacked.
        const TVector2D D{std::cos(fam.FAngle), std::sin(fam.FAngle)}, U{-D.y, D.x};
        double lo = 1e300, hi = -1e300;
        for (const TVector2D& c : {TVector2D{R.Xmin, R.Ymin}, TVector2D{R.Xmax, R.Ymin}, TVector2D{R.Xmax, R.Ymax},
                                   TVector2D{R.Xmin, R.Ymax}}) {
            lo = std::min(lo, Vec2DDot(U, c));
            hi = std::max(hi, Vec2DDot(U, c));
        }
        const double ub = Vec2DDot(U, fam.BasePoint);
        const double first = std::floor((lo - ub) / fam.FDY), last = std::floor((hi - ub) / fam.FDY);
        // A family too dense for the area is left out whole rather than cut short. The negated
        // form also catches infinite and NaN bounds, which would make the loop over j unusable.
        if (!(last - first < MaxLinesPerFamily)) continue;
        // DashNumber and the list are separate fields, so the smaller count keeps the copy within
        // the list.
        const std::size_t m = std::min<std::size_t>(fam.DashNumber, fam.DashLength.size());
        const TDoubleArray dashes(fam.DashLength.begin(), fam.DashLength.begin() + static_cast<long>(m));
        // A lone negative entry is all gap and draws nothing. No entry, or a lone entry that is
        // not negative, gives a solid line.
        if (m == 1 && dashes[0] < 0) continue;
        double L = 0;
        const TDoubleArray drawn = m >= 2 ? DrawnInPeriod(dashes, L) : TDoubleArray{};
        // A period no longer than the tolerance cannot be repeated sensibly, so such a pattern is
        // drawn solid if it has a drawn stretch at all.
        const bool dashed = m >= 2 && L > LengthTolerance;
        if (m >= 2 && drawn.empty()) continue;

        for (double j = first; j <= last; ++j) {
            // FDX slides each line along its own direction by one more step than the line before.
            // This moves t = 0, and with it the dashes, giving staggered patterns such as
            // brickwork.
            const TVector2D P{fam.BasePoint.x + D.x * fam.FDX * j + U.x * fam.FDY * j,
                              fam.BasePoint.y + D.y * fam.FDX * j + U.y * fam.FDY * j};
            TDoubleArray ts;
            for (const auto& g : flat) {
                if (auto* l = dynamic_cast<const TPG_2DLine*>(g.get())) {
                    AddEdgeCrossing(P, D, l->sp, l->ep, ts);
                    continue;
                }
                if (auto* pl = dynamic_cast<const TPG_2DPolyline*>(g.get())) {
                    const int n = std::min(pl->ptsCount, static_cast<int>(pl->pts.size()));
                    // A closed polyline has one more edge, from the last point to the first, which
                    // the modulo below supplies.
                    const int edges = pl->Closed ? n : n - 1;
                    for (int i = 0; i < edges; ++i) AddEdgeCrossing(P, D, pl->pts[i], pl->pts[(i + 1) % n], ts);
                    continue;
                }
                const T2DIntersection r = IntersectLine2DCurve(P, D, *g, true, true);
                // A tangent line does not pass from outside to inside. Counting its touch would
                // shift the pairing of all crossings after it.
                if (!r.Intersect || r.Touch) continue;
                for (int k = 0; k < r.ICount; ++k) {
                    const double t = r.Params1[k];
                    // Where two curves meet, both may report the same crossing. The second copy is
                    // dropped, since it would swap inside and outside for the rest of the line.
                    if (std::none_of(ts.begin(), ts.end(), [&](double v) { return std::fabs(v - t) < SpanTolerance; }))
                        ts.push_back(t);
                }
            }
            // Sorted crossings alternate between entering and leaving, so consecutive pairs are
            // the inside spans and holes need no special case: 0, 3, 6, 10 gives 0..3 and 6..10.
            // An odd count loses its largest value so that the rest still pairs up.
            std::sort(ts.begin(), ts.end());
            if (ts.size() % 2 == 1) ts.pop_back();
            if (ts.size() < 2) continue;
            if (dashed) {
                // Dashes are counted from t = 0 on the line, not from the boundary, so they keep
                // their phase across holes and uneven edges.
                const double C = std::floor(ts.front() / L);
                // The extra period covers a start inside the first one. With L = 10 and crossings
                // from 28 to 41, C is 2 and two periods would end at 40; the third reaches 50.
                const double periods = std::ceil((ts.back() - ts.front()) / L) + 1;
                TDoubleArray pattern;
                for (double p = 0; p < periods; ++p)
                    for (std::size_t q = 0; q + 1 < drawn.size(); q += 2)
                        pattern.insert(pattern.end(), {L * (C + p) + drawn[q], L * (C + p) + drawn[q + 1]});
                // Leaves in pattern the parts of the dashes inside the spans: 20..25, 30..35 and
                // 40..45 cut by 28..41 become 30..35 and 40..41. Slivers within the rounding slack
                // are dropped below.
                IntersectParamIntervals(pattern, ts);
                TDoubleArray kept;
                for (std::size_t q = 0; q + 1 < pattern.size(); q += 2)
                    if (pattern[q + 1] - pattern[q] > RoundingSlack)
                        kept.insert(kept.end(), {pattern[q], pattern[q + 1]});
                ts = std::move(kept);
            }
            for (std::size_t q = 0; q + 1 < ts.size(); q += 2) {
                for (double t : {ts[q], ts[q + 1]}) {
                    // M only turns the frame into the plane's orientation; adding P0 restores the
                    // distance from the origin that the flattening dropped.
                    const TVector3D v = MatTransformPoint(M, {P.x + D.x * t, P.y + D.y * t, 0});
                    FVertices.push_back(Vec3DAdd(P0, v));
                }
            }
        }
    }
    FVertsCount = static_cast<int>(FVertices.size());
}

void TPG_HatchObject::Draw(bool, bool, bool Construction, double, bool) const {
    GLApi& gl = CurrentGL();
    const int n = std::min(FVertsCount, static_cast<int>(FVertices.size()));
    // For picking, each segment is drawn under its own name. OpenGL allows no name changes between
    // glBegin and glEnd, so every segment needs its own pair, while the normal path sends all
    // lines in one batch.
    if (Construction) {
        for (int i = 0; i < n / 2 && i < static_cast<int>(FPicks.size()); ++i) {
            LoadName(NameOf(&FPicks[static_cast<std::size_t>(i)]));
            gl.Begin(GL_LINES);
            gl.Vertex3dv(&FVertices[static_cast<std::size_t>(2 * i)].x);
            gl.Vertex3dv(&FVertices[static_cast<std::size_t>(2 * i + 1)].x);
            gl.End();
            PopName();
        }
        return;
    }
    gl.Begin(GL_LINES);
    for (int i = 0; i < n; ++i) gl.Vertex3dv(&FVertices[static_cast<std::size_t>(i)].x);
    gl.End();
}

// The number and order of vertices stay the same, so FVertsCount and the picks remain valid. The
// pattern and the area are untouched, and the next Rebuild takes positions from the area again.
void TPG_HatchObject::MoveVertices(const std::function<TVector3D(const TVector3D&)>& f) {
    if (FType != hotHatch) return;
    for (TVector3D& v : FVertices) v = f(v);
}

void TPG_HatchObject::Translate(const TVector3D& value, bool) {
    MoveVertices([&](const TVector3D& v) { return Vec3DAdd(v, value); });
}

void TPG_HatchObject::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool) {
    const TMatrix4x4D M = MatRotationAtPoint(axe, point, angle);
    MoveVertices([&](const TVector3D& v) { return MatTransformPoint(M, v); });
}

void TPG_HatchObject::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    MoveVertices([&](const TVector3D& v) { return ScalePoint3D(v, point, x_scale, y_scale, z_scale); });
}

void TPG_HatchObject::ScaleUniform(double value, const TVector3D& point) {
    // The type is checked here as well as in MoveVertices, because FSpacing would otherwise change
    // for a type whose vertices do not move.
    if (FType != hotHatch) return;
    MoveVertices([&](const TVector3D& v) { return ScalePointUniform3D(v, point, value); });
    FSpacing *= value;
}

void TPG_HatchObject::Transform(const TMatrix4x4D& mat) {
    MoveVertices([&](const TVector3D& v) { return MatTransformPoint(mat, v); });
}

void TPG_HatchObject::Mirror(const TVector3D& point, const TVector3D& direction) {
    const TMatrix4x4D M = MatMirror(point, direction);
    MoveVertices([&](const TVector3D& v) { return MatTransformPoint(M, v); });
}

void TPG_HatchObject::ProjectToXYPlane() {
    MoveVertices([](const TVector3D& v) { return TVector3D{v.x, v.y, 0}; });
}

// --- record ----------------------------------------------------------------------------

int TPG_HatchObject::GetSize(int version) const {
    const int verts = 4 + 24 * FVertsCount;
    // 67 is 3 flag bytes, two vectors of 24 and one angle and spacing pair of 16; a second pair
    // makes 83. Further families have no place in this layout.
    if (IsOldLayout(version)) return (pda.size() >= 2 ? 83 : 67) + verts;
    if (FType == hotGradient) return 2;
    if (FType != hotHatch) return 1;
    switch (FPatternType) {
        case ptUserDefined: {
            // 26 is the type byte, 7 setting bytes, the origin (16) and the family count (2). A
            // family takes five doubles and a 2-byte dash count, 42 in all, plus 8 per dash. One
            // solid family with one segment makes 26 + 42 + 4 + 48 = 120.
            int s = 26;
            for (const TPG_PatternData& p : pda) s += 42 + 8 * static_cast<int>(p.DashLength.size());
            return s + verts;
        }
        // 45 is the type byte, 7 setting bytes, origin, angle and scale (32), the name width (1)
        // and the vertex count (4).
        case ptCell: return 45 + FPatternNameWidth + 24 * FVertsCount;
        default: return 28 + 24 * FVertsCount;
    }
}

int TPG_HatchObject::WriteToStream(TStream& S, int version) const {
    auto writeVerts = [&] {
        Put<std::int32_t>(S, FVertsCount);
        for (int i = 0; i < FVertsCount; ++i) WriteVector3D(FVertices[static_cast<std::size_t>(i)], S);
    };
    if (IsOldLayout(version)) {
        const bool cross = pda.size() >= 2;
        Put<std::uint8_t>(S, cross ? 1 : 0);
        Put<std::uint8_t>(S, FPatternColor);
        Put<std::uint8_t>(S, FSnapable ? 1 : 0);
        // Two zero vectors hold the places that ReadFromStream skips over.
        WriteVector3D({}, S);
        WriteVector3D({}, S);
        for (std::size_t k = 0; k < (cross ? 2u : 1u); ++k) {
            // Without families the hatch's own angle and spacing are written, so the record keeps
            // its fixed length.
            Put<double>(S, k < pda.size() ? pda[k].FAngle : FAngle);
            Put<double>(S, k < pda.size() ? pda[k].FDY : FSpacing);
        }
        writeVerts();
        return GetSize(version);
    }
    Put<std::uint8_t>(S, FType);
    if (FType == hotGradient) Put<std::uint8_t>(S, FGradientType);
    if (FType != hotHatch) return GetSize(version);
    // ReadFromStream takes these seven bytes by position, b[0] to b[6], so the order must change
    // in both places or not at all.
    for (std::uint8_t b : {std::uint8_t(FPatternType), FPatternColor, FLineWidth, std::uint8_t(FAssociative),
                           std::uint8_t(FAssociativeBoundary), std::uint8_t(FHatchStyle), std::uint8_t(FInvertNormal)})
        Put(S, b);
    Put<double>(S, FOrigin.x);
    Put<double>(S, FOrigin.y);
    if (FPatternType == ptUserDefined) {
        Put<std::uint16_t>(S, static_cast<std::uint16_t>(pda.size()));
        for (const TPG_PatternData& p : pda) {
            for (double v : {p.BasePoint.x, p.BasePoint.y, p.FAngle, p.FDX, p.FDY}) Put(S, v);
            // The number written is the list's real length, not DashNumber, so it matches the
            // entries that follow.
            Put<std::uint16_t>(S, static_cast<std::uint16_t>(p.DashLength.size()));
            for (double v : p.DashLength) Put(S, v);
        }
    } else if (FPatternType == ptCell) {
        Put<double>(S, FAngle);
        Put<double>(S, FScale);
        // The name's bytes and 0 bytes up to its width, so that it reads back as it is.
        std::string ansi = Utf8ToCp1251(FPatternName);
        // The width counts bytes of the converted text, and a longer name is cut to it, which
        // keeps the length GetSize reports.
        ansi.resize(FPatternNameWidth, '\0');
        Put<std::uint8_t>(S, FPatternNameWidth);
        S.WriteBuffer(ansi.data(), ansi.size());
    }
    writeVerts();
    return GetSize(version);
}

// Returns the number of bytes consumed, or 0 on failure. Failure empties the pattern, vertices and
// picks, but simple fields read before it keep their new values.
int TPG_HatchObject::ReadFromStream(TStream& S, int version) {
    const std::int64_t start = S.Position();
    auto fail = [&] {
        pda.clear();
        FDefinitionNumber = 0;
        FVertices.clear();
        FVertsCount = 0;
        FPicks.clear();
        return 0;
    };
    // The vertex count is checked against what the stream still holds.
    auto readVerts = [&] {
        std::int32_t n = 0;
        // The product is formed in 64 bits, since a count of 100 million times 24 would overflow
        // 32. Checking before assign keeps a damaged count from causing a huge allocation.
        if (!Get(S, n) || n < 0 || static_cast<std::int64_t>(n) * 24 > S.Remaining()) return false;
        FVertices.assign(static_cast<std::size_t>(n), {});
        for (TVector3D& v : FVertices)
            if (ReadVector3D(v, S) != 24) return false;
        FVertsCount = n;
        MakePicks();
        return true;
    };
    if (IsOldLayout(version)) {
        std::uint8_t cross = 0, snap = 0;
        TVector3D skip;
        double a0 = 0, s0 = 0, a1 = 0, s1 = 0;
        if (!Get(S, cross) || !Get(S, FPatternColor) || !Get(S, snap) || ReadVector3D(skip, S) != 24 ||
            ReadVector3D(skip, S) != 24 || !Get(S, a0) || !Get(S, s0))
            return fail();
        // The second pair is present in the record only when the cross flag is set, so reading it
        // unconditionally would eat into the vertex count.
        if (cross && (!Get(S, a1) || !Get(S, s1))) return fail();
        FSnapable = snap != 0;
        FPatternType = ptUserDefined;
        FAngle = a0;
        FSpacing = s0;
        pda = {Family(a0, s0)};
        if (cross) pda.push_back(Family(a1, s1));
        FDefinitionNumber = static_cast<std::uint16_t>(pda.size());
        if (!readVerts()) return fail();
        return static_cast<int>(S.Position() - start);
    }
    std::uint8_t type = 0;
    if (!Get(S, type)) return fail();
    FType = static_cast<THatchObjectType>(type);
    if (FType == hotGradient) {
        std::uint8_t g = 0;
        if (!Get(S, g)) return fail();
        FGradientType = static_cast<TGradientType>(g);
    }
    // Other object types end here: their records hold neither settings nor vertices.
    if (FType != hotHatch) return static_cast<int>(S.Position() - start);
    std::uint8_t b[7];
    if (S.Read(b, 7) != 7 || !Get(S, FOrigin.x) || !Get(S, FOrigin.y)) return fail();
    FPatternType = static_cast<TPatternType>(b[0]);
    FPatternColor = b[1];
    FLineWidth = b[2];
    FAssociative = b[3] != 0;
    FAssociativeBoundary = b[4] != 0;
    FHatchStyle = static_cast<THatchStyle>(b[5]);
    FInvertNormal = b[6] != 0;
    if (FPatternType == ptUserDefined) {
        std::uint16_t count = 0;
        // 42 bytes is the smallest family, one without dashes, so a count that cannot fit is
        // refused before the list is allocated.
        if (!Get(S, count) || static_cast<std::int64_t>(count) * 42 > S.Remaining()) return fail();
        pda.assign(count, {});
        for (TPG_PatternData& p : pda) {
            // The dash count is checked against the remaining bytes as soon as it is read, before
            // it sizes DashLength. Afterwards DashNumber and the list agree.
            if (!Get(S, p.BasePoint.x) || !Get(S, p.BasePoint.y) || !Get(S, p.FAngle) || !Get(S, p.FDX) ||
                !Get(S, p.FDY) || !Get(S, p.DashNumber) || static_cast<std::int64_t>(p.DashNumber) * 8 > S.Remaining())
                return fail();
            p.DashLength.assign(p.DashNumber, 0.0);
            for (double& v : p.DashLength)
                if (!Get(S, v)) return fail();
        }
        FDefinitionNumber = count;
    } else if (FPatternType == ptCell) {
        std::uint8_t L = 0;
        if (!Get(S, FAngle) || !Get(S, FScale) || !Get(S, L) || L > S.Remaining()) return fail();
        FPatternName = ReadFixedAnsi(S, L);
        // The width is kept beside the name because trailing padding is part of the record, and
        // writing it again needs the same length.
        FPatternNameWidth = L;
    }
    if (!readVerts()) return fail();
    return static_cast<int>(S.Position() - start);
}

}  // namespace cvp
