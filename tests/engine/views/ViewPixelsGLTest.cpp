// Pixels of a view window against the model: what is drawn where, what a pick and a depth read
// find there, and the sizes of exports. Built twice: on a plain screen and with QT_SCALE_FACTOR
// (CVP_VIEW_SCALE), where a client pixel is several device pixels.
#include "engine/views/FormViewPort.h"

#include "support/TempDir.h"
#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace cvp {
namespace {

#ifdef CVP_VIEW_SCALE
constexpr double Scale = CVP_VIEW_SCALE;
#else
constexpr double Scale = 1;
#endif

using TRGB = std::array<int, 3>;
constexpr TRGB Red{255, 0, 0}, Black{0, 0, 0}, White{255, 255, 255};
constexpr GLuint QuadName = 42;

QApplication& App() {
    if (Scale != 1) qputenv("QT_SCALE_FACTOR", QByteArray::number(Scale));
    return test::ViewTestApp();
}

// A red quad from (-20, -10) to (20, 10), tilted so that its depth follows z = x / 2, named
// QuadName in a pick.
TViewInfo DrawQuad(TViewOptions& vo) {
    GLApi& g = CurrentGL();
    if (vo.SelectionMode) {
        g.LoadName(0);
        g.PushName(QuadName);
    }
    g.Color4f(1, 0, 0, 1);
    g.Begin(GL_QUADS);
    g.Vertex3d(-20, -10, -10);
    g.Vertex3d(20, -10, 10);
    g.Vertex3d(20, 10, 10);
    g.Vertex3d(-20, 10, -10);
    g.End();
    if (vo.SelectionMode) g.PopName();
    return {1, 2};
}

// A red triangle whose long edge runs slanted across the pixels, from (30, -20) to (-30, 25).
TViewInfo DrawSlantedTriangle(TViewOptions&) {
    GLApi& g = CurrentGL();
    g.Color4f(1, 0, 0, 1);
    g.Begin(GL_TRIANGLES);
    g.Vertex3d(-30, -20, 0);
    g.Vertex3d(30, -20, 0);
    g.Vertex3d(-30, 25, 0);
    g.End();
    return {1, 1};
}

// The pixels of an image neither of the background nor of the red drawn: partly covered ones.
int PartlyCovered(const QImage& image) {
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int r = qRed(img.pixel(x, y));
            n += r > 0 && r < 255 ? 1 : 0;
        }
    return n;
}

// A shown 3D view window of 320 x 260 client pixels, seen from the top at one model unit a
// client pixel about the origin.
std::unique_ptr<TViewPortForm> QuadView(bool multisample) {
    auto v = std::make_unique<TViewPortForm>(TViewKind::View3D, 1, multisample);
    v->Camera().FViewOptions.Mode = false;
    v->Camera().FViewOptions.ShowAxes = false;
    v->Camera().FViewOptions.Multisampling = multisample;
    v->SetDrawProcedure(DrawQuad);
    v->resize(320, 260);
    if (!test::ShowUntilDrawn(*v)) return nullptr;
    test::OneUnitAPixel(*v);
    return v;
}

class ViewPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        std::string err;
        ASSERT_TRUE(SetupGLPixelFormat(ms, err)) << err;
        view = QuadView(false);
        ASSERT_NE(view, nullptr);
        ASSERT_DOUBLE_EQ(view->GLArea().devicePixelRatioF(), Scale);
    }
    // The client pixel of a model point.
    std::int32_t X(double x, double y) const {
        return static_cast<std::int32_t>(view->GlobalPointToViewPoint({x, y, 0}).x);
    }
    std::int32_t Y(double x, double y) const {
        return static_cast<std::int32_t>(view->GlobalPointToViewPoint({x, y, 0}).y);
    }

    bool ms = false;
    std::unique_ptr<TViewPortForm> view;
};

// What a pick at a client pixel finds is what is drawn there, over the whole view (not only the
// corner a viewport of client pixels would cover) and after the stored frame is put back.
TEST_F(ViewPixelsTest, APickAtAPixelFindsWhatIsDrawnThere) {
    struct Row {
        const char* name;
        double x, y;
        bool inside;
    };
    const Row rows[] = {
        {"centre", 0, 0, true},        {"upper right corner", 18, 8, true}, {"lower left corner", -18, -8, true},
        {"right of it", 26, 0, false}, {"above it", 0, 16, false},          {"far upper right", 120, 100, false}};
    for (const bool dynamic : {false, true}) {
        if (dynamic) view->DynamicPaint();
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (dynamic ? ", stored frame" : ""));
            EXPECT_EQ(view->ReadPixel(X(r.x, r.y), Y(r.x, r.y)), r.inside ? Red : Black);
            const TSelectionBuffer hits = view->SimpleSelect(X(r.x, r.y), Y(r.x, r.y), false);
            ASSERT_EQ(hits.size(), r.inside ? 1u : 0u);
            if (r.inside) {
                EXPECT_EQ(hits[0].EAddr, QuadName);
            }
        }
    }
}

