// "Place Callout" and "Add Callout Leader".
#include "tests/engine/commands/annotate/AnnotateSupport.h"

#include "engine/annotation/CalloutStyle.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLLeader.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/annotate/CalloutCommands.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <optional>

namespace cvp::test {
namespace {

// Drives "Place Callout" and "Add Callout Leader" by key-ins, clicks and resets, then compares the
// running command's step, prompt and preview with the callouts found in the drawing. Label checks
// also go through the text editor, which works on the command's template while the command runs. A
// reset finishes or abandons the leader in progress, and a further reset with nothing begun ends
// the command, so most scenarios close with two. Callouts that take a second leader need the
// horizontal style made active before they are placed.
class CalloutTest : public AnnotateTest {
protected:
    // Walks the ids from 1 to the last one and skips those without an element, so the result is in
    // id order. It is a snapshot: a callout placed later appears only in a new call.
    std::vector<TPLCallOut*> Callouts() {
        std::vector<TPLCallOut*> out;
        for (std::int32_t id = 1; id <= Drawing().LastId(); ++id)
            if (Drawing().ElementExist(id))
                if (auto* c = dynamic_cast<TPLCallOut*>(Drawing().GetElement(id))) out.push_back(c);
        return out;
    }
    // A callout style whose labels stand horizontal (such callouts take further leaders).
    void UseHorizontalStyle() {
        auto cs = std::make_shared<TCalloutStyle>();
        // The settings are a local copy, so the changes reach the style only through SetSettings.
        // The style is added to the drawing's list before SetActive, which picks it by the same
        // name.
        TCallOutSettings s = cs->Settings();
        s.StyleName = "Горизонтальные";
        s.TextOrientation = toHorizontal;
        cs->SetSettings(s);
        Styles().CalloutStyles.AddObject(cs);
        Styles().CalloutStyles.SetActive("Горизонтальные", true);
    }
    // Gives each point as a pointer move followed by a click at the same place, as a mouse would.
    void Clicks(std::initializer_list<TVector3D> pts) {
        for (const TVector3D& p : pts) {
            MoveTo(p);
            DataPoint(p);
        }
    }
};

TEST_F(CalloutTest, TheKeyInParameterIsTheLabel) {
    KeyIn("Place Callout Насос");
    auto* cmd = ActiveAs<TPlaceCalloutCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Template().Text(), "Насос");
    // Compares addresses: the editor is bound to the template's own label object, which is why
    // typed text shows up there without a click in the drawing.
    EXPECT_EQ(Dialog().LiveText(), cmd->Template().LabelObj());
    // The editor opens on the label's text, and typing goes on from there.
    EXPECT_EQ(Dialog().EditorText(), "Насос");
    // Type would replace the whole text, so the cursor goes to the end and the insertion appends
    // to the label from the key-in.
    Dialog().reTextEditor->moveCursor(QTextCursor::End);
    Dialog().reTextEditor->insertPlainText(" Н-1");
    EXPECT_EQ(cmd->Template().LabelObj()->GetText(), "Насос Н-1");
    ResetClick();
    // A launch without a parameter must start with an empty label and an empty editor, with
    // nothing carried over from the run before.
    KeyIn("Place Callout");
    cmd = ActiveAs<TPlaceCalloutCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Template().Text(), "");
    EXPECT_EQ(Dialog().EditorText(), "");
    Type("Клапан");
    EXPECT_EQ(cmd->Template().LabelObj()->GetText(), "Клапан");
}

