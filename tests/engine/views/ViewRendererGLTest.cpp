// The view's rendering and picking on a real software context (Mesa llvmpipe under Xvfb).
#include "engine/views/ViewRenderer.h"

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/VOManager.h"
#include "engine/solids/PG_Box.h"
#include "engine/solids/PG_Conic3D.h"
#include "engine/solids/PG_ExtrudedElement.h"
#include "engine/solids/PG_Mesh.h"
#include "engine/solids/PG_RevolvedElement.h"
#include "engine/solids/PG_Sphere.h"
#include "engine/solids/PG_Torus.h"
#include "engine/solids/PG_TransitionElement.h"
#include "engine/app/application/uClipVolume.h"
#include "platform/gl/OpenGLApi.h"
#include "tests/engine/solids/MeshParts.h"
#include "tests/platform/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace cvp {
namespace {

// Draws small scenes through the renderer into an off-screen framebuffer and checks the pixels,
// hit lists or part names that come back. The base fixture puts the camera at a known scale, so a
// test can name a model point and read the pixel it lands on. Each scene is a callback that the
// renderer runs during a paint or a pick, once for every pass it makes, so callbacks draw through
// the current GL and look at the options to tell the passes apart. The picking fixture adds a
// scene of two named squares to the same setup.
constexpr int W = 200, H = 150;

using TRGB = std::array<int, 3>;

// A top view of the model square -100..100 (parallel, 1 unit a pixel in height) drawn into the
// context's framebuffer object.
class ViewRendererGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = std::make_unique<test::GLTestContext>(W, H);
        ASSERT_TRUE(ctx->Valid()) << ctx->Error();
        // The context leaves its own framebuffer object bound, so the binding read here is the one
        // the renderer must treat as its default target. The lambda takes the number by value
        // because this local is gone by the time it is called.
        GLint fbo = 0;
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
        renderer.DefaultFramebuffer = [fbo] { return static_cast<GLuint>(fbo); };
        // The axes overlay would light pixels of its own in the corner and upset the tests that
        // count or compare whole frames. The tests about the navigation cube turn it on again.
        cam.FViewOptions.ShowAxes = false;
        cam.Resize({0, 0, W, H}, W, H);
        cam.IsReady = true;
        TViewSettings s = cam.GetSettings();
        // Half the height in model units: 75 above and 75 below the centre over 150 pixels make
        // one unit a pixel. The worked coordinates in the tests below rest on this.
        s.vTop = H / 2.0;
        cam.SetVPSettings(s, false);
        renderer.Init();
        renderer.Resize();
        cam.UpdateView();
    }
    // Runs even when SetUp stopped at its assertion, hence the check of the context. The release
    // has to happen here, while the context still exists, because the members are destroyed only
    // afterwards.
    void TearDown() override {
        if (ctx && ctx->Valid()) renderer.Release();
    }

    // Takes y counted down from the top, while ReadPixels counts rows up from the bottom. Row H -
    // y exists for y from 1 to H: y = 150 reads row 0, and y = 0 would ask for row 150, one past
    // the last.
    TRGB Pixel(int x, int y) {
        std::uint8_t p[4] = {};
        gl.ReadPixels(x, H - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    // Rounds x down and y up so that, after the flip in Pixel, the row is the one containing the
    // point. Model y = 0.5 gives a view y of 74.5, rounded up to 75, and row 150 - 75 = 75 spans
    // model y 0 to 1.
    TRGB PixelAt(const TVector3D& model) {
        const TVector3D s = cam.GlobalPointToViewPoint(model.x, model.y, model.z);
        return Pixel(static_cast<int>(std::floor(s.x)), static_cast<int>(std::ceil(s.y)));
    }
    // Static, and drawing through CurrentGL, so that scene callbacks without captures can call it.
    // For x0 < x1 and y0 < y1 the corners run counter-clockwise seen from +z, in agreement with
    // the normal.
    static void Quad(double x0, double y0, double x1, double y1, double z) {
        GLApi& g = CurrentGL();
        g.Begin(GL_QUADS);
        const float n[3] = {0, 0, 1};
        g.Normal3fv(n);
        g.Vertex3d(x0, y0, z);
        g.Vertex3d(x1, y0, z);
        g.Vertex3d(x1, y1, z);
        g.Vertex3d(x0, y1, z);
        g.End();
    }

    // Declared first and so destroyed last, after the renderer and the GL interface that work on
    // it. The renderer is built from cam and gl and therefore has to follow both.
    std::unique_ptr<test::GLTestContext> ctx;
    OpenGLApi gl;
    TViewCamera cam;
    TViewRenderer renderer{cam, gl};
};

TEST_F(ViewRendererGLTest, FullFrameShowsTheContentOverTheBackground) {
    cam.FoneColor = {0, 0, 0.5f, 1};
    cam.FViewOptions.Mode = false;  // wireframe: colours as drawn
    renderer.ViewDrawProcedure = [](TViewOptions&) {
        CurrentGL().Color4f(1, 0, 0, 1);
        Quad(-20, -10, 20, 10, 0);
        // The second number is the triangle count, which the test expects to find again in the
        // renderer's info after the paint.
        return TViewInfo{1, 2};
    };
    renderer.Paint();
    EXPECT_EQ(PixelAt({0, 0, 0}), (TRGB{255, 0, 0}));
    EXPECT_EQ(PixelAt({15, 5, 0}), (TRGB{255, 0, 0}));
    // The point lies outside the quad, which ends at x = 20. A blue of 0.5 is 127.5 of 255 and is
    // stored as 128.
    EXPECT_EQ(PixelAt({30, 0, 0}), (TRGB{0, 0, 128}));
    EXPECT_EQ(PixelAt({0, 20, 0}), (TRGB{0, 0, 128}));
    EXPECT_EQ(renderer.vi.TrianglesCount, 2);
    // Shaded: lit from the eye, the face stays red.
    cam.FViewOptions.Mode = true;
    renderer.Paint();
    const TRGB lit = PixelAt({0, 0, 0});
    // Bounds instead of exact values, because shading scales the colour and may add a little to
    // the other channels.
    EXPECT_GT(lit[0], 200);
    EXPECT_LT(lit[1], 100);
}

TEST_F(ViewRendererGLTest, HiddenLinesDrawVisibleEdgesSolidAndHiddenEdgesStippled) {
    cam.FoneColor = {0, 0, 0, 1};
    cam.FViewOptions.Mode = false;
    cam.FViewOptions.HiddenLines = true;
    int passes = 0;
    // Called once a pass. Mode tells the callback which one it is: faces when set, edges when
    // clear.
    renderer.ViewDrawProcedure = [&](TViewOptions& vo) {
        ++passes;
        GLApi& g = CurrentGL();
        if (vo.Mode) {
            // Fill pass: a face in front hides the line behind it.
            g.Color4f(1, 1, 1, 1);
            Quad(-30, -30, 30, 30, 10);
        } else {
            g.Color4f(0, 1, 0, 1);
            g.Begin(GL_LINES);
            // With y = 0.5 the line runs through the middle of a pixel row, so rasterising cannot
            // move it to a neighbouring one. At z = 0 it lies below the face at z = 10 as seen
            // from the top.
            g.Vertex3d(-90, 0.5, 0);
            g.Vertex3d(90, 0.5, 0);
            g.End();
        }
        return TViewInfo{};
    };
    renderer.Paint();
    // One fill pass for the depths, then the edges twice: once for the visible parts and once for
    // the hidden ones.
    EXPECT_EQ(passes, 3);
    // The face itself is not shown.
    EXPECT_EQ(PixelAt({0, 20, 10}), (TRGB{0, 0, 0}));
    // Outside the face every pixel of the line is drawn.
    int solid = 0, hiddenLit = 0, hiddenDark = 0;
    // The 41 columns from -80 to -40 are clear of the face, which starts at x = -30. Adding 0.5
    // aims at pixel centres.
    for (int x = -80; x <= -40; ++x) solid += PixelAt({x + 0.5, 0.5, 0})[1] > 0 ? 1 : 0;
    for (int x = -20; x <= 20; ++x) (PixelAt({x + 0.5, 0.5, 0})[1] > 0 ? hiddenLit : hiddenDark)++;
    EXPECT_EQ(solid, 41);
    // Behind the face the line is dashed: some pixels lit, some not.
    EXPECT_GT(hiddenLit, 10);
    EXPECT_GT(hiddenDark, 3);
    // Silhouette alone: two passes, edges at the normal width.
    cam.FViewOptions.HiddenLines = false;
    cam.FViewOptions.Silhouette = true;
    passes = 0;
    renderer.Paint();
    EXPECT_EQ(passes, 2);
    // Without the hidden line pass nothing of the line may show through the face, not even dashes.
    EXPECT_EQ(PixelAt({0.5, 0.5, 0})[1], 0);
    EXPECT_FLOAT_EQ(cam.FViewOptions.LineWidthScaleFactor, 1.0f);
}

TEST_F(ViewRendererGLTest, DynamicPaintRestoresTheStoredFrameWithoutRedrawing) {
    cam.FViewOptions.Mode = false;
    int draws = 0;
    renderer.ViewDrawProcedure = [&](TViewOptions&) {
        ++draws;
        CurrentGL().Color4f(1, 0, 0, 1);
        Quad(-20, -10, 20, 10, 0);
        return TViewInfo{};
    };
    renderer.Paint();
    ASSERT_TRUE(renderer.FrameStoreReady());
    // Something else overwrites the framebuffer.
    gl.ClearColor(0, 0, 1, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    renderer.ViewDynamicPaint = [] {
        CurrentGL().Color4f(0, 1, 0, 1);
        Quad(40, 40, 60, 60, 0);
    };
    renderer.DynamicPaint();
    // Still the one draw of the first Paint: the red square checked next can only come from the
    // stored frame, since blue was cleared over it.
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(PixelAt({0, 0, 0}), (TRGB{255, 0, 0}));
    EXPECT_EQ(PixelAt({50, 50, 0}), (TRGB{0, 255, 0}));
    // Neither square covers this point. Black shows that the restore replaced the whole blue
    // frame, background included.
    EXPECT_EQ(PixelAt({-50, -50, 0}), (TRGB{0, 0, 0}));
}

// Closed solids are drawn with back faces culled and one-sided light unless a clip plane is on; the
// frame must be the one the whole two-sided drawing gives (a wrong winding shows the far side, a
// mirroring frame whose winding is not turned is lit as its back side).
TEST_F(ViewRendererGLTest, ClosedSolidsLookTheSameDrawnOutsideOnly) {
    TVOManager pool;
    pool.rms = {rmShaded};
    struct Row {
        // The name labels failures. The closed flag is what the prepared render mesh must report,
        // and it is false for shapes whose inside can be seen, which cannot be drawn from the
        // outside only.
        const char* name;
        std::unique_ptr<TP_3DGeometry> solid;
        bool closed;
    };
    std::vector<Row> rows;
    rows.push_back({"sphere", TPG_Sphere::Sphere({0, 0, 0}, 40, false), true});
    auto band = TPG_Sphere::Sphere({0, 0, 0}, 40, true);
    band->SetLatitude1(-0.6);
    band->SetLatitude2(0.9);
    rows.push_back({"solid band", std::move(band), true});
    rows.push_back({"box", TPG_Box::Slab({-30, -20, -25}, XAxis3F, ZAxis3F, 60, 40, 50, true), true});
    // Starting at x = 30 with length -60 covers the same box as the row above, but the negative
    // length mirrors it, so the winding has to be put right for the outside to show.
    rows.push_back(
        {"box of negative length", TPG_Box::Slab({30, -20, -25}, XAxis3F, ZAxis3F, -60, 40, 50, true), true});
    rows.push_back({"cone", TPG_Conic3D::Cone({0, 0, -40}, {0, 0, 40}, 35, 15, true), true});
    rows.push_back({"cylinder", TPG_Conic3D::Cone({-40, 0, 0}, {40, 0, 0}, 25, 25, true), true});
    rows.push_back({"pointed cone", TPG_Conic3D::Cone({0, -40, 0}, {0, 40, 0}, 30, 0, true), true});
    rows.push_back({"eccentric cone", TPG_Conic3D::ExcentricCone({0, 0, -30}, ZAxis3F, 30, 20, 60, 15, 5, true), true});
    rows.push_back({"open tube", TPG_Conic3D::Cone({0, -40, 0}, {0, 40, 0}, 30, 30, false), false});
    rows.push_back({"torus", TPG_Torus::Torus({0, 0, 0}, ZAxis3F, XAxis3F, 40, 12, TwoPi, false), true});
    rows.push_back(
        {"solid part of a torus", TPG_Torus::Torus({0, 0, 0}, ZAxis3F, XAxis3F, 40, 12, 1.5 * Pi, true), true});
    rows.push_back(
        {"open part of a torus", TPG_Torus::Torus({0, 0, 0}, ZAxis3F, XAxis3F, 40, 12, 1.5 * Pi, false), false});
    // Profiles: a rectangle wound clockwise about the extrusion, an upright one, a circle, a section
    // beside the Z axis and a circle about it. Open kinds lie across all three directions of view.
    const auto rect = TPG_Polyline::Polygon({{-30, -20, -25}, {-30, 20, -25}, {30, 20, -25}, {30, -20, -25}}, false);
    const auto circle = TPG_ConicCurve::Circle({0, 0, -30}, ZAxis3F, 30, false);
    const auto upright = TPG_Polyline::Polygon({{-30, -25, -20}, {30, -25, -20}, {30, -25, 20}, {-30, -25, 20}}, false);
    const auto section = TPG_Polyline::Polygon({{20, 0, -15}, {45, 0, -15}, {45, 0, 15}, {20, 0, 15}}, false);
    const auto ring = TPG_ConicCurve::Circle({35, 0, 0}, YAxis3F, 12, false);
    rows.push_back({"extruded rectangle",
                    TPG_ExtrudedElement::Create2(rect.get(), {0, 0, 0}, ZAxis3F, XAxis3F, 50, 0, 0, true), true});
    rows.push_back({"sheared extruded circle",
                    TPG_ExtrudedElement::Create2(circle.get(), {0, 0, 0}, ZAxis3F, XAxis3F, 60, 10, -5, true), true});
    rows.push_back({"extruded rectangle, no caps",
                    TPG_ExtrudedElement::Create2(upright.get(), {0, 0, 0}, YAxis3F, XAxis3F, 50, 0, 0, false), false});
    rows.push_back(
        {"revolved section", TPG_RevolvedElement::Create2(section.get(), {0, 0, 0}, ZAxis3F, TwoPi, false), true});
    rows.push_back({"solid part of a revolution",
                    TPG_RevolvedElement::Create2(section.get(), {0, 0, 0}, ZAxis3F, 1.5 * Pi, true), true});
    rows.push_back({"open part of a revolution",
                    TPG_RevolvedElement::Create2(section.get(), {0, 0, 0}, ZAxis3F, 1.5 * Pi, false), false});
    rows.push_back(
        {"revolved circle", TPG_RevolvedElement::Create2(ring.get(), {0, 0, 0}, ZAxis3F, TwoPi, true), true});
    cam.FoneColor = {0, 0, 0, 1};
    cam.FViewOptions.Mode = true;
    cam.AnimateRotation = false;
    bool reference = false;
    // Points at the solid of the current row, which the rows keep owning. The callback reads it at
    // each paint, so it has to be set before the first frame of a row.
    const TP_3DGeometry* drawn = nullptr;
    renderer.ViewDrawProcedure = [&](TViewOptions&) {
        GLApi& g = CurrentGL();
        // A clip plane that keeps everything forces the whole two-sided drawing.
        const double keep[4] = {0, 0, 0, 1};
        if (reference) {
            g.ClipPlane(GL_CLIP_PLANE0, keep);
            g.Enable(GL_CLIP_PLANE0);
        }
        g.Color4f(0.9f, 0.5f, 0.2f, 1);
        drawn->Draw(false, true, false, 0.01, false);
        // The plane is switched off within the callback, or it would still be on for the next
        // frame and turn the outside-only drawing into a second reference.
        if (reference) g.Disable(GL_CLIP_PLANE0);
        return TViewInfo{};
    };
    // Paints with the current value of reference and returns the frame as four bytes a pixel, 200
    // * 150 * 4 = 120000 in all.
    auto frame = [&] {
        renderer.Paint();
        std::vector<std::uint8_t> px(static_cast<std::size_t>(W) * H * 4);
        gl.ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    rows.push_back({"solid transition",
                    TPG_TransitionElement::Create1({-30, -25, -30}, XAxis3F, ZAxis3F, 60, 50, 40, 30, 60, 5, -5, true),
                    true});
    rows.push_back({"open transition",
                    TPG_TransitionElement::Create1({-30, -30, -25}, XAxis3F, YAxis3F, 60, 50, 40, 30, 60, 5, -5, false),
                    false});
    // Meshes of a cube of 60 (a left-handed frame for the mirrored one): closed when every side
    // meets one running the other way and the sides wind counter-clockwise seen from outside.
    auto cube = [](double sx, bool inwards, bool open) {
        auto m = std::make_unique<TPG_Mesh>();
        std::unique_ptr<TPG_MeshData> part = test::Cube();
        if (open) {
            // Six indexes are two triangles, one side of the cube. The counts have to be brought
            // up to date after the cut.
            part->Indexes.resize(part->Indexes.size() - 6);
            part->UpdateCounts();
        }
        m->AddMesh(std::move(part));
        if (inwards) m->InvertFaces();
        m->SetMeshMatrix(MatScaleAxes(IdentityMatrix, sx, 60, 60));
        // Moves the corner so that both frames cover -30 to 30: a scale of 60 runs up from -30, a
        // scale of -60 runs down from 30.
        m->SetOrigin({sx > 0 ? -30.0 : 30.0, -30, -30});
        m->Validate();
        // Comes last, since whether the sides match depends on the indexes, the winding and the
        // matrix set above.
        m->RecognizeTopology();
        return m;
    };
    rows.push_back({"closed mesh", cube(60, false, false), true});
    // The negative scale reverses the winding of a mesh that is still closed. The flag stays true,
    // so the drawing has to allow for the mirroring itself.
    rows.push_back({"mesh of a mirroring frame", cube(-60, false, false), true});
    // No side is missing here, but culling back faces would remove the sides turned to the viewer,
    // so this mesh must not count as closed.
    rows.push_back({"mesh wound inwards", cube(60, true, false), false});
    rows.push_back({"mesh with a side missing", cube(60, false, true), false});
    for (const Row& r : rows) {
        // The mesh has to be prepared before RenderMesh is read on the next line, and a null
        // result ends the test before that.
        ASSERT_NE(r.solid->PrepareRenderMesh(pool, 48, 0, 0, 0, false), nullptr) << r.name;
        EXPECT_EQ(r.solid->RenderMesh()->closed, r.closed) << r.name;
        drawn = r.solid.get();
        for (TViewOrientation o : {voIso, voBottom, voLeft}) {
            SCOPED_TRACE(std::string(r.name) + ", orientation " + std::to_string(static_cast<int>(o)));
            cam.RotateToOrientation(o, 0, 0);
            // The same range for every solid, wide enough for the torus, which reaches 40 + 12 =
            // 52 from the centre. Both frames of a comparison use this one camera.
            cam.FitRange({-60, -60, -60, 60, 60, 60}, true);
            reference = true;
            const std::vector<std::uint8_t> whole = frame();
            reference = false;
            const std::vector<std::uint8_t> outside = frame();
            int lit = 0, differ = 0;
            for (std::size_t i = 0; i < whole.size(); i += 4) {
                // The background is black and the solid's colour has red in it, so a red value
                // above zero marks a pixel of the solid.
                lit += whole[i] > 0 ? 1 : 0;
                int d = 0;
                // The largest difference over red, green and blue; alpha is left out. A difference
                // of up to 2 of 255 counts as equal.
                for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(whole[i + c] - outside[i + c]));
                differ += d > 2 ? 1 : 0;
            }
            // At least 1501 of the 30000 pixels must be lit; otherwise two empty frames would
            // agree and prove nothing.
            EXPECT_GT(lit, W * H / 20) << "the solid fills part of the frame";
            // Half a percent of the lit pixels, rounded down, may differ, as along outlines: 15
            // for a solid of 3000 pixels.
            EXPECT_LE(differ, lit / 200) << "pixels that differ of " << lit;
        }
    }
}

// Two named squares: 1 (far, z = 0) and 2 (near, z = 20), overlapping on x 0..20.
class ViewPickGLTest : public ViewRendererGLTest {
protected:
    void SetUp() override {
        ViewRendererGLTest::SetUp();
        renderer.ViewDrawProcedure = [](TViewOptions& vo) {
            GLApi& g = CurrentGL();
            // Names are given only in the passes that pick or construct; an ordinary paint draws
            // the same squares without them.
            const bool names = vo.SelectionMode || vo.ConstructionMode;
            auto named = [&](std::uint64_t ref, double x0, double x1, double z) {
                if (names) {
                    // A 64-bit reference is split over two name entries, the high half first.
                    // LoadName replaces the top entry and so needs one on the stack already;
                    // PopName below removes only the low half and leaves that entry for the next
                    // square.
                    g.LoadName(static_cast<GLuint>(ref >> 32));
                    g.PushName(static_cast<GLuint>(ref & 0xFFFFFFFFu));
                }
                Quad(x0, -10, x1, 10, z);
                if (names) g.PopName();
            };
            // This reference has bits in both halves, 1 and 1, so losing or swapping a half would
            // show. The near square's reference, 2, has a high half of 0.
            named(0x100000001ull, -40, 20, 0);
            named(2, 0, 60, 20);
            return TViewInfo{};
        };
        renderer.Paint();
    }
    // Taking z = 0 also serves for the near square at z = 20, because height does not shift a
    // point in a parallel view from the top.
    TVector3D Px(double x, double y) const { return cam.GlobalPointToViewPoint(x, y, 0); }
};

TEST_F(ViewPickGLTest, AClickPicksTheNearestElementUnderThePixel) {
    struct Row {
        const char* name;
        double x;
        std::uintptr_t expect;
    };
    // At x = 10 both squares lie under the pixel, and the one at z = 20 must win although it is
    // drawn second; x = -30 and x = 50 meet one square each.
    const Row rows[] = {{"far only", -30, 0x100000001ull}, {"overlap", 10, 2}, {"near only", 50, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TVector3D p = Px(r.x, 0);
        const TSelectionBuffer hits = renderer.SimpleSelect(static_cast<int>(p.x), static_cast<int>(p.y), false);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].EAddr, r.expect);
        EXPECT_GT(hits[0].EDepth, 0.0f);
        EXPECT_LT(hits[0].EDepth, 1.0f);
    }
    const TVector3D empty = Px(-80, 50);
    EXPECT_TRUE(renderer.SimpleSelect(static_cast<int>(empty.x), static_cast<int>(empty.y), false).empty());
}

TEST_F(ViewPickGLTest, ARegionPicksEveryElementAndLeavesTheCameraAsItWas) {
    // Copies taken before the pick, which needs its own projection for the region and must put the
    // camera's back.
    const TMatrix4x4D proj = cam.FProjMatrix, mv = cam.FModelViewMatrix;
    const TFrustumVolume frustum = cam.FViewOptions.Frustum;
    const TVector3D c = Px(10, 0);
    const TSelectionBuffer both =
        renderer.MultiSelect(static_cast<int>(c.x), static_cast<int>(c.y), 100, 40, 10, false);
    ASSERT_EQ(both.size(), 2u);
    // The hits come in the order of drawing, the far square first, not sorted by depth.
    EXPECT_EQ(both[0].EAddr, 0x100000001ull);
    EXPECT_EQ(both[1].EAddr, 2u);
    EXPECT_EQ(cam.FProjMatrix, proj);
    EXPECT_EQ(cam.FModelViewMatrix, mv);
    EXPECT_EQ(cam.FViewOptions.Frustum, frustum);
    EXPECT_FALSE(cam.FViewOptions.SelectionMode);
    // A fence over the far square's own part only.
    const TVector3D f = Px(-30, 0);
    // The window's centre is 30 pixels left of the near square's edge at x = 0, so a window of
    // size 10 cannot reach it.
    const TSelectionBuffer one = renderer.MultiSelect(static_cast<int>(f.x), static_cast<int>(f.y), 10, 10, 10, true);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].EAddr, 0x100000001ull);
    // More hits than room: nothing rather than a part.
    EXPECT_TRUE(renderer.MultiSelect(static_cast<int>(c.x), static_cast<int>(c.y), 100, 40, 1, false).empty());
    EXPECT_TRUE(renderer.MultiSelect(static_cast<int>(c.x), static_cast<int>(c.y), 100, 40, 0, false).empty());
}

