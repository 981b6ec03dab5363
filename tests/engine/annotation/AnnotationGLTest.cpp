// A dimensioned, labelled rectangle on a real software context: the rectangle, the dimension
// line under it and the filled glyphs of its label reach the pixels where they belong. The
// synthetic glyph source makes every glyph a box (0.4..5.6 by 0..10 at the default size).
#include "SyntheticGlyphSource.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/elements/PLShape.h"
#include "platform/gl/OpenGLApi.h"
#include "tests/platform/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace cvp {
namespace {

// One pixel per unit, model -20..120 by -40..100: pixel (x, y) covers x..x+1, y..y+1.
constexpr int W = 140, H = 140;

class AnnotationGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = std::make_unique<test::GLTestContext>(W, H);
        ASSERT_TRUE(ctx->Valid()) << ctx->Error();
        scope = std::make_unique<GLScope>(gl);
        gl.Viewport(0, 0, W, H);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(-20, 120, -40, 100, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        RegisterAnnotationElementKinds();
        for (auto& c : sm.ColorTable) c = {1, 0, 0, 1};
    }
    void TearDown() override { scope.reset(); }
    int RedAt(int x, int y) {
        std::array<std::uint8_t, 4> p{};
        gl.ReadPixels(x + 20, y + 40, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p[0];
    }
    // Lit on the pixel row of y or the one below (a line on a pixel border may take either).
    bool LineAt(int x, int y) { return RedAt(x, y) == 255 || RedAt(x, y - 1) == 255; }

    TGlyphSourceScope glyphs{std::make_shared<test::TSyntheticGlyphSource>()};
    std::unique_ptr<test::GLTestContext> ctx;
    OpenGLApi gl;
    std::unique_ptr<GLScope> scope;
    TStylesManager sm;
};

TEST_F(AnnotationGLTest, DimensionedRectangle) {
    auto rect = TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 100, 50, TFillType::None);
    rect->SetStyles(&sm);
    TDimensionSettings s = TDimensionStyle::DefaultSettings();
    s.StyleName.clear();
    s.TextStyle.clear();
    s.TextOrientation = toAlign;
    s.TextLocation = tlAbove;
    s.TerminatorType = ttTriangle;
    s.TerminatorWidth = 6;
    s.TerminatorHeight = 4;
    s.LabelVertOffset = 1;
    s.Scale = 1;
    s.UseTxtSize = false;
    auto dim =
        TPLDimension::CreateLinear(std::make_shared<TDimensionStyle>("", s), &sm, {0, 0, 0}, {100, 0, 0}, {50, -20, 0},
                                   {50, -20, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "", daView, tpAuto);
    ASSERT_TRUE(dim->LabelObj());
    ASSERT_EQ(dim->LabelTextObj()->GetText(), "100");
    TRenderSettings rs;
    rs.Aspects = 0xFFFF;
    TViewOptions vo;
    vo.Fill = true;
    vo.Mode = true;
    rect->Draw(rs, vo, false, false);
    dim->Draw(rs, vo, false, false);
    gl.Finish();
    EXPECT_TRUE(LineAt(30, 50));     // the rectangle's top edge
    EXPECT_TRUE(LineAt(30, -20));    // the dimension line
    EXPECT_EQ(RedAt(44, -14), 255);  // inside the first glyph of the label (x 41.4..46.6, y -19..-9)
    EXPECT_EQ(RedAt(50, -14), 255);  // the second glyph
    EXPECT_EQ(RedAt(44, -8), 0);     // above the glyphs (their top is at -9)
    EXPECT_EQ(RedAt(2, -20), 255);   // the filled arrow at the start
    EXPECT_EQ(RedAt(50, 25), 0);     // inside the rectangle, nothing
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The label as a framed callout: the frame (20 by 12 round "100", 1 above the line) is drawn
// round the glyphs.
TEST_F(AnnotationGLTest, DimensionWithACalloutLabel) {
    TCallOutSettings cs = TCalloutStyle::DefaultSettings();
    cs.StyleName = "Выноска";
    cs.FrameType = ftRectangle;
    cs.FrameAutoSize = true;
    sm.CalloutStyles.AddObject(std::make_shared<TCalloutStyle>("Выноска", cs));
    TDimensionSettings s = TDimensionStyle::DefaultSettings();
    s.StyleName.clear();
    s.TextStyle = "Выноска";
    s.CalloutAsLabel = true;
    s.TextOrientation = toAlign;
    s.TextLocation = tlAbove;
    s.TerminatorType = ttNone;
    s.LabelVertOffset = 1;
    s.Scale = 1;
    s.UseTxtSize = false;
    auto dim =
        TPLDimension::CreateLinear(std::make_shared<TDimensionStyle>("", s), &sm, {0, 0, 0}, {100, 0, 0}, {50, 20, 0},
                                   {50, 20, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "", daView, tpAuto);
    ASSERT_TRUE(dim->LabelCallOut());
    ASSERT_TRUE(dim->LabelCallOut()->Frame());
    TRenderSettings rs;
    rs.Aspects = 0xFFFF;
    TViewOptions vo;
    vo.Fill = true;
    vo.Mode = true;
    dim->Draw(rs, vo, false, false);
    gl.Finish();
    EXPECT_TRUE(LineAt(30, 20));                    // the dimension line
    EXPECT_TRUE(LineAt(50, 33));                    // the frame's top edge
    EXPECT_EQ(RedAt(40, 27) + RedAt(39, 27), 255);  // its left edge, on one of the two columns
    EXPECT_EQ(RedAt(44, 26), 255);                  // inside the first glyph (x 41.4..46.6, y 22..32)
    EXPECT_EQ(RedAt(50, 36), 0);                    // above the frame
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace cvp
