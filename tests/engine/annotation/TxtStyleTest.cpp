// Text styles over a synthetic glyph source: metrics, the glyph cache, the edit rules,
// rescaling against rebuilding, partial copies and the slant.
#include "SyntheticGlyphSource.h"
#include "engine/annotation/TxtStyle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cvp {
namespace {

// Checks how a style turns font units into glyph sizes and when it reuses, rescales or rebuilds
// its glyphs. GetSymbol builds a glyph on first use and keeps it until the style is cleared or
// rebuilt. Single property setters leave the glyphs alone until Accept, whereas SetSettings acts
// on them at once. Tests hold old glyph pointers to tell these paths apart, and use the fixture's
// source to drop characters or see the last font asked for.
class TxtStyleTest : public ::testing::Test {
protected:
    // Declared ahead of scope, which is initialised from it; members are built in the order of
    // declaration.
    std::shared_ptr<test::TSyntheticGlyphSource> source = std::make_shared<test::TSyntheticGlyphSource>();
    TGlyphSourceScope scope{source};
};

// The capital I of the synthetic source is 400 units high.
TEST_F(TxtStyleTest, MetricsMakeTheCapitalHeightTheSymbolHeight) {
    TTxtStyle st;
    EXPECT_DOUBLE_EQ(st.YScale(), 10.0 / 400);
    EXPECT_DOUBLE_EQ(st.Aspect(), 0.8);
    EXPECT_DOUBLE_EQ(st.SpaceWidth(), 200 * 0.8 * 10.0 / 400);
    EXPECT_DOUBLE_EQ(st.Ascent(), 450 * 10.0 / 400);
    EXPECT_DOUBLE_EQ(st.Descent(), -100 * 10.0 / 400);
    // Left in font units, unlike the scaled values above.
    EXPECT_EQ(st.MaxY(), 460);

    const TSymbolPtr g = st.GetSymbol("Ж");
    EXPECT_DOUBLE_EQ(g->Ymax - g->Ymin, 10.0);
    EXPECT_DOUBLE_EQ(g->Ymin, 0);
    EXPECT_DOUBLE_EQ(g->Xmin, 20 * 0.02);
    EXPECT_DOUBLE_EQ(g->width, 300 * 0.02);
    ASSERT_EQ(g->CS->Contours().size(), 1u);
    // The contour runs clockwise seen with y up, so its normal points along -Z.
    EXPECT_EQ(g->CS->Normal(), (TVector3F{0, 0, -1}));
    EXPECT_TRUE(g->CS->Fill());
}

TEST_F(TxtStyleTest, GlyphCacheAndMissingGlyphs) {
    TTxtStyle st;
    const TSymbolPtr a = st.GetSymbol("AB");
    EXPECT_EQ(st.GetSymbol(U'A'), a);
    EXPECT_EQ(st.Symbols().size(), 1u);
    st.Clear();
    // The old glyph is still held by a, so a new one cannot come to lie at its address and pass
    // for it.
    EXPECT_NE(st.GetSymbol("A"), a);

    source->Missing.insert(U'☃');
    const TSymbolPtr none = st.GetSymbol("☃");
    EXPECT_FALSE(none->HasOutline());
    EXPECT_EQ(none->width, 0);
    // A glyph of a blank has an advance and no outline.
    const TSymbolPtr blank = st.GetSymbol(" ");
    EXPECT_FALSE(blank->HasOutline());
    EXPECT_DOUBLE_EQ(blank->width, st.SpaceWidth());
}

TEST_F(TxtStyleTest, SetterGuardsAndZeroSizes) {
    TTxtStyle st;
    st.SetTextColor(4);
    st.SetFillColor(5);
    EXPECT_FALSE(st.Modified());
    EXPECT_EQ(st.TextColor(), 0);
    st.SetFixedColor(true);
    st.SetTextColor(4);
    EXPECT_EQ(st.TextColor(), 4);
    EXPECT_EQ(st.ModMask(), (1u << TTxtStyle::pnFixedColor) | (1u << TTxtStyle::pnTextColor));

    TTxtStyle z;
    z.SetSymbolHeight(0);
    z.SetSymbolWidth(-1);
    // Any ordering comparison with NaN is false, so a guard that only tests for value <= 0 would
    // let it through.
    z.SetSymbolHeight(NAN);
    EXPECT_FALSE(z.Modified());
    TFontSettings fs = z.Settings();
    fs.SymbolHeight = 0;
    z.SetSettings(fs);
    EXPECT_FLOAT_EQ(z.SymbolHeight(), 10);
    // The aspect is width / height, so a stored height of 0 would leave the x coordinates not
    // finite.
    EXPECT_TRUE(std::isfinite(z.GetSymbol("A")->Xmax));

    TTxtStyle longName;
    longName.SetFontName(std::string(40, 'F'));
    EXPECT_EQ(longName.FontName(), std::string(31, 'F'));
}

TEST_F(TxtStyleTest, PropertyEditsWaitForAccept) {
    TTxtStyle st;
    const TSymbolPtr before = st.GetSymbol("A");
    st.SetSymbolHeight(20);
    EXPECT_EQ(st.GetSymbol("A"), before);
    EXPECT_DOUBLE_EQ(before->Ymax, 10);
    st.Accept();
    const TSymbolPtr after = st.GetSymbol("A");
    EXPECT_NE(after, before);
    EXPECT_DOUBLE_EQ(after->Ymax, 20);
    // The old glyph stays valid for whoever still holds it.
    EXPECT_DOUBLE_EQ(before->Ymax, 10);
}

TEST_F(TxtStyleTest, SlantChangeIsRebuiltOnAccept) {
    TTxtStyle st;
    st.SetItalic(1);
    st.Accept();
    st.GetSymbol("I");
    const std::uint32_t gen = st.GlyphGeneration();
    st.SetSlantAngle(15);
    st.Accept();
    EXPECT_GT(st.GlyphGeneration(), gen);
    const TSymbolPtr g = st.GetSymbol("I");
    // Points higher up lie further right by y * tan 15.
    EXPECT_NEAR(g->Xmax - 280 * 0.02, 10 * std::tan(15 * Pi / 180), 1e-9);
    // The slant is made from the upright face.
    EXPECT_FALSE(source->LastFont.Italic);
}

TEST_F(TxtStyleTest, SizeOnlySettingsRescaleFaceChangeRebuilds) {
    TTxtStyle st;
    st.Accept();
    const TSymbolPtr a = st.GetSymbol("A");
    TFontSettings fs = st.Settings();
    fs.SymbolHeight = 20;
    fs.SymbolWidth = 4;
    st.SetSettings(fs);
    EXPECT_EQ(st.GetSymbol("A"), a);
    // The new aspect is 4 / 20 = 0.2 and the x scale 0.2 * 20 / 400 = 0.01, half the old 0.02. The
    // glyph already handed out is changed in place, so its holders see the new size.
    EXPECT_DOUBLE_EQ(a->width, 300 * 0.02 * 0.5);
    EXPECT_DOUBLE_EQ(a->Ymax, 20);
    EXPECT_DOUBLE_EQ(a->Xmax, 280 * 0.01);
    EXPECT_DOUBLE_EQ(st.Aspect(), 0.2);
    EXPECT_DOUBLE_EQ(st.YScale(), 20.0 / 400);
    EXPECT_TRUE(st.Modified());
    EXPECT_EQ(st.ModMask(), (1u << TTxtStyle::pnSymbolHeight) | (1u << TTxtStyle::pnSymbolWidth));

    fs.FontParams.lfFaceName = "Times New Roman";
    st.SetSettings(fs);
    EXPECT_NE(st.GetSymbol("A"), a);
    EXPECT_EQ(source->LastFont.FaceName, "Times New Roman");

    // Goes back past both SetSettings calls to the state at Accept.
    st.Undo();
    EXPECT_FLOAT_EQ(st.SymbolHeight(), 10);
    EXPECT_EQ(st.FontName(), "Arial");
    EXPECT_FALSE(st.Modified());
}

TEST_F(TxtStyleTest, CopiesCarryTheirGlyphs) {
    TTxtStyle st;
    st.GetSymbol("A");
    // Repeated characters give one glyph, and the blank and line ends give none. B has not been
    // asked of st yet, so the copy cannot rely on the glyphs st already holds.
    const auto partial = st.CopyPartial("AB A\r\n");
    ASSERT_EQ(partial->Symbols().size(), 2u);
    EXPECT_NE(partial->Symbols().at(U'A'), st.GetSymbol("A"));
    EXPECT_DOUBLE_EQ(partial->Symbols().at(U'B')->width, st.GetSymbol("B")->width);
    EXPECT_TRUE(partial->IsNew());
    EXPECT_TRUE(st.CopyPartial("")->Symbols().empty());

    const auto full = st.CopyStyle();
    EXPECT_EQ(full->Symbols().size(), st.Symbols().size());
    EXPECT_DOUBLE_EQ(full->SpaceWidth(), st.SpaceWidth());
    EXPECT_TRUE(full->IsEqual(st));
    EXPECT_FALSE(full->HasUndoCopy());
}

TEST_F(TxtStyleTest, EqualityLeavesOutNameAndSlant) {
    TTxtStyle a, b;
    b.SetName("B");
    b.SetSlantAngle(5);
    EXPECT_TRUE(a.IsEqual(b));
    // The comparison depends on the side it is called on: a sees the new spacing of b, while b
    // answers with its own state from before the edits.
    b.SetLineSpace(1);
    EXPECT_FALSE(a.IsEqual(b));
    // With an undo copy the saved settings are compared.
    EXPECT_TRUE(b.IsEqual(a));
    EXPECT_EQ(b.Name(), "B");
    EXPECT_TRUE(b.IsRenamed());
}

}  // namespace
}  // namespace cvp