TEST_F(ViewRendererGLTest, ClipVolumeHidesWhatLiesOutside) {
    cam.FViewOptions.Mode = false;
    TClipVolume clip;
    clip.SetDataFromRange({-50, -50, -50, 0, 50, 50}, false);
    renderer.ViewDrawProcedure = [&](TViewOptions&) {
        renderer.SetClipping(clip.Data().Planes, true);
        CurrentGL().Color4f(1, 1, 0, 1);
        Quad(-40, -10, 40, 10, 0);
        // Clipping is switched off before the callback returns, so what the renderer draws
        // afterwards is not cut by the volume.
        renderer.SetClipping(clip.Data().Planes, false);
        return TViewInfo{};
    };
    renderer.Paint();
    // The volume ends at x = 0: of the quad from -40 to 40 the left half stays and the right half
    // shows background.
    EXPECT_EQ(PixelAt({-20, 0, 0}), (TRGB{255, 255, 0}));
    EXPECT_EQ(PixelAt({20, 0, 0}), (TRGB{0, 0, 0}));
}

TEST_F(ViewRendererGLTest, NavigationCubeIsPickedByItsPartsSeenFromTheTop) {
    cam.FViewOptions.ShowAxes = true;
    renderer.Paint();
    // Corner 0: the cube's centre 50 pixels from the left and 60 from the bottom, 50 pixels wide.
    struct Row {
        int x, yUp;
        std::int32_t name;
    };
    // The digits of a name stand for x, y and z, with 1 for the low side, 2 for the middle and 3
    // for the high side. A click at 28 is 22 left of the centre, still inside the half width of
    // 25, and gives 123, the top left edge. The last four points lie 35 pixels from the centre,
    // beyond the square, and give the side faces, such as 322.
    const Row rows[] = {{50, 60, 223}, {28, 60, 123}, {72, 60, 323}, {50, 82, 233}, {28, 38, 113},
                        {85, 60, 322}, {15, 60, 122}, {50, 25, 212}, {50, 95, 232}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Reset for each row so that a name left by the row before cannot pass for a hit.
        cam.anz = -1;
        renderer.PickNaviCube(r.x, H - r.yUp, 2, 2);
        EXPECT_EQ(cam.anz, r.name);
    }
    // Outside the cube the name is left as it was.
    cam.anz = 77;
    renderer.PickNaviCube(150, 40, 2, 2);
    EXPECT_EQ(cam.anz, 77);
}

