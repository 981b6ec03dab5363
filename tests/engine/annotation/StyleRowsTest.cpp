// The rows of a style window without widgets: what each row shows and stands for, its marks,
// the buttons the selected style allows, new names and renames, over a collection of dimension
// styles.
#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/StyleRows.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

constexpr TStyleRowRules kPlain{true, false, false};
constexpr TStyleRowRules kPendingRename{true, true, false};
constexpr TStyleRowRules kNoDefaultSaveModified{false, false, true};

class StyleRowsTest : public ::testing::Test {
protected:
    // The default style, then "Основной" (accepted), "Новый" (new) and "Изменённый" (accepted,
    // then changed).
    void SetUp() override {
        for (const char* name : {"Основной", "Новый", "Изменённый"})
            c.AddObject(std::make_shared<TDimensionStyle>(name, TDimensionStyle::DefaultSettings()));
        c.Accept(*c.StyleAt(1), false);
        c.Accept(*c.StyleAt(3), false);
        c.StyleAt(3)->SetTerminatorWidth(0.9f);
    }
    TStyleRows Rows(TStyleRowRules rules) {
        return TStyleRows(rules, [this]() -> TNamedObjectsCollection* { return present ? &c : nullptr; });
    }
    TDimensionStylesCollection c;
    bool present = true;
    TStyleConfirmationScope yes{[](const std::string&) { return true; }};
};

TEST_F(StyleRowsTest, RowsStandForTheCollectionInOrderAndAreRebuiltOnlyWhenTheyNoLonger) {
    TStyleRows rows = Rows(kPlain);
    ASSERT_TRUE(rows.Fill("<без стиля>"));
    ASSERT_EQ(rows.Count(), 4);
    EXPECT_EQ(rows.Text(0), "<без стиля>");
    EXPECT_TRUE(rows.IsDefault(0));
    EXPECT_FALSE(rows.IsDefault(1));
    EXPECT_EQ(rows.Text(2), "Новый");
    EXPECT_EQ(rows.Text(4), "");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows.StyleOf(i), c.StyleAt(i)) << i;
        EXPECT_EQ(rows.RowOf(c.StyleAt(i).get()), i) << i;
    }
    EXPECT_EQ(rows.StyleOf(4), nullptr);
    EXPECT_EQ(rows.RowOf(nullptr), -1);
    // The same styles in the same order: the rows stay.
    EXPECT_FALSE(rows.Fill("<без стиля>"));
    // A style renamed outside the window: rebuilt under the new name.
    c.StyleAt(2)->SetName("Другой");
    EXPECT_TRUE(rows.Fill("<без стиля>"));
    EXPECT_EQ(rows.Text(2), "Другой");
    // A style deleted: its row goes.
    ASSERT_TRUE(c.Delete("Основной", false, false));
    EXPECT_TRUE(rows.Fill("<без стиля>"));
    ASSERT_EQ(rows.Count(), 3);
    EXPECT_EQ(rows.StyleOf(1), c.GetStyle("Другой"));
    // Without a collection there are no rows and no styles.
    present = false;
    EXPECT_TRUE(rows.Fill("<без стиля>"));
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.StyleOf(0), nullptr);
}

TEST_F(StyleRowsTest, ARowFindsItsStyleByItsKeyWhenThePlaceHoldsAnother) {
    TStyleRows rows = Rows(kPlain);
    rows.Fill("");
    // The list no longer matches the rows (not yet refilled): row 1 is keyed "Основной".
    ASSERT_TRUE(c.Delete("Основной", false, false));
    c.AddObject(std::make_shared<TDimensionStyle>("Основной", TDimensionStyle::DefaultSettings()));
    EXPECT_EQ(rows.StyleOf(1), c.GetStyle("Основной"));
    EXPECT_EQ(rows.StyleOf(2), c.GetStyle("Новый"));
    EXPECT_EQ(rows.StyleOf(3), c.GetStyle("Изменённый"));
    ASSERT_TRUE(c.Delete("Новый", false, false));
    EXPECT_EQ(rows.StyleOf(2), nullptr);
}

