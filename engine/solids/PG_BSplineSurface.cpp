/*
 * Evaluates a tensor-product B-spline or NURBS surface on a grid of points and normals and draws
 * it through the GL interface. The control net is stored as V rows of U points, and the weights
 * share that layout. Rebuild validates the net, sets up the knots, measures the polygons and fills
 * the grid; FInvalid stops that chain, drawing and the transforms. The factories leave the grid to
 * Draw, which turns its tolerance into sample counts and refines the cached grid when it is too
 * coarse. Transforms change net, vertices and normals together, so they evaluate nothing anew.
 */
#include "engine/solids/PG_BSplineSurface.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

bool Finite(const TVector3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The samples 0..steps of a basis over its domain: basis values, derivatives and the knot
// span of each (the functions span - degree .. span are the non-zero ones).
void SampleBasis(const TBSpline& basis, int steps, TSingleArray2& values, TSingleArray2& derivatives,
                 std::vector<int>& spans) {
    const int d = basis.FDegree, n = basis.FCPCount;
    const TSingleArray& k = basis.FKnots;
    // The domain runs from knot d to knot n, the stretch where d + 1 functions overlap. Degree 2
    // with 4 functions and knots 0 0 0 1 2 2 2 gives 0..2.
    const double a = k[static_cast<std::size_t>(d)], e = k[static_cast<std::size_t>(n)];
    values.assign(static_cast<std::size_t>(steps + 1), {});
    derivatives.assign(static_cast<std::size_t>(steps + 1), {});
    spans.assign(static_cast<std::size_t>(steps + 1), d);
    // The span index just moves forward because t grows with i, and it stops at n - 1 so that the
    // end of the domain still has a span. A t equal to a knot stays in the span to its left: with
    // the knots above and 4 steps, t = 0, 0.5, 1, 1.5, 2 gives spans 2, 2, 2, 3, 3.
    int b = d;
    for (int i = 0; i <= steps; ++i) {
        const double t = a + i * (e - a) / steps;
        while (b + 1 < n && t > k[static_cast<std::size_t>(b + 1)]) ++b;
        spans[static_cast<std::size_t>(i)] = b;
        // b - d is the first non-zero function. EvaluateGrid later reads these rows by the
        // function's full index, not by its offset within the span.
        basis.BasisValuesAt(values[static_cast<std::size_t>(i)], b - d, t);
        basis.DerivativeValuesAt(derivatives[static_cast<std::size_t>(i)], b - d, t);
    }
}

}  // namespace

std::unique_ptr<TPG_BSplineSurface> TPG_BSplineSurface::BSpline(TVector3DArray2 cont_pts, int U_order, int V_order,
                                                                bool isClosed) {
    auto s = std::make_unique<TPG_BSplineSurface>();
    // The sizes must be read before cont_pts is moved from. The first row sets the U count;
    // Validate rejects rows of another length.
    const int v = static_cast<int>(cont_pts.size()), u = v > 0 ? static_cast<int>(cont_pts[0].size()) : 0;
    s->SetData(false, isClosed, U_order, V_order, u, v, std::move(cont_pts), {}, false);
    s->Validate();
    if (!s->FInvalid) s->PrepareBases();
    // Runs for an invalid net too, so it has to cope with empty or ragged rows.
    s->PolygonSizes();
    return s;
}

std::unique_ptr<TPG_BSplineSurface> TPG_BSplineSurface::NURBS(TVector3DArray2 cont_pts, TSingleArray2 wts, int U_order,
                                                              int V_order, bool isClosed) {
    // Built as a plain surface first, since knots and polygon lengths do not depend on the
    // weights. The second Validate then checks the weights, and wrong ones mark the surface
    // invalid.
    auto s = BSpline(std::move(cont_pts), U_order, V_order, isClosed);
    s->FRational = true;
    s->FWeights = std::move(wts);
    s->Validate();
    return s;
}

