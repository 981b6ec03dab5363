// Text layout over the synthetic glyph source. With the default style (height 10, width
// 8) every glyph is 6 wide with its outline from x 0.4 to 5.6 and y 0 to 10; a blank is 4.
#include "SyntheticGlyphSource.h"
#include "engine/annotation/TextLayout.h"
#include "platform/gl/GLRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cvp {
namespace {

// Checks how text is cut into words, gathered into rows, aligned, underlined, measured and drawn.
// With the synthetic glyph source in place, expected widths are plain sums of 6 per glyph and 4
// per blank. Tests pass lines, a style and a wrap width through Generate, then read the words,
// rows and underlines. The drawing tests compare calls caught by a GLRecorder, so the recorder and
// its scope must exist before the draw call.
class TextLayoutTest : public ::testing::Test {
protected:
    std::shared_ptr<TTxtStyle> Style(TAlignment a = TAlignment::LeftBottom, float ls = 0, bool underline = false) {
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.Alignment = a;
        fs.LineSpace = ls;
        fs.Underline = underline;
        return std::make_shared<TTxtStyle>("", fs);
    }
    // A width of 0 means no wrapping, so by default the input lines alone decide the rows. A null
    // style is replaced by a new default one.
    TTextLayout Layout(const std::vector<std::string>& lines, std::shared_ptr<TTxtStyle> st = nullptr,
                       double width = 0) {
        TTextLayout l;
        l.Generate(lines, st ? st : Style(), width);
        return l;
    }
    TGlyphSourceScope scope{std::make_shared<test::TSyntheticGlyphSource>()};
};

TEST_F(TextLayoutTest, EmptyTextHasNoRowsAndTheExtentOfOneBlank) {
    for (const auto& lines : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
        SCOPED_TRACE(lines.size());
        TTextLayout l = Layout(lines);
        EXPECT_EQ(l.GetRowCount(), 0);
        EXPECT_EQ(l.SymbolsCount(), 0);  // not 0 - 2 in 16 bits
        EXPECT_DOUBLE_EQ(l.MaxStringWidth(), 4);
        EXPECT_DOUBLE_EQ(l.AllStringsHeight(), 10);
        const TRange3D r = l.CalcRange(IdentityMatrix, {});
        EXPECT_EQ(r, (TRange3D{0, 0, 0, 4, 10, 0}));
    }
}

TEST_F(TextLayoutTest, WordsCarryTheBlanksBeforeThem) {
    TTextLayout l = Layout({"ab  cd"});
    ASSERT_EQ(l.Words().size(), 2u);
    EXPECT_EQ(l.Words()[1]->SpaceNumber, 2);
    // The index counts characters from 1, blanks included: a is 1, b is 2, the blanks are 3 and 4,
    // so c is 5.
    EXPECT_EQ(l.Words()[1]->FCharInd, 5);
    ASSERT_EQ(l.GetRowCount(), 1);
    EXPECT_FLOAT_EQ(l.Rows()[0].Width(), 12 + 8 + 12);
    EXPECT_FLOAT_EQ(l.Words()[1]->Offset, 8);

    TTextLayout t = Layout({"ab   "});
    // Trailing blanks have no word to stand before, so they get an empty one that still counts in
    // the width: 12 + 3 * 4 = 24.
    ASSERT_EQ(t.Words().size(), 2u);
    EXPECT_EQ(t.Words()[1]->SpaceNumber, 3);
    EXPECT_TRUE(t.Words()[1]->FSymbols.empty());
    EXPECT_DOUBLE_EQ(t.MaxStringWidth(), 24);

    TTextLayout lead = Layout({"  x"});
    ASSERT_EQ(lead.Words().size(), 2u);
    EXPECT_TRUE(lead.Words()[0]->FSymbols.empty());
    EXPECT_EQ(lead.Words()[1]->FCharInd, 3);
    EXPECT_EQ(lead.SymbolsCount(), 3);
}

TEST_F(TextLayoutTest, LinesMakeRowsEvenWhenTheyFit) {
    TTextLayout l = Layout({"ab", "", "cd"}, nullptr, 1000);
    ASSERT_EQ(l.GetRowCount(), 3);
    EXPECT_TRUE(l.Rows()[1].Words.size() == 1 && l.Rows()[1].Width() == 0);
    EXPECT_EQ(l.GetRowText(2), "cd");
    // Two are added for each line break, whatever the lines hold: 4 characters and two breaks give
    // 8.
    EXPECT_EQ(l.SymbolsCount(), 2 + 2 + 0 + 2 + 2);
}

TEST_F(TextLayoutTest, WrappingPutsWordsAndBlanksIntoRows) {
    // "abc" (18) is wider than 10 and stands alone; a blank that does not fit opens a row.
    TTextLayout l = Layout({"abc de f"}, nullptr, 10);
    ASSERT_EQ(l.GetRowCount(), 4);
    // Traced with the limit of 10: the blank after abc opens row 1 (4), de does not fit beside it
    // (4 + 12) and opens row 2, the next blank opens row 3, and f joins it because 4 + 6 = 10
    // still fits exactly.
    const float widths[] = {18, 4, 12, 10};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(l.Rows()[static_cast<std::size_t>(i)].Width(), widths[i]);
    }
    EXPECT_EQ(l.GetRowText(0), "abc");
    EXPECT_EQ(l.GetRowText(1), "");
    // The row's text includes the blank that its first word carries, although that blank's width
    // was counted in the row above.
    EXPECT_EQ(l.GetRowText(2), " de");
    EXPECT_EQ(l.GetRowText(3), " f");
    EXPECT_DOUBLE_EQ(l.MaxStringWidth(), 18);

