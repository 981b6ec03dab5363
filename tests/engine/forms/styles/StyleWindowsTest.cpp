// The style windows through their common base: one table of the window kinds, each making,
// renaming, changing, saving, restoring and deleting a style of its own kind, and the common
// rules (names of new styles, refused renames, double click, the close question).
#include "StyleWindowsSupport.h"

#include "engine/annotation/PLText.h"
#include "engine/forms/styles/FormCalloutStyles.h"
#include "engine/forms/styles/FormDimensionStyles.h"
#include "engine/forms/styles/FormTableCellStyles.h"
#include "engine/forms/styles/FormTableStyles.h"
#include "engine/forms/styles/FormTextStyles.h"
#include "engine/forms/styles/StyleControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QToolButton>

#include <functional>

namespace cvp::test {
namespace {

// One kind of style window: how to change the selected style through the window's own editor,
// and what the change reads back as on a style.
struct TKindCase {
    const char* ClassName;
    const char* NewBase;  // the untranslated base of new names
    std::function<TNamedObjectsCollection&(TStylesManager&)> Coll;
    std::function<void(TStylesForm&)> Change;
    std::function<double(const TNamedObject&)> Value;
    bool DefaultRow = true;
    friend void PrintTo(const TKindCase& k, std::ostream* os) { *os << k.ClassName; }
};

std::vector<TKindCase> Kinds() {
    return {
        {"TTextStylesForm", "Стиль", [](TStylesManager& m) -> TNamedObjectsCollection& { return m.TextStyles; },
         [](TStylesForm& w) { static_cast<TTextStylesForm&>(w).SpinHeight->setValue(25); },
         [](const TNamedObject& s) { return static_cast<const TTxtStyle&>(s).SymbolHeight(); }},
        {"TDimensionStylesForm", "Стиль",
         [](TStylesManager& m) -> TNamedObjectsCollection& { return m.DimensionStyles; },
         [](TStylesForm& w) { static_cast<TDimensionStylesForm&>(w).TerminatorHeightSE->setValue(0.9); },
         [](const TNamedObject& s) { return static_cast<const TDimensionStyle&>(s).Settings().TerminatorHeight; }},
        {"TCalloutStylesForm", "Стиль", [](TStylesManager& m) -> TNamedObjectsCollection& { return m.CalloutStyles; },
         [](TStylesForm& w) { static_cast<TCalloutStylesForm&>(w).TerminatorWidthSE->setValue(0.9); },
         [](const TNamedObject& s) { return static_cast<const TCalloutStyle&>(s).Settings().TerminatorWidth; }},
        {"TTableStylesForm", "Стиль", [](TStylesManager& m) -> TNamedObjectsCollection& { return m.TableStyles; },
         [](TStylesForm& w) {
             auto& t = static_cast<TTableStylesForm&>(w);
             TStylesManager& m = *w.Styles->StylesManager;
             if (m.TableCellStyles.IsExist("Ячейки") < 0)
                 m.TableCellStyles.AddObject(std::make_shared<TTableCellStyle>("Ячейки", TTableCellStyle().Settings()));
             t.FillCellStylesLists();
             t.CellStyleChosen(2, t.RowStyleCB[2]->findText("Ячейки"));
         },
         [](const TNamedObject& s) { return static_cast<const TTableStyle&>(s).DataStyle() == "Ячейки" ? 1.0 : 0.0; }},
        // A negative margin is stored as its size.
        {"TTableCellStylesForm", "Стиль ",
         [](TStylesManager& m) -> TNamedObjectsCollection& { return m.TableCellStyles; },
         [](TStylesForm& w) { static_cast<TTableCellStylesForm&>(w).HorizMarginsCE->setValue(-2.5); },
         [](const TNamedObject& s) { return static_cast<const TTableCellStyle&>(s).HorizontalMargins(); }},
    };
}

class StyleKindsTest : public StyleWindowsTest, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(StyleKindsTest, MakeRenameChangeSaveRestoreDelete) {
    const TKindCase& k = GetParam();
    auto& w = Open<TStylesForm>(k.ClassName);
    TNamedObjectsCollection& c = k.Coll(sm());
    // A fresh drawing: the default style alone, in bold, nothing to save, restore or delete.
    const int base = k.DefaultRow ? 1 : 0;
    ASSERT_EQ(w.RowCount(), base);
    if (k.DefaultRow) {
        EXPECT_EQ(RowText(w, 0), "<без стиля>");
        EXPECT_TRUE(RowBold(w, 0));
        EXPECT_FALSE(w.SaveBtn->isEnabled() || w.DeleteBtn->isEnabled() || w.RestoreBtn->isEnabled());
    }
    // New twice: the base followed by 1 and 2, both new (blue, Save on, Restore off).
    w.NewBtnClick();
    w.NewBtnClick();
    ASSERT_EQ(w.RowCount(), base + 2);
    EXPECT_EQ(RowText(w, base), std::string(k.NewBase) + "1");
    EXPECT_EQ(RowText(w, base + 1), std::string(k.NewBase) + "2");
    EXPECT_EQ(w.FocusedRow(), base + 1);
    EXPECT_EQ(w.SelectedStyle(), c.GetObjectByIndex(base + 1));
    EXPECT_TRUE(w.SaveBtn->isEnabled());
    EXPECT_FALSE(w.RestoreBtn->isEnabled());
    // Rename the second and save it: the name is taken, the row turns black.
    w.StylesTLEdited(base + 1, "Мой стиль");
    w.SaveBtnClick();
    ASSERT_EQ(c.GetObjectName(base + 1), "Мой стиль");
    const auto s = c.GetObjectByIndex(base + 1);
    EXPECT_FALSE(s->IsNew() || s->Modified());
    EXPECT_FALSE(RowBlue(w, base + 1));
    EXPECT_FALSE(w.SaveBtn->isEnabled());
    // A change through the window's editor: blue, Save and Restore on.
    const double before = k.Value(*s);
    k.Change(w);
    const double changed = k.Value(*s);
    ASSERT_NE(changed, before);
    EXPECT_TRUE(s->Modified());
    EXPECT_TRUE(RowBlue(w, base + 1));
    EXPECT_TRUE(w.SaveBtn->isEnabled() && w.RestoreBtn->isEnabled());
    // Restore brings the saved value back.
    w.RestoreBtnClick();
    EXPECT_EQ(k.Value(*s), before);
    EXPECT_FALSE(s->Modified());
    EXPECT_FALSE(RowBlue(w, base + 1));
    // Changed again and saved: the collection must be written with the drawing.
    k.Change(w);
    w.SaveBtnClick();
    EXPECT_EQ(k.Value(*s), changed);
    EXPECT_FALSE(s->Modified());
    EXPECT_TRUE(c.Modified);
    // Delete: gone from the collection and the list, the default (or first) style shown.
    w.DeleteBtnClick();
    EXPECT_LT(c.IsExist("Мой стиль"), 0);
    ASSERT_EQ(w.RowCount(), base + 1);
    EXPECT_EQ(RowText(w, base), std::string(k.NewBase) + "1");
}

INSTANTIATE_TEST_SUITE_P(Kinds, StyleKindsTest, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.ClassName).substr(1); });

}  // namespace
}  // namespace cvp::test

