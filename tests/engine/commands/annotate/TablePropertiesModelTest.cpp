// The table properties dialog's model without a window: what it shows for a table and its selected
// cells, how the user's actions change the cell settings and which tag each reports.
#include "engine/annotation/StylesManager.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PLTableCell.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/TablePropertiesModel.h"
#include "tests/engine/annotation/SyntheticGlyphSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace cvp::test {
namespace {

// Records what the model reports, so a test can compare the complete list of reports after an
// action. The model starts with no styles set: a test that needs list entries first adds its
// styles to sm, then points m.Styles at it and calls FillLists. Glyphs is declared before sm and
// m, and sm before m, so each outlives what is declared after it.
class TablePropertiesModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The letter says which callback fired and the number is its tag. Keeping both in one list
        // means a right tag sent through the wrong callback, or a second report, fails the
        // comparison.
        m.OnAction = [this](int tag) { Reports.push_back({'A', tag}); };
        m.OnTableEdit = [this](int tag) { Reports.push_back({'T', tag}); };
        m.OnStyleChange = [this](int tag) { Reports.push_back({'S', tag}); };
        m.OnChanged = [this] { ++Changes; };
    }
    // A table of the rows' kinds (first, second, further), columns of 50 and rows of 20.
    std::unique_ptr<TPLTable> Table(int columns, int rows, TCellsCollectionType first = cctDataRow,
                                    TCellsCollectionType second = cctDataRow,
                                    TCellsCollectionType others = cctDataRow) {
        // The width of 50 comes from the constructor, but the row heights have to be set one by
        // one, here inside a single update. Table(3, 2) is therefore 150 wide and 40 high. Row 0
        // takes the first kind, row 1 the second and the remaining rows the third.
        auto t = std::make_unique<TPLTable>("", TVector3D{0, 0, 0}, TVector3F{0, 0, 1}, TVector3F{1, 0, 0}, columns,
                                            rows, 1, 50, std::make_shared<TTableStyle>(), first, second, others, &sm);
        t->BeginUpdate();
        for (int r = 0; r < rows; ++r) t->SetRowHeight(r, 20);
        t->EndUpdate();
        return t;
    }
    // Starts from the default settings and changes the vertical alignment to top and the
    // horizontal margin to 2, values that a test can recognise in the model once the style is
    // chosen.
    std::shared_ptr<TTableCellStyle> AddCellStyle(const std::string& name, const std::string& textStyle) {
        TTableCellSettings s = TTableCellStyle().Settings();
        s.StyleName = name;
        s.TxtStyle = textStyle;
        s.TextAlignmentV = vaTop;
        s.HorizontalMargins = 2;
        auto style = std::make_shared<TTableCellStyle>(name, s);
        sm.TableCellStyles.AddObject(style);
        // Returns what the manager finds under the name, not the local pointer, so callers work
        // with the style as the manager holds it.
        return sm.GetTableCellStyle(name);
    }
    void AddTextStyle(const std::string& name) {
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.StyleName = name;
        sm.TextStyles.AddObject(std::make_shared<TTxtStyle>(name, fs));
    }
    // The -1 for a missing name equals the model's index for nothing shown. Tests that need a real
    // style therefore require an index above 0, which rules out both a missing name and the first
    // entry, the one for no style.
    static int IndexOf(const std::vector<std::string>& items, const std::string& s) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == s) return static_cast<int>(i);
        return -1;
    }

    TGlyphSourceScope Glyphs{std::make_shared<TSyntheticGlyphSource>()};
    TStylesManager sm;
    TTablePropertiesModel m;
    std::vector<std::pair<char, int>> Reports;
    int Changes = 0;
};

TEST(ParseNumber, TakesATypedNumberOrFallsBack) {
    // No valid case below has the value -7, so a result of -7 can only be the fallback.
    const double fb = -7;
    // Either a comma or a point separates the decimals and outer spaces are dropped, so " 3,5 "
    // gives 3.5. The text must be a number to its end: "12abc" falls back instead of giving 12.
    // Infinity, NaN and hexadecimal spellings fall back as well.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12", 12}, {" 3,5 ", 3.5}, {"+4", 4},   {"-0.25", -0.25}, {"1e3", 1000}, {"abc", fb}, {"", fb},
                 {"  ", fb}, {"12abc", fb},  {"inf", fb}, {"nan", fb},      {"0x10", fb},  {"+-1", fb}, {"1,5,5", fb}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseNumber(c.text, fb), c.value) << '"' << c.text << '"';
}

