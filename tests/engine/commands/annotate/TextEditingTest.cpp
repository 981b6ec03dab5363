// Text nodes and their numbers, "Edit Text" and "Modify Text".
#include "tests/engine/commands/annotate/AnnotateSupport.h"

#include "engine/annotation/PLTextNode.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/annotate/TextCommands.h"
#include "engine/elements/PLHandle.h"

#include <QPushButton>
#include <QSpinBox>

namespace cvp::test {
namespace {

class TextEditingTest : public AnnotateTest {
protected:
    void SetUp() override {
        AnnotateTest::SetUp();
        app().CommandManager().OnChangeInfoMessage = [this](const std::string& s) { Info = s; };
    }
    std::vector<TPLTextNode*> Nodes() {
        std::vector<TPLTextNode*> out;
        for (std::int32_t id = 1; id <= Drawing().LastId(); ++id)
            if (Drawing().ElementExist(id))
                if (auto* n = dynamic_cast<TPLTextNode*>(Drawing().GetElement(id))) out.push_back(n);
        return out;
    }
    void PlaceNodes(std::initializer_list<TVector3D> at) {
        KeyIn("Place TextNode");
        for (const TVector3D& p : at) DataPoint(p);
        ResetClick();
    }
    TPLText* AddText(const std::string& content, const TVector3D& at) {
        auto t = TPLText::Create2(content, Styles().GetTextStyleInstance(""), at, {0, 0, 1}, {1, 0, 0}, 0);
        return static_cast<TPLText*>(Add(std::move(t)));
    }
    // The grip of the kind on the element, handed to the command manager as a click on it does.
    void ClickGrip(TPLElement& e, THandleType kind, const std::string& name = "") {
        Grips.clear();
        e.GetHandles(Grips);
        for (const auto& g : Grips)
            if (g->HandleType() == kind && (name.empty() || g->Name() == name)) {
                app().CommandManager().LaunchHandleEditor(g.get(), smNew, g->Origin());
                return;
            }
        ADD_FAILURE() << "no grip of kind " << static_cast<int>(kind);
    }
    std::string Info;
    std::vector<std::unique_ptr<TPLHandle>> Grips;
};

TEST_F(TextEditingTest, NodesAreNumberedAndRenumberedToFreeNumbersOnly) {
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
        cmd->Panel().ActiveNumberSE->setValue(taken);
        EXPECT_FALSE(cmd->Panel().StylesBtn->isEnabled()) << taken;
    }
    cmd->Panel().ActiveNumberSE->setValue(10);
    ASSERT_TRUE(cmd->Panel().StylesBtn->isEnabled());
    cmd->ApplyClick();
    EXPECT_EQ(nodes[1]->Number(), 10);
    EXPECT_EQ(UndoJournal().back(), "Редактирование номера текстового узла");
    EXPECT_EQ(cmd->Step(), TNodeNumberStep::Pick);
    // Back to picking: node 10 renumbered down to 4 leaves the counter where it was.
    DataPoint({10, 0, 0});
    DataPoint({10, 0, 0});
    cmd->Panel().ActiveNumberSE->setValue(4);
    cmd->ApplyClick();
    EXPECT_EQ(nodes[1]->Number(), 4);
    ResetClick();
    ResetClick();
    PlaceNodes({{30, 0, 0}});
    ASSERT_EQ(Nodes().size(), 4u);
    EXPECT_EQ(Nodes().back()->Number(), 11);

