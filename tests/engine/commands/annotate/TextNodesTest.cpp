// Text nodes and their numbers, without a window: the commands and their panels are models.
#include "tests/engine/commands/annotate/AnnotateCommandSupport.h"

#include "engine/annotation/PLTextNode.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/annotate/TextNodeCommands.h"
#include "engine/elements/PLHandle.h"

namespace cvp::test {
namespace {

// Drives the text node commands by key-ins, data points and resets, then reads the nodes' numbers,
// the undo journal and the message line. SetUp registers both commands before a test types a
// key-in, and sends each info message to Info, where the latest replaces the one before. In the
// renumbering command an element takes two data points, one to find it and one to confirm it,
// before its panel takes a number.
class TextNodesTest : public AnnotateCommandTest {
protected:
    void SetUp() override {
        AnnotateCommandTest::SetUp();
        RegisterPlaceTextNode(app().CommandManager());
        RegisterEditTextNodeNumber(app().CommandManager());
        app().CommandManager().OnChangeInfoMessage = [this](const std::string& s) { Info = s; };
    }
    std::string Info;
};

TEST_F(TextNodesTest, NodesAreNumberedAndRenumberedToFreeNumbersOnly) {
    PlaceNodes({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]->Number(), 1);
    EXPECT_EQ(nodes[1]->Number(), 2);
    EXPECT_EQ(nodes[2]->Number(), 3);
    EXPECT_EQ(UndoJournal().back(), "Создание текстового узла");

    KeyIn("Edit TextNodeNumber");
    auto* cmd = ActiveAs<TEditTextNodeNumberCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Step(), TNodeNumberStep::Pick);
    DataPoint({10, 0, 0});
    DataPoint({10, 0, 0});
    ASSERT_EQ(cmd->Node(), nodes[1]);
    EXPECT_EQ(cmd->Step(), TNodeNumberStep::Apply);
    // Its own number and the number of another node are taken.
    for (int taken : {2, 3}) {
        cmd->Panel().Control("Номер узла")->Apply(taken);
        EXPECT_FALSE(cmd->Panel().ApplyEnabled) << taken;
    }
    cmd->Panel().Control("Номер узла")->Apply(10);
    ASSERT_TRUE(cmd->Panel().ApplyEnabled);
    cmd->ApplyClick();
    EXPECT_EQ(nodes[1]->Number(), 10);
    EXPECT_EQ(UndoJournal().back(), "Редактирование номера текстового узла");
    EXPECT_EQ(cmd->Step(), TNodeNumberStep::Pick);
    // Back to picking: node 10 renumbered down to 4 leaves the counter where it was.
    DataPoint({10, 0, 0});
    DataPoint({10, 0, 0});
    cmd->Panel().Control("Номер узла")->Apply(4);
    cmd->ApplyClick();
    EXPECT_EQ(nodes[1]->Number(), 4);
    ResetClick();
    ResetClick();
    PlaceNodes({{30, 0, 0}});
    ASSERT_EQ(Nodes().size(), 4u);
    // The numbers in use are 1, 3 and 4, yet the new node gets 11: numbering goes on from the
    // highest number given so far, 10, and not from the highest one still in use.
    EXPECT_EQ(Nodes().back()->Number(), 11);

    // Undo gives node 2 its number 10 back.
    Undo();
    // The first undo takes back the node placed last, the second the change from 10 to 4. Nodes()
    // is asked again afterwards, since undo may give an element a new object and leave the
    // pointers in nodes stale.
    Undo();
    EXPECT_EQ(Nodes()[1]->Number(), 10);
}

TEST_F(TextNodesTest, ANodeStartedFromItsGripKeepsTheCommandAfterApplying) {
    PlaceNodes({{0, 0, 0}});
    TPLTextNode* node = Nodes().front();
    ClickGrip(*node, htText, "Изменение номера");
    auto* cmd = ActiveAs<TEditTextNodeNumberCommand>();
    ASSERT_NE(cmd, nullptr);
    ASSERT_EQ(cmd->Node(), node);
    cmd->Panel().Control("Номер узла")->Apply(5);
    cmd->ApplyClick();
    EXPECT_EQ(node->Number(), 5);
    // Started by its key-in the command goes back to Pick after applying; from a grip it holds the
    // same node, so 7 can follow 5 without another pick. One reset then ends it.
    EXPECT_EQ(Active(), cmd);
    EXPECT_EQ(cmd->Step(), TNodeNumberStep::Apply) << "a grip start stays on its node";
    cmd->Panel().Control("Номер узла")->Apply(7);
    cmd->ApplyClick();
    EXPECT_EQ(node->Number(), 7);
    ResetClick();
    EXPECT_EQ(Running("Edit TextNodeNumber"), nullptr);
}

TEST_F(TextNodesTest, ANodeOfAnotherDrawingIsRefused) {
    PlaceNodes({{0, 0, 0}});
    TPLTextNode* node = Nodes().front();
    TPLFile& second = OpenSecondDrawing(true);
    ASSERT_EQ(app().ActiveFile(), &second);
    KeyIn("Edit TextNodeNumber");
    auto* cmd = ActiveAs<TEditTextNodeNumberCommand>();
    ASSERT_NE(cmd, nullptr);
    DataPoint({0, 0, 0});
    DataPoint({0, 0, 0});
    EXPECT_EQ(Info, "Изменения невозможны.Элемент не в активном файле.");
    EXPECT_EQ(cmd->Node(), nullptr);
    EXPECT_NE(node, nullptr);
}

// A node of a named style with pending changes: the drawing is asked before its style is
// overwritten; a refusal places nothing.
TEST_F(TextNodesTest, ANodeOfAChangedNamedStyleAsksBeforeOverwriting) {
    auto named = AddTextStyle("Узлы", 5);
    Styles().TextStyles.SetActive("Узлы", true);
    named->SetSymbolHeight(9);
    KeyIn("Place TextNode");
    std::vector<std::string> asked;
    // The lambda holds answer by reference, so setting it to true further down changes the reply
    // of the same scope. The second data point is then let through, and the node takes the pending
    // height 9, not the saved 5.
    bool answer = false;
    TStyleConfirmationScope confirm([&](const std::string& q) {
        asked.push_back(q);
        return answer;
    });
    DataPoint({0, 0, 0});
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(Nodes().empty());
    answer = true;
    DataPoint({0, 0, 0});
    ASSERT_EQ(Nodes().size(), 1u);
    EXPECT_FLOAT_EQ(Nodes().front()->TextStyle()->SymbolHeight(), 9);
}

}  // namespace
}  // namespace cvp::test
