// "Modify Text" without a window: a picked text moved by the cursor, or its width set.
#include "tests/engine/commands/annotate/AnnotateCommandSupport.h"

#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/annotate/AnnotationCommands.h"
#include "engine/commands/annotate/ModifyTextCommand.h"

namespace cvp::test {
namespace {

class ModifyTextTest : public AnnotateCommandTest {
protected:
    void SetUp() override {
        AnnotateCommandTest::SetUp();
        RegisterAnnotationCommands(app().CommandManager());
    }
};

TEST_F(ModifyTextTest, ModifyTextMovesThePickedTextByTheCursorAndEnds) {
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
TEST_F(ModifyTextTest, ModifyTextPickedNearTheWidthGripSetsTheWidthAndNearTheOriginMovesIt) {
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