// Takes orders and stores degrees (order 4 is degree 3). wts is ignored unless the surface is
// rational, and without needRebuild the caller has to validate and prepare the bases.
void TPG_BSplineSurface::SetData(bool is_rational, bool is_closed, int u_order, int v_order, int u_points_number,
                                 int v_points_number, TVector3DArray2 cpoints, TSingleArray2 wts, bool needRebuild) {
    FRational = is_rational;
    FClosed = is_closed;
    FDegree_U = u_order - 1;
    FDegree_V = v_order - 1;
    FCPCount_U = u_points_number;
    FCPCount_V = v_points_number;
    FControlPoints = std::move(cpoints);
    if (FRational) FWeights = std::move(wts);
    if (needRebuild) Rebuild();
}

void TPG_BSplineSurface::SetControlPoints(TVector3DArray2 value) {
    // The old weights belong to the old net. A rational surface is therefore invalid after this
    // call until SetWeights supplies a matching set.
    if (FRational) FWeights.clear();
    FControlPoints = std::move(value);
    FCPCount_V = static_cast<int>(FControlPoints.size());
    FCPCount_U = FCPCount_V > 0 ? static_cast<int>(FControlPoints[0].size()) : 0;
    Rebuild();
}

// An index outside the net is ignored without a rebuild. Arguments come as U, V while storage is
// indexed V first.
void TPG_BSplineSurface::SetControlPoint(int U_index, int V_index, const TVector3D& value) {
    if (V_index < 0 || V_index >= static_cast<int>(FControlPoints.size())) return;
    TVector3DArray& row = FControlPoints[static_cast<std::size_t>(V_index)];
    if (U_index < 0 || U_index >= static_cast<int>(row.size())) return;
    row[static_cast<std::size_t>(U_index)] = value;
    Rebuild();
}

TVector3D TPG_BSplineSurface::GetControlPoint(int U_index, int V_index) const {
    if (V_index < 0 || V_index >= static_cast<int>(FControlPoints.size())) return {};
    const TVector3DArray& row = FControlPoints[static_cast<std::size_t>(V_index)];
    if (U_index < 0 || U_index >= static_cast<int>(row.size())) return {};
    return row[static_cast<std::size_t>(U_index)];
}

// Does not make the surface rational: on a plain one the weights are stored but do not enter the
// evaluation.
void TPG_BSplineSurface::SetWeights(TSingleArray2 value) {
    FWeights = std::move(value);
    Rebuild();
}

// An order too high for the point count makes the surface invalid, but not for good: each Rebuild
// validates afresh, so a lower order or more points restore it.
void TPG_BSplineSurface::SetUOrder(int value) {
    FDegree_U = value - 1;
    Rebuild();
}

void TPG_BSplineSurface::SetVOrder(int value) {
    FDegree_V = value - 1;
    Rebuild();
}

// Inserts one column, value[i] going into row i; the net is first resized to as many rows as value
// has. Nothing is rebuilt here, so knots and grid keep their earlier state until Rebuild runs.
void TPG_BSplineSurface::InsertUControlPoints(int Index, const TVector3DArray& value) {
    if (value.empty()) return;
    FControlPoints.resize(value.size());
    FCPCount_V = static_cast<int>(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        TVector3DArray& row = FControlPoints[i];
        const auto at = static_cast<std::ptrdiff_t>(std::clamp(Index, 0, static_cast<int>(row.size())));
        row.insert(row.begin() + at, value[i]);
    }
    ++FCPCount_U;
}

// Inserts one whole row and takes the U count from it. A row of another length than the rest is
// found by the next Validate. Like the U variant, it does not rebuild.
void TPG_BSplineSurface::InsertVControlPoints(int Index, const TVector3DArray& value) {
    const auto at = static_cast<std::ptrdiff_t>(std::clamp(Index, 0, static_cast<int>(FControlPoints.size())));
    FControlPoints.insert(FControlPoints.begin() + at, value);
    ++FCPCount_V;
    FCPCount_U = static_cast<int>(value.size());
}

