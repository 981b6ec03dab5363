// The rules of the text editor without its window: which texts may take another style, where the
// typed content goes for each owner of the text, and what it says of characters a drawing cannot
// keep.
#include "tests/engine/commands/annotate/AnnotateCommandSupport.h"

#include "engine/annotation/CalloutStyle.h"
#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/cells/PLTableCell.h"
#include "engine/commands/annotate/TextEditor.h"

#include <functional>

namespace cvp::test {
namespace {

// Calls the functions behind the text editor directly, on texts that stand free or belong to a
// node, a dimension, a callout or a table cell. The helpers put named styles into the drawing's
// collections and build owners that the tests hold themselves, without adding them to the drawing.
// Most tests then walk a table of cases, whose first columns label the row or give the input and
// whose last ones give the expected result. An empty text style name in a helper means that the
// owner names no style of its own.
class TextEditorRulesTest : public AnnotateCommandTest {
protected:
    std::shared_ptr<TDimensionStyle> DimensionStyle(const std::string& name, const std::string& textStyle) {
        auto ds = std::make_shared<TDimensionStyle>();
        ds->SetName(name);
        ds->SetTextStyle(textStyle);
        Styles().DimensionStyles.AddObject(ds);
        // Looked up again by name, so that the caller gets the object the collection holds; the
        // tests later compare styles by identity.
        return Styles().DimensionStyles.GetStyle(name);
    }
    std::shared_ptr<TCalloutStyle> CalloutStyle(const std::string& name, const std::string& textStyle) {
        auto cs = std::make_shared<TCalloutStyle>();
        cs->SetName(name);
        cs->SetTextStyle(textStyle);
        Styles().CalloutStyles.AddObject(cs);
        return Styles().CalloutStyles.GetStyle(name);
    }
    std::unique_ptr<TPLDimension> Dimension(std::shared_ptr<TDimensionStyle> style) {
        return TPLDimension::CreateLinear2(style, &Styles(), "", {0, 0, 0}, {10, 0, 0}, 2, {1, 0, 0}, {0, 1, 0});
    }
    std::unique_ptr<TPLCallOut> Callout(std::shared_ptr<TCalloutStyle> style) {
        return TPLCallOut::Create1(style, &Styles(), "Abc", {0, 0, 0}, {10, 5, 0}, {1, 0, 0}, {0, 1, 0});
    }
    std::unique_ptr<TPLTable> OneCellTable() {
        auto t =
            std::make_unique<TPLTable>("", TVector3D{0, 0, 0}, TVector3F{0, 0, 1}, TVector3F{1, 0, 0}, 1, 1, 1, 50,
                                       std::make_shared<TTableStyle>(), cctDataRow, cctDataRow, cctDataRow, &Styles());
        // The cell gets a value because the tests work on its text object and read the content
        // back through the table.
        t->SetCellValue(0, 0, TVariant(std::string("x")));
        return t;
    }
};

TEST_F(TextEditorRulesTest, AStyleNamedByTheOwnerOfTheTextCannotBeChosen) {
    AddTextStyle("Подписи", 4);
    // The cases below keep only plain pointers to the labels, so each owner stays in a local
    // variable until the loop is done.
    auto free = TPLText::Create2("x", Styles().GetTextStyleInstance(""), {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0);
    auto node = std::make_unique<TPLTextNode>(1, "", TVector3D{}, Styles().GetTextStyleInstance(""));
    auto plainDimension = Dimension(DimensionStyle("Размеры", ""));
    auto namedDimension = Dimension(DimensionStyle("Размеры с подписью", "Подписи"));
    auto plainCallout = Callout(CalloutStyle("Выноски", ""));
    auto namedCallout = Callout(CalloutStyle("Выноски с подписью", "Подписи"));
    auto plainTable = OneCellTable();
    auto ownTable = OneCellTable();
    // Here the cell itself names the text style; the table's own style is the same default as in
    // the plain table.
    ownTable->GetCell(0, 0)->SetTextStyle("Подписи");
    const struct {
        const char* owner;
        const TPLText* text;
        bool choosable;
    } cases[] = {
        {"free text", free.get(), true},
        {"node", &node->Text(), true},
        {"dimension", dynamic_cast<TPLText*>(plainDimension->LabelObj()), true},
        {"dimension naming a text style", dynamic_cast<TPLText*>(namedDimension->LabelObj()), false},
        {"callout", plainCallout->LabelObj(), true},
        {"callout naming a text style", namedCallout->LabelObj(), false},
        {"table cell", plainTable->GetCell(0, 0)->Text(), true},
        {"table cell with its own text style", ownTable->GetCell(0, 0)->Text(), false},
    };
    for (const auto& c : cases) {
        // A label that is not a TPLText comes out of the dynamic_cast as null, so this must stop
        // the test before the dereference below.
        ASSERT_NE(c.text, nullptr) << c.owner;
        EXPECT_EQ(TextStyleChoosable(*c.text), c.choosable) << c.owner;
    }
}

TEST_F(TextEditorRulesTest, TheTypedContentGoesWhereEachOwnerKeepsIt) {
    AddTextStyle("Подписи", 4);
    auto free = TPLText::Create2("old", Styles().GetTextStyleInstance(""), {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0);
    auto node = std::make_unique<TPLTextNode>(1, "old", TVector3D{}, Styles().GetTextStyleInstance(""));
    // Only the label gets the style, not the node, so the check at the end shows that writing the
    // content carries it over.
    node->Text().SetTextStyle(Styles().GetTextStyle("Подписи"));
    // Two dimensions use this one style: the first is edited, the second shows whether the edit
    // leaks into its neighbour.
    auto shared = DimensionStyle("Размеры", "");
    auto dimension = Dimension(shared);
    auto other = Dimension(shared);
    dynamic_cast<TPLText*>(dimension->LabelObj())->SetTextStyle(Styles().GetTextStyle("Подписи"));
    auto callout = Callout(CalloutStyle("Выноски", "Подписи"));
    auto table = OneCellTable();
    // The last column reads the content back through the owner where it keeps its own copy
    // (dimension, callout, table), so a write that reached only the label would fail there.
    const struct {
        const char* owner;
        TPLText* text;
        std::function<std::string()> shown;
    } cases[] = {
        {"free text", free.get(), [&] { return free->GetText(); }},
        {"node", &node->Text(), [&] { return node->Text().GetText(); }},
        {"dimension", dynamic_cast<TPLText*>(dimension->LabelObj()), [&] { return dimension->LabelText(); }},
        {"callout", callout->LabelObj(), [&] { return callout->Text(); }},
        {"table cell", table->GetCell(0, 0)->Text(), [&] { return VarToStr(table->GetCellValue(0, 0)); }},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.text, nullptr) << c.owner;
        WriteTextContent(*c.text, "L=10");
        EXPECT_EQ(c.shown(), "L=10") << c.owner;
    }
    // The node takes its label's style; the dimension its label's text style in a copy of its own.
    EXPECT_EQ(node->TextStyle()->Name(), "Подписи");
    // Writing the name into the shared style would restyle the other dimension too. So the edited
    // one must end with a different style object naming "Подписи", while the shared one still
    // names nothing and the other dimension still points to it.
    EXPECT_NE(dimension->Style(), shared);
    EXPECT_EQ(dimension->Style()->Settings().TextStyle, "Подписи");
    EXPECT_EQ(shared->Settings().TextStyle, "");
    EXPECT_EQ(other->Style(), shared);
}

TEST_F(TextEditorRulesTest, TheControlsFollowTheActiveStyleAndTheText) {
    // The rows cover all eight combinations of the three inputs. Look is open only for an unnamed
    // style, and RemoveStyle only for a named one that may be changed. Color is open for any
    // unnamed style, but for a named one only if it is choosable and its color is not fixed: named
    // and choosable gives true without a fixed color and false with one.
    const struct {
        bool named, fixed, choosable;
        bool look, color, remove;
        int shownColor;
    } cases[] = {
        {false, false, true, true, true, false, 5}, {false, false, false, true, true, false, 5},
        {false, true, true, true, true, false, 9},  {false, true, false, true, true, false, 9},
        {true, false, true, false, true, true, 5},  {true, false, false, false, false, false, 5},
        {true, true, true, false, false, true, 9},  {true, true, false, false, false, false, 9},
    };
    for (const auto& c : cases) {
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.StyleName = c.named ? "Подписи" : "";
        TTxtStyle style(fs.StyleName, fs);
        style.SetFixedColor(c.fixed);
        // 9 differs from the 5 passed to EditorControls below, so the result tells which source
        // was used: a style with a fixed color shows its own 9, the others show the given 5.
        if (c.fixed) style.SetTextColor(9);
        const TEditorControls got = EditorControls(style, c.choosable, 5);
        const std::string row =
            std::string(c.named ? "named" : "default") + (c.fixed ? " fixed" : "") + (c.choosable ? " choosable" : "");
        EXPECT_EQ(got.Look, c.look) << row;
        EXPECT_EQ(got.Color, c.color) << row;
        EXPECT_EQ(got.RemoveStyle, c.remove) << row;
        EXPECT_EQ(got.TextColor, c.shownColor) << row;
    }
}

TEST_F(TextEditorRulesTest, CharactersADrawingCannotKeepAreNamed) {
    // One bad character gives the singular wording, several the plural with the characters listed
    // by commas: "α и β" names α and β but not the Cyrillic letter between them. The signs №, «»,
    // and ° exist in Windows-1251 and give no notice.
    const struct {
        const char* typed;
        const char* starts;  // "" for no notice
        const char* names;
    } cases[] = {
        {"Помещение 101 №5 «A»", "", ""},
        {"Угол 90°", "", ""},
        {"Площадь м²", "Символ «²»", "в тексте он заменится на «?»."},
        {"α и β", "Символы «α, β»", "в тексте они заменятся на «?»."},
    };
    for (const auto& c : cases) {
        const std::string notice = UnstorableNotice(c.typed);
        // An empty start means that the whole notice must be empty; without the continue, the
        // searches below would fail on it.
        if (!*c.starts) {
            EXPECT_EQ(notice, "") << c.typed;
            continue;
        }
        // With the position 0, rfind can match only at the very start, so this is a prefix test;
        // the other two parts may stand anywhere in the notice.
        EXPECT_EQ(notice.rfind(c.starts, 0), 0u) << notice;
        EXPECT_NE(notice.find("Windows-1251"), std::string::npos) << notice;
        EXPECT_NE(notice.find(c.names), std::string::npos) << notice;
    }
}

}  // namespace
}  // namespace cvp::test