    l.Rewrap(0);
    EXPECT_EQ(l.GetRowCount(), 1);
    EXPECT_EQ(l.GetRowText(0), "abc de f");
}

TEST_F(TextLayoutTest, AlignmentPlacesRows) {
    struct Row {
        const char* name;
        TAlignment a;
        int rows;
        float dy[3];
        double height;
    };
    // Rows are 10 high with a space of 2 between them, so baselines lie 12 apart and n rows take
    // 10 * n + 2 * (n - 1). Bottom alignment puts the last baseline at 0, top alignment the first
    // at -10. Centred, two rows take 22, so the top is at 11 and the first baseline at 11 - 10 =
    // 1.
    const Row rows[] = {
        {"left bottom", TAlignment::LeftBottom, 3, {24, 12, 0}, 34},
        {"left top", TAlignment::LeftTop, 3, {-10, -22, -34}, 34},
        {"center center", TAlignment::CenterCenter, 2, {1, -11, 0}, 22},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> lines(static_cast<std::size_t>(r.rows), "ab");
        lines[0] = "abcd";
        TTextLayout l = Layout(lines, Style(r.a, 2));
        ASSERT_EQ(l.GetRowCount(), r.rows);
        EXPECT_DOUBLE_EQ(l.AllStringsHeight(), r.height);
        for (int i = 0; i < r.rows; ++i) EXPECT_FLOAT_EQ(l.Rows()[static_cast<std::size_t>(i)].dY, r.dy[i]);
        const float dx0 = r.a == TAlignment::CenterCenter ? -12 : 0;
        EXPECT_FLOAT_EQ(l.Rows()[0].dX, dx0);
    }
    TTextLayout right = Layout({"ab"}, Style(TAlignment::RightTop));
    EXPECT_FLOAT_EQ(right.Rows()[0].dX, -12);
}

TEST_F(TextLayoutTest, UnderlinesSpanTheRows) {
    TTextLayout l = Layout({"abc", "d"}, Style(TAlignment::LeftBottom, 0, true));
    ASSERT_EQ(l.Underlines().size(), 2u);
    // Each underline runs 2 below its row's baseline and is as long as the row is wide: baselines
    // 10 and 0 give 8 and -2.
    EXPECT_EQ(l.Underlines()[0]->GetStartPoint(), (TVector3D{0, 10 - 2, 0}));
    EXPECT_EQ(l.Underlines()[0]->GetEndPoint(), (TVector3D{18, 8, 0}));
    EXPECT_EQ(l.Underlines()[1]->GetEndPoint(), (TVector3D{6, -2, 0}));
}