void TPG_BSplineSurface::AddUControlPoints(const TVector3DArray& value) { InsertUControlPoints(FCPCount_U, value); }

void TPG_BSplineSurface::AddVControlPoints(const TVector3DArray& value) {
    InsertVControlPoints(static_cast<int>(FControlPoints.size()), value);
}

void TPG_BSplineSurface::AddUWeightedControlPoints(const TVector3DArray& value, const TSingleArray& weights) {
    if (value.empty()) return;
    // Has to come first: it raises FCPCount_U, which the weight rows are then sized to.
    AddUControlPoints(value);
    FWeights.resize(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Points added earlier without a weight get 1. A row with 3 unweighted points that gains
        // one of weight 2 becomes 1, 1, 1, 2.
        FWeights[i].resize(static_cast<std::size_t>(FCPCount_U), 1.0f);
        FWeights[i].back() = i < weights.size() ? weights[i] : 1.0f;
    }
}

void TPG_BSplineSurface::AddVWeightedControlPoints(const TVector3DArray& value, const TSingleArray& weights) {
    AddVControlPoints(value);
    // Earlier rows that had no weights stay empty here, unlike in the U variant, and a rational
    // surface with such a row does not validate.
    FWeights.resize(static_cast<std::size_t>(FCPCount_V));
    FWeights.back() = weights;
}

void TPG_BSplineSurface::Validate() {
    // Each direction needs at least degree + 1 points, so order 3 needs 3. The stored counts must
    // match the arrays, because EvaluateGrid indexes by them without checks.
    bool ok = FDegree_U >= 1 && FDegree_V >= 1 && FCPCount_U >= FDegree_U + 1 && FCPCount_V >= FDegree_V + 1 &&
              FControlPoints.size() == static_cast<std::size_t>(FCPCount_V);
    for (std::size_t r = 0; ok && r < FControlPoints.size(); ++r) {
        ok = FControlPoints[r].size() == static_cast<std::size_t>(FCPCount_U);
        for (std::size_t c = 0; ok && c < FControlPoints[r].size(); ++c) ok = Finite(FControlPoints[r][c]);
    }
    if (ok && FRational) {
        ok = FWeights.size() == FControlPoints.size();
        for (std::size_t r = 0; ok && r < FWeights.size(); ++r) {
            ok = FWeights[r].size() == static_cast<std::size_t>(FCPCount_U);
            // Positive weights keep the denominator of the rational form above zero and the
            // surface within the hull of its points.
            for (float w : FWeights[r]) ok = ok && std::isfinite(w) && w > 0;
        }
    }
    FInvalid = !ok;
}

std::unique_ptr<TP_Geometry> TPG_BSplineSurface::Clone() const {
    auto s = std::make_unique<TPG_BSplineSurface>();
    CopyBaseTo(*s);
    s->SetData(FRational, FClosed, FDegree_U + 1, FDegree_V + 1, FCPCount_U, FCPCount_V, FControlPoints, FWeights,
               false);
    // SetData drops the weights of a plain surface; copying them here keeps weights stored before
    // the surface becomes rational.
    s->FWeights = FWeights;
    s->Rebuild();
    return s;
}

// Needs a validated net. Only U can be closed; V is always set up open. The degree is stored
// before the knots are set up.
void TPG_BSplineSurface::PrepareBases() {
    FBasis_U.FDegree = FDegree_U;
    FBasis_U.SetupKnots(FClosed, FCPCount_U);
    FBasis_U.ReCalculate();
    FBasis_V.FDegree = FDegree_V;
    FBasis_V.SetupKnots(false, FCPCount_V);
    FBasis_V.ReCalculate();
}

