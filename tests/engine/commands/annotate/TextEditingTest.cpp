// "Edit Text", of texts and of a node's label.
#include "tests/engine/commands/annotate/AnnotateSupport.h"

#include "engine/annotation/PLTextNode.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/annotate/TextCommands.h"
#include "engine/elements/PLHandle.h"

namespace cvp::test {
namespace {

// Drives "Edit Text" by key-ins, grip clicks and data points, and checks which text it takes and
// when the typed content reaches it. What is typed waits in the editor until a data point accepts
// it; the command then goes back to picking or, if a grip started it, ends. Messages of the
// command manager land in Info, where each one replaces the last.
class TextEditingTest : public AnnotateTest {
protected:
    void SetUp() override {
        AnnotateTest::SetUp();
        app().CommandManager().OnChangeInfoMessage = [this](const std::string& s) { Info = s; };
    }
    std::string Info;
};

TEST_F(TextEditingTest, EditTextOpensTheOneSelectedTextAndPicksAfterwards) {
    TPLText* text = AddText("old", {0, 0, 0});
    Drawing().SelectElement(text->ID(), false);
    KeyIn("Edit Text");
    auto* cmd = ActiveAs<TEditTextCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Chosen(), text);
    EXPECT_FALSE(cmd->PickMode());
    EXPECT_EQ(Dialog().EditorText(), "old");
    Type("new");
    EXPECT_EQ(text->GetText(), "old");
    // With a text already chosen the click accepts the edit instead of picking: it lies away from
    // the text at the origin, and the content changes only now.
    DataPoint({50, 50, 0});
    EXPECT_EQ(text->GetText(), "new");
    EXPECT_EQ(Drawing().SelectionCount(), 0);
    EXPECT_TRUE(cmd->PickMode());
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Редактирование текста"}));
    // The id is taken before the undo and the text fetched again by it, so the check does not rely
    // on the old pointer still being the drawing's element.
    const std::int32_t id = text->ID();
    Undo();
    EXPECT_EQ(static_cast<TPLText*>(Drawing().GetElement(id))->GetText(), "old");
}

TEST_F(TextEditingTest, EditTextWithTwoSelectedClearsTheSelectionAndPicks) {
    TPLText* a = AddText("a", {0, 0, 0});
    TPLText* b = AddText("b", {20, 0, 0});
    Drawing().SelectElement(a->ID(), false);
    Drawing().SelectElement(b->ID(), false);
    KeyIn("Edit Text");
    auto* cmd = ActiveAs<TEditTextCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(Drawing().SelectionCount(), 0);
    EXPECT_TRUE(cmd->PickMode());
    EXPECT_EQ(cmd->Chosen(), nullptr);
}

TEST_F(TextEditingTest, EditTextOfANodeChangesItsLabelAndGivesTheNodeItsStyle) {
    PlaceNodes({{0, 0, 0}});
    TPLTextNode* node = Nodes().front();
    KeyIn("Edit Text");
    auto* cmd = ActiveAs<TEditTextCommand>();
    ASSERT_NE(cmd, nullptr);
    // The label's grip while "Edit Text" runs does not start a second one.
    ClickGrip(node->Text(), htText);
    EXPECT_EQ(Running("Edit Text"), cmd);
    // Ends the typed-in command first; while it runs, the grip click below would be ignored as the
    // one above was.
    ResetClick();
    EXPECT_EQ(Running("Edit Text"), nullptr);

    ClickGrip(node->Text(), htText);
    cmd = ActiveAs<TEditTextCommand>();
    ASSERT_NE(cmd, nullptr);
    ASSERT_EQ(cmd->Chosen(), &node->Text());
    Type("Насос");
    Dialog().seHeight->setValue(3);
    DataPoint({40, 40, 0});
    EXPECT_EQ(node->Text().GetText(), "Насос");
    // The node and its label must hold the same style, so the height typed for the label is also
    // the node's.
    EXPECT_EQ(node->TextStyle(), node->Text().TextStyle());
    EXPECT_FLOAT_EQ(node->TextStyle()->SymbolHeight(), 3);
    // Started from a grip: one text, then the command ends.
    EXPECT_EQ(Running("Edit Text"), nullptr);
    EXPECT_EQ(UndoJournal().back(), "Редактирование текста");
}

TEST_F(TextEditingTest, EditTextRefusesASelectedTextOfAnotherDrawing) {
    TPLText* text = AddText("old", {0, 0, 0});
    TPLFile& first = Drawing();
    first.SelectElement(text->ID(), false);
    OpenSecondDrawing(true);
    KeyIn("Edit Text");
    auto* cmd = ActiveAs<TEditTextCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(Info, "Изменения невозможны.Элемент не в активном файле.");
    EXPECT_EQ(cmd->Chosen(), nullptr);
    // The refused text is deselected in its own drawing, although that one is not active.
    EXPECT_EQ(first.SelectionCount(), 0);
    EXPECT_TRUE(cmd->PickMode());
}

}  // namespace
}  // namespace cvp::test