// The depth under a pixel gives the model point on the drawn surface, the same whether or not the
// window's framebuffer has samples.
TEST_F(ViewPixelsTest, DepthUnderAPixelWithAndWithoutSamples) {
    ASSERT_TRUE(ms);
    std::unique_ptr<TViewPortForm> sampled = QuadView(true);
    ASSERT_NE(sampled, nullptr);
    ASSERT_GT(sampled->FramebufferSamples(), 0);
    ASSERT_EQ(view->FramebufferSamples(), 0);
    const double upp = view->Camera().UnitsPerPixel;
    for (const TVector2D at : {TVector2D{10, 0}, TVector2D{-15, 5}, TVector2D{4, -8}}) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        const std::int32_t x = X(at.x, at.y), y = Y(at.x, at.y);
        const TVector3D plain = view->Camera().ViewPointToGlobalPoint(x, y, 0, true);
        const TVector3D multi = sampled->Camera().ViewPointToGlobalPoint(x, y, 0, true);
        EXPECT_NEAR(plain.z, plain.x / 2, upp);
        EXPECT_NEAR(multi.x, plain.x, 1e-9);
        EXPECT_NEAR(multi.y, plain.y, 1e-9);
        EXPECT_NEAR(multi.z, plain.z, upp);
    }
    // Nothing drawn there: the working depth point's plane (z = 3) stands in.
    sampled->Camera().SetDepth({0, 0, 3});
    EXPECT_NEAR(sampled->Camera().ViewPointToGlobalPoint(X(100, 100), Y(100, 100), 0, true).z, 3, 1e-4);
}

// A view with samples smooths the edges it draws, in its full frame and in its stored frame put
// back, and making its resolve ready ahead changes nothing shown; a view without samples does not
// smooth them.
TEST_F(ViewPixelsTest, EdgesAreSmoothedWithSamplesOnly) {
    ASSERT_TRUE(ms);
    for (const bool samples : {true, false}) {
        SCOPED_TRACE(samples ? "with samples" : "without samples");
        std::unique_ptr<TViewPortForm> v = QuadView(samples);
        ASSERT_NE(v, nullptr);
        v->SetDrawProcedure(DrawSlantedTriangle);
        v->Paint();
        const QImage full = v->GLArea().grabFramebuffer();
        EXPECT_EQ(qRed(full.pixel(full.width() / 2, full.height() / 2)), 255);
        const int partly = PartlyCovered(full);
        if (samples)
            EXPECT_GT(partly, 20);
        else
            EXPECT_EQ(partly, 0);
        v->PrepareHeldContents();
        EXPECT_EQ(v->GLArea().grabFramebuffer(), full);
        v->DynamicPaint();
        EXPECT_EQ(v->GLArea().grabFramebuffer(), full);
    }
}

// Exports are as large as asked, whatever the screen's pixel density, and hold the whole view.
TEST_F(ViewPixelsTest, ExportSizesAreThoseAskedFor) {
    const TViewBitmap bmp = view->MakeBitmapImage(640, false, true, {}, {}, false, false);
    ASSERT_FALSE(bmp.Empty());
    EXPECT_EQ(bmp.Width, 640);
    EXPECT_EQ(bmp.Height, std::lround(640 / view->Camera().FViewOptions.Aspect));
    auto pixel = [&](std::int32_t x, std::int32_t y) {
        const std::uint8_t* p = &bmp.Pixels[(static_cast<std::size_t>(y) * bmp.Width + x) * 4];
        return TRGB{p[0], p[1], p[2]};
    };
    // Two image pixels a client pixel: the quad's corner (18, 8) lies 2 x (18, -8) from the centre.
    const std::int32_t cx = bmp.Width / 2, cy = bmp.Height / 2;
    EXPECT_EQ(pixel(cx, cy), Red);
    EXPECT_EQ(pixel(cx + 36, cy - 16), Red);
    // A black background comes out white.
    EXPECT_EQ(pixel(cx + 52, cy), White);
    EXPECT_EQ(pixel(4, 4), White);

    test::TempDir dir;
    const auto path = dir.Path() / "page.svg";
    ASSERT_TRUE(view->CreateGriphicsFile("view", "CvP", path.string(), gfSVG, {}, {0, 0, 300, 200}, {0, 0, 300, 200}, 1,
                                         false, false, false));
    std::ifstream in(path);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t w = svg.find("width=\""), h = svg.find("height=\"");
    ASSERT_NE(w, std::string::npos);
    ASSERT_NE(h, std::string::npos);
    EXPECT_EQ(std::atoi(svg.c_str() + w + 7), 300);
    EXPECT_EQ(std::atoi(svg.c_str() + h + 8), 200);
}

}  // namespace
}  // namespace cvp
