// The text styles window's editors without widgets: the proportion lock, the slant and colour
// editors' enabling, the fill colour box, and what each edit stores.
#include "SyntheticGlyphSource.h"
#include "engine/annotation/TextStyleFields.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

class TextStyleFieldsTest : public ::testing::Test {
protected:
    std::shared_ptr<test::TSyntheticGlyphSource> source = std::make_shared<test::TSyntheticGlyphSource>();
    TGlyphSourceScope scope{source};

    // A style with a fixed colour 4, an outline fill of colour 9, height 16 and width 14.
    static TFontSettings Colored(TFillType fill, bool fixed = true) {
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.SymbolHeight = 16;
        fs.SymbolWidth = 14;
        fs.FixedColor = fixed;
        fs.TextColor = 4;
        fs.FillType = fill;
        fs.FillColor = 9;
        return fs;
    }
};

TEST_F(TextStyleFieldsTest, TheLockMakesHeightAndWidthOne) {
    TTxtStyle s("Заголовок", Colored(TFillType::None));
    TTextStyleFields f;
    f.Show(&s);
    EXPECT_EQ(f.Height(), 16);
    EXPECT_EQ(f.Width(), 14);
    // Unlocked, each editor stores its own field.
    f.SetHeight(20);
    EXPECT_EQ(s.SymbolHeight(), 20);
    EXPECT_EQ(s.SymbolWidth(), 14);
    EXPECT_EQ(f.Width(), 14);
    // Locking makes the height the width shown.
    EXPECT_TRUE(f.Lock(true));
    EXPECT_EQ(s.SymbolHeight(), 14);
    EXPECT_EQ(f.Height(), 14);
    // Locked, either editor sets both.
    const struct {
        bool Height;
        double Value;
    } edits[] = {{true, 5}, {false, 7.5}, {true, 3}};
    for (const auto& e : edits) {
        e.Height ? f.SetHeight(e.Value) : f.SetWidth(e.Value);
        EXPECT_EQ(s.SymbolHeight(), e.Value) << e.Value;
        EXPECT_EQ(s.SymbolWidth(), e.Value) << e.Value;
        EXPECT_EQ(f.Height(), e.Value) << e.Value;
        EXPECT_EQ(f.Width(), e.Value) << e.Value;
    }
    // Locking again with equal sizes stores nothing; released, the editors part again.
    EXPECT_FALSE(f.Lock(true));
    f.Lock(false);
    f.SetWidth(9);
    EXPECT_EQ(s.SymbolHeight(), 3);
    EXPECT_EQ(s.SymbolWidth(), 9);
    // Without a style the editors show what is typed and nothing is stored.
    f.SetStyle(nullptr);
    f.SetHeight(40);
    EXPECT_FALSE(f.Lock(true));
    EXPECT_EQ(f.Height(), 9);
    EXPECT_EQ(s.SymbolHeight(), 3);
}

TEST_F(TextStyleFieldsTest, ItalicEnablesTheSlantAndNegativeValuesAreStoredAsZero) {
    TTxtStyle s("Курсив", Colored(TFillType::None));
    TTextStyleFields f;
    f.Show(&s);
    EXPECT_FALSE(f.SlantEnabled());
    f.SetItalic(true);
    EXPECT_TRUE(f.SlantEnabled());
    EXPECT_EQ(s.Italic(), 1);
    f.SetSlantAngle(12);
    f.SetItalic(false);
    EXPECT_FALSE(f.SlantEnabled());
    EXPECT_EQ(s.SlantAngle(), 12);
    f.SetSlantAngle(-3);
    f.SetInterCharSpace(-1);
    f.SetLineSpace(-2);
    EXPECT_EQ(s.SlantAngle(), 0);
    EXPECT_EQ(s.InterCharSpace(), 0);
    EXPECT_EQ(s.LineSpace(), 0);
    f.SetInterCharSpace(1.5);
    EXPECT_EQ(s.InterCharSpace(), 1.5);
    f.SetBold(true);
    EXPECT_EQ(s.Weight(), 700);
    f.SetBold(false);
    EXPECT_EQ(s.Weight(), 400);
}