TEST_F(ViewRendererGLTest, NavigationCubeShowsTheLetterOfTheFaceTurnedToTheViewer) {
    cam.FViewOptions.ShowAxes = true;
    // The frame is painted straight after the turn and has to show the final orientation, not a
    // step on the way.
    cam.AnimateRotation = false;
    renderer.ViewDrawProcedure = [](TViewOptions&) { return TViewInfo{}; };
    // A letter's pixels are its axis colour at full strength; the faces are faint.
    auto strong = [](const TRGB& c, int axis) {
        for (int i = 0; i < 3; ++i)
            if (i == axis ? c[i] < 150 : c[i] > 80) return false;
        return true;
    };
    struct Row {
        const char* name;
        TViewOrientation o;
        int axis;
        bool minus;
    };
    const Row rows[] = {{"top", voTop, 2, false},   {"bottom", voBottom, 2, true}, {"front", voFront, 1, true},
                        {"back", voBack, 1, false}, {"right", voRight, 0, false},  {"left", voLeft, 0, true}};
    // The face shown covers the cube's square: centre 50 pixels from the left and 60 from the
    // bottom, 50 pixels wide; its inside, clear of the tripod on its edges, is searched.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        cam.RotateToOrientation(r.o, 0, 0);
        renderer.Paint();
        // Counts strong pixels for each axis over 41 by 41 pixels about the cube's centre, 20 to
        // each side of it and so 5 short of the square's edges.
        int count[3] = {};
        for (int y = H - 80; y <= H - 40; ++y)
            for (int x = 30; x <= 70; ++x)
                for (int a = 0; a < 3; ++a) count[a] += strong(Pixel(x, y), a) ? 1 : 0;
        for (int a = 0; a < 3; ++a) {
            if (a == r.axis) {
                EXPECT_GT(count[a], 60);
            } else {
                EXPECT_EQ(count[a], 0) << "axis " << a;
            }
        }
        // The minus bar reads before the letter: a quarter across, half way up.
        EXPECT_EQ(strong(Pixel(37, H - 60), r.axis), r.minus);
        // The same column 12 pixels higher must be blank in every view, which shows that the pixel
        // below belongs to a bar and not to an upright stroke.
        EXPECT_FALSE(strong(Pixel(37, H - 72), r.axis));
    }
}