// Takes the longest row and the longest column of the control net as the surface's size in U and
// V, which SamplesFor turns into sample counts.
void TPG_BSplineSurface::PolygonSizes() {
    FU_size = FV_size = 0;
    for (const TVector3DArray& row : FControlPoints) {
        double s = 0;
        for (std::size_t c = 1; c < row.size(); ++c) s += Vec3DDistance(row[c - 1], row[c]);
        FU_size = std::max(FU_size, s);
    }
    const std::size_t cols = FControlPoints.empty() ? 0 : FControlPoints[0].size();
    for (std::size_t c = 0; c < cols; ++c) {
        double s = 0;
        for (std::size_t r = 1; r < FControlPoints.size(); ++r)
            if (c < FControlPoints[r].size() && c < FControlPoints[r - 1].size())
                s += Vec3DDistance(FControlPoints[r - 1][c], FControlPoints[r][c]);
        FV_size = std::max(FV_size, s);
    }
}

void TPG_BSplineSurface::Rebuild() {
    Validate();
    // An invalid net leaves the old knots and grid in place; they are not drawn, as Draw checks
    // FInvalid.
    if (FInvalid) return;
    PrepareBases();
    PolygonSizes();
    EvaluateGrid();
}

void TPG_BSplineSurface::EvaluateGrid() {
    const int nu = std::max(FLOD_U, 1), nv = std::max(FLOD_V, 1);
    std::vector<int> uSpan, vSpan;
    SampleBasis(FBasis_U, nu, UBasisValues, UDerivativeValues, uSpan);
    SampleBasis(FBasis_V, nv, VBasisValues, VDerivativeValues, vSpan);
    FVertices.assign(static_cast<std::size_t>(nv + 1), TVector3DArray(static_cast<std::size_t>(nu + 1)));
    FNormals.assign(static_cast<std::size_t>(nv + 1), TVector3FArray(static_cast<std::size_t>(nu + 1)));
    const int du = FDegree_U, dv = FDegree_V;
    for (int r = 0; r <= nv; ++r) {
        const TSingleArray &VB = VBasisValues[static_cast<std::size_t>(r)],
                           &VD = VDerivativeValues[static_cast<std::size_t>(r)];
        for (int c = 0; c <= nu; ++c) {
            const TSingleArray &UB = UBasisValues[static_cast<std::size_t>(c)],
                               &UD = UDerivativeValues[static_cast<std::size_t>(c)];
            TVector3D S, Su, Sv;
            double w = 0, wu = 0, wv = 0;
            const int sv = vSpan[static_cast<std::size_t>(r)], su = uSpan[static_cast<std::size_t>(c)];
            // Only the functions of the current span contribute, so a bicubic surface sums 16
            // products per vertex, whatever the size of the net.
            for (int k = sv - dv; k <= sv; ++k) {
                const auto kk = static_cast<std::size_t>(k);
                for (int l = su - du; l <= su; ++l) {
                    // A closed row wraps: function l stands on point l mod count.
                    const auto ll = static_cast<std::size_t>(l), pc = static_cast<std::size_t>(l % FCPCount_U);
                    // Weight and point use the wrapped column, the basis arrays the unwrapped
                    // function: with 6 points in a closed row, function 7 takes point 1.
                    const double wt = FRational ? FWeights[kk][pc] : 1.0;
                    const TVector3D& P = FControlPoints[kk][pc];
                    const double n0 = static_cast<double>(VB[kk]) * UB[ll] * wt;
                    const double nu0 = static_cast<double>(VB[kk]) * UD[ll] * wt;
                    const double nv0 = static_cast<double>(UB[ll]) * VD[kk] * wt;
                    S = Vec3DAdd(S, Vec3DScale(P, n0));
                    Su = Vec3DAdd(Su, Vec3DScale(P, nu0));
                    Sv = Vec3DAdd(Sv, Vec3DScale(P, nv0));
                    w += n0;
                    wu += nu0;
                    wv += nv0;
                }
            }
            // Guards the divisions below against a vanishing weight sum.
            if (std::fabs(w) < RoundoffTolerance) w = 1;
            const TVector3D P = Vec3DScale(S, 1 / w);
            // The quotient rule for S / w: the derivative is (Su - P * wu) / w. Without weights w
            // is 1 and wu is 0 up to rounding, which leaves Su.
            const TVector3D Du = Vec3DScale(Vec3DAdd(Su, Vec3DScale(P, -wu)), 1 / w);
            const TVector3D Dv = Vec3DScale(Vec3DAdd(Sv, Vec3DScale(P, -wv)), 1 / w);
            const TVector3D N = Vec3DCross(Dv, Du);
            FVertices[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = P;
            // Where a tangent vanishes, as at a row collapsed into one point, there is no
            // direction to normalize and the normal stays zero.
            FNormals[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                Vec3DLength(N) < LengthTolerance ? TVector3F{} : Vec3DNormalizeTo3F(N);
        }
    }
    FCount_U = nu + 1;
    FCount_V = nv + 1;
}

// The range of the control points encloses the surface, since it lies in their convex hull. It can
// be larger than the surface itself, but needs no evaluated grid.
TRange3D TPG_BSplineSurface::GetRange() const { return Range3DOfPointArrays(FControlPoints); }

// Moving the evaluated vertices along with the net is valid for affine maps, under which a
// B-spline or NURBS surface follows its control points with unchanged weights.
template <class FP, class FN>
void TPG_BSplineSurface::ForEachPoint(FP f, FN g) {
    for (TVector3DArray& row : FControlPoints)
        for (TVector3D& p : row) p = f(p);
    for (TVector3DArray& row : FVertices)
        for (TVector3D& p : row) p = f(p);
    for (TVector3FArray& row : FNormals)
        for (TVector3F& n : row) n = g(n);
}

void TPG_BSplineSurface::Translate(const TVector3D& value, bool Unconditional) {
    // Moves shorter than LengthTolerance are dropped unless Unconditional is set, so a long motion
    // made of tiny steps needs that flag.
    if (FInvalid || (!Unconditional && Vec3DLength(value) < LengthTolerance)) return;
    ForEachPoint([&](const TVector3D& p) { return Vec3DAdd(p, value); }, [](const TVector3F& n) { return n; });
}

void TPG_BSplineSurface::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) {
    if (FInvalid || (!Unconditional && std::fabs(angle) < ParameterTolerance)) return;
    Transform(MatRotationAtPoint(axe, point, angle));
}

void TPG_BSplineSurface::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    if (FInvalid) return;
    ForEachPoint([&](const TVector3D& p) { return ScalePoint3D(p, point, x_scale, y_scale, z_scale); },
                 [](const TVector3F& n) { return n; });
}

