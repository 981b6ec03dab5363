// Text find and replace across two open drawings: substring and regular-expression search, the
// filters, stepping through the hits, and replacements undone one change at a time.
#include "engine/annotation/PLText.h"
#include "engine/commands/support/CommandHarness.h"
#include "engine/commands/view/FindReplaceCommand.h"
#include "engine/elements/PLComplexChain.h"

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// Fixture that works the search through its form, as a user would: Start opens it, the tests set
// the filters as fields, and Find enters the text and runs the search. The hits are read from the
// running command and not from the form.
class FindReplaceTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        RegisterFindReplaceCommands(app().CommandManager());
    }
    // The text is looked up again by the ID that registration returned. The pointer is good until
    // an undo replaces the object, so tests that undo keep the ID instead.
    TPLText* Text(TPLFile& f, const std::string& s, double height = 2.5, const TVector3D& at = {}) {
        std::unique_ptr<TPLElement> t = TPLText::Create3(s, "Arial", 1, height, at);
        const std::int32_t id = f.RegisterElement(t);
        return dynamic_cast<TPLText*>(f.GetElement(id));
    }
    TFindReplaceForm& Start() {
        KeyIn("FindOrReplace Text");
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void
        // and this one returns a reference.
        EXPECT_NE(FindReplaceForm(), nullptr);
        return *FindReplaceForm();
    }
    TFindReplaceCommand& Command() { return *RunningAs<TFindReplaceCommand>("FindOrReplace Text"); }
    // Filters and flags must be set before this call. Entering the text drops the hits of the last
    // search and the click fills them again, so the result counts this search alone.
    std::size_t Find(TFindReplaceForm& f, const std::string& text) {
        f.SearchTextChanged(text);
        f.FindClick();
        return Command().Hits().size();
    }
};

TEST_F(FindReplaceTest, SubstringSearchWithAndWithoutCase) {
    TPLFile& first = Drawing();
    Text(first, "Alpha one");
    Text(first, "the ALPHA");
    Text(first, "beta");
    // False leaves the first drawing active, so the first search must not see the text added here.
    TPLFile& second = OpenSecondDrawing(false);
    Text(second, "alpha three");
    TFindReplaceForm& f = Start();
    EXPECT_EQ(Find(f, "alpha"), 2u) << "the active drawing only";
    EXPECT_EQ(f.ResultLabel(), "Найдено: 2");
    EXPECT_TRUE(f.StepEnabled());
    f.AllFiles = true;
    EXPECT_EQ(Find(f, "alpha"), 3u);
    f.CaseSensitive = true;
    // With case respected, "Alpha one" and "the ALPHA" fall out and "alpha three" in the second
    // drawing is the one left.
    EXPECT_EQ(Find(f, "alpha"), 1u);
    EXPECT_EQ(Find(f, "Альфа"), 0u);
    f.SearchTextChanged("");
    EXPECT_FALSE(f.FindEnabled());
    EXPECT_TRUE(Command().Hits().empty()) << "a change of the search text drops the hits";
}

TEST_F(FindReplaceTest, RegularExpressionsAndTheirErrors) {
    Text(Drawing(), "Room 101");
    Text(Drawing(), "room 7");
    Text(Drawing(), "Hall");
    TFindReplaceForm& f = Start();
    f.RegularExpressions = true;
    f.CaseSensitive = false;  // not used: the pattern decides
    // Finds "Room 101" but not "room 7", although CaseSensitive is false. The next pattern ignores
    // case through its own (?i) and finds both.
    EXPECT_EQ(Find(f, "Room \\d+"), 1u);
    EXPECT_EQ(Find(f, "(?i)room \\d{1,3}$"), 2u);
    EXPECT_EQ(Find(f, "x*"), 0u) << "an empty match never counts";
    const std::size_t messages = Ui.Messages.size();
    EXPECT_EQ(Find(f, "(unclosed"), 0u);
    ASSERT_EQ(Ui.Messages.size(), messages + 1) << "a pattern that does not compile is reported";
    EXPECT_NE(Ui.Messages.back().Text.find("регулярном"), std::string::npos);
    // A pattern that backtracks without end stops at the match limit instead of hanging.
    Text(Drawing(), std::string(40, 'a') + "!");
    // The final "!" makes the match fail, and the nested repeats allow the 40 letters to be split
    // in exponentially many ways before that is certain.
    EXPECT_EQ(Find(f, "^(a+)+$"), 0u);
}

TEST_F(FindReplaceTest, FiltersOnHeightAndFont) {
    Text(Drawing(), "mark", 2.5);
    // Only 0.0001 higher than the first text, so the height filter has to tell apart sizes that
    // would look the same on screen.
    Text(Drawing(), "mark", 2.5001);
    TFindReplaceForm& f = Start();
    f.UseHeight = true;
    f.Height = 2.5;
    EXPECT_EQ(Find(f, "mark"), 1u);
    f.UseHeight = false;
    f.UseFont = true;
    f.FontName = "Courier";
    EXPECT_EQ(Find(f, "mark"), 0u);
    f.FontName = "Arial";
    EXPECT_EQ(Find(f, "mark"), 2u);
}