struct TMarksCase {
    const char* Name;
    TStyleRowRules Rules;
    std::vector<bool> Blue, Bold;  // by row of the four
};

TEST_F(StyleRowsTest, BlueForNewOrChangedStylesBoldForTheActiveOne) {
    c.SetActive("Новый", false);
    const TMarksCase cases[] = {
        // The default row is never blue; a new style is, unless only changes count.
        {"plain", kPlain, {false, false, true, true}, {false, false, true, false}},
        {"changes only", kNoDefaultSaveModified, {false, false, false, true}, {false, false, true, false}},
    };
    for (const TMarksCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TStyleRows rows = Rows(k.Rules);
        rows.Fill("");
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rows.Blue(i), k.Blue[i]) << i;
            EXPECT_EQ(rows.Bold(i), k.Bold[i]) << i;
        }
    }
    // Without a default row, row 0 is an ordinary style: changed, it is blue.
    c.StyleAt(0)->SetTerminatorWidth(0.9f);
    TStyleRows rows = Rows(kNoDefaultSaveModified);
    rows.Fill("");
    EXPECT_TRUE(rows.Blue(0));
    EXPECT_FALSE(Rows(kPlain).Blue(0));
}

struct TButtonsCase {
    const char* Name;
    TStyleRowRules Rules;
    int Selected;  // the row of the selected style, also focused; -1 for none
    bool Save, Delete, Restore;
};

TEST_F(StyleRowsTest, TheSelectedStyleAllowsSaveDeleteAndRestoreByItsState) {
    const TButtonsCase cases[] = {
        {"nothing selected", kPlain, -1, false, false, false},
        {"the default style", kPlain, 0, false, false, false},
        {"an accepted style", kPlain, 1, false, true, false},
        {"a new style", kPlain, 2, true, true, false},
        {"a changed style", kPlain, 3, true, true, true},
        {"a new style where only changes save", kNoDefaultSaveModified, 2, false, true, false},
        {"a changed style where only changes save", kNoDefaultSaveModified, 3, true, true, true},
    };
    for (const TButtonsCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TStyleRows rows = Rows(k.Rules);
        rows.Fill("");
        const std::shared_ptr<TNamedObject> s = k.Selected >= 0 ? c.StyleAt(k.Selected) : nullptr;
        const TStyleRows::TButtons b = rows.Buttons(s.get(), k.Selected);
        EXPECT_EQ(b.Save, k.Save);
        EXPECT_EQ(b.Delete, k.Delete);
        EXPECT_EQ(b.Restore, k.Restore);
    }
    // The default style of a kind without a default row is an ordinary one, but has no name.
    TStyleRows rows = Rows(kNoDefaultSaveModified);
    rows.Fill("");
    EXPECT_FALSE(rows.Buttons(c.StyleAt(0).get(), 0).Delete);
}

struct TRenameCase {
    const char* Text;
    TStyleRows::TRename Result;
    const char* Shown;  // the row's text afterwards
    const char* Name;   // the style's name afterwards
};

TEST_F(StyleRowsTest, ARenameIsRefusedForAnEmptyOrTakenNameAndOtherwiseNamesTheStyle) {
    using R = TStyleRows::TRename;
    const TRenameCase cases[] = {
        {"", R::Refused, "Основной", "Основной"},
        {"новый", R::Refused, "Основной", "Основной"},     // another style's name in any case
        {"ОСНОВНОЙ", R::Renamed, "ОСНОВНОЙ", "ОСНОВНОЙ"},  // its own in another case
        {"Главный", R::Renamed, "Главный", "Главный"},
    };
    for (const TRenameCase& k : cases) {
        SCOPED_TRACE(k.Text);
        const std::shared_ptr<TDimensionStyle> s = c.StyleAt(1);
        s->SetName("Основной");
        TStyleRows rows = Rows(kPlain);
        rows.Fill("");
        EXPECT_EQ(rows.Rename(1, k.Text), k.Result);
        EXPECT_EQ(rows.Text(1), k.Shown);
        EXPECT_EQ(s->Name(), k.Name);
        // The row's key follows the style: it still stands for it in place.
        EXPECT_EQ(rows.StyleOf(1), s);
        EXPECT_FALSE(rows.PendingRename(1));
    }
}