void TPG_BSplineSurface::ScaleUniform(double value, const TVector3D& point) {
    if (FInvalid) return;
    ForEachPoint([&](const TVector3D& p) { return ScalePointUniform3D(p, point, value); },
                 [](const TVector3F& n) { return n; });
}

void TPG_BSplineSurface::Mirror(const TVector3D& point, const TVector3D& direction) {
    if (FInvalid) return;
    Transform(MatMirror(point, direction));
}

void TPG_BSplineSurface::Transform(const TMatrix4x4D& mat) {
    if (FInvalid) return;
    ForEachPoint([&](const TVector3D& p) { return MatTransformPoint(mat, p); },
                 [&](const TVector3F& n) { return MatTransformVector3F(mat, n); });
}

void TPG_BSplineSurface::SamplesFor(double tlr, int& su, int& sv) const {
    auto wanted = [tlr](double size, int degree) {
        // Samples grow with size and shrink with tolerance and degree. Size 100, degree 3 and tlr
        // 0.1 give 7.5 / 0.4 + 4 = 22.75, rounded to 23.
        const double s = size * 0.075 / ((degree + 1) * tlr) + 4;
        // A zero tlr gives infinity or NaN, which must not reach lround; it ends at
        // MaxLevelOfDetail.
        return std::isfinite(s) && s < MaxLevelOfDetail ? std::max(static_cast<int>(std::lround(s)), 4)
                                                        : MaxLevelOfDetail;
    };
    su = wanted(FU_size, FDegree_U);
    sv = wanted(FV_size, FDegree_V);
}

