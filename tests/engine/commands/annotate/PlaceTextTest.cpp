// "Place Text": free texts at data points, texts above, below and on a picked element, the style
// of the new text, its width, the stored angle, and the end of the command.
#include "tests/engine/commands/annotate/AnnotateSupport.h"

#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/annotate/TextCommands.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/Variant.h"
#include "engine/views/CalcEdit.h"

#include "platform/Codepage.h"
#include "platform/Utf8.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <string>
#include <vector>

namespace cvp::test {
namespace {

class PlaceTextTest : public AnnotateTest {
protected:
    TPlaceTextCommand* Start(TTxtPlacement placement = tpOrigin) {
        app().CommandManager().CommandsSettings.AddVariable("ActiveTextPlacement",
                                                            TVariant(static_cast<std::int64_t>(placement)));
        KeyIn("Place Text");
        return ActiveAs<TPlaceTextCommand>();
    }
};

TEST_F(PlaceTextTest, PlacesTheTypedTextAtEachDataPointAsOneUndoStepEach) {
    const std::int32_t cursorBefore = app().CommandManager().GetCursor();
    TPlaceTextCommand* cmd = Start();
    ASSERT_NE(cmd, nullptr);
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Prompt(), "Введите текст для установки");
    // Nothing typed yet: a click places nothing.
    DataPoint({1, 1, 0});
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(UndoJournal().empty());

    Type("AB");
    EXPECT_EQ(cmd->Template().GetText(), "AB");
    EXPECT_TRUE(app().CommandManager().DynamicPlace);
    MoveTo({4, 4, 0});
    EXPECT_DOUBLE_EQ(app().CommandManager().Origin.x, 4);
    DataPoint({5, 5, 0});
    DataPoint({20, 5, 0});
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->GetText(), "AB");
    EXPECT_DOUBLE_EQ(texts[0]->Origin().x, 5);
    EXPECT_DOUBLE_EQ(texts[0]->Origin().y, 5);
    EXPECT_DOUBLE_EQ(texts[1]->Origin().x, 20);
    // The new text keeps a private style of its own, not the command's template style.
    EXPECT_TRUE(texts[0]->TextStyle()->Name().empty());
    EXPECT_NE(texts[0]->TextStyle(), cmd->Template().TextStyle());
    EXPECT_NE(texts[0]->TextStyle(), texts[1]->TextStyle());
    EXPECT_EQ(UndoJournal(),
              (std::vector<std::string>{"Создание текстового элемента", "Создание текстового элемента"}));
    Undo();
    EXPECT_EQ(Texts().size(), 1u);

    // The reset ends it: the editor is emptied, hidden and let go, the cursors are popped.
    ResetClick();
    EXPECT_EQ(Running("Place Text"), nullptr);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_TRUE(Dialog().EditorText().empty());
    EXPECT_FALSE(Dialog().OnEdit);
    EXPECT_FALSE(Dialog().On_Close);
    EXPECT_EQ(app().CommandManager().GetCursor(), cursorBefore);
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
    EXPECT_FALSE(app().CommandManager().DynamicPlace);
}

// A text whose registration throws leaves the drawing and its history as they were, with no
// operation left open; the next click places the text.
TEST_F(PlaceTextTest, ATextThatFailsHalfWayLeavesNothingBehind) {
    ASSERT_NE(Start(), nullptr);
    Type("AB");
    const std::string before = Saved();
    {
        TFaultyDrawing fault(Drawing(), TFaultyDrawing::Registration, 1);
        DataPoint({5, 5, 0});
        EXPECT_TRUE(fault.Thrown());
        EXPECT_EQ(fault.Opened(), fault.Closed()) << "an operation is left open";
    }
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(UndoJournal().empty());
    DataPoint({6, 5, 0});
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{"Создание текстового элемента"});
}

TEST_F(PlaceTextTest, ClosingTheEditorEndsTheCommand) {
    ASSERT_NE(Start(), nullptr);
    Dialog().close();
    EXPECT_EQ(Running("Place Text"), nullptr);
}

