// One element of each solid kind drawn through its own Draw on a real software context: the
// body covers the middle of the view, lit from the front, and leaves the corners empty.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "engine/elements/PLBSplineSurface.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLExtrudedElement.h"
#include "engine/elements/PLPrism.h"
#include "engine/elements/PLRectell.h"
#include "engine/elements/PLRevolvedElement.h"
#include "engine/elements/PLShape.h"
#include "engine/elements/PLRectPyramid.h"
#include "engine/elements/PLSlab.h"
#include "engine/elements/PLSphere.h"
#include "engine/elements/PLTorus.h"
#include "engine/elements/PLTransitionElement.h"
#include "tests/engine/elements/MeshElementFixture.h"
#include "platform/gl/OpenGLApi.h"
#include "tests/platform/gl/GLTestContext.h"

namespace cvp {
namespace {

// Renders solids into a 48 by 48 pixel software context under an orthographic view of 6 by 6
// units, so one unit covers 8 pixels, and judges them by reading pixels back. The first test walks
// a table of factories: an element is built, given its render mesh from a shared pool, drawn
// shaded and sampled at a body point and two corners. The second draws a clip box and counts
// yellow pixels. The context must exist before GL is used, and the scope links the GL object to
// Draw, which takes no such argument.
constexpr int W = 48, H = 48;

TEST(SolidElementsGL, OneOfEachKindDrawsLit) {
    test::GLTestContext ctx(W, H);
    ASSERT_TRUE(ctx.Valid()) << ctx.Error();
    OpenGLApi gl;
    GLScope scope(gl);
    TVOManager pool;
    pool.rms = {rmWireframe, rmShaded};
    TRenderSettings rs;
    rs.Aspects = 1;
    rs.Scale = 1;
    rs.GeometryTolerance = 0.01f;
    rs.DrawType = dtViewing;
    TViewOptions vo;
    vo.Mode = true;  // shaded

    // Four rows of four control points spread evenly from -2 to 2 (-2, -0.67, 0.67, 2), with the
    // two middle rows raised by 0.5. The factory below captures the net by reference, so it has to
    // outlive the loop over the rows.
    TVector3DArray2 net(4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            net[r].push_back({-2 + 4.0 * r / 3, -2 + 4.0 * c / 3, (r == 1 || r == 2) ? 0.5 : 0});
    struct Row {
        const char* name;
        std::function<std::unique_ptr<TPLElement>()> make;
        // Not the origin for hollow bodies: the torus tube runs from 0.9 to 2.1 and is sampled at
        // 1.5, while the ring and the revolution run from 0.5 to 2 and are sampled at 1.2.
        double x, y;  // a point of the body
    };
    const Row rows[] = {
        {"sphere",
         [] {
             return TPLSphere::Sphere({0, 0, 0}, 2, true);
         },
         0, 0},
        {"slab",
         [] {
             return TPLSlab::SlabC({0, 0, 0}, XAxis3F, ZAxis3F, 2, 2, 2, true);
         },
         0, 0},
        {"cone",
         [] {
             return TPLConicElement::Cone({0, 0, -1}, {0, 0, 1}, 1.5, 0.5, true);
         },
         0, 0},
        {"torus",
         [] {
             return TPLTorus::Torus({0, 0, 0}, ZAxis3F, XAxis3F, 1.5, 0.6, 360, true);
         },
         1.5, 0},
        {"pyramid",
         [] {
             return TPLRectPyramid::Create1({-1.5, -1.5, -1}, ZAxis3F, XAxis3F, 3, 3, 1, 1, 2, 0, 0, true);
         },
         0, 0},
        {"spline surface", [&net] { return TPLBSplineSurface::BSpline(net, 4, 4, false); }, 0, 0},
        {"extrusion",
         [] {
             return TPLExtrudedElement::Create2(
                 TPLShape::Rectangle({-1.5, -1.5, -1}, XAxis3F, YAxis3F, 3, 3, TFillType::None), {-1.5, -1.5, -1},
                 ZAxis3F, XAxis3F, 2, 0, 0, true);
         },
         0, 0},
        {"prism",
         [] {
             return TPLPrism::Create1(2, 2, {0, 0, -1}, 6, ZAxis3F, XAxis3F, true, true);
         },
         0, 0},
        {"revolution",
         [] {
             return TPLRevolvedElement::Create2(
                 TPLShape::Rectangle({0.5, 0, -1}, ZAxis3F, XAxis3F, 2, 1.5, TFillType::None), {0, 0, 0}, ZAxis3F,
                 TwoPi, true);
         },
         1.2, 0},
        {"ring",
         [] {
             return TPLRectell::Create1(0.5, 2, 2, 360, {0, 0, -1}, ZAxis3F, XAxis3F, true);
         },
         1.2, 0},
        {"transition",
         [] {
             return TPLTransitionElement::Create1({-1.5, -1.5, -1}, ZAxis3F, XAxis3F, 3, 3, 2, 2, 2, 0, 0, true);
         },
         0, 0},
        {"mesh",
         [] {
             auto m = test::CubeMeshElement(true);
             m->Mesh()->SetOrigin({-1.5, -1.5, -1.5});
             TMatrix4x4D three = IdentityMatrix;
             // Entries 0, 5 and 10 are the diagonal of the 4x4 matrix, so this scales by 3 along
             // each axis.
             three[0] = three[5] = three[10] = 3;
             m->SetMeshMatrix(three);
             return m;
         },
         0, 0},
    };
    // Maps view units to a pixel: 0 gives (0 + 3) / 6 * 48 = 24, 1.5 gives 36, and the corner
    // values -2.9 and 2.9 give pixels 0 and 47. The projection set in the loop must keep its
    // limits of -3 and 3 for this to hold.
    auto redAt = [&](double x, double y) {
        std::array<std::uint8_t, 4> p{};
        gl.ReadPixels(static_cast<int>((x + 3) / 6 * W), static_cast<int>((y + 3) / 6 * H), 1, 1, GL_RGBA,
                      GL_UNSIGNED_BYTE, p.data());
        return static_cast<int>(p[0]);
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<TPLElement> e = r.make();
        e->SetColorValue({1, 1, 1, 1});
        e->PrepareRenderMesh(pool);
        // View, matrices and clear are set again for each row, so no row depends on the GL state
        // or picture left by the one before.
        gl.Viewport(0, 0, W, H);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(-3, 3, -3, 3, -10, 10);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Enable(GL_DEPTH_TEST);
        gl.Enable(GL_LIGHTING);
        // Light 0 keeps its OpenGL default, a white directional light shining along -Z in eye
        // space. With an identity model view, surfaces facing +Z are the bright ones.
        gl.Enable(GL_LIGHT0);
        e->Draw(rs, vo, false, false);
        gl.Disable(GL_LIGHTING);
        gl.Finish();
        EXPECT_GT(redAt(r.x, r.y), 120) << "the body is lit from the front";
        // The clear colour has no red, so exactly 0 means the body did not reach this corner.
        EXPECT_EQ(redAt(-2.9, -2.9), 0);
        EXPECT_EQ(redAt(2.9, 2.9), 0);
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The clip box draws its dashed outline without lighting: some pixels of its edge are yellow.
TEST(SolidElementsGL, ClipBoxOutline) {
    test::GLTestContext ctx(W, H);
    ASSERT_TRUE(ctx.Valid()) << ctx.Error();
    OpenGLApi gl;
    GLScope scope(gl);
    TRenderSettings rs;
    TViewOptions vo;
    TClipBox box;
    // A cube from -2 to 2, whose front and back edges fall on the same pixels in this parallel
    // view, near columns and rows 8 and 40.
    box.SetParams({-2, -2, -2}, ZAxis3F, XAxis3F, 4, 4, 4, 4, 4, 0, 0, false);
    gl.Viewport(0, 0, W, H);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(-3, 3, -3, 3, -10, 10);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    box.Draw(rs, vo, false, false);
    gl.Finish();
    std::vector<std::uint8_t> px(W * H * 4);
    gl.ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int yellow = 0, inside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t* p = &px[static_cast<std::size_t>((y * W + x) * 4)];
            const bool lit = p[0] > 200 && p[1] > 200 && p[2] < 50;
            yellow += lit;
            // The window of 13 to 35 lies well within the outline at about 8 and 40, so a yellow
            // pixel here would come from a filled face or a diagonal.
            if (lit && x > 12 && x < 36 && y > 12 && y < 36) ++inside;
        }
    // The square outline is about 4 * 32 = 128 pixels long and dashed, so the bound leaves ample
    // room for the gaps and for edge rasterization.
    EXPECT_GT(yellow, 40);
    EXPECT_EQ(inside, 0) << "only the outline is drawn";
}

}  // namespace
}  // namespace cvp