void TPG_BSplineSurface::Refine(int su, int sv) {
    // At least 1, because the doubling below would never end from 0.
    FLOD_U = std::max(FLOD_U, 1);
    FLOD_V = std::max(FLOD_V, 1);
    const bool fine = FLOD_U >= su && FLOD_V >= sv;
    // A grid finer than wanted is kept and drawn with a stride: level 32 with 10 wanted gives step
    // 3. A level below su doubles to less than twice su, so step 1 is right for it.
    FStep_U = FLOD_U < su ? 1 : std::max(FLOD_U / su, 1);
    FStep_V = FLOD_V < sv ? 1 : std::max(FLOD_V / sv, 1);
    // A zero FCount_U means that no grid has been evaluated yet, so a sufficient level alone is
    // not enough to return.
    if (fine && FCount_U > 0) return;
    while (FLOD_U < su) FLOD_U *= 2;
    while (FLOD_V < sv) FLOD_V *= 2;
    EvaluateGrid();
}

void TPG_BSplineSurface::Draw(bool Wireframe, bool, bool, double tlr, bool) const {
    if (FInvalid) return;
    int su = 0, sv = 0;
    SamplesFor(tlr, su, sv);
    // The evaluated grid is a cache of the shape: refining it changes nothing visible.
    const_cast<TPG_BSplineSurface*>(this)->Refine(su, sv);
    GLApi& gl = CurrentGL();
    const int cu = FCount_U, cv = FCount_V;
    // GL reads three consecutive doubles from the address of x, so y and z must follow it
    // directly.
    auto at = [this](int r, int c) { return &FVertices[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].x; };
    auto normal = [this](int r, int c) {
        return &FNormals[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].x;
    };
    if (Wireframe) {
        // Wireframe shows just the four border curves: first and last row, then first and last
        // column.
        for (int r : {0, cv - 1}) {
            gl.Begin(GL_LINE_STRIP);
            for (int c = 0; c < cu - 1; c += FStep_U) gl.Vertex3dv(at(r, c));
            // The last sample is drawn separately because the step need not divide the grid: 33
            // columns with step 3 give 0, 3, ..., 30 and then 32. Without it the edge would fall
            // short.
            gl.Vertex3dv(at(r, cu - 1));
            gl.End();
        }
        for (int c : {0, cu - 1}) {
            gl.Begin(GL_LINE_STRIP);
            for (int r = 0; r < cv - 1; r += FStep_V) gl.Vertex3dv(at(r, c));
            gl.Vertex3dv(at(cv - 1, c));
            gl.End();
        }
        return;
    }
    // One band between two grid rows, alternating between them at each column; both rows use the
    // same columns, so neighbouring bands share their edge vertices and leave no cracks.
    auto strip = [&](int r1, int r2) {
        gl.Begin(GL_TRIANGLE_STRIP);
        auto pair = [&](int c) {
            gl.Normal3fv(normal(r1, c));
            gl.Vertex3dv(at(r1, c));
            gl.Normal3fv(normal(r2, c));
            gl.Vertex3dv(at(r2, c));
        };
        for (int c = 0; c < cu - 1; c += FStep_U) pair(c);
        pair(cu - 1);
        gl.End();
    };
    int r = 0;
    // Stops early enough that the closing strip always ends on the last row. With 33 rows and step
    // 3 the loop draws up to row 30, and the strip below covers 30 to 32.
    for (; r < cv - FStep_V - 1; r += FStep_V) strip(r, r + FStep_V);
    if (r < cv - 1) strip(r, cv - 1);
}

}  // namespace cvp