// Above, below and on a horizontal line, for each vertical alignment: the offset of the text's
// origin from the picked point, in line spacings L and text heights H.
TEST_F(PlaceTextTest, PlacesTheTextAboveBelowOrOnThePickedElement) {
    struct TCase {
        TTxtPlacement placement;
        TAlignment alignment;
        double l, h;  // offset = l * L + h * H
    };
    const TCase cases[] = {
        {tpAboveElement, TAlignment::LeftBottom, 1, 0},     {tpAboveElement, TAlignment::CenterCenter, 1, 0.5},
        {tpAboveElement, TAlignment::RightTop, 1, 1},       {tpBelowElement, TAlignment::LeftBottom, -1, -1},
        {tpBelowElement, TAlignment::LeftCenter, -1, -0.5}, {tpBelowElement, TAlignment::CenterTop, -1, 0},
        {tpOnElement, TAlignment::CenterBottom, 0, -0.5},   {tpOnElement, TAlignment::RightCenter, 0, 0},
        {tpOnElement, TAlignment::LeftTop, 0, 0.5},
    };
    AddLine({0, 0, 0}, {10, 0, 0});
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.placement) * 10 + static_cast<int>(c.alignment));
        auto own = Styles().TextStyles.GetStyle("");
        own->SetLineSpace(1.5f);
        TPlaceTextCommand* cmd = Start(c.placement);
        ASSERT_NE(cmd, nullptr);
        Dialog().AlignmentChosen(static_cast<int>(c.alignment));
        Type("AB\nCD");
        const std::size_t before = Texts().size();
        DataPoint({4, 0, 0});  // picks the line
        EXPECT_EQ(Prompt(), "Подтвердить");
        DataPoint({4, 0, 0});  // confirms: the text is placed
        const auto texts = Texts();
        ASSERT_EQ(texts.size(), before + 1);
        const TPLText& t = *texts.back();
        const double L = t.TextStyle()->LineSpace();
        const double H = t.AllStringsHeight();
        EXPECT_GT(H, 0);
        EXPECT_NEAR(t.Origin().x, 4, 1e-9);
        EXPECT_NEAR(t.Origin().y, c.l * L + c.h * H, 1e-6);
        EXPECT_NEAR(t.X_Axe().x, 1, 1e-6);
        EXPECT_DOUBLE_EQ(t.Angle(), 0);
        ResetClick();
        ResetClick();
        EXPECT_EQ(Running("Place Text"), nullptr);
    }
}

// A closed shape picked on its closing edge (last vertex back to the first): the text runs along
// that edge.
TEST_F(PlaceTextTest, FollowsTheClosingEdgeOfAShape) {
    Add(std::make_unique<TPLShape>(TVector3DArray{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, TFillType::None));
    ASSERT_NE(Start(tpOnElement), nullptr);
    Type("A");
    DataPoint({0, 4, 0});
    DataPoint({0, 4, 0});
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    // The closing edge runs from (0, 10) to (0, 0); a text bottom-aligned on it is centred on it
    // (its Y axis points to -X).
    EXPECT_NEAR(texts[0]->X_Axe().y, -1, 1e-6);
    EXPECT_NEAR(texts[0]->X_Axe().x, 0, 1e-6);
    EXPECT_NEAR(texts[0]->Origin().x, -texts[0]->AllStringsHeight() / 2, 1e-6);
    EXPECT_NEAR(texts[0]->Origin().y, 4, 1e-6);
}

TEST_F(PlaceTextTest, ANamedStyleAnsweredNoIsRestoredBeforeTheTextIsPlaced) {
    auto named = AddTextStyle("Заголовок", 12);
    Styles().TextStyles.SetActive("Заголовок", true);
    ASSERT_NE(Start(), nullptr);
    // The command's template follows the chosen style by name.
    Dialog().StyleChosen(Dialog().cbxStyle->findText("Заголовок"));
    Type("AB");
    named->SetSymbolHeight(20);  // a pending edit in the shared style
    ASSERT_TRUE(named->Modified());
    Ui.Answers.push_back(TMessageAnswer::No);
    DataPoint({5, 5, 0});
    ASSERT_FALSE(Ui.Messages.empty());
    EXPECT_EQ(Ui.Messages.back().Text, "Стиль текста \"Заголовок\" изменён. Сохранить изменения?");
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->StyleName(), "Заголовок");
    EXPECT_FLOAT_EQ(texts[0]->TextStyle()->SymbolHeight(), 12);
    EXPECT_FLOAT_EQ(named->SymbolHeight(), 12);
}

TEST_F(PlaceTextTest, AWidthOfZeroKeepsTheWidthGivenBefore) {
    TPlaceTextCommand* cmd = Start();
    ASSERT_NE(cmd, nullptr);
    QLineEdit* w = cmd->Panel().TextWidthCE->Edit();
    w->setText("-25");
    cmd->WidthEntered();
    EXPECT_DOUBLE_EQ(cmd->TextWidth(), 25);
    EXPECT_EQ(w->text().toStdString(), "25.0000");
    w->setText("0");
    cmd->WidthEntered();
    EXPECT_DOUBLE_EQ(cmd->TextWidth(), 25);
    Type("AB");
    DataPoint({0, 0, 0});
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_DOUBLE_EQ(Texts()[0]->TextWidth(), 25);
}