TEST_F(TextLayoutTest, ExtentAndRangeUnderTheModelMatrix) {
    TTextLayout l = Layout({"ab"});
    // A quarter turn about Z sends (x, y) to (-y, x), so the box 0.4..11.6 by 0..10 becomes -10..0
    // by 0.4..11.6 before the shift of 100 in x. P1 and P2 stay in the text's own plane, unturned.
    const TMatrix4x4D m = TTextLayout::ModelMatrix(XAxis3F, ZAxis3F, 90);
    const TRange3D r = l.CalcRange(m, {100, 0, 0});
    EXPECT_DOUBLE_EQ(l.P1().x, 0.4);
    EXPECT_DOUBLE_EQ(l.P1().y, 0);
    // The extent follows the outlines, not the advances: the second glyph starts at 6 and ends at
    // 6 + 5.6, short of the row width 12.
    EXPECT_DOUBLE_EQ(l.P2().x, 11.6);
    EXPECT_DOUBLE_EQ(l.P2().y, 10);
    EXPECT_DOUBLE_EQ(l.TextHeight(), 10);
    EXPECT_NEAR(r.Xmin, 90, 1e-12);
    EXPECT_NEAR(r.Xmax, 100, 1e-12);
    EXPECT_NEAR(r.Ymin, 0.4, 1e-12);
    EXPECT_NEAR(r.Ymax, 11.6, 1e-12);

    // Two rows, top alignment: the first baseline is SH below the origin.
    TTextLayout top = Layout({"a", "b"}, Style(TAlignment::LeftTop));
    top.CalcRange(IdentityMatrix, {});
    EXPECT_DOUBLE_EQ(top.P2().y, 0);
    EXPECT_DOUBLE_EQ(top.P1().y, -20);
}

TEST_F(TextLayoutTest, GlyphsOutliveAStyleRebuild) {
    auto st = Style();
    TTextLayout l = Layout({"ab"}, st);
    const TSymbolPtr g = l.Words()[0]->FSymbols[0];
    EXPECT_FALSE(l.IsStale());
    TFontSettings fs = st->Settings();
    fs.FontParams.lfFaceName = "Other";
    st->SetSettings(fs);
    EXPECT_TRUE(l.IsStale());
    EXPECT_EQ(l.Words()[0]->FSymbols[0], g);
    EXPECT_DOUBLE_EQ(g->width, 6);  // still a valid glyph
    GLRecorder gl;
    GLScope s(gl);
    l.DrawTextGlyphs({}, IdentityMatrix, true, false, 0.01);
    EXPECT_GT(gl.Count("Vertex3dv"), 0);
}

TEST_F(TextLayoutTest, GlyphDrawingWalksRowsWordsAndGlyphs) {
    TTextLayout l = Layout({"ab c", "d"}, Style(TAlignment::LeftBottom, 0, true));
    GLRecorder gl;
    GLScope s(gl);
    l.DrawTextGlyphs({1, 2, 3}, IdentityMatrix, false, true, 0.01);
    const auto t = gl.CallsNamed("Translated");
    // Origin, 2 rows, 3 words, 4 glyphs.
    ASSERT_EQ(t.size(), 1u + 2 + 3 + 4);
    EXPECT_EQ(t[0].Args, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(t[1].Args, (std::vector<double>{0, 10, 0}));  // first row
    EXPECT_EQ(gl.Count("PushMatrix"), 3);
    EXPECT_EQ(gl.Count("PopMatrix"), 3);
    EXPECT_EQ(gl.Count("MultMatrixd"), 1);
}

TEST_F(TextLayoutTest, OutlineFillDrawsTheFillFirstWithPolygonOffset) {
    TFontSettings fs = TTxtStyle::DefaultSettings();
    fs.FillType = TFillType::Outline;
    TTextLayout l = Layout({"a"}, std::make_shared<TTxtStyle>("", fs));
    TTextDrawState st;
    st.Color = {1, 0, 0, 1};
    st.FillColor = {0, 0, 1, 1};
    st.LineStyle = 0xF0F0;
    st.ShowLineStyles = true;
    GLRecorder gl;
    GLScope s(gl);
    l.Draw({}, IdentityMatrix, st);
    auto seq = gl.Sequence();
    auto at = [&](const std::string& name) { return std::find(seq.begin(), seq.end(), name) - seq.begin(); };
    EXPECT_LT(at("PolygonOffset"), at("Begin"));
    EXPECT_EQ(gl.Count("LineStipple"), 1);
    const auto colors = gl.CallsNamed("Color4f");
    ASSERT_EQ(colors.size(), 3u);
    // After the first colour call come the fill's blue and then the outline's red, in the order in
    // which they are drawn.
    EXPECT_EQ(colors[1].Args, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(colors[2].Args, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(gl.Count("Disable"), 2);  // polygon offset and stipple

    gl.ClearCalls();
    st.ViewFill = false;
    l.Draw({}, IdentityMatrix, st);
    EXPECT_EQ(gl.Count("PolygonOffset"), 0);
}

}  // namespace
}  // namespace cvp