TEST_F(FindReplaceTest, ReplaceAllAcrossTwoDrawingsIsUndoneOneChangeAtATime) {
    TPLFile& first = Drawing();
    const std::int32_t a = Text(first, "alpha one")->ID();
    const std::int32_t b = Text(first, "Alpha two")->ID();
    TPLFile& second = OpenSecondDrawing(false);
    const std::int32_t c = Text(second, "alpha three")->ID();
    auto text = [](TPLFile& f, std::int32_t id) {
        auto* t = dynamic_cast<TPLText*>(f.GetElement(id));
        return t ? t->GetText() : std::string("<none>");
    };
    TFindReplaceForm& f = Start();
    f.AllFiles = true;
    ASSERT_EQ(Find(f, "alpha"), 3u);
    f.ReplaceText = "omega";
    f.ReplaceAllClick();
    EXPECT_EQ(text(first, a), "omega one");
    // The hit was found without regard to case, but the replacement goes in exactly as typed:
    // "Alpha" becomes "omega" and not "Omega".
    EXPECT_EQ(text(first, b), "omega two");
    EXPECT_EQ(text(second, c), "omega three");
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Редактирование текста", "Редактирование текста"}))
        << "each change in its own drawing";
    EXPECT_EQ(second.History().OperationsCount(), 1);

    // The journal and Undo work on the active drawing, newest change first: b goes back while a
    // keeps its replacement.
    Undo();
    EXPECT_EQ(text(first, b), "Alpha two");
    EXPECT_EQ(text(first, a), "omega one");
    Undo();
    EXPECT_EQ(text(first, a), "alpha one");
    EXPECT_TRUE(UndoJournal().empty());
    EXPECT_EQ(text(second, c), "omega three") << "the other drawing keeps its change";

    // The change in the second drawing can be undone only after that drawing has been made active.
    App->SetActiveFile(second.FileId());
    Undo();
    EXPECT_EQ(text(second, c), "alpha three") << "undone in its own drawing";
    EXPECT_TRUE(UndoJournal().empty());
}

// Each replacement is a change of its own: when the second one fails half-way (its save throws),
// the first stays done and recorded, the second text is as it was and no operation is left open.
TEST_F(FindReplaceTest, AReplacementThatFailsHalfWayIsTakenBack) {
    const std::int32_t a = Text(Drawing(), "alpha one")->ID();
    const std::int32_t b = Text(Drawing(), "alpha two")->ID();
    auto text = [&](std::int32_t id) { return dynamic_cast<TPLText*>(Drawing().GetElement(id))->GetText(); };
    TFindReplaceForm& f = Start();
    ASSERT_EQ(Find(f, "alpha"), 2u);
    f.ReplaceText = "omega";
    {
        // The 2 picks the second save as the one that throws, so the first replacement goes
        // through. The block ends the fault's life before Undo is called below.
        TFaultyDrawing fault(Drawing(), TFaultyDrawing::Save, 2);
        EXPECT_THROW(f.ReplaceAllClick(), EInjectedFault);
        EXPECT_EQ(fault.Opened(), 2);
        EXPECT_EQ(fault.Closed(), 2) << "an operation is left open";
    }
    EXPECT_EQ(text(a), "omega one");
    EXPECT_EQ(text(b), "alpha two");
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{"Редактирование текста"});
    Undo();
    EXPECT_EQ(text(a), "alpha one");
}

TEST_F(FindReplaceTest, NoChangeRecordsNoOperation) {
    Text(Drawing(), "same");
    TFindReplaceForm& f = Start();
    ASSERT_EQ(Find(f, "same"), 1u);
    // The text is found, but replacing it with itself changes nothing, so no step may appear in
    // the journal.
    f.ReplaceText = "same";
    f.ReplaceAllClick();
    EXPECT_TRUE(UndoJournal().empty());
}