// The label is the rest of the key-in line, blanks included; quotes hold it together as well.
TEST_F(CalloutTest, TheLabelIsTheRestOfTheKeyIn) {
    // The last row has two blanks between the letters: splitting the line into words and joining
    // them with one blank would give "a b" and fail. The quoted row shows that the quotes
    // themselves do not become part of the label.
    const struct {
        const char* keyin;
        const char* label;
    } cases[] = {
        {"Place Callout Two words here", "Two words here"},
        {"Place Callout \"Насос Н-1\"", "Насос Н-1"},
        {"Place Callout a  b", "a  b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyin);
        KeyIn(c.keyin);
        auto* cmd = ActiveAs<TPlaceCalloutCommand>();
        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(cmd->Template().Text(), c.label);
        EXPECT_EQ(Dialog().EditorText(), c.label);
        ResetClick();
        // The next row needs a fresh launch, so a command still running stops the test here.
        ASSERT_EQ(Running("Place Callout"), nullptr);
    }
}

TEST_F(CalloutTest, ALeaderFromTheTerminatorThroughThePointsGiven) {
    KeyIn("Place Callout A1");
    ASSERT_NE(ActiveAs<TPlaceCalloutCommand>(), nullptr);
    // A first point and a reset make nothing; the command waits for a new first point.
    Clicks({{0, 0, 0}});
    ResetClick();
    EXPECT_TRUE(Callouts().empty());
    ASSERT_NE(Running("Place Callout"), nullptr);
    EXPECT_EQ(Prompt(), "Укажите начальную точку");

    Clicks({{0, 0, 0}, {10, 5, 0}, {20, 5, 0}});
    ResetClick();
    auto callouts = Callouts();
    ASSERT_EQ(callouts.size(), 1u);
    ASSERT_GE(callouts[0]->LeadersCount(), 1);
    const TPLLeader* leader = callouts[0]->GetLeader(0);
    // Three clicks give exactly three points; the extra point that the command counts during
    // placement is not kept in the placed leader.
    ASSERT_EQ(leader->PointCount(), 3);
    EXPECT_NEAR(leader->StartPoint().x, 0, 1e-9);
    EXPECT_NEAR(leader->GetPoint(1).x, 10, 1e-9);
    EXPECT_EQ(callouts[0]->Text(), "A1");
    // The whole journal is compared, so the abandoned first point must have left no entry and the
    // callout must be a single step.
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Установка выноски"}));
    // The next callout starts anew; a reset now ends the command.
    ResetClick();
    EXPECT_EQ(Running("Place Callout"), nullptr);
}

TEST_F(CalloutTest, StartingAtTheLabelDrawsTheLeaderTowardsTheTerminator) {
    KeyIn("Place Callout B2");
    auto* cmd = ActiveAs<TPlaceCalloutCommand>();
    ASSERT_NE(cmd, nullptr);
    cmd->StartingPointChosen(1);
    Clicks({{20, 5, 0}, {10, 5, 0}, {0, 0, 0}});
    ResetClick();
    ASSERT_EQ(Callouts().size(), 1u);
    const TPLLeader* leader = Callouts()[0]->GetLeader(0);
    ASSERT_EQ(leader->PointCount(), 3);
    // The clicks ran from x = 20 to x = 0, yet the leader starts at the last one: points are
    // stored from the terminator whichever end was drawn first.
    EXPECT_NEAR(leader->StartPoint().x, 0, 1e-9);
    EXPECT_NEAR(leader->StartPoint().y, 0, 1e-9);
    // The chosen end is also written to the command settings.
    EXPECT_EQ(VarToDouble(app().CommandManager().CommandsSettings.VarByName("CalloutStartPoint")->Value()), 1);
}

TEST_F(CalloutTest, ASecondLeaderIsAddedAsOneUndoStep) {
    UseHorizontalStyle();
    KeyIn("Place Callout C3");
    Clicks({{0, 0, 0}, {10, 10, 0}, {20, 10, 0}});
    // The first reset places the callout, the second ends the command.
    ResetClick();
    ResetClick();
    ASSERT_EQ(Callouts().size(), 1u);
    TPLCallOut* callout = Callouts()[0];
    ASSERT_EQ(callout->LeadersCount(), 1);

    KeyIn("Add Callout Leader");
    auto* cmd = ActiveAs<TAddCalloutLeaderCommand>();
    ASSERT_NE(cmd, nullptr);
    // Picked on its first leader; a reset before any point changes nothing.
    DataPoint({5, 5, 0});
    // The click at (5, 5) lies halfway along the leader's first segment, from (0, 0) to (10, 10),
    // and one click is enough to pick the callout.
    ASSERT_NE(cmd->Preview(), nullptr);
    ResetClick();
    EXPECT_EQ(callout->LeadersCount(), 1);
    EXPECT_EQ(cmd->Preview(), nullptr);

    // The reset dropped the pick together with the preview, so the callout has to be picked again.
    DataPoint({5, 5, 0});
    ASSERT_NE(cmd->Preview(), nullptr);
    // One point is enough for an added leader, whereas "Place Callout" places nothing on a reset
    // after one point.
    Clicks({{30, -5, 0}});
    ResetClick();
    ASSERT_EQ(callout->LeadersCount(), 2);
    EXPECT_NEAR(callout->GetLeader(1)->StartPoint().x, 30, 1e-9);
    EXPECT_NEAR(callout->GetLeader(1)->StartPoint().y, -5, 1e-9);
    EXPECT_EQ(UndoJournal().back(), "Добавление выносной линии");
    ResetClick();
    EXPECT_EQ(Running("Add Callout Leader"), nullptr);
    // The id is taken before the undo and the element looked up again after it, so the check does
    // not depend on the old pointer. The callout itself must survive with its first leader.
    const std::int32_t id = callout->ID();
    Undo();
    EXPECT_EQ(static_cast<TPLCallOut*>(Drawing().GetElement(id))->LeadersCount(), 1);
}

// The click falls on the first drawing's callout while the second drawing is active: the pick is
// refused with a message and no preview is made.
TEST_F(CalloutTest, ACalloutOfAnotherDrawingGetsNoLeader) {
    UseHorizontalStyle();
    KeyIn("Place Callout D4");
    Clicks({{0, 0, 0}, {10, 10, 0}});
    ResetClick();
    ResetClick();
    ASSERT_EQ(Callouts().size(), 1u);
    std::string info;
    app().CommandManager().OnChangeInfoMessage = [&info](const std::string& s) { info = s; };
    OpenSecondDrawing(true);
    KeyIn("Add Callout Leader");
    auto* cmd = ActiveAs<TAddCalloutLeaderCommand>();
    ASSERT_NE(cmd, nullptr);
    DataPoint({5, 5, 0});
    EXPECT_EQ(cmd->Preview(), nullptr);
    EXPECT_EQ(info, "Изменения невозможны.Элемент не в активном файле.");
}

// The steps of "Place Callout" from either end, click by click (no click: a reset): the step, the
// prompt and the leader's point count after each, and the callouts placed by then. A click on the
// last point fixed is no step; after all rows a reset ends the command.
TEST_F(CalloutTest, EachClickAndResetTakesThePlacementToItsNextStep) {
    using S = TCalloutStep;
    const char* next = "Укажите следующую точку";
    // This prompt offers the reset only from the second fixed point on, when a reset would place a
    // callout.
    const char* more = "Укажите следующую точку или Сброс для завершения";
    const char* start = "Укажите начальную точку";
    struct TRow {
        std::optional<TVector3D> click;
        S step;
        const char* prompt;
        // One more than the points fixed so far: 2 after the first click, 4 after the third. Back
        // at the start step it is 2 again.
        int points;
        std::size_t placed;
    };
    struct TCase {
        const char* name;
        int startingPoint;
        std::vector<TRow> rows;
    };
    // The clicks 0.001 away from the point just fixed leave the count at 2; the next distinct
    // point raises it to 3.
    const TCase cases[] = {
        {"from the terminator",
         0,
         {{TVector3D{0, 0, 0}, S::NextPoint, next, 2, 0},
          {TVector3D{0.001, 0, 0}, S::NextPoint, next, 2, 0},
          {TVector3D{10, 5, 0}, S::NextPoint, more, 3, 0},
          {TVector3D{20, 5, 0}, S::NextPoint, more, 4, 0},
          {std::nullopt, S::StartPoint, start, 2, 1}}},
        {"from the label",
         1,
         {{TVector3D{20, 5, 0}, S::NextPoint, next, 2, 0},
          {TVector3D{20.001, 5, 0}, S::NextPoint, next, 2, 0},
          {TVector3D{10, 5, 0}, S::NextPoint, more, 3, 0},
          {std::nullopt, S::StartPoint, start, 2, 1}}},
        {"a reset after the first point",
         0,
         {{TVector3D{0, 0, 0}, S::NextPoint, next, 2, 0}, {std::nullopt, S::StartPoint, start, 2, 0}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one drawing, so placed callouts add up: this is 0, 1 and 2 for the three
        // cases, and each row's number is counted from it.
        const std::size_t before = Callouts().size();
        KeyIn("Place Callout E5");
        auto* cmd = ActiveAs<TPlaceCalloutCommand>();
        ASSERT_NE(cmd, nullptr);
        // Each case sets its end explicitly because the choice is stored in the settings; the
        // third case could otherwise inherit the label end from the second.
        cmd->StartingPointChosen(c.startingPoint);
        EXPECT_EQ(cmd->Step(), S::StartPoint);
        EXPECT_EQ(Prompt(), start);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const TRow& r = c.rows[i];
            if (r.click)
                Clicks({*r.click});
            else
                ResetClick();
            EXPECT_EQ(cmd->Step(), r.step) << "after row " << i;
            EXPECT_EQ(Prompt(), r.prompt) << "after row " << i;
            EXPECT_EQ(cmd->PointsNumber(), r.points) << "after row " << i;
            EXPECT_EQ(Callouts().size(), before + r.placed) << "after row " << i;
        }
        // The last row of each case is a reset that returns to the start step, so one more reset
        // ends the command.
        ResetClick();
        EXPECT_EQ(Running("Place Callout"), nullptr);
    }
}

// The steps of "Add Callout Leader" (no click: a reset): the step and the callout's leaders after
// each; a reset before any point drops the preview, one after a point adds the leader.
TEST_F(CalloutTest, AddingALeaderWalksFromThePickThroughItsPoints) {
    UseHorizontalStyle();
    KeyIn("Place Callout F6");
    Clicks({{0, 0, 0}, {10, 10, 0}, {20, 10, 0}});
    ResetClick();
    ResetClick();
    ASSERT_EQ(Callouts().size(), 1u);
    TPLCallOut* callout = Callouts()[0];
    using S = TLeaderStep;
    struct TRow {
        std::optional<TVector3D> click;
        S step;
        // Stays 1 while points are clicked: the new leader reaches the callout only with the final
        // reset.
        int leaders;
        // True from the pick until the reset that drops or adds the leader.
        bool preview;
    };
    const TRow rows[] = {
        {TVector3D{5, 5, 0}, S::FirstPoint, 1, true},  // the pick
        {std::nullopt, S::Pick, 1, false},
        {TVector3D{5, 5, 0}, S::FirstPoint, 1, true},
        {TVector3D{30, -5, 0}, S::NextPoint, 1, true},
        {TVector3D{40, -5, 0}, S::NextPoint, 1, true},
        {std::nullopt, S::Pick, 2, false},
    };
    KeyIn("Add Callout Leader");
    auto* cmd = ActiveAs<TAddCalloutLeaderCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Step(), S::Pick);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const TRow& r = rows[i];
        if (r.click)
            Clicks({*r.click});
        else
            ResetClick();
        EXPECT_EQ(cmd->Step(), r.step) << "after row " << i;
        // Read through the pointer taken before the command started, since the leader is added to
        // that same callout object.
        EXPECT_EQ(callout->LeadersCount(), r.leaders) << "after row " << i;
        EXPECT_EQ(cmd->Preview() != nullptr, r.preview) << "after row " << i;
    }
    ResetClick();
    EXPECT_EQ(Running("Add Callout Leader"), nullptr);
}

}  // namespace
}  // namespace cvp::test
