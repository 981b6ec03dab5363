// A drawing and its named styles: what a change, a deletion and a rename of a named style do to
// the elements that use it (checked on the records the store holds), tables and their cells
// included, the styles and numbers elements get when they are registered, and the undo images
// of a plant cell's attributes.
#include "DocumentSupport.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/KM3TCell.h"
#include "engine/cells/PLTable.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLShape.h"
#include "tests/engine/annotation/SyntheticGlyphSource.h"

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// Each test builds elements that use named styles, edits a shared style object, and has the style
// list apply the edit through Accept or remove the style through Delete. The result is then
// checked mainly on a fresh copy read back by Stored, and in places on the live element from
// GetElement. The fixture keeps shared pointers to the same style objects it gives the drawing's
// style manager, so an edit made through a fixture pointer is an edit of the registered style, and
// pointer equality shows that an element resolved to it. The derived fixture adds cell and table
// styles on top.
class DocumentStyleUpdatesTest : public ::testing::Test {
protected:
    // Styles refer to one another by name: the callout style names the text style registered just
    // before it. Element kinds are registered first because the tests read elements back from the
    // store.
    void SetUp() override {
        RegisterAnnotationElementKinds();
        RegisterNamedCell();
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.StyleName = "Заголовок";
        text = std::make_shared<TTxtStyle>("Заголовок", fs);
        sm().TextStyles.AddObject(text);
        TCallOutSettings cs = TCalloutStyle::DefaultSettings();
        cs.StyleName = "Выноски";
        cs.FrameType = ftRectangle;
        cs.TextStyle = "Заголовок";
        callout = std::make_shared<TCalloutStyle>("Выноски", cs);
        sm().CalloutStyles.AddObject(callout);
        TDimensionSettings ds = TDimensionStyle::DefaultSettings();
        ds.StyleName = "Размеры";
        ds.Scale = 1;
        dimension = std::make_shared<TDimensionStyle>("Размеры", ds);
        sm().DimensionStyles.AddObject(dimension);
    }
    TStylesManager& sm() { return d.File.StylesManager(); }
    // The callout is given the style's name and the manager to look it up in, not the style object
    // itself.
    std::int32_t AddCallout() {
        return d.Add(TPLCallOut::SimpleCallout("Выноски", &sm(), {-10, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "AB"));
    }
    // What the store holds for id, read afresh.
    template <class T>
    std::unique_ptr<T> Stored(std::int32_t id) {
        // The cast is tested before release, so an element of another kind is still owned by e and
        // destroyed when null is returned. Every call yields a separate object, so a pointer taken
        // from an unnamed result is good only until the end of that statement.
        std::unique_ptr<TPLElement> e = d.File.getElementFromFile(id);
        auto* t = dynamic_cast<T*>(e.get());
        if (!t) return nullptr;
        e.release();
        return std::unique_ptr<T>(t);
    }

    // Declared ahead of the drawing, this scope and the next are built before it and destroyed
    // after it, so both are in force for the drawing's whole life.
    TGlyphSourceScope glyphs{std::make_shared<TSyntheticGlyphSource>()};
    // Answers yes to whatever confirmation is asked for, so style updates go through without a
    // user.
    TStyleConfirmationScope yes{[](const std::string&) { return true; }};
    Doc d;
    std::shared_ptr<TTxtStyle> text;
    std::shared_ptr<TCalloutStyle> callout;
    std::shared_ptr<TDimensionStyle> dimension;
};

TEST_F(DocumentStyleUpdatesTest, CalloutStyleChangedRenamedDeleted) {
    const std::int32_t id = AddCallout();
    // The class of the frame reveals which settings built it: ftRectangle gives a TPLShape,
    // ftCircle a TPLCurve. Later checks rely on this to tell a rebuilt callout from a stale one.
    ASSERT_TRUE(dynamic_cast<TPLShape*>(Stored<TPLCallOut>(id)->Frame()));
    // An accepted change rebuilds the callouts of the style and stores them.
    callout->SetFrameType(ftCircle);
    sm().CalloutStyles.Accept(*callout, false);
    // The live element and the stored record are checked separately, since either could be updated
    // without the other.
    auto* shown = dynamic_cast<TPLCallOut*>(d.File.GetElement(id));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(dynamic_cast<TPLCurve*>(shown->Frame()));
    auto changed = Stored<TPLCallOut>(id);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(dynamic_cast<TPLCurve*>(changed->Frame()));
    // A rename stores them under the new name.
    callout->SetStyleName("Выноски 2");
    sm().CalloutStyles.Accept(*callout, false);
    EXPECT_EQ(Stored<TPLCallOut>(id)->StyleName(), "Выноски 2");
    // A deletion leaves each a private copy with the same settings.
    ASSERT_TRUE(sm().CalloutStyles.Delete("Выноски 2", false, false));
    auto kept = Stored<TPLCallOut>(id);
    ASSERT_TRUE(kept && kept->Style());
    // An empty name marks a private style. The circle frame checked next shows that the copy was
    // taken from the changed settings, not from the rectangle the style started with.
    EXPECT_TRUE(kept->Style()->Name().empty());
    EXPECT_EQ(kept->Style()->Settings().FrameType, ftCircle);
    EXPECT_TRUE(dynamic_cast<TPLCurve*>(kept->Frame()));
    // Although the updated records can already be read from the store, the drawing still reports
    // unsaved elements.
    EXPECT_TRUE(d.File.HaveUnsavedElements());
    EXPECT_TRUE(d.Errors.empty());
}

TEST_F(DocumentStyleUpdatesTest, TextStyleUpdatesReachTextsNodesDimensionsAndCallouts) {
    const std::int32_t t = d.Add(TPLText::Create1("План", "Заголовок", &sm(), {0, 0, 0}));
    const std::int32_t n = d.Add(std::make_unique<TPLTextNode>(0, "Узел", TVector3D{5, 0, 0}, text));
    auto dim = TPLDimension::CreateLinear(dimension, &sm(), {0, 0, 0}, {100, 0, 0}, {50, 20, 0}, {50, 20, 0}, {1, 0, 0},
                                          {0, 1, 0}, {0, 0, 1}, "", daView, tpAuto);
    // Binds the label directly to the fixture's text style, because the dimension style made in
    // SetUp is not given that name. Without this the deletion below would not concern the
    // dimension.
    dim->LabelTextObj()->BindStyle(text);
    const std::int32_t dm = d.Add(std::move(dim));
    const std::int32_t c = AddCallout();
    ASSERT_EQ(Stored<TPLText>(t)->TextStyle(), text);
    // Baseline taken before the edit. Doubling the symbol width must double this value, and it
    // must still be 2 * w0 after the deletion, which shows that the private copy keeps the edited
    // width.
    const double w0 = Stored<TPLText>(t)->MaxStringWidth();
    // A change lays the texts out again.
    text->SetSymbolWidth(text->SymbolWidth() * 2);
    sm().TextStyles.Accept(*text, false);
    EXPECT_NEAR(dynamic_cast<TPLText*>(d.File.GetElement(t))->MaxStringWidth(), 2 * w0, 1e-9);
    // A deletion gives each user a private copy that keeps the look.
    ASSERT_TRUE(sm().TextStyles.Delete("Заголовок", false, false));
    auto st = Stored<TPLText>(t);
    ASSERT_TRUE(st);
    EXPECT_TRUE(st->TextStyle()->Name().empty());
    EXPECT_NEAR(st->MaxStringWidth(), 2 * w0, 1e-9);
    auto sn = Stored<TPLTextNode>(n);
    ASSERT_TRUE(sn);
    EXPECT_TRUE(sn->TextStyle()->Name().empty());
    EXPECT_TRUE(Stored<TPLDimension>(dm)->LabelTextObj()->TextStyle()->Name().empty());
    auto sc = Stored<TPLCallOut>(c);
    ASSERT_TRUE(sc && sc->LabelObj());
    EXPECT_TRUE(sc->LabelObj()->TextStyle()->Name().empty());
}

TEST_F(DocumentStyleUpdatesTest, RenamedTextStyleIsStoredUnderItsNewNameAlsoInsideCells) {
    const std::int32_t t = d.Add(TPLText::Create1("План", "Заголовок", &sm(), {0, 0, 0}));
    auto cell = std::make_unique<NamedCell>("Ячейка");
    cell->AddSubElement(TPLText::Create1("Внутри", "Заголовок", &sm(), {0, 0, 0}), true);
    const std::int32_t cid = d.Add(std::move(cell));
    text->SetName("Шапка");
    sm().TextStyles.Accept(*text, false);
    EXPECT_EQ(Stored<TPLText>(t)->StyleName(), "Шапка");
    auto sc = Stored<NamedCell>(cid);
    ASSERT_TRUE(sc);
    // One element was added but the count is 2, so the cell already had one of its own and the
    // text sits at index 1.
    ASSERT_EQ(sc->Count(), 2);
    auto* inner = dynamic_cast<TPLText*>(sc->GetSubElement(1));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->StyleName(), "Шапка");
    // Pointer equality is stronger than the name check: the text read from inside the cell is
    // bound to the registered style object, not to a copy with the same name.
    EXPECT_EQ(inner->TextStyle(), text);
}