TEST_F(TextStyleFieldsTest, TheColourEditorsFollowTheFixedColourAndTheFillType) {
    const struct {
        bool Fixed;
        TFillType Fill;
        bool ColorOn, FillColorOn;
        int FillColorShown;
    } cases[] = {
        {true, TFillType::None, true, false, 0},     {true, TFillType::Opaque, true, false, 4},
        {true, TFillType::Outline, true, true, 9},   {false, TFillType::Outline, false, false, 9},
        {false, TFillType::Opaque, false, false, 4},
    };
    for (const auto& c : cases) {
        TTxtStyle s("Цвет", Colored(c.Fill, c.Fixed));
        TTextStyleFields f;
        f.Show(&s);
        const std::string at = std::to_string(c.Fixed) + "/" + std::to_string(static_cast<int>(c.Fill));
        EXPECT_EQ(f.ColorEnabled(), c.ColorOn) << at;
        EXPECT_EQ(f.FillTypeEnabled(), c.ColorOn) << at;
        EXPECT_EQ(f.FillColorEnabled(), c.FillColorOn) << at;
        EXPECT_EQ(f.FillColor(), c.FillColorShown) << at;
        EXPECT_EQ(f.TextColor(), 4) << at;
    }
}

TEST_F(TextStyleFieldsTest, FillTypesAndPicksKeepTheFillColourBoxInStep) {
    TTxtStyle s("Заливка", Colored(TFillType::None));
    TTextStyleFields f;
    f.Show(&s);
    f.ChooseFillType(TFillType::Outline);
    EXPECT_EQ(s.FillType(), TFillType::Outline);
    EXPECT_TRUE(f.FillColorEnabled());
    EXPECT_EQ(f.FillColor(), 9);
    f.PickFillColor(11);
    EXPECT_EQ(s.FillColor(), 11);
    // An opaque fill shows the text colour in the fill box and follows each pick of it.
    f.ChooseFillType(TFillType::Opaque);
    EXPECT_FALSE(f.FillColorEnabled());
    EXPECT_EQ(f.FillColor(), 4);
    f.PickTextColor(6);
    EXPECT_EQ(s.TextColor(), 6);
    EXPECT_EQ(f.FillColor(), 6);
    // The stored fill colour stays that of the outline.
    EXPECT_EQ(s.FillColor(), 11);
    f.ChooseFillType(TFillType::None);
    f.PickTextColor(7);
    EXPECT_EQ(f.FillColor(), 6);
    EXPECT_FALSE(f.FillColorEnabled());
}

TEST_F(TextStyleFieldsTest, TurningTheFixedColourOnStoresWhatTheEditorsShow) {
    TTxtStyle s("Без цвета", Colored(TFillType::None, false));
    TTextStyleFields f;
    f.Show(&s);
    // Picks while the colour is not fixed reach the editors only.
    f.PickTextColor(5);
    EXPECT_EQ(s.TextColor(), 4);
    f.ChooseFillType(TFillType::Outline);
    f.PickFillColor(12);
    EXPECT_EQ(s.FillColor(), 12);
    f.SetFixedColor(true);
    EXPECT_TRUE(s.FixedColor());
    EXPECT_EQ(s.TextColor(), 5);
    EXPECT_EQ(s.FillType(), TFillType::Outline);
    EXPECT_EQ(s.FillColor(), 12);
    EXPECT_TRUE(f.ColorEnabled() && f.FillTypeEnabled() && f.FillColorEnabled());
    f.SetFixedColor(false);
    EXPECT_FALSE(s.FixedColor());
    EXPECT_FALSE(f.ColorEnabled() || f.FillTypeEnabled() || f.FillColorEnabled());
    // Without a style only the fill colour editor goes off.
    f.SetFixedColor(true);
    f.SetStyle(nullptr);
    f.SetFixedColor(false);
    EXPECT_TRUE(f.ColorEnabled() && f.FillTypeEnabled());
    EXPECT_FALSE(f.FillColorEnabled());
}

}  // namespace
}  // namespace cvp