    // Undo gives node 2 its number 10 back.
    Undo();
    Undo();
    EXPECT_EQ(Nodes()[1]->Number(), 10);
}

TEST_F(TextEditingTest, ANodeStartedFromItsGripKeepsTheCommandAfterApplying) {
    PlaceNodes({{0, 0, 0}});
    TPLTextNode* node = Nodes().front();
    ClickGrip(*node, htText, "Изменение номера");
    auto* cmd = ActiveAs<TEditTextNodeNumberCommand>();
    ASSERT_NE(cmd, nullptr);
    ASSERT_EQ(cmd->Node(), node);
    cmd->Panel().ActiveNumberSE->setValue(5);
    cmd->ApplyClick();
    EXPECT_EQ(node->Number(), 5);
    EXPECT_EQ(Active(), cmd);
    EXPECT_EQ(cmd->Step(), TNodeNumberStep::Apply) << "a grip start stays on its node";
    cmd->Panel().ActiveNumberSE->setValue(7);
    cmd->ApplyClick();
    EXPECT_EQ(node->Number(), 7);
    ResetClick();
    EXPECT_EQ(Running("Edit TextNodeNumber"), nullptr);
}

TEST_F(TextEditingTest, ANodeOfAnotherDrawingIsRefused) {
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
TEST_F(TextEditingTest, ANodeOfAChangedNamedStyleAsksBeforeOverwriting) {
    auto named = AddTextStyle("Узлы", 5);
    Styles().TextStyles.SetActive("Узлы", true);
    named->SetSymbolHeight(9);
    KeyIn("Place TextNode");
    std::vector<std::string> asked;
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
    DataPoint({50, 50, 0});
    EXPECT_EQ(text->GetText(), "new");
    EXPECT_EQ(Drawing().SelectionCount(), 0);
    EXPECT_TRUE(cmd->PickMode());
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Редактирование текста"}));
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
    EXPECT_EQ(first.SelectionCount(), 0);
    EXPECT_TRUE(cmd->PickMode());
}

TEST_F(TextEditingTest, ModifyTextMovesThePickedTextByTheCursorAndEnds) {
    TPLText* text = AddText("AB", {0, 0, 0});
    KeyIn("Modify Text");
    auto* cmd = ActiveAs<TModifyTextCommand>();
    ASSERT_NE(cmd, nullptr);
    // Texts are picked by their glyphs, which the test view does not draw: the pick is given.
    View().ScriptedElementHits = TSelectionBuffer{{reinterpret_cast<std::uintptr_t>(text), 0.5f}};
    DataPoint({2, 3, 0});
    View().ScriptedElementHits.reset();
    ASSERT_TRUE(cmd->MoveMode());
    EXPECT_EQ(cmd->Step(), TModifyTextStep::Move);
    // The preview is offset from the anchor the pick gave; the data point moves the text as the
    // preview showed it.
    MoveTo({5, 5, 0});
    const TVector3D offset = app().CommandManager().Origin;
    EXPECT_TRUE(offset.x > 0 && offset.y > 0);
    DataPoint({7, 7, 0});
    EXPECT_NEAR(text->Origin().x, offset.x + 2, 1e-9);
    EXPECT_NEAR(text->Origin().y, offset.y + 2, 1e-9);
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Изменение текстового элемента"}));
    EXPECT_EQ(Running("Modify Text"), nullptr);
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);

    // A click on the anchor itself changes nothing and ends the command too.
    KeyIn("Modify Text");
    View().ScriptedElementHits = TSelectionBuffer{{reinterpret_cast<std::uintptr_t>(text), 0.5f}};
    DataPoint({7, 7, 0});
    View().ScriptedElementHits.reset();
    DataPoint({7, 7, 0});
    EXPECT_EQ(UndoJournal().size(), 1u);
    EXPECT_EQ(Running("Modify Text"), nullptr);
}

// The pointer of the pick chooses the mode: near the width grip the drag sets the width, near the
// insertion point it moves the text. Either change is one undo step that undo and redo take back
// and forth.
TEST_F(TextEditingTest, ModifyTextPickedNearTheWidthGripSetsTheWidthAndNearTheOriginMovesIt) {
    const TVector3D at{10, 20, 0};
    TPLText* text = AddText("ABCDEF", at);
    text->SetTextWidth(8);
    TVector3D widthGrip;
    Grips.clear();
    text->GetHandles(Grips);
    for (const auto& g : Grips)
        if (g->HandleType() == htVertex) {
            widthGrip = g->Origin();
            break;
        }
    ASSERT_GT(widthGrip.x - at.x, 4) << "the grip lies at the end of the rows";
    struct TCase {
        const char* name;
        TVector3D pick;
        TModifyTextStep step;
    };
    const TCase cases[] = {
        {"near the width grip", {widthGrip.x - 0.3, widthGrip.y + 0.2, 0}, TModifyTextStep::Width},
        {"near the insertion point", {at.x + 0.4, at.y + 0.3, 0}, TModifyTextStep::Move},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Texts().front()->GetText();
        KeyIn("Modify Text");
        auto* cmd = ActiveAs<TModifyTextCommand>();
        ASSERT_NE(cmd, nullptr);
        TPLText* t = Texts().front();
        View().ScriptedElementHits = TSelectionBuffer{{reinterpret_cast<std::uintptr_t>(t), 0.5f}};
        DataPoint(c.pick);
        View().ScriptedElementHits.reset();
        ASSERT_EQ(cmd->Step(), c.step);
        MoveTo({at.x + 15, at.y + 3, 0});
        if (c.step == TModifyTextStep::Width) {
            ASSERT_NE(cmd->Preview(), nullptr);
            EXPECT_NEAR(cmd->Preview()->TextWidth(), 15, 1e-9);
        }
        DataPoint({at.x + 12, at.y + 4, 0});
        EXPECT_EQ(Running("Modify Text"), nullptr);
        EXPECT_EQ(UndoJournal().back(), "Изменение текстового элемента");
        const TVector3D changedOrigin = c.step == TModifyTextStep::Move ? TVector3D{at.x + 12, at.y + 4, 0} : at;
        const double changedWidth = c.step == TModifyTextStep::Width ? 12 : 8;
        auto expect = [&](const TVector3D& origin, double width, const char* when) {
            SCOPED_TRACE(when);
            ASSERT_EQ(Texts().size(), 1u);
            const TPLText* now = Texts().front();
            EXPECT_NEAR(now->Origin().x, origin.x, 1e-9);
            EXPECT_NEAR(now->Origin().y, origin.y, 1e-9);
            EXPECT_NEAR(now->TextWidth(), width, 1e-9);
            EXPECT_EQ(now->GetText(), before);
        };
        expect(changedOrigin, changedWidth, "changed");
        Undo();
        expect(at, 8, "undone");
        Redo();
        expect(changedOrigin, changedWidth, "redone");
        Undo();
    }
}

}  // namespace
}  // namespace cvp::test