TEST_F(TablePropertiesModelTest, BorderButtonsSetTheirBordersWithTheBorderDrawnWith) {
    // The borders in the order inside 0, inside 1, outside 0 to 3: '1' set by the button.
    const struct {
        int button;
        const char* set;
    } cases[] = {{0, "111111"}, {1, "001111"}, {2, "110000"}, {3, "001000"}, {4, "000100"},
                 {5, "000010"}, {6, "000001"}, {8, "010000"}, {9, "100000"}};
    for (const auto& c : cases) {
        // Starting from fresh settings keeps the borders of the previous button out of this case.
        m.cs = {};
        // Colour 3 marks the borders that the button wrote; the others must still have the default
        // colour.
        m.FBorderAttr.Attr.Color = 3;
        Reports.clear();
        m.BorderClick(c.button);
        const TCellBorderAttr* borders[] = {&m.cs.InsideBorders[0],  &m.cs.InsideBorders[1],  &m.cs.OutsideBorders[0],
                                            &m.cs.OutsideBorders[1], &m.cs.OutsideBorders[2], &m.cs.OutsideBorders[3]};
        // Position i of the string belongs to borders[i]. Button 3 has "001000", so only position
        // 2, OutsideBorders[0], may be enabled and have colour 3.
        for (int i = 0; i < 6; ++i) {
            const bool set = c.set[i] == '1';
            EXPECT_EQ(borders[i]->Enable, set) << c.button << " border " << i;
            EXPECT_EQ(borders[i]->Attr.Color, set ? 3 : TCellBorderAttr{}.Attr.Color) << c.button << " border " << i;
        }
        EXPECT_EQ(Reports, (std::vector<std::pair<char, int>>{{'S', tabletag::Borders}})) << c.button;
    }
    // "None" sets every border without a line; the next button draws again.
    m.BorderClick(0);
    // The last case, button 9, left a single border on. Button 0 has just enabled all six, so this
    // click has to clear each of them.
    m.BorderClick(7);
    for (const auto& b : m.cs.OutsideBorders) EXPECT_FALSE(b.Enable);
    for (const auto& b : m.cs.InsideBorders) EXPECT_FALSE(b.Enable);
    // The button writes only its own border, so the other outside borders stay off as button 7
    // left them.
    m.BorderClick(3);
    EXPECT_TRUE(m.cs.OutsideBorders[0].Enable);
    EXPECT_FALSE(m.cs.OutsideBorders[1].Enable);
    // No such button: nothing changes, nothing is reported.
    Reports.clear();
    const TTableCellSettings before = m.cs;
    // These are the nearest numbers outside the buttons 0 to 9.
    for (int button : {-1, 10}) m.BorderClick(button);
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(m.cs.OutsideBorders[0].Enable, before.OutsideBorders[0].Enable);
}

TEST_F(TablePropertiesModelTest, AMarginEntryIsTakenAsItsSize) {
    // The shown text is rewritten along with the value: "-1,5" becomes "1.5", without the sign and
    // with a point. Text that is no number stays as typed while the margin becomes 0.
    const struct {
        bool horizontal;
        const char* typed;
        const char* shown;
        float value;
    } cases[] = {{true, "2", "2", 2},
                 {true, "-2", "2", 2},
                 {false, "-1,5", "1.5", 1.5f},
                 {false, "0.25", "0.25", 0.25f},
                 {true, "-0,5", "0.5", 0.5f},
                 {true, "x", "x", 0},
                 {false, "", "", 0}};
    for (const auto& c : cases) {
        Reports.clear();
        // With 9 in both margins beforehand, a 0 after "x" must have been written by the entry,
        // and the 9 left in the other margin shows that only one was touched.
        m.cs.HorizontalMargins = m.cs.VerticalMargins = 9;
        m.MarginEntered(c.horizontal, c.typed);
        EXPECT_EQ(c.horizontal ? m.MarginH : m.MarginV, c.shown) << c.typed;
        EXPECT_FLOAT_EQ(c.horizontal ? m.cs.HorizontalMargins : m.cs.VerticalMargins, c.value) << c.typed;
        EXPECT_FLOAT_EQ(c.horizontal ? m.cs.VerticalMargins : m.cs.HorizontalMargins, 9) << c.typed;
        // An entry that is no number is reported like a valid one, because it too sets the margin.
        EXPECT_EQ(Reports,
                  (std::vector<std::pair<char, int>>{{'S', c.horizontal ? tabletag::MarginH : tabletag::MarginV}}))
            << c.typed;
    }
}