TEST_F(ViewRendererGLTest, GridPointsAreDrawnOnlyWhenTwentyPixelsApart) {
    cam.FViewOptions.Mode = false;
    cam.FViewOptions.ShowGrid = true;
    cam.GridColor = {1, 1, 1, 1};
    cam.dx = cam.dy = 0.5;  // grid points at pixel centres
    cam.UpdateView();
    renderer.ViewDrawProcedure = [](TViewOptions&) { return TViewInfo{}; };
    // At one unit a pixel the points would be 10 pixels apart, under the limit, so none is drawn.
    // The 20 set further down just meets it.
    cam.grid_size = 10;
    renderer.Paint();
    EXPECT_EQ(PixelAt({40, 40, 0}), (TRGB{0, 0, 0}));
    cam.grid_size = 20;
    renderer.Paint();
    EXPECT_EQ(PixelAt({40, 40, 0}), (TRGB{255, 255, 255}));
    EXPECT_EQ(PixelAt({-60, 20, 0}), (TRGB{255, 255, 255}));
    // Not a multiple of 20 in either direction, so it falls between the grid points.
    EXPECT_EQ(PixelAt({30, 30, 0}), (TRGB{0, 0, 0}));
    // The dynamic grid at one unit a pixel: the spacing grows 1, 5, 10, 50.
    cam.grid_size = 1;
    cam.dyn_grid = true;
    renderer.Paint();
    // Spacings of 1, 5 and 10 units are all under 20 pixels here, so the grid settles on 50: (50,
    // 50) is a point of it and (40, 40) no longer is.
    EXPECT_EQ(PixelAt({50, 50, 0}), (TRGB{255, 255, 255}));
    EXPECT_EQ(PixelAt({40, 40, 0}), (TRGB{0, 0, 0}));
    // Seen edge-on the top grid is not drawn.
    cam.AnimateRotation = false;
    cam.RotateToOrientation(voFront, 0, 0);
    renderer.Paint();
    int lit = 0;
    // From the front the grid's plane shrinks to a line at half height, so that row is sampled for
    // stray points.
    for (int x = 0; x < W; x += 5) lit += Pixel(x, H / 2)[0] > 0 ? 1 : 0;
    EXPECT_EQ(lit, 0);
}

}  // namespace
}  // namespace cvp