// The angle is kept in degrees, the unit every command that shares it reads.
TEST_F(PlaceTextTest, TheAngleIsSharedInDegrees) {
    TPlaceTextCommand* cmd = Start();
    ASSERT_NE(cmd, nullptr);
    cmd->Panel().ActiveAngleSE->setValue(45);
    cmd->AngleChanged(cmd->Panel().ActiveAngleSE->value());
    EXPECT_DOUBLE_EQ(VarToDouble(app().CommandManager().CommandsSettings.VarByName("ActiveAngle")->Value()), 45);
    Type("A");
    DataPoint({0, 0, 0});
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_DOUBLE_EQ(Texts()[0]->Angle(), 45);
    ResetClick();
    cmd = Start();
    ASSERT_NE(cmd, nullptr);
    EXPECT_DOUBLE_EQ(cmd->Panel().ActiveAngleSE->value(), 45);
    EXPECT_DOUBLE_EQ(cmd->Template().Angle(), 45);
    // Element modes place along the element: the angle edit is off there.
    cmd->PlacementChosen(tpAboveElement);
    EXPECT_FALSE(cmd->Panel().ActiveAngleSE->isEnabled());
    EXPECT_DOUBLE_EQ(cmd->Template().Angle(), 0);
}

// What a Russian drafter types, placed, saved and read back: every Cyrillic letter and the signs
// Windows-1251 holds stay as typed; a sign it cannot hold is named in the editor as it is typed,
// in Russian, and the text shows and keeps "?" in its place, as the drawing stores it.
TEST_F(PlaceTextTest, KeepsWhatADrafterTypesOrSaysWhatItCannotKeep) {
    struct TCase {
        std::string typed;
        std::string kept;  // as placed and as read back
        std::string notice;
    };
    std::string alphabet;
    for (char32_t c = U'А'; c <= U'я'; ++c) alphabet += utf8::FromCodePoint(c);
    const std::string cannot = "нельзя сохранить в чертеже: его тексты хранятся в кодировке Windows-1251, ";
    const std::vector<TCase> cases = {
        {alphabet + "ёЁ", alphabet + "ёЁ", ""},
        {"90° ±0,5 №3 «Щит»", "90° ±0,5 №3 «Щит»", ""},
        {"12,5 м²", "12,5 м?", "Символ «²» " + cannot + "в тексте он заменится на «?»."},
        {"3 м³", "3 м?", "Символ «³» " + cannot + "в тексте он заменится на «?»."},
        {"Ø20 2×3 a≤b≥c", "?20 2?3 a?b?c", "Символы «Ø, ×, ≤, ≥» " + cannot + "в тексте они заменятся на «?»."},
    };
    TPlaceTextCommand* cmd = Start();
    ASSERT_NE(cmd, nullptr);
    double y = 0;
    for (const TCase& c : cases) {
        Type(c.typed);
        EXPECT_EQ(Dialog().lblCodePage->isVisibleTo(&Dialog()), !c.notice.empty()) << c.typed;
        EXPECT_EQ(Dialog().lblCodePage->text().toStdString(), c.notice) << c.typed;
        EXPECT_EQ(cmd->Template().GetText(), c.kept) << "the text shows what the drawing keeps";
        DataPoint({0, y += 10, 0});
        ASSERT_FALSE(Texts().empty());
        EXPECT_EQ(Texts().back()->GetText(), c.kept) << c.typed;
    }
    Type("");
    EXPECT_FALSE(Dialog().lblCodePage->isVisibleTo(&Dialog()));
    ResetClick();

    TempDir dir;
    const std::string path = (dir.Path() / "texts.qvdr").string();
    ASSERT_TRUE(Drawing().SaveToFile(path));
    TPLFile back(ft3D);
    ASSERT_TRUE(back.LoadFromFile(path, true, false));
    std::vector<std::string> read;
    for (std::int32_t id = 1; id <= back.LastId(); ++id)
        if (back.ElementExist(id))
            if (auto* t = dynamic_cast<TPLText*>(back.GetElement(id))) read.push_back(t->GetText());
    ASSERT_EQ(read.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(read[i], cases[i].kept) << cases[i].typed;
}

}  // namespace
}  // namespace cvp::test
