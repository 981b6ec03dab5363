// The B-spline surface: validity, evaluation against shapes it must reproduce (planes,
// bilinear patches, rational circles, closed rows), refinement when drawing, editing,
// transforms and copies.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/solids/PG_BSplineSurface.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::Near;

// A rows x cols net over the unit square at height z(i, j).
TVector3DArray2 Net(int rows, int cols, double (*z)(int, int) = nullptr) {
    // x runs from 0 to 1 over the columns and y over the rows, so columns follow U and rows follow
    // V in the tests below. Both counts must be at least 2, because the spacing divides by the
    // count less one. Net(4, 4) puts point r = 1, c = 2 at (2/3, 1/3).
    TVector3DArray2 net(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            net[static_cast<std::size_t>(r)].push_back(
                {static_cast<double>(c) / (cols - 1), static_cast<double>(r) / (rows - 1), z ? z(r, c) : 0.0});
    return net;
}

TEST(BSplineSurface, ValidityOfOrdersAndCounts) {
    struct Row {
        const char* name;
        int rows, cols, uo, vo;
        bool valid;
    };
    // An order must be at least 2 and no larger than the number of points in its direction. The
    // third case fails only in V: 3 rows cannot carry order 4, which is degree 3, while its 4
    // columns do satisfy U.
    const Row rows[] = {{"cubic 4 x 4", 4, 4, 4, 4, true},
                        {"order 1", 4, 4, 1, 4, false},
                        {"as many points as the degree", 3, 4, 4, 4, false},
                        {"bilinear 2 x 2", 2, 2, 2, 2, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = TPG_BSplineSurface::BSpline(Net(r.rows, r.cols), r.uo, r.vo, false);
        s->Rebuild();
        EXPECT_EQ(s->IsInvalid(), !r.valid);
        EXPECT_EQ(s->CountU() > 0, r.valid);
        if (!r.valid) {
            // The recorder must be in scope before Draw runs. An invalid surface has to leave the
            // call list wholly empty, state changes included.
            GLRecorder rec;
            GLScope scope(rec);
            s->Draw(false, false, false, 0.01, false);
            EXPECT_TRUE(rec.Calls().empty());
        }
    }
}

TEST(BSplineSurface, CountsBeyondTheGridAreRefused) {
    auto s = std::make_unique<TPG_BSplineSurface>();
    // U asks for 10 points where the net has 4 columns; accepting that would index past the rows.
    s->SetData(true, false, 3, 3, 10, 4, Net(4, 4), TSingleArray2(4, TSingleArray(4, 1.0f)), true);
    EXPECT_TRUE(s->IsInvalid());
    EXPECT_EQ(s->CountU(), 0);
    s->SetData(true, false, 3, 3, 4, 4, Net(4, 4), TSingleArray2(4, TSingleArray(3, 1.0f)), true);
    EXPECT_TRUE(s->IsInvalid()) << "weights of another shape";
    // The same object recovers once counts, net and weights agree, so a refused call leaves no
    // lasting invalid state.
    s->SetData(true, false, 3, 3, 4, 4, Net(4, 4), TSingleArray2(4, TSingleArray(4, 1.0f)), true);
    EXPECT_FALSE(s->IsInvalid());
}

TEST(BSplineSurface, BilinearPatchIsInterpolatedExactly) {
    TVector3DArray2 net = {{{0, 0, 0}, {2, 0, 1}}, {{0, 3, 2}, {2, 3, 5}}};
    auto s = TPG_BSplineSurface::BSpline(net, 2, 2, false);
    s->Rebuild();
    // A new surface is sampled in 32 intervals per direction, hence 33 points, and grid index i
    // stands for parameter i / 32.
    ASSERT_EQ(s->CountU(), 33);
    ASSERT_EQ(s->CountV(), 33);
    const auto grid = s->GetVertices();
    for (int r = 0; r <= 32; r += 8)
        for (int c = 0; c <= 32; c += 8) {
            const double u = c / 32.0, v = r / 32.0;
            // The patch blends the corner heights 0, 1, 2 and 5. At u = v = 0.5 this gives 0.25 +
            // 1.75 = 2, their mean, at the point (1, 1.5, 2).
            const TVector3D want{2 * u, 3 * v, (1 - v) * u + v * (2 * (1 - u) + 5 * u)};
            EXPECT_TRUE(Near(grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], want, 1e-6));
        }
}

TEST(BSplineSurface, CubicNetOnAPlaneStaysOnItAndMeetsTheCorners) {
    auto s = TPG_BSplineSurface::BSpline(Net(5, 6), 4, 3, false);
    s->Rebuild();
    const auto grid = s->GetVertices();
    for (const auto& row : grid)
        for (const TVector3D& p : row) {
            // The basis values are non-negative and sum to one, so each sample is a weighted mean
            // of the net and can leave neither its plane nor its x range.
            EXPECT_NEAR(p.z, 0, 1e-9);
            EXPECT_GE(p.x, -1e-6);
            EXPECT_LE(p.x, 1 + 1e-6);
        }
    EXPECT_TRUE(Near(grid.front().front(), TVector3D{0, 0, 0}, 1e-6));
    EXPECT_TRUE(Near(grid.back().back(), TVector3D{1, 1, 0}, 1e-6));
    for (const auto& row : s->Normals())
        for (const TVector3F& n : row) EXPECT_NEAR(std::fabs(n.z), 1, 1e-5);
}

TEST(BSplineSurface, RationalQuarterCylinderLiesOnTheCylinder) {
    // The middle weight of an order 3 quarter circle is cos 45 degrees. With it the arc's midpoint
    // is (0.7071, 0.7071), at radius 1; equal weights would give (0.75, 0.75), at radius 1.06.
    const float h = static_cast<float>(std::sqrt(0.5));
    TVector3DArray2 net = {{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
    TSingleArray2 w = {{1, h, 1}, {1, h, 1}};
    auto s = TPG_BSplineSurface::NURBS(net, w, 3, 2, false);
    s->Rebuild();
    ASSERT_FALSE(s->IsInvalid());
    const auto grid = s->GetVertices();
    for (std::size_t r = 0; r < grid.size(); ++r)
        for (std::size_t c = 0; c < grid[r].size(); ++c) {
            const TVector3D& p = grid[r][c];
            EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-6) << r << " " << c;
            const TVector3F& n = s->Normals()[r][c];
            EXPECT_NEAR(std::fabs(n.x * p.x + n.y * p.y), 1, 1e-4);  // radial
        }
}

TEST(BSplineSurface, ClosedRowsClose) {
    // Each row has six points 60 degrees apart and does not repeat the first one, so it is the
    // closed flag that has to join the ends.
    TVector3DArray2 net(3);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 6; ++k)
            net[static_cast<std::size_t>(r)].push_back({std::cos(k * Pi / 3), std::sin(k * Pi / 3), double(r)});
    auto s = TPG_BSplineSurface::BSpline(net, 4, 2, true);
    s->Rebuild();
    ASSERT_FALSE(s->IsInvalid());
    for (const auto& row : s->GetVertices()) {
        EXPECT_TRUE(Near(row.front(), row.back(), 1e-4));  // single-precision basis values
        // On a uniform cubic ring over this hexagon the radius stays between about 0.830 and
        // 0.833: at a knot it is (4 + 2 cos 60) / 6 = 0.833.
        double rmin = 1e9, rmax = 0;
        for (const TVector3D& p : row) {
            rmin = std::min(rmin, std::hypot(p.x, p.y));
            rmax = std::max(rmax, std::hypot(p.x, p.y));
        }
        EXPECT_GT(rmin, 0.8);  // a round ring, not pulled towards the origin
        EXPECT_LT(rmax, 1.0);
    }
}

TEST(BSplineSurface, DrawingRefinesByDoublingOrSetsStrides) {
    auto s = TPG_BSplineSurface::BSpline(Net(4, 4, [](int r, int c) { return 0.1 * r * c; }), 4, 4, false);
    s->Rebuild();
    GLRecorder rec;
    GLScope scope(rec);
    int su = 0, sv = 0;
    s->SamplesFor(1.0, su, sv);
    ASSERT_LT(su, 32);
    s->Draw(true, false, false, 1.0, false);
    EXPECT_EQ(s->ULOD(), 32);
    // A coarse tolerance keeps the 32 intervals and skips samples instead: with su = 4, for
    // instance, every 8th one is used.
    EXPECT_EQ(s->StepU(), 32 / su);
    EXPECT_EQ(rec.Count("Begin"), 4);  // the outline

    s->SamplesFor(0.0002, su, sv);
    ASSERT_GT(su, 64);
    rec.ClearCalls();
    s->Draw(false, false, false, 0.0002, false);
    // Refinement doubles from 32 until the request is covered, so su = 100 would end at 128
    // intervals and 129 points.
    int want = 32;
    while (want < su) want *= 2;
    EXPECT_EQ(s->ULOD(), want);
    EXPECT_EQ(s->CountU(), want + 1);
    EXPECT_EQ(s->StepU(), 1);
    EXPECT_EQ(rec.CallsNamed("Begin").back().Args.at(0), GL_TRIANGLE_STRIP);
    // Every shaded point is drawn with its normal; strips of want + 1 column pairs.
    EXPECT_EQ(rec.Count("Normal3fv"), rec.Count("Vertex3dv"));
    // Each strip joins two neighbouring rows and takes one point from both at every column, which
    // is 258 vertices when want is 128.
    EXPECT_EQ(rec.Count("Vertex3dv"), rec.Count("Begin") * 2 * (want + 1));
}

TEST(BSplineSurface, EditingTransformsAndCopies) {
    auto s = TPG_BSplineSurface::BSpline(Net(3, 3), 3, 3, false);
    s->Rebuild();
    const auto before = s->GetVertices();
    s->SetData(false, false, 3, 3, 3, 3, Net(3, 3, [](int, int) { return 1.0; }), {}, false);
    EXPECT_EQ(s->GetVertices(), before) << "no rebuild asked";
    s->Rebuild();
    EXPECT_NEAR(s->GetVertices()[1][1].z, 1, 1e-9);

    s->SetControlPoint(1, 1, {0.5, 0.5, 4});
    EXPECT_TRUE(Near(s->GetRange(), TRange3D{0, 0, 1, 1, 1, 4}, 1e-12));  // the net's range
    // Sample 16 of 32 is the centre. There the middle point weighs 0.5 in each direction, so z = 1
    // + 3 * 0.25 = 1.75: the surface is drawn towards the raised point without reaching it.
    EXPECT_LT(s->GetVertices()[16][16].z, 4);
    s->SetControlPoint(9, 9, {0, 0, 100});  // outside the net: ignored
    EXPECT_EQ(s->GetControlPoint(9, 9), (TVector3D{}));

    s->AddVControlPoints({{0, 2, 1}, {0.5, 2, 1}, {1, 2, 1}});
    EXPECT_EQ(s->V_CPCount(), 4);
    // The V row went in first, so a U column now needs four points. The last of them, (2, 2, 1),
    // becomes the corner that the surface ends in.
    s->AddUControlPoints({{2, 0, 1}, {2, 0.5, 1}, {2, 1, 1}, {2, 2, 1}});
    EXPECT_EQ(s->U_CPCount(), 4);
    s->Rebuild();
    ASSERT_FALSE(s->IsInvalid());
    EXPECT_TRUE(Near(s->GetVertices().back().back(), TVector3D{2, 2, 1}, 1e-6));

    const TVector3D p = s->GetVertices()[5][7];
    s->Translate({1, 2, 3}, false);
    EXPECT_TRUE(Near(s->GetVertices()[5][7], Vec3DAdd(p, {1, 2, 3}), 1e-12));
    // The mirror plane is z = 0. Control point (0, 0) had z = 1 and was lifted by 3, so it goes
    // from 4 to -4.
    s->Mirror({0, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(s->GetControlPoint(0, 0).z, -4, 1e-12);

    auto n = TPG_BSplineSurface::NURBS(Net(3, 4), TSingleArray2(3, TSingleArray{1, 2, 2, 1}), 3, 2, false);
    n->Rebuild();
    auto c = n->Clone();
    auto* k = dynamic_cast<TPG_BSplineSurface*>(c.get());
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->Rational());
    EXPECT_EQ(k->GetWeights(), n->GetWeights());
    EXPECT_EQ(k->U_Order(), 3);
    // The two orders differ, so a copy that swapped U and V would show here.
    EXPECT_EQ(k->V_Order(), 2);
    EXPECT_EQ(k->GetVertices(), n->GetVertices());
}

}  // namespace
}  // namespace cvp