TEST_F(StyleRowsTest, ARenameThatWaitsForSaveMarksTheRowUntilSaveNamesTheStyle) {
    TStyleRows rows = Rows(kPendingRename);
    rows.Fill("");
    const std::shared_ptr<TDimensionStyle> s = c.StyleAt(1);
    ASSERT_EQ(rows.Rename(1, "Главный"), TStyleRows::TRename::Waiting);
    EXPECT_EQ(rows.Text(1), "Главный");
    EXPECT_EQ(s->Name(), "Основной");
    EXPECT_TRUE(rows.PendingRename(1));
    EXPECT_TRUE(rows.Blue(1));
    // The waiting rename counts as a change of the focused row's style.
    const TStyleRows::TButtons b = rows.Buttons(s.get(), 1);
    EXPECT_TRUE(b.Save && b.Restore);
    EXPECT_FALSE(rows.Buttons(s.get(), 2).Restore);
    // A refill keeps the waiting rename.
    EXPECT_FALSE(rows.Fill(""));
    EXPECT_EQ(rows.Text(1), "Главный");
    // Save names the style; the row stays its own.
    EXPECT_TRUE(rows.ApplyPendingRename(1, *s));
    EXPECT_EQ(s->Name(), "Главный");
    EXPECT_FALSE(rows.PendingRename(1));
    EXPECT_EQ(rows.StyleOf(1), s);
    EXPECT_FALSE(rows.ApplyPendingRename(1, *s));
    // A refused rename shows the style's name again, not the one that waited.
    rows.Rename(1, "Ожидание");
    EXPECT_EQ(rows.Rename(1, "Новый"), TStyleRows::TRename::Refused);
    EXPECT_EQ(rows.Text(1), "Главный");
    // Restore shows (and keys the row by) the style's name.
    rows.Rename(1, "Ожидание");
    rows.ShowName(1, s->Name());
    EXPECT_FALSE(rows.PendingRename(1));
    EXPECT_EQ(rows.Text(1), "Главный");
}

TEST_F(StyleRowsTest, ANewStyleTakesTheSmallestFreeNumberAndARowOfItsOwn) {
    TStyleRows rows = Rows(kPlain);
    rows.Fill("");
    EXPECT_EQ(rows.NewName("Style"), "Style1");
    c.AddObject(std::make_shared<TDimensionStyle>("STYLE1", TDimensionStyle::DefaultSettings()));
    c.AddObject(std::make_shared<TDimensionStyle>("Style3", TDimensionStyle::DefaultSettings()));
    EXPECT_EQ(rows.NewName("Style"), "Style2");
    c.AddObject(std::make_shared<TDimensionStyle>("Style2", TDimensionStyle::DefaultSettings()));
    EXPECT_EQ(rows.NewName("Style"), "Style4");
    // The rows of the styles added meanwhile: appended, each standing for its style.
    rows.Fill("");
    c.AddObject(std::make_shared<TDimensionStyle>("Style4", TDimensionStyle::DefaultSettings()));
    const int row = rows.Append("Style4");
    EXPECT_EQ(row, rows.Count() - 1);
    EXPECT_EQ(rows.Text(row), "Style4");
    EXPECT_EQ(rows.StyleOf(row), c.GetStyle("Style4"));
    EXPECT_FALSE(rows.Fill(""));
}

}  // namespace
}  // namespace cvp