namespace cvp::test {
namespace {

class TextStylesWindowTest : public StyleWindowsTest {
protected:
    void SetUp() override {
        StyleWindowsTest::SetUp();
        style = std::make_shared<TTxtStyle>("Заголовок", TTxtStyle::DefaultSettings());
        style->Accept();
        sm().TextStyles.AddObject(style);
        std::unique_ptr<TPLElement> t = TPLText::Create1("План", "Заголовок", &sm(), {0, 0, 0});
        text = file().RegisterElement(t);
        ASSERT_TRUE(file().Save());
    }
    std::shared_ptr<TTxtStyle> style;
    std::int32_t text = 0;
};

TEST_F(TextStylesWindowTest, SavedChangeRedrawsTheTextsDeleteLeavesThemAPrivateCopy) {
    auto& w = Open<TTextStylesForm>("TTextStylesForm");
    ASSERT_EQ(w.RowCount(), 2);
    const double w0 = Stored<TPLText>(text)->MaxStringWidth();
    w.StylesTLFocusedNodeChanged(1);
    w.SpinWidth->setValue(2 * style->SymbolWidth());
    // Not yet saved: the drawing's record is as it was.
    EXPECT_NEAR(Stored<TPLText>(text)->MaxStringWidth(), w0, 1e-9);
    w.SaveBtnClick();
    EXPECT_NEAR(Stored<TPLText>(text)->MaxStringWidth(), 2 * w0, 1e-6);
    EXPECT_TRUE(file().HaveUnsavedElements());
    // Deleted: the text keeps its look with an unnamed copy, the default style is shown.
    w.DeleteBtnClick();
    auto kept = Stored<TPLText>(text);
    ASSERT_TRUE(kept && kept->TextStyle());
    EXPECT_TRUE(kept->TextStyle()->Name().empty());
    EXPECT_NEAR(kept->MaxStringWidth(), 2 * w0, 1e-6);
    EXPECT_EQ(w.RowCount(), 1);
    EXPECT_EQ(w.SelectedStyle(), sm().TextStyles.GetObjectByIndex(0));
}

TEST_F(TextStylesWindowTest, RenameWaitsForSaveAndClashesAreRefused) {
    auto& w = Open<TTextStylesForm>("TTextStylesForm");
    w.NewBtnClick();
    ASSERT_EQ(RowText(w, 2), "Стиль1");
    // Another style's name in another case comes back as the old name.
    w.StylesTLEdited(2, "заголовок");
    EXPECT_EQ(RowText(w, 2), "Стиль1");
    w.SaveBtnClick();
    w.StylesTLFocusedNodeChanged(1);
    w.StylesTLEdited(1, "Шапка");
    // The new name waits in the row: blue, Save and Restore on, the style keeps its name.
    EXPECT_EQ(style->Name(), "Заголовок");
    EXPECT_TRUE(RowBlue(w, 1));
    EXPECT_TRUE(w.SaveBtn->isEnabled() && w.RestoreBtn->isEnabled());
    w.SaveBtnClick();
    EXPECT_EQ(style->Name(), "Шапка");
    EXPECT_EQ(Stored<TPLText>(text)->StyleName(), "Шапка");
    EXPECT_FALSE(RowBlue(w, 1));
}

TEST_F(TextStylesWindowTest, RowsFollowStylesDeletedOrAddedElsewhere) {
    auto& w = Open<TTextStylesForm>("TTextStylesForm");
    // A style added and the listed one deleted outside the window: the rows are rebuilt, and
    // no row stands for the deleted style.
    sm().TextStyles.AddObject(std::make_shared<TTxtStyle>("Подпись", TTxtStyle::DefaultSettings()));
    ASSERT_TRUE(sm().TextStyles.Delete("Заголовок", false, true));
    ASSERT_EQ(w.RowCount(), 2);
    EXPECT_EQ(RowText(w, 1), "Подпись");
    w.CheckStyle();
    EXPECT_TRUE(RowBlue(w, 1));
}

TEST_F(TextStylesWindowTest, DoubleClickMakesActiveAndAcceptsThroughTheCollection) {
    auto& w = Open<TTextStylesForm>("TTextStylesForm");
    EXPECT_TRUE(RowBold(w, 0));
    w.StylesTLFocusedNodeChanged(1);
    const double w0 = Stored<TPLText>(text)->MaxStringWidth();
    w.SpinWidth->setValue(2 * style->SymbolWidth());
    ASSERT_TRUE(RowBlue(w, 1));
    sm().TextStyles.Modified = false;
    w.StylesTLDblClick(1);
    EXPECT_EQ(sm().TextStyles.ActiveObject(), style);
    EXPECT_TRUE(RowBold(w, 1));
    EXPECT_FALSE(RowBold(w, 0));
    EXPECT_FALSE(RowBlue(w, 1));
    EXPECT_FALSE(w.RestoreBtn->isEnabled());
    // The edit reaches the drawing: the collection is to be saved and the text is re-stored.
    EXPECT_TRUE(sm().TextStyles.Modified);
    EXPECT_NEAR(Stored<TPLText>(text)->MaxStringWidth(), 2 * w0, 1e-6);
}

TEST_F(TextStylesWindowTest, CloseQuestionSavesUndoesOrStays) {
    auto& w = Open<TTextStylesForm>("TTextStylesForm");
    const float h0 = style->SymbolHeight();
    const auto edit = [&] {
        w.StylesTLFocusedNodeChanged(1);
        w.SpinHeight->setValue(h0 + 7);
        w.SpinWidth->setValue(h0 + 7);
    };
    // The default style's edits are not asked about.
    w.StylesTLFocusedNodeChanged(0);
    w.SpinHeight->setValue(33);
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_TRUE(Ui.Messages.empty());
    edit();
    Ui.Answers = {TMessageAnswer::Cancel};
    EXPECT_FALSE(w.FormCloseQuery());
    EXPECT_EQ(Ui.Messages.back().Text, "Сохранить изменения?");
    EXPECT_TRUE(style->Modified());
    Ui.Answers = {TMessageAnswer::No};
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_EQ(style->SymbolHeight(), h0);
    edit();
    Ui.Answers = {TMessageAnswer::Yes};
    const double w0 = Stored<TPLText>(text)->MaxStringWidth();
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_FALSE(style->Modified());
    EXPECT_EQ(style->SymbolHeight(), h0 + 7);
    // Saved through the collection: the text is re-stored with the new height.
    EXPECT_GT(Stored<TPLText>(text)->MaxStringWidth(), w0);
}

TEST_F(StyleWindowsTest, LineWidthListsShowWidthLessOneAndStoreEntryPlusOne) {
    auto& d = Open<TDimensionStylesForm>("TDimensionStylesForm");
    d.NewBtnClick();
    auto* ds = static_cast<TDimensionStyle*>(d.SelectedStyle().get());
    TPLDisplayHeader h = ds->Settings().DimLinesAttr;
    h.LineWidth = 1;
    ds->SetDimLinesAttr(h);
    d.UpdateForm();
    EXPECT_EQ(d.ElementLineWidthICB->currentText(), "0");
    d.ElementLineWidthICB->setCurrentIndex(3);
    emit d.ElementLineWidthICB->activated(3);
    EXPECT_EQ(ds->Settings().DimLinesAttr.LineWidth, 4);
    auto& c = Open<TCalloutStylesForm>("TCalloutStylesForm");
    c.NewBtnClick();
    c.GroupWidthChosen(1, 15);
    EXPECT_EQ(static_cast<TCalloutStyle*>(c.SelectedStyle().get())->Settings().LeaderLineAttr.LineWidth, 16);
}

TEST_F(StyleWindowsTest, BorderButtonsApplyTheChosenOpaqueAttribute) {
    auto& w = Open<TTableCellStylesForm>("TTableCellStylesForm");
    w.NewBtnClick();
    auto* s = static_cast<TTableCellStyle*>(w.SelectedStyle().get());
    // Choosing in the lists changes no border until a button is pressed.
    const TCellBorderAttr right = s->GetOutBrdrAttr(1);
    ASSERT_NE(right.Attr.LineWidth, 3);
    w.BordersWidthICB->setCurrentIndex(2);
    emit w.BordersWidthICB->activated(2);
    EXPECT_NE(s->GetOutBrdrAttr(0).Attr.LineWidth, 3);
    w.ChangeBordersAttr(3);
    EXPECT_TRUE(s->GetOutBrdrAttr(0).Enable);
    EXPECT_EQ(s->GetOutBrdrAttr(0).Attr.LineWidth, 3);
    EXPECT_EQ(s->GetOutBrdrAttr(0).Attr.AlphaValue, 1.0f);
    EXPECT_TRUE(SameBorderAttr(s->GetOutBrdrAttr(1), right));
    w.ChangeBordersAttr(10);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(s->GetOutBrdrAttr(i).Enable);
    const QPen off = w.BorderPen(s->GetOutBrdrAttr(0));
    EXPECT_EQ(off.color(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(off.width(), 1);
}

}  // namespace
}  // namespace cvp::test

namespace cvp::test {
namespace {

TEST_F(StyleWindowsTest, CalloutAttachmentFrameShelfAndUnderlineRules) {
    TCallOutSettings cs = TCalloutStyle::DefaultSettings();
    cs.FrameType = ftRectangle;
    cs.AttachmentPoint = apLastStringBottom;
    auto style = std::make_shared<TCalloutStyle>("Рамки", cs);
    style->Accept();
    sm().CalloutStyles.AddObject(style);
    auto& w = Open<TCalloutStylesForm>("TCalloutStylesForm");
    std::vector<QObject*> sent;
    w.OnEdit = [&](QObject* s) { sent.push_back(s); };
    w.StylesTLFocusedNodeChanged(1);
    // Framed: five attachment points, the line-based one moved to "Слева или справа".
    EXPECT_EQ(w.cbxAttachmentPoint->count(), 5);
    EXPECT_EQ(w.cbxAttachmentPoint->currentText().toStdString(), "Слева или справа");
    EXPECT_EQ(style->Settings().AttachmentPoint, apLeftOrRight);
    EXPECT_TRUE(w.SaveBtn->isEnabled());
    EXPECT_FALSE(w.chbxUnderline->isEnabled());
    // No frame: all ten again; the underline only for the line-based top and bottom points.
    w.FrameTypeChosen(ftNone);
    EXPECT_EQ(w.cbxAttachmentPoint->count(), 10);
    const std::pair<TAttachmentPoint, bool> underline[] = {{apFirstStringTop, true},    {apFirstStringCenter, false},
                                                           {apFirstStringBottom, true}, {apLastStringCenter, false},
                                                           {apLastStringBottom, true},  {apNearestEdge, false}};
    for (auto [p, on] : underline) {
        w.AttachmentPointChosen(p);
        EXPECT_EQ(w.chbxUnderline->isEnabled(), on) << int(p);
        EXPECT_TRUE(w.chbxInlineLeader->isEnabled());
    }
    // The centre clears and disables the shelf.
    w.InlineLeaderChecked(true);
    w.AttachmentPointChosen(apCenter);
    EXPECT_FALSE(w.chbxInlineLeader->isEnabled());
    EXPECT_FALSE(w.chbxInlineLeader->isChecked());
    // Every settings change reached OnEdit with a control tagged 12.
    ASSERT_FALSE(sent.empty());
    for (QObject* s : sent) EXPECT_EQ(s->property("Tag").toInt(), 12);
    // No terminator: sizes and attributes off; a terminator stores the sizes shown.
    w.TerminatorTypeChosen(ttNone);
    EXPECT_FALSE(w.TerminatorHeightSE->isEnabled() || w.ColorBoxes[2]->isEnabled());
    w.TerminatorHeightSE->setValue(0.75);
    w.TerminatorTypeChosen(ttArrow);
    EXPECT_TRUE(w.TerminatorHeightSE->isEnabled());
    EXPECT_FLOAT_EQ(style->Settings().TerminatorHeight, 0.75f);
    // An attribute change reaches OnAttrChange with its group's tag; Restore brings the colour back.
    QObject* attr = nullptr;
    w.OnAttrChange = [&](QObject* s) { attr = s; };
    const std::uint8_t c0 = style->Settings().TextAttr.Color;
    w.GroupColorPicked(4, 9);
    ASSERT_TRUE(attr);
    EXPECT_EQ(attr->property("Tag").toInt(), 4);
    EXPECT_EQ(style->Settings().TextAttr.Color, 9);
    w.RestoreBtnClick();
    EXPECT_EQ(style->Settings().TextAttr.Color, c0);
    // The restored framed style comes back with its line-based point, which the refill moves again.
    EXPECT_EQ(style->Settings().FrameType, ftRectangle);
    EXPECT_EQ(style->Settings().AttachmentPoint, apLeftOrRight);
}

}  // namespace
}  // namespace cvp::test