TEST_F(DocumentStyleUpdatesTest, DimensionStyleDeletedLeavesPrivateCopies) {
    const std::int32_t id =
        d.Add(TPLDimension::CreateLinear(dimension, &sm(), {0, 0, 0}, {100, 0, 0}, {50, 20, 0}, {50, 20, 0}, {1, 0, 0},
                                         {0, 1, 0}, {0, 0, 1}, "", daView, tpAuto));
    ASSERT_EQ(Stored<TPLDimension>(id)->Style(), dimension);
    ASSERT_TRUE(sm().DimensionStyles.Delete("Размеры", false, false));
    auto back = Stored<TPLDimension>(id);
    ASSERT_TRUE(back && back->Style());
    EXPECT_TRUE(back->Style()->Name().empty());
    // Having no name is not enough: the copy must also differ from whatever the manager returns
    // for an empty name, otherwise it would be shared, not private.
    EXPECT_NE(back->Style(), sm().DimensionStyles.GetStyle(""));
}

// A dimension whose label is a callout: the callout style's and the text style's updates reach
// the label inside it, and the label is stored with the dimension.
TEST_F(DocumentStyleUpdatesTest, CalloutLabelsOfDimensionsFollowTheirStyles) {
    // The copied settings lose their name, so this dimension style stays out of the manager. With
    // CalloutAsLabel set, TextStyle holds the name of a callout style, which is why a callout name
    // is assigned to it.
    TDimensionSettings ds = dimension->Settings();
    ds.StyleName.clear();
    ds.CalloutAsLabel = true;
    ds.TextStyle = "Выноски";
    const std::int32_t id = d.Add(TPLDimension::CreateLinear(std::make_shared<TDimensionStyle>("", ds), &sm(),
                                                             {0, 0, 0}, {100, 0, 0}, {50, 20, 0}, {50, 20, 0},
                                                             {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "", daView, tpAuto));
    // Reads the dimension afresh on each call, so every check sees the latest record. EXPECT is
    // used because the ASSERT macros return without a value and cannot be used in a lambda that
    // returns one.
    auto label = [&] {
        auto dim = Stored<TPLDimension>(id);
        EXPECT_TRUE(dim && dim->LabelCallOut());
        return dim;
    };
    ASSERT_EQ(label()->LabelCallOut()->Style(), callout);
    ASSERT_TRUE(dynamic_cast<TPLShape*>(label()->LabelCallOut()->Frame()));

    callout->SetFrameType(ftCircle);
    sm().CalloutStyles.Accept(*callout, false);
    EXPECT_TRUE(dynamic_cast<TPLCurve*>(label()->LabelCallOut()->Frame()));

    callout->SetStyleName("Выноски 2");
    sm().CalloutStyles.Accept(*callout, false);
    EXPECT_EQ(label()->LabelCallOut()->StyleName(), "Выноски 2");

    // The text style is reached in two steps: the dimension names the callout style, and that
    // names the text style. The rename has to travel through both to the label's text.
    text->SetName("Шапка");
    sm().TextStyles.Accept(*text, false);
    EXPECT_EQ(label()->LabelTextObj()->StyleName(), "Шапка");
    ASSERT_TRUE(sm().TextStyles.Delete("Шапка", false, false));
    EXPECT_TRUE(label()->LabelTextObj()->TextStyle()->Name().empty());

    // The text style is already gone here, so the callout style is deleted while its label text
    // has a private style. The label must survive both deletions and keep the circle set earlier.
    ASSERT_TRUE(sm().CalloutStyles.Delete("Выноски 2", false, false));
    auto kept = label();
    ASSERT_TRUE(kept && kept->LabelCallOut() && kept->LabelCallOut()->Style());
    EXPECT_TRUE(kept->LabelCallOut()->Style()->Name().empty());
    EXPECT_EQ(kept->LabelCallOut()->Style()->Settings().FrameType, ftCircle);
    EXPECT_TRUE(d.Errors.empty());
}

// Registration: text nodes are numbered by the drawing, and named styles the drawing lacks are
// added to it, the element then holding the drawing's own object.
TEST_F(DocumentStyleUpdatesTest, RegistrationNumbersNodesAndBringsStylesIn) {
    // Both nodes are built with 0 as first argument; the numbers 1 and 2 read back below are given
    // in the order of adding.
    const std::int32_t a = d.Add(std::make_unique<TPLTextNode>(0, "Первый", TVector3D{0, 0, 0}, text));
    const std::int32_t b = d.Add(std::make_unique<TPLTextNode>(0, "Второй", TVector3D{0, 9, 0}, text));
    EXPECT_EQ(Stored<TPLTextNode>(a)->Number(), 1);
    EXPECT_EQ(Stored<TPLTextNode>(b)->Number(), 2);
    EXPECT_EQ(d.File.TextNodeNum(), 2);
    // With two nodes numbered, the counter stands at 2: number 2 passes the check and 3, one past
    // it, does not.
    EXPECT_TRUE(d.File.CheckTxtNodeNumber(2));
    EXPECT_FALSE(d.File.CheckTxtNodeNumber(3));

    // Styles of another drawing's manager.
    TStylesManager other;
    TCallOutSettings cs = TCalloutStyle::DefaultSettings();
    cs.StyleName = "Чужие";
    cs.FrameType = ftHexagon;
    auto foreign = std::make_shared<TCalloutStyle>("Чужие", cs);
    other.CalloutStyles.AddObject(foreign);
    TFontSettings fs = TTxtStyle::DefaultSettings();
    fs.StyleName = "Чужой текст";
    other.TextStyles.AddObject(std::make_shared<TTxtStyle>("Чужой текст", fs));
    // The style name is resolved in the other manager, so the text arrives bound to a style that
    // this drawing does not have yet.
    const std::int32_t t = d.Add(TPLText::Create1("Т", "Чужой текст", &other, {0, 0, 0}));
    const std::int32_t c =
        d.Add(TPLCallOut::SimpleCallout("Чужие", &other, {-10, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "AB"));
    auto mine = sm().CalloutStyles.GetStyle("Чужие");
    ASSERT_TRUE(mine);
    // The drawing makes its own object with the same settings instead of sharing the foreign one,
    // so a later edit in one manager cannot leak into the other.
    EXPECT_NE(mine, foreign);
    EXPECT_EQ(mine->Settings().FrameType, ftHexagon);
    EXPECT_TRUE(sm().TextStyles.GetStyle("Чужой текст"));
    // The live element must have been switched from the foreign style to the drawing's own one;
    // the next check makes the same demand of a stored text.
    EXPECT_EQ(dynamic_cast<TPLCallOut*>(d.File.GetElement(c))->Style(), mine);
    EXPECT_EQ(Stored<TPLText>(t)->TextStyle(), sm().TextStyles.GetStyle("Чужой текст"));
    auto sc = Stored<TPLCallOut>(c);
    ASSERT_TRUE(sc);
    EXPECT_TRUE(dynamic_cast<TPLShape*>(sc->Frame()));
}

// Tables: a table style names the cell style of each row kind, a cell style its text style.
class DocumentTableStyleUpdatesTest : public DocumentStyleUpdatesTest {
protected:
    // The order follows the references by name: the base fixture registers the text style, the
    // cell styles name it, and the table style names a cell style.
    void SetUp() override {
        DocumentStyleUpdatesTest::SetUp();
        RegisterCellElementKinds();
        data = AddCellStyle("Ячейки", 1);
        wide = AddCellStyle("Широкие", 4);
        TTableSettings ts;
        ts.StyleName = "Ведомость";
        // The four row kinds start out with the same cell style, so changing one of them later
        // shows up as a difference between rows.
        ts.TitleStyle = ts.HeaderStyle = ts.FooterStyle = ts.DataStyle = "Ячейки";
        table = std::make_shared<TTableStyle>("Ведомость", ts);
        sm().TableStyles.AddObject(table);
    }
    // The margin applies to both directions, so one number drives the expected row heights and
    // column widths: a cell is larger than its text by twice the margin.
    std::shared_ptr<TTableCellStyle> AddCellStyle(const std::string& name, float margins) {
        TTableCellSettings s;
        s.StyleName = name;
        s.TxtStyle = "Заголовок";
        s.HorizontalMargins = s.VerticalMargins = margins;
        for (auto& b : s.OutsideBorders) b = {true, {1, 1, 1, 0xFFFF}};
        for (auto& b : s.InsideBorders) b = {true, {2, 1, 1, 0xFFFF}};
        auto style = std::make_shared<TTableCellStyle>(name, s);
        sm().TableCellStyles.AddObject(style);
        return style;
    }
    // Two columns, a header and a data row, values in every cell.
    std::int32_t AddTable(TStylesManager* sman = nullptr, std::shared_ptr<TTableStyle> style = nullptr) {
        // Row 0 is the header and row 1 the data row. Without arguments the table uses the
        // fixture's style and the drawing's manager; a foreign style is passed together with its
        // own manager, where the cell styles it names can be found.
        auto t = std::make_unique<TPLTable>("", TVector3D{}, ZAxis3F, XAxis3F, 2, 2, 1, 10.0, style ? style : table,
                                            cctHeaderRow, cctDataRow, cctDataRow, sman ? sman : &sm());
        t->SetCellValue(0, 0, TVariant(std::string("Поз.")));
        t->SetCellValue(0, 1, TVariant(std::string("Наименование")));
        t->SetCellValue(1, 0, TVariant(std::string("1")));
        t->SetCellValue(1, 1, TVariant(std::string("Насос")));
        return d.Add(std::move(t));
    }
    // The drawing owns the returned table, so callers must not delete it. Null means that the
    // element is not a table.
    TPLTable* Shown(std::int32_t id) { return dynamic_cast<TPLTable*>(d.File.GetElement(id)); }

    std::shared_ptr<TTableCellStyle> data, wide;
    std::shared_ptr<TTableStyle> table;
};

TEST_F(DocumentTableStyleUpdatesTest, TableStyleChangedRenamedDeleted) {
    const std::int32_t id = AddTable();
    ASSERT_EQ(Stored<TPLTable>(id)->GetCell(1, 0)->CellStyle(), data);
    // A change rebuilds the table from the style's row styles.
    table->SetDataStyle("Широкие");
    sm().TableStyles.Accept(*table, false);
    EXPECT_EQ(Shown(id)->GetCell(1, 0)->CellStyle(), wide);
    auto changed = Stored<TPLTable>(id);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->GetCell(1, 1)->CellStyle(), wide);
    // Only the data row style was changed, so the header row has to keep its former cell style.
    EXPECT_EQ(changed->GetCell(0, 1)->CellStyle(), data);
    // Both rows use the same text style, so their heights differ only by the margins: 4 against 1,
    // above and below, gives 2 * (4 - 1) = 6.
    EXPECT_NEAR(changed->GetRowHeight(1) - changed->GetRowHeight(0), 6, 1e-9);
    // A rename stores it under the new name.
    table->SetName("Ведомость 2");
    sm().TableStyles.Accept(*table, false);
    // The same pointer comes back after the rename, so the stored name leads to the registered
    // style and not to a copy.
    EXPECT_EQ(Stored<TPLTable>(id)->Style(), table);
    // A deletion leaves a private copy with the same row styles.
    ASSERT_TRUE(sm().TableStyles.Delete("Ведомость 2", false, false));
    auto kept = Stored<TPLTable>(id);
    ASSERT_TRUE(kept && kept->Style());
    EXPECT_TRUE(kept->Style()->Name().empty());
    // Only the table style becomes private. Its copy still refers to the cell style by name, and
    // the cells go on sharing the registered object.
    EXPECT_EQ(kept->Style()->DataStyle(), "Широкие");
    EXPECT_EQ(kept->GetCell(1, 0)->CellStyle(), wide);
    EXPECT_TRUE(d.Errors.empty());
}

TEST_F(DocumentTableStyleUpdatesTest, CellStyleChangedRenamedDeletedKeepsTheLooksOfSingleCells) {
    const std::int32_t id = AddTable();
    TPLTable* shown = Shown(id);
    ASSERT_TRUE(shown);
    // One cell with a look of its own, one with another named style.
    shown->GetCell(1, 0)->SetHorAlignment(haRight);
    shown->GetCell(1, 1)->SetCellStyle(wide);
    shown->EndUpdate();
    // The cells were edited directly, not through a style, so the table has to be saved here; the
    // width measured next and the later checks read the stored record.
    d.File.SaveElement(*shown, true);
    const double w0 = Stored<TPLTable>(id)->GetColumnWidth(0);

    data->SetHorizontalMargins(3);
    sm().TableCellStyles.Accept(*data, false);
    auto changed = Stored<TPLTable>(id);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->GetCell(0, 0)->CellStyle(), data);
    // The margin grows from 1 to 3 on the left and on the right, which adds 2 * 2 = 4. The header
    // text is the widest in this column and uses the changed style, so it sets the width.
    EXPECT_NEAR(changed->GetColumnWidth(0), w0 + 4, 1e-9);
    EXPECT_EQ(changed->GetCell(1, 0)->HorAlignment(), haRight);
    // Setting an alignment on a single cell gave it a nameless style of its own. The update of the
    // named style must not replace that style, or the right alignment would be lost.
    EXPECT_TRUE(changed->GetCell(1, 0)->CellStyle()->Name().empty());
    EXPECT_EQ(changed->GetCell(1, 1)->CellStyle(), wide);

    data->SetName("Ячейки 2");
    sm().TableCellStyles.Accept(*data, false);
    EXPECT_EQ(Stored<TPLTable>(id)->GetCell(0, 1)->CellStyle(), data);

    ASSERT_TRUE(sm().TableCellStyles.Delete("Ячейки 2", false, false));
    auto kept = Stored<TPLTable>(id);
    ASSERT_TRUE(kept);
    const auto& cs = kept->GetCell(0, 0)->CellStyle();
    ASSERT_TRUE(cs);
    EXPECT_TRUE(cs->Name().empty());
    EXPECT_FLOAT_EQ(cs->HorizontalMargins(), 3);
    // Each cell gets a separate copy, so a later change to one cell's private style does not
    // affect its neighbour.
    EXPECT_NE(kept->GetCell(0, 1)->CellStyle(), cs);
    EXPECT_EQ(kept->GetCell(1, 1)->CellStyle(), wide);
    EXPECT_TRUE(d.Errors.empty());
}

