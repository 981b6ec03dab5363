// The warm-up frame of a view's settings off screen, and views of a factory, whose first frames
// wait for it, drawing as before (Xvfb, Mesa llvmpipe).
#include "engine/views/ViewWarmUp.h"
#include "engine/views/FormViewPort.h"

#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>
#include <QMainWindow>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace cvp {
namespace {

using TRGB = std::array<int, 3>;

TRGB At(const TViewWarmUp& w, int x, int y) {
    const std::uint8_t* p = w.Pixels().data() + (static_cast<std::size_t>(y) * w.Width() + x) * 4;
    return {p[0], p[1], p[2]};
}

bool Background(const TRGB& c) { return c == TRGB{0, 0, 0}; }

struct TModeCase {
    const char* Name;
    bool Shaded;
};

class ViewWarmUpTest : public ::testing::TestWithParam<TModeCase> {};

TEST_P(ViewWarmUpTest, DrawsTheViewsFrameOffScreen) {
    test::ViewTestApp();
    ASSERT_TRUE(TViewWarmUp::Possible());
    TViewCamera camera;
    camera.Resize({0, 0, 320, 260}, 320, 260);
    camera.FViewOptions.Mode = GetParam().Shaded;
    camera.FViewOptions.ShowAxes = true;
    TViewWarmUp warmUp(camera, 1, ViewSurfaceFormat(true), true);
    ASSERT_TRUE(warmUp.Wait());
    ASSERT_EQ(warmUp.Width(), 320);
    ASSERT_EQ(warmUp.Height(), 260);
    // The sample about the target: a square outline 40 pixels out, a filled square inside it.
    const int cx = 160, cy = 130;
    EXPECT_FALSE(Background(At(warmUp, cx + 40, cy)));
    EXPECT_FALSE(Background(At(warmUp, cx, cy)));
    EXPECT_TRUE(Background(At(warmUp, cx + 80, cy)));
    EXPECT_TRUE(Background(At(warmUp, cx, cy + 100)));
    // The overlays: the navigation cube's red axis line.
    bool red = false;
    for (int y = 0; y < warmUp.Height() && !red; ++y)
        for (int x = 0; x < warmUp.Width() && !red; ++x) {
            const TRGB c = At(warmUp, x, y);
            red = c[0] > 200 && c[1] < 60 && c[2] < 60;
        }
    EXPECT_TRUE(red);
}

INSTANTIATE_TEST_SUITE_P(Modes, ViewWarmUpTest,
                         ::testing::Values(TModeCase{"Shaded", true}, TModeCase{"Wireframe", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

void RedSquare(TViewPortForm& v) {
    v.Camera().FViewOptions.Mode = false;
    v.Camera().FViewOptions.ShowAxes = false;
    v.SetDrawProcedure([](TViewOptions&) {
        GLApi& g = CurrentGL();
        g.Color4f(1, 0, 0, 1);
        g.Begin(GL_QUADS);
        g.Vertex3d(-20, -20, 0);
        g.Vertex3d(20, -20, 0);
        g.Vertex3d(20, 20, 0);
        g.Vertex3d(-20, 20, 0);
        g.End();
        return TViewInfo{1, 2};
    });
}

// Shows v (docked or a window of its own) until its area is initialised and its window exposed.
bool ShowDrawn(TViewPortForm& v) {
    v.show();
    auto ready = [&v] {
        QWindow* w = v.window()->windowHandle();
        return v.IsReady() && w && w->isExposed();
    };
    test::WaitFor(
        [&ready] {
            QApplication::processEvents();
            return ready();
        },
        test::ReadinessBound(), 5);
    QApplication::processEvents();
    return ready();
}

// The square fitted and drawn: the colour at the view's centre.
TRGB Centre(TViewPortForm& v) {
    v.Camera().FitRange({-20, -20, 0, 20, 20, 1}, false);
    QApplication::processEvents();
    return v.ReadPixel(v.Camera().FViewport[2] / 2, v.Camera().FViewport[3] / 2);
}

// The views of a factory: the first one sized starts the warm-up; closing a view while it runs,
// floating and docking another after it, the views still draw.
TEST(ViewWarmUpFactoryTest, ViewsDrawWhileAndAfterTheWarmUpRunsClosedFloatedOrDocked) {
    test::ViewTestApp();
    std::string err;
    bool ms = false;
    ASSERT_TRUE(SetupGLPixelFormat(ms, err)) << err;
    QMainWindow dock;
    dock.resize(700, 400);
    auto* panel = new QWidget(&dock);
    dock.setCentralWidget(panel);
    dock.show();
    TViewPortFactory factory(ms, panel);
    std::unique_ptr<IView> first = factory.CreateView(TViewKind::View3D, 1);
    std::unique_ptr<IView> second = factory.CreateView(TViewKind::View3D, 2);
    auto* a = dynamic_cast<TViewPortForm*>(first.get());
    auto* b = dynamic_cast<TViewPortForm*>(second.get());
    ASSERT_TRUE(a && b);
    RedSquare(*a);
    RedSquare(*b);
    a->resize(300, 300);
    b->setGeometry(320, 0, 300, 300);
    // Sized with the updates held (as a window that waits for its drawing holds them), closed as
    // soon as they are back, the warm-up it started mostly still running. (A GL view deleted while
    // its top-level's updates are held can leave Qt's repaint manager a dangling widget.)
    panel->setUpdatesEnabled(false);
    ASSERT_TRUE(ShowDrawn(*a));
    EXPECT_TRUE(factory.WarmUp().Started());
    panel->setUpdatesEnabled(true);
    first.reset();
    ASSERT_TRUE(ShowDrawn(*b));
    EXPECT_EQ(Centre(*b), (TRGB{255, 0, 0}));
    // The warm-up drew into a framebuffer of the views' kind: a program compiled for other
    // samples is no program of a view's frame.
    EXPECT_GT(b->FramebufferSamples(), 0);
    EXPECT_EQ(factory.WarmUp().Samples(), b->FramebufferSamples());
    // Floated: a window of its own with new framebuffers.
    b->setParent(nullptr);
    b->resize(260, 220);
    ASSERT_TRUE(ShowDrawn(*b));
    EXPECT_EQ(Centre(*b), (TRGB{255, 0, 0}));
    // Docked again.
    b->setParent(panel);
    b->setGeometry(0, 0, 300, 300);
    ASSERT_TRUE(ShowDrawn(*b));
    EXPECT_EQ(Centre(*b), (TRGB{255, 0, 0}));
}

// A view that draws as soon as it is sized starts none: its first frame compiles what it needs.
TEST(ViewWarmUpFactoryTest, AViewShownWithItsUpdatesStartsNone) {
    test::ViewTestApp();
    std::string err;
    bool ms = false;
    ASSERT_TRUE(SetupGLPixelFormat(ms, err)) << err;
    TViewPortFactory factory(ms);
    std::unique_ptr<IView> view = factory.CreateView(TViewKind::View3D, 1);
    auto* v = dynamic_cast<TViewPortForm*>(view.get());
    ASSERT_TRUE(v);
    RedSquare(*v);
    v->resize(300, 300);
    ASSERT_TRUE(ShowDrawn(*v));
    EXPECT_FALSE(factory.WarmUp().Started());
    EXPECT_EQ(Centre(*v), (TRGB{255, 0, 0}));
}

}  // namespace
}  // namespace cvp