TEST_F(FindReplaceTest, SteppingWrapsOnlyWhenAsked) {
    Text(Drawing(), "x1", 2.5, {0, 0, 0});
    Text(Drawing(), "x2", 2.5, {50, 0, 0});
    TFindReplaceForm& f = Start();
    f.FormUpdate();
    EXPECT_EQ(f.ViewIds(), (std::vector<std::int32_t>{View().ViewId()}));
    ASSERT_EQ(Find(f, "x"), 2u);
    // Before the first step there is no current hit, shown as -1. After that the number counts
    // from 1 while Hits() counts from 0.
    EXPECT_EQ(f.ResultNum(), -1);
    const int fits = View().Fits;
    f.NextClick();
    EXPECT_EQ(f.ResultNum(), 1);
    EXPECT_TRUE(f.ReplaceEnabled());
    EXPECT_EQ(View().Fits, fits + 1) << "the view zooms to the hit";
    EXPECT_TRUE(View().FitClip);
    f.NextClick();
    EXPECT_EQ(f.ResultNum(), 2);
    // The answer is queued before the click because stepping past the last hit asks a question
    // during the call. Stepping between hits 1 and 2 asks nothing.
    Ui.Answers.push_back(TMessageAnswer::No);
    f.NextClick();
    EXPECT_EQ(f.ResultNum(), 2) << "no keeps the last hit";
    Ui.Answers.push_back(TMessageAnswer::Yes);
    f.NextClick();
    EXPECT_EQ(f.ResultNum(), 1);
    Ui.Answers.push_back(TMessageAnswer::Yes);
    f.PrevClick();
    EXPECT_EQ(f.ResultNum(), 2) << "from the first to the last after asking";

    f.ReplaceText = "y";
    f.ReplaceClick();
    // Replace changes the current hit alone. The last step went back to number 2, which is
    // Hits()[1], so "x2" becomes "y2" and "x1" stays.
    EXPECT_EQ(Command().Hits()[1]->GetText(), "y2");
    EXPECT_EQ(Command().Hits()[0]->GetText(), "x1");
}

// The hits outlive neither their drawing nor the objects undo replaces: after an undo they are the
// texts now in the drawing, after the drawing closes they are gone, and replacing touches nothing freed.
TEST_F(FindReplaceTest, HitsFollowUndoAndTheirDrawingsClose) {
    TPLText* a = Text(Drawing(), "north");
    const std::int32_t id = a->ID();
    TPLFile& second = OpenSecondDrawing(false);
    Text(second, "north");
    TFindReplaceForm& f = Start();
    f.AllFiles = true;
    ASSERT_EQ(Find(f, "north"), 2u);
    f.ReplaceText = "south";
    f.ReplaceAllClick();
    EXPECT_EQ(dynamic_cast<TPLText*>(Drawing().GetElement(id))->GetText(), "south");
    Undo();
    auto* now = dynamic_cast<TPLText*>(Drawing().GetElement(id));
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(now->GetText(), "north");
    EXPECT_EQ(Command().Hits()[0], now) << "the hit is the text undo put back";
    // Replacing again without a new search has to reach the object undo put back; a pointer kept
    // from the search would miss it.
    f.ReplaceAllClick();
    EXPECT_EQ(dynamic_cast<TPLText*>(Drawing().GetElement(id))->GetText(), "south");

    app().Files.NotSaveFiles = true;
    app().CloseFile(second.FileId(), false, true, false);
    ASSERT_EQ(Command().Hits().size(), 2u) << "the count stays that of the search";
    EXPECT_EQ(Command().Hits()[1], nullptr) << "the closed drawing's text is gone";
    // One of the two hits is null by now, so this call has to pass over it.
    f.ReplaceAllClick();
    // Starts as true, so the false checked below can only have been set by FitElement. Index 1 is
    // the hit whose drawing was closed.
    bool canReplace = true;
    Command().FitElement(1, canReplace);
    EXPECT_FALSE(canReplace);
}

TEST_F(FindReplaceTest, ThePickerNeedsARunningSearchAndTestsOneText) {
    const std::size_t before = Ui.Messages.size();
    KeyIn("FindOrReplace SelectElement");
    EXPECT_EQ(Running("FindOrReplace SelectElement"), nullptr);
    ASSERT_EQ(Ui.Messages.size(), before + 1);
    EXPECT_EQ(Ui.Messages.back().Text, "Запуск не возможен. Команда \"Поиск/замена текста\" не активна");

    Text(Drawing(), "north", 2.5, {0, 0, 0});
    Text(Drawing(), "north", 2.5, {0, 40, 0});
    TFindReplaceForm& f = Start();
    ASSERT_EQ(Find(f, "north"), 2u);
    f.PickClick();
    ASSERT_NE(Running("FindOrReplace SelectElement"), nullptr);
    // Replacing is blocked while the picker runs.
    EXPECT_FALSE(f.ReplaceEnabled());
    const TRange3D r = Command().Hits()[1]->Range();
    // The lower left corner of the second hit's range serves as the pick point; the other text
    // lies 40 units away, out of reach of this point.
    const TVector3D at{r.Xmin, r.Ymin, 0};
    DataPoint(at);
    DataPoint(at);
    ASSERT_EQ(Command().Hits().size(), 1u) << "only the picked text is tested";
    // Both texts read "north", so position tells them apart: the picked one was placed at Y = 40
    // and the other at 0.
    EXPECT_NEAR(Command().Hits()[0]->Range().Ymin, 40, 0.5) << "the text picked, not the other";
}

}  // namespace
}  // namespace cvp::test
