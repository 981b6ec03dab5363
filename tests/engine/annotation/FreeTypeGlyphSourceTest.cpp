// Glyphs from a real font: Liberation Sans (metric-compatible with Arial, with Cyrillic),
// loaded by path. The expected numbers come from the font's own tables: units per em
// 2048, capital I from y 0 to 1409 and x 189 to 380, advances I 569, П 1472, р 1139,
// и 1144, в 1088, е 1139, т 938.
#include "engine/annotation/FreeTypeGlyphSource.h"
#include "engine/annotation/TxtStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace cvp {
namespace {

const char* const LiberationDir = "/usr/share/fonts/truetype/liberation2/";

class FreeTypeGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path regular = std::string(LiberationDir) + "LiberationSans-Regular.ttf";
        ASSERT_TRUE(std::filesystem::exists(regular)) << "fonts-liberation2 is installed by make deps";
        source->RegisterFontFile("Test Sans", false, false, regular);
    }
    std::shared_ptr<TFreeTypeGlyphSource> source = std::make_shared<TFreeTypeGlyphSource>();
    TGlyphSourceScope scope{source};

    static TFontSettings Font(const char* face) {
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.FontParams.lfFaceName = face;
        return fs;
    }
};

// Signed area of a polygon, positive counter-clockwise (y up).
double Area(const TVector2DArray& c) {
    double a = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const TVector2D& p = c[i];
        const TVector2D& q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

TEST_F(FreeTypeGlyphs, OutlinesAdvancesAndMetricsAtTheEmOf512) {
    TGlyphOutline I;
    ASSERT_TRUE(source->GetGlyph({"Test Sans", 400, false}, U'I', I));
    EXPECT_EQ(I.Advance, std::round(569 * 0.25));
    ASSERT_EQ(I.Contours.size(), 1u);
    double lo = 1e9, hi = -1e9, left = 1e9;
    for (const TVector2D& p : I.Contours[0]) lo = std::min(lo, p.y), hi = std::max(hi, p.y), left = std::min(left, p.x);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 1409 * 0.25);
    EXPECT_DOUBLE_EQ(left, 189 * 0.25);
    // The closing point is not repeated; the outer contour runs clockwise.
    EXPECT_NE(I.Contours[0].front(), I.Contours[0].back());
    EXPECT_LT(Area(I.Contours[0]), 0);

    TGlyphOutline O;
    ASSERT_TRUE(source->GetGlyph({"Test Sans", 400, false}, U'O', O));
    ASSERT_EQ(O.Contours.size(), 2u);
    // Curves are flattened finely: the outer ring has many points, and the hole runs the other way.
    EXPECT_GT(O.Contours[0].size(), 40u);
    EXPECT_LT(Area(O.Contours[0]) * Area(O.Contours[1]), 0);

    TGlyphFontMetrics m;
    ASSERT_TRUE(source->GetMetrics({"Test Sans", 400, false}, m));
    EXPECT_DOUBLE_EQ(m.Ascent, 1491 * 0.25);
    EXPECT_DOUBLE_EQ(m.Descent, -431 * 0.25);
    EXPECT_DOUBLE_EQ(m.CellAscent, std::round(1854 * 0.25));
}

TEST_F(FreeTypeGlyphs, CapHeightIsTheSymbolHeightAndCyrillicWordWidth) {
    TTxtStyle st("", Font("Test Sans"));
    const TSymbolPtr I = st.GetSymbol("I");
    EXPECT_NEAR(I->Ymax - I->Ymin, 10.0, 1e-9);
    const TSymbolPtr H = st.GetSymbol("H");
    EXPECT_NEAR(H->Ymax, 10.0, 1e-9);

    const double yScale = 10.0 / (1409 * 0.25);
    double width = 0;
    for (const char* ch : {"П", "р", "и", "в", "е", "т"}) width += st.GetSymbol(ch)->width;
    const double advances = std::round(1472 * 0.25) + std::round(1139 * 0.25) + std::round(1144 * 0.25) +
                            std::round(1088 * 0.25) + std::round(1139 * 0.25) + std::round(938 * 0.25);
    EXPECT_NEAR(width, advances * 0.8 * yScale, 1e-9);
    EXPECT_NEAR(st.SpaceWidth(), std::round(569 * 0.25) * 0.8 * yScale, 1e-9);
}

TEST_F(FreeTypeGlyphs, MissingBoldIsSynthesisedWiderAndArialResolvesToLiberation) {
    TGlyphOutline regular, bold;
    ASSERT_TRUE(source->GetGlyph({"Test Sans", 400, false}, U'l', regular));
    ASSERT_TRUE(source->GetGlyph({"Test Sans", 700, false}, U'l', bold));
    EXPECT_GT(bold.Advance, regular.Advance);
    auto xspan = [](const TGlyphOutline& g) {
        double lo = 1e9, hi = -1e9;
        for (const auto& c : g.Contours)
            for (const auto& p : c) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        return hi - lo;
    };
    EXPECT_GT(xspan(bold), xspan(regular) + 10);

    // fonts-liberation2 carries the metric aliases of Arial.
    EXPECT_EQ(source->ResolvedFamily({"Arial", 400, false}), "Liberation Sans");
}

}  // namespace
}  // namespace cvp