TEST_F(TablePropertiesModelTest, EachActionChangesItsSettingAndReportsItsTag) {
    AddTextStyle("Мелкий");
    m.Styles = &sm;
    m.FillLists();
    const int small = IndexOf(m.TextStyles, "Мелкий");
    ASSERT_GT(small, 0);
    // The cases share one model and run in this order, so some rely on earlier ones: "no fill"
    // expects the colour 5 that "fill colour" picked, and "no text style" clears the style chosen
    // just before it. Row, split and parts height actions have no cell setting to check, so their
    // last function simply returns true.
    const struct {
        const char* name;
        std::function<void()> act;
        std::pair<char, int> report;
        std::function<bool()> done;
    } cases[] = {
        {"add row", [&] { m.ActionClick(tabletag::AddRow); }, {'A', tabletag::AddRow}, [] { return true; }},
        {"split", [&] { m.ActionClick(tabletag::Split); }, {'A', tabletag::Split}, [] { return true; }},
        {"parts height",
         [&] { m.TableEdited(tabletag::PartsHeight); },
         {'T', tabletag::PartsHeight},
         [] { return true; }},
        {"text style",
         [&] { m.TextStyleChosen(small); },
         {'S', tabletag::TextStyle},
         [&] { return m.cs.TxtStyle == "Мелкий" && m.TextStyleIndex == small; }},
        {"no text style",
         [&] { m.TextStyleChosen(0); },
         {'S', tabletag::TextStyle},
         [&] { return m.cs.TxtStyle.empty() && m.TextStyleIndex == 0; }},
        {"right",
         [&] { m.AlignHChosen(haRight); },
         {'S', tabletag::AlignH},
         [&] { return m.cs.TextAlignmentH == haRight && m.AlignH == haRight; }},
        {"top",
         [&] { m.AlignVChosen(vaTop); },
         {'S', tabletag::AlignV},
         [&] { return m.cs.TextAlignmentV == vaTop && m.AlignV == vaTop; }},
        {"-90",
         [&] { m.AngleChosen(0); },
         {'S', tabletag::TextAngle},
         [&] { return m.cs.TxtAngle == -90 && m.AngleIndex == 0; }},
        {"90", [&] { m.AngleChosen(2); }, {'S', tabletag::TextAngle}, [&] { return m.cs.TxtAngle == 90; }},
        {"wrap",
         [&] { m.WordWrapToggled(true); },
         {'S', tabletag::WordWrap},
         [&] { return m.cs.WordWrap && m.WordWrap; }},
        {"no format",
         [&] { m.ValueFormatChosen(0); },
         {'S', tabletag::ValueFormat},
         [&] { return m.cs.ValueFormat.empty() && m.ValueFormatIndex == 0; }},
        {"fill", [&] { m.FillToggled(true); }, {'S', tabletag::FillColor}, [&] { return m.cs.Filled && m.Filled; }},
        {"fill colour",
         [&] { m.FillColorPicked(5); },
         {'S', tabletag::FillColor},
         [&] { return m.cs.FillColor == 5 && m.FillColorShown == 5; }},
        {"text colour on",
         [&] { m.TextColorToggled(true); },
         {'S', tabletag::TextColor},
         [&] { return m.cs.TxtColorOverride && m.TextColorOverride; }},
        {"text colour",
         [&] { m.TextColorPicked(7); },
         {'S', tabletag::TextColor},
         [&] { return m.cs.TextColor == 7 && m.TextColorShown == 7; }},
        // Unchecking the fill keeps the colour its field shows.
        {"no fill",
         [&] { m.FillToggled(false); },
         {'S', tabletag::FillColor},
         [&] { return !m.cs.Filled && !m.Filled && m.FillColorShown == 5; }},
    };
    for (const auto& c : cases) {
        Reports.clear();
        // The count only has to grow, so an action may announce its change more than once. This
        // also holds for actions such as "add row" that leave the cell settings alone.
        const int changes = Changes;
        c.act();
        EXPECT_EQ(Reports, (std::vector<std::pair<char, int>>{c.report})) << c.name;
        EXPECT_TRUE(c.done()) << c.name;
        // The dialog shows the change before the command answers it.
        EXPECT_GT(Changes, changes) << c.name;
    }
    // An angle the list does not hold is no choice.
    Reports.clear();
    // Index 0 is -90 and index 2 is 90, so -1 and 3 lie just outside the list.
    for (int index : {-1, 3}) m.AngleChosen(index);
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TablePropertiesModelTest, AChosenCellStyleShowsItsSettings) {
    AddTextStyle("Мелкий");
    AddCellStyle("Ячейки", "Мелкий");
    // Without the styles a list entry names nothing.
    m.CellsStyleChosen(1);
    EXPECT_TRUE(Reports.empty());
    m.Styles = &sm;
    m.FillLists();
    ASSERT_EQ(m.CellStyles.front(), m.NoStyleText);
    const int cells = IndexOf(m.CellStyles, "Ячейки");
    ASSERT_GT(cells, 0);
    m.CellsStyleChosen(cells);
    EXPECT_EQ(Reports, (std::vector<std::pair<char, int>>{{'S', tabletag::CellsStyle}}));
    EXPECT_EQ(m.cs.StyleName, "Ячейки");
    EXPECT_EQ(m.CellStyleIndex, cells);
    // Top alignment, the margin of 2 and the text style come from AddCellStyle. Finding them in
    // the shown fields proves that the choice fills the controls as well as cs.
    EXPECT_EQ(m.AlignV, vaTop);
    EXPECT_EQ(m.MarginH, "2");
    EXPECT_EQ(m.TextStyleIndex, IndexOf(m.TextStyles, "Мелкий"));
    // The first entry: the default settings without a name.
    m.CellsStyleChosen(0);
    EXPECT_TRUE(m.cs.StyleName.empty());
    EXPECT_EQ(m.AlignV, TTableCellStyle().Settings().TextAlignmentV);
    EXPECT_EQ(m.TextStyleIndex, 0);
    // The angle is looked up by its text because its index is not 0: the list begins with -90.
    EXPECT_EQ(m.AngleIndex, IndexOf(TTablePropertiesModel::Angles(), "0"));
}

