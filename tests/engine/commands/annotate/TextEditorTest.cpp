// The text editor dialog: which style it edits, which controls it offers for it, the live text
// against the text edited off-line, and what it writes into the element that owns a text.
#include "tests/engine/commands/annotate/AnnotateSupport.h"

#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/forms/styles/StyleControls.h"
#include "support/Artefacts.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QImage>
#include <QLabel>
#include <QToolButton>

namespace cvp::test {
namespace {

class TextEditorTest : public AnnotateTest {
protected:
    // A free text of its own private style (height h).
    std::unique_ptr<TPLText> OwnText(const std::string& content, float h) {
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.SymbolHeight = h;
        fs.SymbolWidth = h;
        return TPLText::Create2(content, std::make_shared<TTxtStyle>("", fs), {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0);
    }
};

TEST_F(TextEditorTest, ATextOfAStyleTheDrawingLacksGivesItsLookToTheDefaultStyle) {
    TFontSettings fs = TTxtStyle::DefaultSettings();
    fs.StyleName = "Удалённый";
    fs.SymbolHeight = 7;
    fs.SymbolWidth = 5;
    auto text =
        TPLText::Create2("Abc", std::make_shared<TTxtStyle>("Удалённый", fs), {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0);
    TFormTextDialog& d = Dialog();
    d.UpdateForm(text.get(), true);

    EXPECT_EQ(d.cbxStyle->currentText().toStdString(), "<без стиля>");
    EXPECT_FLOAT_EQ(Styles().TextStyles.GetStyle("")->SymbolHeight(), 7);
    EXPECT_EQ(Styles().TextStyles.ActiveStyle(), Styles().TextStyles.GetStyle(""));
    EXPECT_DOUBLE_EQ(d.seHeight->value(), 7);
    EXPECT_DOUBLE_EQ(d.seWidth->value(), 5);
    for (QWidget* w :
         std::initializer_list<QWidget*>{d.cbxTextFont, d.seHeight, d.seWidth, d.btnBold, d.icbJustification})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(d.btnRemoveStyle->isEnabled());
    // Edited off-line: the editor holds the content, all of it selected.
    EXPECT_EQ(d.EditorText(), "Abc");
    EXPECT_EQ(d.reTextEditor->textCursor().selectedText().toStdString(), "Abc");
    EXPECT_EQ(d.LiveText(), nullptr);
}

TEST_F(TextEditorTest, ANamedStyleLocksTheLookControlsAndShowsItsButtonsByColour) {
    auto named = AddTextStyle("Заголовок", 12);
    named->SetWeight(700);
    named->ClearModified();
    auto text = TPLText::Create2("Abc", named, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0);
    TFormTextDialog& d = Dialog();
    d.UpdateForm(text.get(), false);

    EXPECT_EQ(d.cbxStyle->currentText().toStdString(), "Заголовок");
    EXPECT_EQ(Styles().TextStyles.ActiveStyle(), named);
    for (QWidget* w : std::initializer_list<QWidget*>{d.cbxTextFont, d.seHeight, d.seWidth, d.btnEqual, d.btnBold,
                                                      d.btnItalic, d.btnUnderline, d.icbJustification})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(d.btnRemoveStyle->isEnabled());
    EXPECT_TRUE(d.btnBold->isChecked());
    EXPECT_FALSE(d.btnBold->styleSheet().isEmpty());
    EXPECT_TRUE(d.btnItalic->styleSheet().isEmpty());
    EXPECT_DOUBLE_EQ(d.seHeight->value(), 12);

    // "<_>" hands the named look over to the default style and makes it the one edited.
    d.RemoveStyleClick();
    EXPECT_EQ(d.cbxStyle->currentText().toStdString(), "<без стиля>");
    EXPECT_FLOAT_EQ(Styles().TextStyles.GetStyle("")->SymbolHeight(), 12);
    EXPECT_EQ(Styles().TextStyles.GetStyle("")->Weight(), 700);
    EXPECT_TRUE(Styles().TextStyles.GetStyle("")->Name().empty());
    EXPECT_TRUE(d.seHeight->isEnabled());
}

TEST_F(TextEditorTest, TheEqualButtonTiesWidthToHeightAndARefreshReleasesIt) {
    auto text = OwnText("Abc", 10);
    TFormTextDialog& d = Dialog();
    d.UpdateForm(text.get(), false);
    d.btnEqual->setChecked(true);
    d.seHeight->setValue(5);
    EXPECT_DOUBLE_EQ(d.seWidth->value(), 5);
    auto own = Styles().TextStyles.GetStyle("");
    EXPECT_FLOAT_EQ(own->SymbolHeight(), 5);
    EXPECT_FLOAT_EQ(own->SymbolWidth(), 5);
    // The live text follows the look at once.
    EXPECT_FLOAT_EQ(text->TextStyle()->SymbolHeight(), 5);

    own->SetSymbolWidth(3);
    d.UpdateStylesList();
    EXPECT_FALSE(d.btnEqual->isChecked());
    EXPECT_DOUBLE_EQ(d.seWidth->value(), 3);
}

TEST_F(TextEditorTest, TypingChangesTheLiveTextAtOnceAndTheEditedTextOnlyWhenApplied) {
    auto live = OwnText("", 10);
    TFormTextDialog& d = Dialog();
    int edits = 0;
    d.OnEdit = [&edits](TTxtStyle&) { ++edits; };
    d.UpdateForm(live.get(), false);
    Type("AB\nC");
    EXPECT_EQ(live->GetText(), "AB\r\nC");
    EXPECT_GT(edits, 0);

    auto edited = OwnText("old", 10);
    d.UpdateForm(edited.get(), true);
    Type("new");
    EXPECT_EQ(edited->GetText(), "old");
    EXPECT_EQ(live->GetText(), "AB\r\nC");
    d.ApplyToElement(edited.get());
    EXPECT_EQ(edited->GetText(), "new");
}

// The notice of signs a drawing cannot keep speaks of the text the editor holds: typed, opened for
// editing, or emptied when the command lets the editor go.
TEST_F(TextEditorTest, TheNoticeOfSignsADrawingCannotKeepSpeaksOfTheTextInTheEditor) {
    TFormTextDialog& d = Dialog();
    const auto notice = [&d] { return d.lblCodePage->isVisibleTo(&d) ? d.lblCodePage->text().toStdString() : ""; };
    auto live = OwnText("", 10);
    d.UpdateForm(live.get(), false);
    Type("12,5 м²");
    EXPECT_NE(notice().find("«²»"), std::string::npos) << notice();
    auto plain = OwnText("Комната 5", 10);
    d.UpdateForm(plain.get(), true);
    EXPECT_EQ(notice(), "") << "opened on a text it keeps";
    auto cubic = OwnText("3 м³", 10);
    d.UpdateForm(cubic.get(), true);
    EXPECT_NE(notice().find("«³»"), std::string::npos) << notice();
    const int holder = 0;
    d.Hook(&holder);
    d.Release(&holder);
    EXPECT_EQ(d.EditorText(), "");
    EXPECT_EQ(notice(), "") << "emptied";
}

TEST_F(TextEditorTest, AStyleNamedByTheOwnerOfTheTextCannotBeChosen) {
    auto cs = std::make_shared<TCalloutStyle>();
    cs->SetName("Выноски");
    cs->SetTextStyle("Подписи");
    Styles().CalloutStyles.AddObject(cs);
    auto callout = TPLCallOut::Create1(Styles().CalloutStyles.GetStyle("Выноски"), &Styles(), "Abc", {0, 0, 0},
                                       {10, 5, 0}, {1, 0, 0}, {0, 1, 0});
    ASSERT_NE(callout->LabelObj(), nullptr);
    TFormTextDialog& d = Dialog();
    d.UpdateForm(callout->LabelObj(), true);
    EXPECT_FALSE(d.StyleChoiceEnabled());
    EXPECT_FALSE(d.cbxStyle->isEnabled());

    auto free = OwnText("x", 10);
    d.UpdateForm(free.get(), true);
    EXPECT_TRUE(d.cbxStyle->isEnabled());
}

// A dimension's label given a named text style changes that dimension alone: the dimension gets
// its own copy of the shared dimension style, which other dimensions keep using unchanged.
TEST_F(TextEditorTest, ALabelStyleGoesIntoTheDimensionsOwnStyleCopy) {
    auto ds = std::make_shared<TDimensionStyle>();
    ds->SetName("Размеры");
    Styles().DimensionStyles.AddObject(ds);
    auto shared = Styles().DimensionStyles.GetStyle("Размеры");
    auto first = TPLDimension::CreateLinear2(shared, &Styles(), "", {0, 0, 0}, {10, 0, 0}, 2, {1, 0, 0}, {0, 1, 0});
    auto second = TPLDimension::CreateLinear2(shared, &Styles(), "", {0, 5, 0}, {10, 5, 0}, 2, {1, 0, 0}, {0, 1, 0});
    auto* label = dynamic_cast<TPLText*>(first->LabelObj());
    ASSERT_NE(label, nullptr);
    AddTextStyle("Подписи", 4);

    TFormTextDialog& d = Dialog();
    d.UpdateForm(label, true);
    Styles().TextStyles.SetActive("Подписи", true);
    Type("L=10");
    d.ApplyToElement(label);

    EXPECT_EQ(first->LabelText(), "L=10");
    EXPECT_TRUE(first->Style()->Name().empty());
    EXPECT_EQ(first->Style()->Settings().TextStyle, "Подписи");
    EXPECT_EQ(shared->Settings().TextStyle, "");
    EXPECT_EQ(second->Style(), shared);
}

TEST_F(TextEditorTest, Screenshot) {
    auto text = OwnText("", 10);
    TFormTextDialog& d = Dialog();
    d.UpdateForm(text.get(), false);
    Type("Помещение 101\nОтметка +3.600");
    d.show();
    QApplication::processEvents();
    const QImage img = d.grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), d.width());
    ASSERT_TRUE(img.save(QString::fromStdString(ArtefactPath("cvcad/text-editor.png").string())));
}

// The editor goes beside the area it keeps clear, on the first side with room, within the screen.
TEST(TextEditorPlace, ItGoesBesideTheViewOnTheFirstSideWithRoomWithinTheScreen) {
    const QRect screen(0, 0, 1600, 1200);
    const QRect frame(500, 300, 600, 400);  // where it was centred
    struct TCase {
        const char* side;
        QRect view;
        QPoint expected;
    };
    for (const TCase& c : {TCase{"right", QRect(0, 100, 800, 500), QPoint(800, 100)},
                           TCase{"left, no room on the right", QRect(900, 100, 600, 500), QPoint(300, 100)},
                           TCase{"below, no room beside", QRect(200, 0, 1200, 500), QPoint(200, 500)},
                           TCase{"above, no room beside or below", QRect(200, 700, 1200, 500), QPoint(200, 300)},
                           // The right side's place held within the screen: pushed up from the bottom.
                           TCase{"right, within the screen", QRect(0, 1000, 800, 150), QPoint(800, 800)}}) {
        SCOPED_TRACE(c.side);
        const QPoint p = PlaceBeside(frame, c.view, screen);
        EXPECT_EQ(p, c.expected);
        EXPECT_TRUE(screen.contains(QRect(p, frame.size())));
        EXPECT_FALSE(QRect(p, frame.size()).intersects(c.view));
    }
    // No side has room: within the screen, covering least of the view, in a corner of the screen
    // (500 x 300 of it; below the view at its left edge it would cover 600 x 300).
    const QRect big(100, 100, 1400, 1000);
    const QPoint p = PlaceBeside(frame, big, screen);
    EXPECT_TRUE(screen.contains(QRect(p, frame.size())));
    const QRect covered = QRect(p, frame.size()) & big;
    EXPECT_EQ(covered.width() * covered.height(), 500 * 300);
    EXPECT_EQ(p, QPoint(0, 0)) << "the first corner, where it covers least";
}

}  // namespace
}  // namespace cvp::test