TEST_F(DocumentTableStyleUpdatesTest, TextStyleUpdatesReachTheCellTexts) {
    const std::int32_t id = AddTable();
    // The header text is measured because it is the longest in column 1 and therefore decides the
    // column width.
    const double w0 = Stored<TPLTable>(id)->GetCell(0, 1)->Text()->MaxStringWidth();
    const double c0 = Stored<TPLTable>(id)->GetColumnWidth(1);
    text->SetSymbolWidth(text->SymbolWidth() * 2);
    sm().TextStyles.Accept(*text, false);
    auto changed = Stored<TPLTable>(id);
    ASSERT_TRUE(changed);
    EXPECT_NEAR(changed->GetCell(0, 1)->Text()->MaxStringWidth(), 2 * w0, 1e-9);
    // The text grows from w0 to 2 * w0 while the margins stay the same, so the column gains
    // exactly w0.
    EXPECT_NEAR(changed->GetColumnWidth(1), c0 + w0, 1e-9);  // the column fits the wider text

    text->SetName("Шапка");
    sm().TextStyles.Accept(*text, false);
    EXPECT_EQ(Stored<TPLTable>(id)->GetCell(1, 1)->Text()->StyleName(), "Шапка");

    ASSERT_TRUE(sm().TextStyles.Delete("Шапка", false, false));
    auto kept = Stored<TPLTable>(id);
    ASSERT_TRUE(kept);
    // The text belongs to the table in kept, so this pointer must not outlive it.
    const TPLText* t = kept->GetCell(0, 1)->Text();
    ASSERT_TRUE(t && t->TextStyle());
    EXPECT_TRUE(t->TextStyle()->Name().empty());
    EXPECT_NEAR(t->MaxStringWidth(), 2 * w0, 1e-9);
}