TEST_F(TablePropertiesModelTest, RefilledListsKeepTheEntryShownByItsName) {
    AddCellStyle("Б", "");
    m.Styles = &sm;
    m.FillLists();
    m.CellStyleIndex = IndexOf(m.CellStyles, "Б");
    ASSERT_GT(m.CellStyleIndex, 0);
    AddCellStyle("А", "");
    m.FillLists();
    ASSERT_EQ(m.CellStyles.size(), 3u);
    // The index is followed back to its name, so the check holds wherever the new style was placed
    // in the list.
    EXPECT_EQ(m.CellStyles[static_cast<std::size_t>(m.CellStyleIndex)], "Б");
    // Nothing shown stays nothing; value formats start with an empty entry.
    EXPECT_EQ(m.TextStyleIndex, -1);
    EXPECT_EQ(m.ValueFormats, std::vector<std::string>{""});
    // Without the styles only the first entries are left, and the name shown is gone.
    m.Styles = nullptr;
    m.FillLists();
    EXPECT_EQ(m.CellStyles, std::vector<std::string>{m.NoStyleText});
    // A name that is gone gives -1, not 0, since entry 0 would state that the cells have no style.
    EXPECT_EQ(m.CellStyleIndex, -1);
}

TEST_F(TablePropertiesModelTest, ASingleRowMayTakeTheKindsBetweenItsNeighbours) {
    const TCellsCollectionType usual[] = {cctTitleRow, cctHeaderRow, cctDataRow};
    // A row of a kind before its neighbour's: the range reaches down to its own.
    const TCellsCollectionType swapped[] = {cctHeaderRow, cctTitleRow, cctDataRow};
    // The offer runs from the kind of the row above to that of the row below, in the order title,
    // header, data, footer. Without a row above it starts at title, without one below it ends at
    // footer. With the usual kinds, row 2 of 4 lies between header and data, so those two are
    // offered. The shown index is a position in the offer: 1 there, for data.
    const struct {
        const TCellsCollectionType* kinds;
        int rows;
        int row;
        std::vector<int> offered;
        int shown;
    } cases[] = {
        {usual, 4, 0, {cctTitleRow, cctHeaderRow}, 0},
        {usual, 4, 1, {cctTitleRow, cctHeaderRow, cctDataRow}, 1},
        {usual, 4, 2, {cctHeaderRow, cctDataRow}, 1},
        {usual, 4, 3, {cctDataRow, cctFooterRow}, 0},
        {usual, 1, 0, {cctTitleRow, cctHeaderRow, cctDataRow, cctFooterRow}, 0},
        {swapped, 3, 0, {cctTitleRow, cctHeaderRow}, 1},
        {swapped, 3, 1, {cctTitleRow, cctHeaderRow, cctDataRow}, 0},
    };
    for (const auto& c : cases) {
        auto t = Table(2, c.rows, c.kinds[0], c.kinds[1], c.kinds[2]);
        m.ShowCells(*t, {t->GetCell(c.row, 0)}, c.row, c.row);
        EXPECT_EQ(m.RowKinds, c.offered) << c.rows << " rows, row " << c.row;
        EXPECT_EQ(m.RowKindIndex, c.shown) << c.rows << " rows, row " << c.row;
        EXPECT_EQ(m.RowKindTexts.size(), c.offered.size());
        EXPECT_TRUE(m.RowKindEnabled);
    }
    auto t = Table(2, 4, cctTitleRow, cctHeaderRow, cctDataRow);
    // The new table has not been shown yet, so this still reads the texts of the last case, whose
    // offer starts with the title kind.
    EXPECT_EQ(m.RowKindTexts.front(), "Название");
    // Over two rows the kind is not offered.
    m.ShowCells(*t, {t->GetCell(0, 0), t->GetCell(1, 0)}, 0, 1);
    EXPECT_FALSE(m.RowKindEnabled);
    EXPECT_EQ(m.RowKindIndex, -1);
    EXPECT_TRUE(m.RowKinds.empty());
}

