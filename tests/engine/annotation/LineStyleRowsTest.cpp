// The user's line styles as their window lists and edits them, without widgets.
#include "engine/annotation/LineStyleRows.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

TLineStylesCollection BuiltInAnd(const std::vector<TLineStyle>& own) {
    TLineStylesCollection all;
    for (int i = 0; i < 8; ++i) all.push_back({"Builtin" + std::to_string(i), "", 0x0F0F, 0x0F0F, 1});
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

TEST(LineStyleRows, TheBuiltInStylesAreNeverListedAndTheFirstOwnIsFocused) {
    TLineStyleRows rows;
    TLineStylesCollection all = BuiltInAnd({});
    rows.Build(all);
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.Focused(), -1);
    // Without a focused row a press changes nothing.
    rows.PressPattern(5);
    EXPECT_FALSE(rows.CanSave());
    all = BuiltInAnd({{"Style1", "Пунктир", 0x00FF, 0x00FF, 1}, {"Style3", "Точки", 0x5555, 0x5555, 1}});
    rows.Build(all);
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Row(1).Name, "Style3");
    EXPECT_EQ(rows.Row(2).Name, "");
    EXPECT_EQ(rows.Focused(), 0);
    EXPECT_EQ(rows.Edited().Pattern, 0x00FF);
    EXPECT_FALSE(rows.CanSave());
    // A short list (fewer than the built-in ones) lists nothing.
    all.resize(5);
    rows.Build(all);
    EXPECT_EQ(rows.Count(), 0);
}

TEST(LineStyleRows, PressesToggleTheirStepAndEditsWaitForSave) {
    TLineStyleRows rows;
    TLineStylesCollection all = BuiltInAnd({{"Style1", "Пунктир", 0xFFFF, 0xFFFF, 1}});
    rows.Build(all);
    const struct {
        int X;
        std::uint16_t Pattern;
    } presses[] = {{5, 0xFFFE}, {256, 0xFFFE}, {16 * 15 + 3, 0x7FFE}, {17, 0x7FFC}, {31, 0x7FFE}};
    for (const auto& p : presses) {
        rows.PressPattern(p.X);
        EXPECT_EQ(rows.Edited().Pattern, p.Pattern) << p.X;
        EXPECT_TRUE(rows.CanSave()) << p.X;
    }
    // Nothing reaches the application's list before Save.
    EXPECT_EQ(all[8].Pattern, 0xFFFF);
    rows.Describe("Редкий пунктир");
    EXPECT_TRUE(rows.CanSave());
    // Typing the same text again turns Save off.
    rows.Describe("Редкий пунктир");
    EXPECT_FALSE(rows.CanSave());
    rows.Save(all, "Редкий пунктир");
    EXPECT_FALSE(rows.CanSave());
    EXPECT_EQ(all[8].Pattern, 0x7FFE);
    EXPECT_EQ(all[8].Description, "Редкий пунктир");
    EXPECT_EQ(rows.Row(0).Pattern, 0x7FFE);
    EXPECT_EQ(rows.Row(0).Description, "Редкий пунктир");
    // All on and all off.
    rows.SetPattern(0);
    EXPECT_EQ(rows.Edited().Pattern, 0);
    EXPECT_TRUE(rows.CanSave());
    // Focusing again drops the unsaved edit.
    rows.Focus(0);
    EXPECT_EQ(rows.Edited().Pattern, 0x7FFE);
    EXPECT_FALSE(rows.CanSave());
    EXPECT_FALSE(rows.Focus(1));
}

TEST(LineStyleRows, NewStylesTakeTheSmallestFreeNumberAndDeleteTakesTheEditedOneOut) {
    TLineStyleRows rows;
    TLineStylesCollection all = BuiltInAnd({{"Style2", "Второй", 0x00FF, 0x00FF, 1}});
    rows.Build(all);
    rows.Add(all, "Стиль");
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[9].Name, "Style1");
    EXPECT_EQ(all[9].Description, "Стиль1");
    EXPECT_EQ(all[9].Pattern, 0xFFFF);
    EXPECT_EQ(all[9].AltPattern, 0xFFFF);
    EXPECT_EQ(all[9].ScaleFactor, 1);
    EXPECT_EQ(rows.Focused(), 1);
    EXPECT_EQ(rows.Edited().Name, "Style1");
    rows.Add(all, "Стиль");
    EXPECT_EQ(all[10].Name, "Style3");
    // Delete the focused (last made) one; the first row is focused afterwards.
    rows.Delete(all);
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[9].Name, "Style1");
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Focused(), 0);
    EXPECT_EQ(rows.Edited().Name, "Style2");
    rows.Delete(all);
    rows.Delete(all);
    EXPECT_EQ(all.size(), 8u);
    EXPECT_EQ(rows.Focused(), -1);
    // A built-in style of the edited name is never taken out.
    rows.Delete(all);
    EXPECT_EQ(all.size(), 8u);
}

}  // namespace
}  // namespace cvp