// A table of another drawing brings its table, cell and text styles in.
TEST_F(DocumentTableStyleUpdatesTest, RegisteredTableBringsItsStylesIn) {
    TStylesManager other;
    TFontSettings fs = TTxtStyle::DefaultSettings();
    fs.StyleName = "Чужой текст";
    fs.SymbolHeight = 7;
    other.TextStyles.AddObject(std::make_shared<TTxtStyle>("Чужой текст", fs));
    TTableCellSettings cs;
    cs.StyleName = "Чужие ячейки";
    cs.TxtStyle = "Чужой текст";
    cs.VerticalMargins = 2;
    auto foreignCells = std::make_shared<TTableCellStyle>("Чужие ячейки", cs);
    other.TableCellStyles.AddObject(foreignCells);
    TTableSettings ts;
    ts.StyleName = "Чужая";
    ts.TitleStyle = ts.HeaderStyle = ts.FooterStyle = ts.DataStyle = "Чужие ячейки";
    auto foreign = std::make_shared<TTableStyle>("Чужая", ts);
    other.TableStyles.AddObject(foreign);

    // Only the table is added. Its table style names a cell style, which names a text style, so
    // registration has to follow the chain to bring in three styles.
    const std::int32_t id = AddTable(&other, foreign);
    auto mine = sm().TableStyles.GetStyle("Чужая");
    auto mineCells = sm().TableCellStyles.GetStyle("Чужие ячейки");
    auto mineText = sm().TextStyles.GetStyle("Чужой текст");
    ASSERT_TRUE(mine && mineCells && mineText);
    EXPECT_NE(mine, foreign);
    EXPECT_NE(mineCells, foreignCells);
    EXPECT_EQ(mineText->SymbolHeight(), 7);
    EXPECT_EQ(Shown(id)->Style(), mine);
    EXPECT_EQ(Shown(id)->GetCell(1, 1)->CellStyle(), mineCells);
    auto back = Stored<TPLTable>(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Style(), mine);
    EXPECT_EQ(back->GetCell(1, 1)->CellStyle(), mineCells);
    // The height is the foreign symbol height 7 plus the vertical margin 2 above and below, 11 in
    // total. It comes out right only if both the text and the cell settings were carried over.
    EXPECT_NEAR(back->GetRowHeight(1), 7 + 4, 1e-9);
}