TEST_F(TablePropertiesModelTest, ValuesTheSelectedCellsDoNotShareShowEmpty) {
    AddTextStyle("Мелкий");
    auto shared = AddCellStyle("Ячейки", "Мелкий");
    m.Styles = &sm;
    m.FillLists();
    auto t = Table(3, 2);
    t->BeginUpdate();
    t->SetColumnWidth(1, 60);
    // This style has no name but the same text style as the shared one, so the two cells of row 1
    // differ in cell style and agree in text style.
    auto own = std::make_shared<TTableCellStyle>();
    own->SetTextStyle("Мелкий");
    t->GetCell(1, 0)->SetCellStyle(own);
    t->GetCell(1, 1)->SetCellStyle(shared);
    t->GetCell(0, 0)->SetHorizontalMargins(0);
    t->GetCell(0, 1)->SetHorizontalMargins(0);
    t->EndUpdate();

    m.ShowCells(*t, {t->GetCell(0, 0)}, 0, 0);
    EXPECT_EQ(m.CellsWidth, "50");
    EXPECT_EQ(m.CellsHeight, "20");
    EXPECT_TRUE(m.CellControlsEnabled);
    // Widths differ: mixed; margins of 0 show empty too.
    m.ShowCells(*t, {t->GetCell(0, 0), t->GetCell(0, 1)}, 0, 0);
    EXPECT_EQ(m.CellsWidth, "");
    EXPECT_EQ(m.CellsHeight, "20");
    EXPECT_EQ(m.MarginH, "");
    // Different cell styles with one text style: no style name, the common text style.
    m.ShowCells(*t, {t->GetCell(1, 0), t->GetCell(1, 1)}, 1, 1);
    EXPECT_EQ(m.CellStyleIndex, -1);
    EXPECT_EQ(m.TextStyleIndex, IndexOf(m.TextStyles, "Мелкий"));
    // No cell: nothing to change at cell level.
    m.ShowCells(*t, {}, std::numeric_limits<int>::max(), -1);
    // The row range passed above is empty, its first row being greater than its last, as a minimum
    // and maximum taken over no cells would be.
    EXPECT_FALSE(m.CellControlsEnabled);
    EXPECT_EQ(m.CellsWidth, "");
    EXPECT_EQ(m.AlignH, -1);
    EXPECT_EQ(m.AngleIndex, -1);
}

TEST_F(TablePropertiesModelTest, TheTableShowsItsSizeAndPartsHeight) {
    auto t = Table(3, 2);
    m.ShowTable(*t);
    EXPECT_EQ(m.TableWidth, "150");
    EXPECT_EQ(m.TableHeight, "40");
    EXPECT_FALSE(m.Break);
    // Not broken into parts: the parts' height offered is the table's.
    EXPECT_EQ(m.PartsHeight, "40");
    t->SetBreakToParts(true);
    t->SetBreakHeight(12.345);
    t->SetPartsOffset(0);
    t->SetRepeatHeaders(true);
    // The table was changed directly, so the model has to be shown it again before its fields
    // follow.
    m.ShowTable(*t);
    EXPECT_TRUE(m.Break);
    // Sizes are shown with at most two decimals, so 12.345 is rounded to 12.35, while 40 above has
    // none.
    EXPECT_EQ(m.PartsHeight, "12.35");
    EXPECT_EQ(m.PartsOffset, "");
    EXPECT_TRUE(m.RepeatHeaders);
    EXPECT_FALSE(m.RepeatFooters);
    EXPECT_EQ(m.PartsPlacement, t->PartsPlacement());
}

}  // namespace
}  // namespace cvp::test
