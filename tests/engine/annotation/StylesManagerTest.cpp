// The styles manager: look-ups with fall-back and private copies.
#include "SyntheticGlyphSource.h"
#include "engine/annotation/StylesManager.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

class StylesManagerTest : public ::testing::Test {
protected:
    // Declared in the fixture so that it outlives the manager and styles each test creates in its
    // body.
    TGlyphSourceScope scope{std::make_shared<test::TSyntheticGlyphSource>()};
};

TEST_F(StylesManagerTest, CollectionsStartWithTheirDefaults) {
    TStylesManager sm;
    EXPECT_EQ(sm.TextStyles.Count(), 1);
    EXPECT_EQ(sm.DimensionStyles.Count(), 1);
    EXPECT_EQ(sm.CalloutStyles.Count(), 1);
    EXPECT_EQ(sm.TableCellStyles.Count(), 1);
    EXPECT_EQ(sm.TableStyles.Count(), 1);
    // Value formats alone have no default entry, so their look-ups give null where the others fall
    // back.
    EXPECT_EQ(sm.ValueFormats.Count(), 0);
    EXPECT_EQ(sm.GetValueFormat(""), nullptr);
    EXPECT_EQ(sm.GetValueFormatInstance("x"), nullptr);
}

TEST_F(StylesManagerTest, LookUpsFallBackToTheDefault) {
    TStylesManager sm;
    auto data = std::make_shared<TTableCellStyle>();
    data->SetName("Data");
    sm.TableCellStyles.AddObject(data);
    // Names match in any case, Cyrillic ones included, as "деньги" shows below.
    EXPECT_EQ(sm.GetTableCellStyle("DATA"), data);
    EXPECT_EQ(sm.GetTableCellStyle("missing"), sm.GetTableCellStyle(""));
    EXPECT_EQ(sm.GetTextStyle("missing"), sm.TextStyles.StyleAt(0));
    EXPECT_EQ(sm.GetDimensionStyle("missing"), sm.DimensionStyles.StyleAt(0));
    EXPECT_EQ(sm.GetCalloutStyle("missing"), sm.CalloutStyles.StyleAt(0));
    EXPECT_EQ(sm.GetTableStyle("missing"), sm.TableStyles.StyleAt(0));

    sm.ValueFormats.AddObject(std::make_shared<TValueFormat>("Деньги", TValueFormatSettings{}));
    EXPECT_EQ(sm.GetValueFormat("деньги"), sm.ValueFormats.StyleAt(0));
    EXPECT_EQ(sm.GetValueFormat("other"), nullptr);
}

TEST_F(StylesManagerTest, InstancesArePrivateCopiesOfTheDefault) {
    TStylesManager sm;
    auto def = sm.TextStyles.StyleAt(0);
    // Caches one glyph in the default before any copy is made, so the copies can be checked for
    // it.
    def->GetSymbol("A");
    auto named = std::make_shared<TTxtStyle>();
    named->SetName("Заголовок");
    sm.TextStyles.AddObject(named);

    // A name that is found gives the shared style itself, so editing that result changes the
    // collection's style.
    EXPECT_EQ(sm.GetTextStyleInstance("заголовок"), named);
    const auto a = sm.GetTextStyleInstance("missing");
    const auto b = sm.GetTextStyleInstance("");
    EXPECT_NE(a, def);
    // Each fall-back call makes a new copy, so two callers never share one and neither can alter
    // the default through it.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Name(), "");
    EXPECT_TRUE(a->IsEqual(*def));
    EXPECT_EQ(a->Symbols().size(), 1u);  // with the default's glyphs

    // The other kinds follow the same rule. Only the pointers are compared here, not the contents.
    const auto cell = sm.GetTableCellStyleInstance("x");
    EXPECT_NE(cell, sm.TableCellStyles.StyleAt(0));
    EXPECT_NE(sm.GetDimensionStyleInstance(""), sm.DimensionStyles.StyleAt(0));
    EXPECT_NE(sm.GetCalloutStyleInstance(""), sm.CalloutStyles.StyleAt(0));
    EXPECT_NE(sm.GetTableStyleInstance(""), sm.TableStyles.StyleAt(0));
}

}  // namespace
}  // namespace cvp