TEST_F(DocumentStyleUpdatesTest, PlantCellAttributeEditsUndoAndRedo) {
    // Neither fixture SetUp registers this kind explicitly, so the test does it itself before the
    // cell is stored and read back.
    TElementFactory::Instance().Register(etKM3TCell, [] { return std::make_unique<TKM3TCell>(); });
    auto cell = std::make_unique<TKM3TCell>("Насос", TVector3D{0, 0, 0});
    cell->AddSubElement(Line(0, 0, 1, 0), true);
    // Added before the cell is registered, this attribute belongs to both images; undo must bring
    // back this list, not an empty one.
    cell->Attributes().AddAttribute("Марка", TVariant(std::string("Н-1")), TVariant(std::string("А")), false);
    const std::int32_t id = d.Add(std::move(cell));
    auto* shown = dynamic_cast<TKM3TCell*>(d.File.GetElement(id));
    ASSERT_TRUE(shown);
    const std::string before = shown->Attributes().AsString();

    const std::int32_t op = d.File.StartUndoRedoOperation("Атрибуты");
    // The earlier state has to be captured before the first edit. The returned value identifies
    // this record within the operation and is passed back when the later state is saved.
    const std::int32_t obj = d.File.SaveUndoRedoBeforeOperation(op, otEditAttributes, id);
    shown->Attributes().AddAttribute("Масса", TVariant(std::string("кг")), TVariant(12.5), false);
    // A second list is edited in the same operation to show that one attribute image covers both:
    // its count must go to 0 on undo and back to 1 on redo.
    shown->Params().AddAttribute("Ду", TVariant(std::string("мм")), TVariant(std::int64_t{50}), false);
    // The element is marked modified and saved before the after image is taken, so the edit is in
    // the store by then.
    shown->SetIsModified(true);
    d.File.SaveElement(*shown, false);
    ASSERT_TRUE(d.File.SaveUndoRedoAfterOperation(op, obj, id));
    ASSERT_TRUE(d.File.FinishUndoRedoOperation(op));
    const std::string after = shown->Attributes().AsString();
    ASSERT_NE(before, after);

    ASSERT_TRUE(d.File.Undo());
    // The cell is read afresh instead of using the earlier pointer, so the check shows that undo
    // restored the stored record.
    auto undone = Stored<TKM3TCell>(id);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->Attributes().AsString(), before);
    EXPECT_EQ(undone->Params().Count(), 0);
    ASSERT_TRUE(d.File.Redo());
    auto redone = Stored<TKM3TCell>(id);
    ASSERT_TRUE(redone);
    EXPECT_EQ(redone->Attributes().AsString(), after);
    EXPECT_EQ(redone->Params().Count(), 1);
    // An element without attribute lists has no such image.
    const std::int32_t line = d.Add(Line(0, 0, 1, 1));
    const std::int32_t op2 = d.File.StartUndoRedoOperation("Атрибуты");
    // The refusal comes when the before image is requested, ahead of any edit to the line.
    EXPECT_THROW(d.File.SaveUndoRedoBeforeOperation(op2, otEditAttributes, line), EUndoError);
}

}  // namespace
}  // namespace cvp::test
