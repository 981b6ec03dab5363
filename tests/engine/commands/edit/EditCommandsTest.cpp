// The editing commands driven as a user drives them, on small drawings of known elements: the
// geometry after each command, one undo operation per change, the undo and redo round trip of the
// saved drawing, and the refusals of elements of other drawings and of unloaded application codes.
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/edit/AlignCommand.h"
#include "engine/commands/edit/CopyCommand.h"
#include "engine/commands/edit/ExtendCommand.h"
#include "engine/commands/edit/MatchCommand.h"
#include "engine/commands/edit/FormMatchAttributes.h"
#include "engine/commands/edit/GroupHolesCommand.h"
#include "engine/commands/edit/Modify2DCommand.h"
#include "engine/commands/edit/EditCommands.h"
#include "engine/commands/edit/MirrorCommand.h"
#include "engine/commands/edit/MoveCommand.h"
#include "engine/commands/edit/RotateCommand.h"
#include "engine/commands/support/CommandHarness.h"
#include "tests/support/EngineExpect.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLLeader.h"
#include "engine/annotation/PLText.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/KM3TCell.h"
#include "engine/elements/PLComplexChain.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace cvp::test {
namespace {

// Points the commands compute (turns, projections) are compared to this.
constexpr double NearTol = 1e-6;

// Builds small elements in the harness drawing, selects them or leaves them to be picked, types a
// key-in and feeds data points, pointer moves and resets to the command that starts. Settings that
// choose a command's method are stored ahead of the key-in. Where a command picks its element, one
// data point finds it and a second at the same place confirms it. Undo and redo may rebuild an
// element's object, so an element is held by its id across them. The fixtures derived from this
// one add grips, arcs and closed shapes to the same helpers and share its list of messages.
class EditTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        RegisterCellElementKinds();  // the real cells in place of the harness's named ones
        RegisterEditCommands(app().CommandManager());
        // Messages are appended, so one from an earlier step stays in the list. A test that wants
        // the refusal of one pick clears Infos just before it and then reads the last entry.
        app().CommandManager().OnChangeInfoMessage = [this](const std::string& t) {
            if (!t.empty()) Infos.push_back(t);  // the line is cleared between messages
        };
    }

    // The file is found through the element's own file id, so an element of a second, inactive
    // drawing can be selected as well. An element that is selected already is left alone, which
    // lets a test select the same elements again before each case.
    static void Select(TPLElement* e) {
        TPLFile* f = CADApplication()->FileByID(e->FileId());
        if (!f->ElementSelected(e->ID())) f->SelectElement(e->ID(), true);
    }
    // The cast is unchecked, so pass linear elements such as lines and line strings, not cells or
    // texts. The point comes in the element's own coordinates: for a part of a cell it still has
    // to go through RecalcVertex3D to be compared with a place in the drawing.
    static TVector3D StartOf(const TPLElement* e) { return static_cast<const TPLinearElement*>(e)->StartPoint(); }
    static TVector3D EndOf(const TPLElement* e) { return static_cast<const TPLinearElement*>(e)->EndPoint(); }
    // Puts a line into a given drawing, active or not, which AddLine offers no way to choose. The
    // local pointer has the base type because RegisterElement takes it by reference as a pointer
    // to TPLElement; the returned pointer belongs to the drawing.
    TPLElement* LineIn(TPLFile& f, const TVector3D& a, const TVector3D& b) {
        std::unique_ptr<TPLElement> e = std::make_unique<TPLLine>(a, b);
        return f.GetElement(f.RegisterElement(e));
    }
    // Undo gives the drawing saved before, redo the one saved after.
    void ExpectUndoRedoRoundTrip(const std::string& before) {
        // Call this right after a single change, with before saved just ahead of it. Exactly one
        // step is undone, so a command that split its change over two steps fails at the first
        // comparison. Two equal snapshots would pass without proving anything, hence the check at
        // the top. The change is in place again at the end, but the caller's element pointers may
        // be stale.
        const std::string after = Saved();
        ASSERT_NE(before, after) << "the command changed nothing";
        Undo();
        EXPECT_EQ(Saved(), before) << "undo does not restore the drawing";
        Redo();
        EXPECT_EQ(Saved(), after) << "redo does not restore the change";
    }
    // The operation types of the before records of the newest undo operation.
    std::vector<int> LastRecordTypes() {
        std::vector<int> out;
        TUndoManager& h = Drawing().History();
        // Operations are counted from the newest, undone ones included, so the redo depth is the
        // index of the newest operation still in effect. With nothing undone that is 0; after one
        // undo it is 1, which skips the undone step. An empty history gives an empty list.
        if (const TOperation* op = h.Operation(h.RedoDepth()))
            for (const TOperandInfo& o : op->OPA1) out.push_back(o.Operation);
        return out;
    }
    // The top-level elements of the active drawing (Count also counts the parts of cells).
    int TopCount() {
        int n = 0;
        std::int32_t id = 0;
        // The id is the cursor of the walk: FirstElement sets it and NextElement moves it on, and
        // either returns false when there is no further element. An empty drawing therefore gives
        // 0. The same loop is used wherever a test visits the whole drawing.
        for (bool more = Drawing().FirstElement(id, false); more; more = Drawing().NextElement(id, false)) ++n;
        return n;
    }
    std::vector<std::string> Infos;
};

// --- move -----------------------------------------------------------------------------------------

TEST_F(EditTest, MoveOfTheSelectionByTwoVectorsIsTwoUndoSteps) {
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    TPLElement* b = AddLine({0, 5, 0}, {10, 5, 0});
    Select(a);
    Select(b);
    const std::string before = Saved();
    KeyIn("Move Elements");
    EXPECT_EQ(Prompt(), "Укажите начальную точку");
    DataPoint({1, 1, 0});
    EXPECT_EQ(Prompt(), "Укажите конечную точку");
    MoveTo({4, 5, 0});
    // During the drag the manager's Origin holds the displacement, not the pointer: from the base
    // point (1, 1) to (4, 5) it is (3, 4).
    ExpectNear(app().CommandManager().Origin, {3, 4, 0}, NearTol);
    DataPoint({4, 5, 0});  // by (3, 4)
    ExpectNear(StartOf(a), {3, 4, 0}, NearTol);
    ExpectNear(EndOf(b), {13, 9, 0}, NearTol);
    // The preview stays on the elements.
    ExpectNear(StartOf(app().CommandManager().GetDynamicElement(0)), {3, 4, 0}, NearTol);
    DataPoint({4, 7, 0});  // on from the last point, by (0, 2)
    ExpectNear(StartOf(a), {3, 6, 0}, NearTol);
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Перемещение элементов", "Перемещение элементов"}));
    // One operation with one full record for each of the two lines: the elements of a selection
    // are changed together, so a single undo takes both back.
    EXPECT_EQ(LastRecordTypes(), (std::vector<int>{otFullModElement, otFullModElement}));
    const std::int32_t aid = a->ID();
    Undo();  // the command goes on with the elements as undo left them
    a = Drawing().GetElement(aid);
    ExpectNear(StartOf(a), {3, 4, 0}, NearTol);
    // Undo moved the line back to (3, 4) but left the last point of the command at (4, 7). The
    // click at (4, 8) therefore moves by (0, 1), and the start goes to (3, 5).
    DataPoint({4, 8, 0});
    ExpectNear(StartOf(Drawing().GetElement(aid)), {3, 5, 0}, NearTol);
    Undo();
    ResetClick();  // back to waiting for a base point, with the same elements
    EXPECT_EQ(ActiveAs<TMoveCommand>()->Elements().size(), 2u);
    ResetClick();
    EXPECT_EQ(ActiveAs<TMoveCommand>(), nullptr);
    // The second and third moves are undone already, so this takes back the first one, by (3, 4),
    // and the drawing must equal the one saved before the command.
    Undo();
    EXPECT_EQ(Saved(), before);
}

// The steps of the commands by a vector or a line through two points, on the selection, click by
// click (no click: a reset): the step and the prompt after each and the undo steps by then. A
// final reset ends each command.
TEST_F(EditTest, TheCommandsByTwoPointsWalkFromTheBasePointToTheEnd) {
    using S = edit::TVectorStep;
    const char* start = "Укажите начальную точку";
    const char* end = "Укажите конечную точку";
    const char* confirm = "Подтвердить";
    // One user action and the state expected after it. The undo count runs from the start of the
    // case and is not a count per row, so a row that writes nothing repeats the number of the row
    // above.
    struct TRow {
        std::optional<TVector3D> click;
        S step;
        const char* prompt;
        std::size_t undoSteps;
    };
    struct TCase {
        const char* keyIn;
        std::int32_t mirrorAbout;
        // A function and not a command pointer: the commands are unrelated in their Step methods,
        // and none is running when the table is built. The active one is looked up at each call.
        std::function<S()> step;
        S first;
        const char* firstPrompt;
        std::vector<TRow> rows;
    };
    // With a line through two points the mirror starts by asking for a base point. A vertical axis
    // needs one point only, so that case begins at EndPoint with the prompt to confirm, and its
    // first click already writes an undo step.
    const TCase cases[] = {
        {"Move Elements",
         0,
         [this] { return ActiveAs<TMoveCommand>()->Step(); },
         S::BasePoint,
         start,
         {{TVector3D{1, 1, 0}, S::EndPoint, end, 0},
          {TVector3D{4, 5, 0}, S::EndPoint, end, 1},
          {TVector3D{4, 7, 0}, S::EndPoint, end, 2},
          {std::nullopt, S::BasePoint, start, 2}}},
        {"Copy Elements",
         0,
         [this] { return ActiveAs<TCopyCommand>()->Step(); },
         S::BasePoint,
         start,
         {{TVector3D{0, 0, 0}, S::EndPoint, end, 0},
          {TVector3D{10, 0, 0}, S::EndPoint, end, 1},
          {std::nullopt, S::BasePoint, start, 1}}},
        {"Mirror Elements",
         TMirrorCommand::aboutLine,
         [this] { return ActiveAs<TMirrorCommand>()->Step(); },
         S::BasePoint,
         start,
         {{TVector3D{0, 0, 0}, S::EndPoint, end, 0},
          {TVector3D{1, 1, 0}, S::EndPoint, end, 1},
          {std::nullopt, S::BasePoint, start, 1}}},
        {"Mirror Elements",
         TMirrorCommand::aboutVertical,
         [this] { return ActiveAs<TMirrorCommand>()->Step(); },
         S::EndPoint,
         confirm,
         {{TVector3D{5, 0, 0}, S::EndPoint, confirm, 1}, {TVector3D{6, 0, 0}, S::EndPoint, confirm, 2}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.keyIn) + " " + std::to_string(c.mirrorAbout));
        Drawing().Clear();
        app().ElementsManager().ClearSelection(false);
        Select(AddLine({7, 1, 0}, {9, 2, 0}));
        // The counts below are differences from this size, so whatever earlier cases left in the
        // journal does not matter.
        const std::size_t undoBefore = UndoJournal().size();
        app().CommandManager().CommandsSettings.AddVariable("MirrorAbout", c.mirrorAbout);
        // Makes the mirror work in place. Its setting would otherwise leave it copying, as
        // MirrorCopiesBecomeTheNextSource shows.
        app().CommandManager().CommandsSettings.AddVariable("CopyOnManipulate", 0);
        KeyIn(c.keyIn);
        EXPECT_EQ(c.step(), c.first);
        EXPECT_EQ(Prompt(), c.firstPrompt);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const TRow& r = c.rows[i];
            ClickOrReset(r.click);
            EXPECT_EQ(c.step(), r.step) << "after row " << i;
            EXPECT_EQ(Prompt(), r.prompt) << "after row " << i;
            EXPECT_EQ(UndoJournal().size() - undoBefore, r.undoSteps) << "after row " << i;
        }
        // In the first three cases the last row has already gone back to the base point; the
        // vertical mirror has no earlier step to go back to. In both situations one reset ends the
        // command.
        ResetClick();
        EXPECT_EQ(Running(c.keyIn), nullptr);
    }
}

TEST_F(EditTest, MoveUndoRedoRestoresTheSavedDrawing) {
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    auto cell = std::make_unique<TPLCell>("C", TVector3D{20, 0, 0});
    TPLElement* c = Add(std::move(cell));
    Select(a);
    Select(c);
    const std::string before = Saved();
    KeyIn("Move Elements");
    DataPoint({0, 0, 0});
    DataPoint({2, 3, 0});
    // The two kinds are recorded differently: the line by a full record, the cell by otModElement.
    // The round trip below has to restore both from one operation.
    EXPECT_EQ(LastRecordTypes(), (std::vector<int>{otFullModElement, otModElement}));
    ExpectUndoRedoRoundTrip(before);
}

// A change that fails half-way (the second element's save throws) is taken back whole: both
// elements are where they were, the history holds what it held (the redo step included) and no
// operation is left open. A fault while copying (the second copy's registration) leaves no copy.
TEST_F(EditTest, AChangeThatFailsHalfWayIsTakenBackWhole) {
    // Undo and the taking back give the elements new objects: they are held by id.
    const std::int32_t a = AddLine({0, 0, 0}, {10, 0, 0})->ID();
    const std::int32_t b = AddLine({0, 5, 0}, {10, 5, 0})->ID();
    // Takes the elements by id, so it finds the objects present at the time of the call. That
    // matters after the undo below and after each failed change, when pointers taken earlier may
    // be stale.
    auto selectBoth = [&] {
        Select(Drawing().GetElement(a));
        Select(Drawing().GetElement(b));
    };
    selectBoth();
    KeyIn("Move Elements");
    DataPoint({0, 0, 0});
    DataPoint({0, 1, 0});
    Undo();  // a redo step the failed changes must keep
    const std::string before = Saved();
    const auto journal = UndoJournal();
    const struct {
        const char* key;
        TFaultyDrawing::TPoint at;
    } cases[] = {{"Move Elements", TFaultyDrawing::Save}, {"Copy Elements", TFaultyDrawing::Registration}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        selectBoth();
        {
            // The 2 lets the first save or registration through and makes the second one throw, so
            // there is a half-done change to take back. The braces end the fault before the
            // drawing is compared, and the checks run on the drawing as it normally works.
            TFaultyDrawing fault(Drawing(), c.at, 2);
            KeyIn(c.key);
            DataPoint({0, 0, 0});
            DataPoint({3, 4, 0});
            EXPECT_TRUE(fault.Thrown());
            EXPECT_EQ(fault.Opened(), fault.Closed()) << "an operation is left open";
        }
        EXPECT_EQ(Saved(), before);
        EXPECT_EQ(UndoJournal(), journal);
        // The move undone before the loop must still be there to redo. Had a failed change been
        // entered as a new operation and then undone, the redo step would no longer be that move.
        EXPECT_EQ(Drawing().History().RedoDepth(), 1);
    }
    Redo();  // the history still works
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Перемещение элементов"}));
    // The step that is redone is the first move, by (0, 1). Neither the failed move by (3, 4) nor
    // the failed copy has left a trace in the positions.
    ExpectNear(StartOf(Drawing().GetElement(a)), {0, 1, 0}, NearTol);
}

TEST_F(EditTest, MoveOfAPickedElementReturnsToPickingOnReset) {
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    KeyIn("Move Elements");
    ASSERT_NE(ActiveAs<TMoveCommand>(), nullptr);
    EXPECT_TRUE(Active()->PickMode());
    // Nothing is selected, so the command starts in pick mode. The first click finds the line and
    // the second, at the same point, confirms it; the base point is asked for only then.
    DataPoint({5, 0, 0});
    DataPoint({5, 0, 0});  // confirmed
    EXPECT_FALSE(Active()->PickMode());
    EXPECT_EQ(Prompt(), "Укажите начальную точку");
    DataPoint({5, 0, 0});
    DataPoint({5, 2, 0});
    ExpectNear(StartOf(a), {0, 2, 0}, NearTol);
    // An element that was picked is dropped by the reset and picking starts again. Elements that
    // came from the selection are kept by the same reset, which returns to the base point instead.
    ResetClick();
    EXPECT_TRUE(Active()->PickMode());
    EXPECT_TRUE(ActiveAs<TMoveCommand>()->Elements().empty());
    ResetClick();  // nothing picked: the command ends
    EXPECT_EQ(ActiveAs<TMoveCommand>(), nullptr);
}

TEST_F(EditTest, MoveLeavesElementsOfOtherDrawingsAndUnloadedCodes) {
    TPLElement* own = AddLine({0, 0, 0}, {10, 0, 0});
    TPLElement* coded = AddLine({0, 5, 0}, {10, 5, 0});
    // Gives the line the code of an application that is not loaded, which is enough to have it
    // left out of changes. The header is reached by reference, so the assignment changes the
    // element itself.
    coded->ElementHeaderRef().AppCode = "KM3";
    TPLFile& second = OpenSecondDrawing(false);
    TPLElement* foreign = LineIn(second, {0, 9, 0}, {10, 9, 0});
    Select(own);
    Select(coded);
    Select(foreign);
    KeyIn("Move Elements");
    DataPoint({0, 0, 0});
    // Two of the three elements are left out for different reasons, yet there is a single message,
    // and it names both. It has arrived by the time the base point is given, before anything
    // moves.
    ASSERT_EQ(Infos.size(), 1u);
    EXPECT_NE(Infos[0].find("не принадлежащие активному файлу"), std::string::npos) << Infos[0];
    EXPECT_NE(Infos[0].find("KM3"), std::string::npos) << Infos[0];
    DataPoint({1, 0, 0});
    ExpectNear(StartOf(own), {1, 0, 0}, NearTol);
    ExpectNear(StartOf(coded), {0, 5, 0}, NearTol);
    ExpectNear(StartOf(foreign), {0, 9, 0}, NearTol);
    // Nothing may be written into the other drawing, not even an operation without effect, so its
    // history has to be empty.
    EXPECT_EQ(second.History().OperationsCount(), 0);
}

TEST_F(EditTest, APickedElementThatMayNotChangeIsRefused) {
    struct TCase {
        bool otherFile;
        std::string code;
        std::string refusal;
    };
    for (const TCase& c : {TCase{true, "", "Изменения невозможны.Элемент не в активном файле."},
                           TCase{false, "KM3", "Элемент изменить нельзя. Приложение с кодом KM3 не загружено."}}) {
        SCOPED_TRACE(c.refusal);
        Drawing().Clear();
        // Clear empties the active drawing only. The other drawing's line of the first case stays
        // at y = 0 and could be found there again, so the second case puts its own line at y = 20.
        const double y = c.otherFile ? 0 : 20;
        TPLElement* e =
            c.otherFile ? LineIn(OpenSecondDrawing(false), {0, y, 0}, {10, y, 0}) : AddLine({0, y, 0}, {10, y, 0});
        e->ElementHeaderRef().AppCode = c.code;
        Infos.clear();
        KeyIn("Move Elements");
        DataPoint({5, y, 0});
        DataPoint({5, y, 0});
        ASSERT_FALSE(Infos.empty());
        EXPECT_EQ(Infos.back(), c.refusal);
        EXPECT_TRUE(Active()->PickMode()) << "picking goes on";
        // The refused pick leaves the command running, so it is reset out of before the next case
        // types its key-in.
        ResetClick();
        ResetClick();
        ResetClick();
    }
}

TEST_F(EditTest, ChangingTheActiveDrawingWhileDraggingEndsTheMove) {
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    Select(a);
    KeyIn("Move Elements");
    DataPoint({0, 0, 0});
    // The line has moved in the preview only. Making another drawing active ends the command
    // without applying the drag, so the line still starts at (0, 0) and the dynamic list is empty.
    MoveTo({3, 0, 0});
    OpenSecondDrawing(true);
    EXPECT_EQ(ActiveAs<TMoveCommand>(), nullptr);
    ExpectNear(StartOf(a), {0, 0, 0}, NearTol);
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
}

// --- copy -----------------------------------------------------------------------------------------

TEST_F(EditTest, CopyPlacesTheNumberOfCopiesAlongTheVector) {
    TPLElement* a = AddLine({0, 0, 0}, {1, 0, 0});
    Select(a);
    const std::string before = Saved();
    KeyIn("Copy Elements");
    auto* cmd = ActiveAs<TCopyCommand>();
    ASSERT_NE(cmd, nullptr);
    // The count is text, as typed into the panel, and is read when the end point is given. It can
    // therefore be set after the command has started.
    cmd->Panel().CopiesText.Text = "3";
    DataPoint({0, 0, 0});
    DataPoint({10, 0, 0});
    EXPECT_EQ(Drawing().Count(), 4);
    // Each copy is an undo step of its own, which is why it takes three undos below to get back to
    // a single element.
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>(3, "Копирование элементов")));
    std::vector<double> xs;
    std::int32_t id = 0;
    for (bool more = Drawing().FirstElement(id, false); more; more = Drawing().NextElement(id, false))
        xs.push_back(StartOf(Drawing().GetElement(id)).x);
    // Copy number n stands at n times the vector: (10, 0) taken once, twice and three times puts
    // the starts at 10, 20 and 30, with the source still at 0.
    EXPECT_EQ(xs, (std::vector<double>{0, 10, 20, 30}));
    // Only the first copy is selected, and it is the next source.
    ASSERT_EQ(cmd->Elements().size(), 1u);
    EXPECT_DOUBLE_EQ(StartOf(cmd->Elements()[0]).x, 10);
    EXPECT_EQ(Drawing().SelectionCount(), 1);
    EXPECT_TRUE(Drawing().ElementSelected(cmd->Elements()[0]->ID()));
    ExpectNear(StartOf(a), {0, 0, 0}, NearTol);
    Undo();
    Undo();
    Undo();
    EXPECT_EQ(Drawing().Count(), 1);
}

TEST_F(EditTest, CopyCountsThatAreNoNumberGiveOneCopy) {
    // An empty text, letters, zero and a negative number all count as one copy, the same as a
    // plain 1. One copy and its source make the two elements expected below.
    for (const char* text : {"", "abc", "0", "-2", "1"}) {
        SCOPED_TRACE(text);
        Drawing().Clear();
        Drawing().ClearSelection();
        Select(AddLine({0, 0, 0}, {1, 0, 0}));
        KeyIn("Copy Elements");
        ActiveAs<TCopyCommand>()->Panel().CopiesText.Text = text;
        DataPoint({0, 0, 0});
        DataPoint({0, 5, 0});
        EXPECT_EQ(Drawing().Count(), 2);
        ResetClick();
        ResetClick();
    }
}

TEST_F(EditTest, CopyUndoRedoRestoresTheSavedDrawing) {
    Select(AddLine({0, 0, 0}, {1, 0, 0}));
    const std::string before = Saved();
    KeyIn("Copy Elements");
    DataPoint({0, 0, 0});
    DataPoint({0, 4, 0});
    // A copy writes a record for the new element alone. The source is not changed and has no
    // record, so undo removes the copy and leaves the source untouched.
    EXPECT_EQ(LastRecordTypes(), (std::vector<int>{otNewElement}));
    ExpectUndoRedoRoundTrip(before);
}

TEST_F(EditTest, CopiesFromAnotherDrawingTakeALevelByNameOrTheActiveLevel) {
    TPLFile& second = OpenSecondDrawing(false);
    const int walls = second.AddLevel("Walls");
    TPLElement* src = LineIn(second, {0, 0, 0}, {1, 0, 0});
    src->SetLevel(static_cast<std::uint16_t>(walls));
    // The level was set on the element object; saving writes the change into its drawing before
    // the element is used as a source.
    second.SaveElement(*src, true);
    const int active = Drawing().AddLevel("Pipes");
    Drawing().LevelsInfo().ActiveLevel = static_cast<std::uint16_t>(active);
    for (bool toActive : {false, true}) {
        SCOPED_TRACE(toActive);
        Drawing().Clear();
        app().ElementsManager().ClearSelection(false);
        Select(src);
        KeyIn("Copy Elements");
        // Ticked, the copy goes to the active level, Pipes. Unticked, it goes to the level that
        // has the name of the source's level, since a level number of one drawing means nothing in
        // another.
        ActiveAs<TCopyCommand>()->Panel().ToActiveLayer.Checked = toActive;
        DataPoint({0, 0, 0});
        DataPoint({0, 3, 0});
        ASSERT_EQ(Drawing().Count(), 1);
        std::int32_t id = 0;
        ASSERT_TRUE(Drawing().FirstElement(id, false));
        const TPLElement* copy = Drawing().GetElement(id);
        ExpectNear(StartOf(copy), {0, 3, 0}, NearTol);
        // Looked up after the copy on purpose: the test adds just Pipes to the active drawing, so
        // Walls is expected to come with the copy. The lookup in small letters finds it as well,
        // and the check for 0 or more proves that it was found.
        const int expected = toActive ? active : Drawing().LevelByName("walls");
        EXPECT_GE(expected, 0);
        EXPECT_EQ(copy->Level(), expected);
        EXPECT_EQ(second.Count(), 1) << "the source stays where it is";
        ResetClick();
        ResetClick();
    }
}

TEST_F(EditTest, CopiesFromAGloballyPlacedDrawingAreBroughtIntoTheActiveOne) {
    TPLFile& second = OpenSecondDrawing(false);
    TMatrix4x4D gp = MatIdentity();
    // A placement that doubles each coordinate and then adds 5 along X. The line from x = 1 to x =
    // 2 is thus seen from 7 to 9, and the copy vector (0, 1) lifts it to y = 1. The copy must
    // stand there, without depending on the placement of its old drawing.
    gp.m[0] = gp.m[5] = gp.m[10] = 2;
    gp.m[12] = 5;
    second.SetModifyMatrix(gp);
    Select(LineIn(second, {1, 0, 0}, {2, 0, 0}));
    KeyIn("Copy Elements");
    DataPoint({0, 0, 0});
    DataPoint({0, 1, 0});
    std::int32_t id = 0;
    ASSERT_TRUE(Drawing().FirstElement(id, false));
    ExpectNear(StartOf(Drawing().GetElement(id)), {7, 1, 0}, NearTol);
    ExpectNear(EndOf(Drawing().GetElement(id)), {9, 1, 0}, NearTol);
}

TEST_F(EditTest, ACopiedPlantCellLosesItsModelId) {
    auto cell = std::make_unique<TKM3TCell>("P", TVector3D{0, 0, 0});
    cell->ModelID = 42;
    TPLElement* c = Add(std::move(cell));
    Select(c);
    KeyIn("Copy Elements");
    DataPoint({0, 0, 0});
    DataPoint({5, 0, 0});
    auto* cmd = ActiveAs<TCopyCommand>();
    // After the copy the command holds the new element in place of its source, so the first entry
    // here is the copy. It is still a TKM3TCell, but its ModelID is 0, while the source keeps 42.
    ASSERT_EQ(cmd->Elements().size(), 1u);
    auto* copy = dynamic_cast<TKM3TCell*>(cmd->Elements()[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ModelID, 0);
    EXPECT_EQ(static_cast<TKM3TCell*>(c)->ModelID, 42);
}

TEST_F(EditTest, ThePreviewOfACopyDoesNotTouchTheSources) {
    TPLElement* a = AddLine({0, 0, 0}, {1, 0, 0});
    Select(a);
    KeyIn("Copy Elements");
    DataPoint({0, 0, 0});
    TCommandManager& cm = app().CommandManager();
    // The base point alone brings up the preview. It has to be an object of its own, since the
    // pointer drags it around while the source stays where it is.
    ASSERT_EQ(cm.DynamicListCount(), 1);
    EXPECT_NE(cm.GetDynamicElement(0), a) << "the preview is a copy";
    ResetClick();
    // The reset goes back to the base point and takes the preview away; it is not waiting to be
    // replaced by the next one.
    EXPECT_EQ(cm.DynamicListCount(), 0);
}

// --- rotate ---------------------------------------------------------------------------------------

TEST_F(EditTest, RotateByAFixedAngleTurnsAboutEachDataPoint) {
    TPLElement* a = AddLine({1, 0, 0}, {2, 0, 0});
    Select(a);
    const std::string before = Saved();
    KeyIn("Rotate Elements");
    auto* cmd = ActiveAs<TRotateCommand>();
    ASSERT_NE(cmd, nullptr);
    cmd->SetAngleDegrees(90);
    MoveTo({0, 0, 0});
    DataPoint({0, 0, 0});
    // A quarter turn about the origin takes (1, 0) to (0, 1) and (2, 0) to (0, 2).
    ExpectNear(StartOf(a), {0, 1, 0}, NearTol);
    ExpectNear(EndOf(a), {0, 2, 0}, NearTol);
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Поворот элементов"}));
    const std::int32_t id = a->ID();
    ExpectUndoRedoRoundTrip(before);
    // Undo and redo rebuild the element's object: the one of its id now.
    a = Drawing().GetElement(id);
    ASSERT_NE(a, nullptr);
    DataPoint({0, 1, 0});  // about its own start now
    // The pivot is now (0, 1). The end (0, 2) lies one above it and turns to one left of it, (-1,
    // 1); the start is the pivot itself and stays.
    ExpectNear(EndOf(a), {-1, 1, 0}, NearTol);
    EXPECT_EQ(UndoJournal().size(), 2u);
}

TEST_F(EditTest, RotateByThreePointsTakesTheSignedAngle) {
    struct TCase {
        TVector3D end;
        TVector3D expected;  // where (2, 0, 0) goes
    };
    // The start direction is +X in each case, so the three end points mean turns by 90, -90 and
    // 180 degrees. Without the sign the second case would give (0, 2) and not (0, -2).
    for (const TCase& c : {TCase{{0, 1, 0}, {0, 2, 0}}, TCase{{0, -1, 0}, {0, -2, 0}}, TCase{{-1, 0, 0}, {-2, 0, 0}}}) {
        Drawing().Clear();
        TPLElement* a = AddLine({2, 0, 0}, {3, 0, 0});
        Select(a);
        // Stored before the key-in, so the command starts with the three-point method and asks for
        // directions after the pivot.
        app().CommandManager().CommandsSettings.AddVariable("RotateByPoints", 1);
        KeyIn("Rotate Elements");
        DataPoint({0, 0, 0});
        EXPECT_EQ(Prompt(), "Укажите точку, определяющую начало поворота");
        DataPoint({1, 0, 0});
        EXPECT_EQ(Prompt(), "Укажите точку, определяющую конец поворота");
        DataPoint(c.end);
        ExpectNear(StartOf(a), c.expected, NearTol);
        // The first reset returns from the turn to the pivot, the second ends the command, so the
        // next case can start it anew.
        ResetClick();
        ResetClick();
        app().ElementsManager().ClearSelection(false);
    }
}

// The steps of rotation by three points, click by click (no click: a reset): a click on the
// pivot gives no start direction, each further point turns on from the last; the step, the
// prompt and the undo steps after each. By the panel's angle it stays at the pivot.
TEST_F(EditTest, RotationByPointsWalksFromThePivotAndTurnsOn) {
    using S = TRotateStep;
    const char* pivot = "Укажите базовую точку вращения";
    const char* from = "Укажите точку, определяющую начало поворота";
    const char* to = "Укажите точку, определяющую конец поворота";
    struct TRow {
        std::optional<TVector3D> click;
        S step;
        const char* prompt;
        std::size_t undoSteps;
    };
    // The second click falls on the pivot, where a direction has no length, and the step stays at
    // From. Then (0, 1) turns by 90 degrees from (1, 0), and (-1, 0) by another 90 from (0, 1),
    // not by 180 from the first direction.
    const TRow rows[] = {
        {TVector3D{0, 0, 0}, S::From, from, 0}, {TVector3D{0, 0, 0}, S::From, from, 0},
        {TVector3D{1, 0, 0}, S::To, to, 0},     {TVector3D{0, 1, 0}, S::To, to, 1},
        {TVector3D{-1, 0, 0}, S::To, to, 2},    {std::nullopt, S::Pivot, pivot, 2},
    };
    TPLElement* a = AddLine({2, 0, 0}, {3, 0, 0});
    Select(a);
    const std::int32_t id = a->ID();
    app().CommandManager().CommandsSettings.AddVariable("RotateByPoints", 1);
    KeyIn("Rotate Elements");
    auto* cmd = ActiveAs<TRotateCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Step(), S::Pivot);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const TRow& r = rows[i];
        ClickOrReset(r.click);
        EXPECT_EQ(cmd->Step(), r.step) << "after row " << i;
        EXPECT_EQ(Prompt(), r.prompt) << "after row " << i;
        EXPECT_EQ(UndoJournal().size(), r.undoSteps) << "after row " << i;
    }
    // Two quarter turns have taken the start from (2, 0) through (0, 2) to (-2, 0).
    ExpectNear(StartOf(Drawing().GetElement(id)), {-2, 0, 0}, NearTol);
    cmd->ChooseAngleMethod();
    cmd->SetAngleDegrees(90);
    // With the panel's angle one click is a whole turn: the pivot is given, the step remains Pivot
    // and the third undo step is written. A further 90 degrees takes (-2, 0) to (0, -2).
    DataPoint({0, 0, 0});
    EXPECT_EQ(cmd->Step(), S::Pivot);
    EXPECT_EQ(UndoJournal().size(), 3u);
    ExpectNear(StartOf(Drawing().GetElement(id)), {0, -2, 0}, NearTol);
}

TEST_F(EditTest, RotatedCopiesStandAtMultiplesOfTheAngle) {
    TPLElement* a = AddLine({1, 0, 0}, {2, 0, 0});
    Select(a);
    KeyIn("Rotate Elements");
    auto* cmd = ActiveAs<TRotateCommand>();
    cmd->SetAngleDegrees(30);
    cmd->SetCopies(3);
    cmd->SetCopy(true);
    DataPoint({0, 0, 0});
    EXPECT_EQ(Drawing().Count(), 4);
    // As with plain copies, each rotated copy is one undo step.
    EXPECT_EQ(UndoJournal().size(), 3u);
    ExpectNear(StartOf(a), {1, 0, 0}, NearTol);
    std::vector<double> angles;
    std::int32_t id = 0;
    for (bool more = Drawing().FirstElement(id, false); more; more = Drawing().NextElement(id, false)) {
        // The pivot is the origin and the source starts on +X, so the direction to a line's start
        // is the angle it was turned by. Rounding to whole degrees lets the list be compared
        // exactly.
        const TVector3D s = StartOf(Drawing().GetElement(id));
        angles.push_back(std::round(std::atan2(s.y, s.x) * 180 / std::numbers::pi));
    }
    EXPECT_EQ(angles, (std::vector<double>{0, 30, 60, 90}));
    // Four lines are in the drawing, but one copy alone is selected and held as the source for the
    // next turn.
    ASSERT_EQ(cmd->Elements().size(), 1u);
    EXPECT_EQ(Drawing().SelectionCount(), 1);
}

TEST_F(EditTest, TheActiveAngleIsKeptInDegrees) {
    TCommandManager& cm = app().CommandManager();
    Select(AddLine({1, 0, 0}, {2, 0, 0}));
    KeyIn("Rotate Elements");
    auto* cmd = ActiveAs<TRotateCommand>();
    cmd->SetAngleDegrees(45);
    // The panel and the setting work in degrees, RotateAngle in radians. While the three-point
    // method is chosen the angle is 0, because the points give it; the 45 degrees wait in the
    // setting and come back as a quarter of pi.
    cmd->ChooseThreePoints();  // stores the angle
    EXPECT_DOUBLE_EQ(VarToDouble(cm.CommandsSettings.VarByName("ActiveAngle")->Value()), 45);
    EXPECT_DOUBLE_EQ(cmd->RotateAngle(), 0);
    cmd->ChooseAngleMethod();  // restores it
    EXPECT_NEAR(cmd->RotateAngle(), std::numbers::pi / 4, 1e-12);
    cmd->SetAngleDegrees(90);
    // The end of the command is another moment at which the angle is stored. The method goes with
    // it: the command was back at the angle method, so RotateByPoints reads 0.
    ResetClick();  // ends the command: the angle is written back
    EXPECT_DOUBLE_EQ(VarToDouble(cm.CommandsSettings.VarByName("ActiveAngle")->Value()), 90);
    EXPECT_DOUBLE_EQ(VarToDouble(cm.CommandsSettings.VarByName("RotateByPoints")->Value()), 0);
}

TEST_F(EditTest, TickingCopyRebuildsThePreviewForTheNewList) {
    TPLElement* own = AddLine({1, 0, 0}, {2, 0, 0});
    TPLElement* foreign = LineIn(OpenSecondDrawing(false), {1, 5, 0}, {2, 5, 0});
    Select(own);
    Select(foreign);
    KeyIn("Rotate Elements");  // not copying: the other drawing's line is left out
    auto* cmd = ActiveAs<TRotateCommand>();
    EXPECT_EQ(cmd->Elements().size(), 1u);
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 1);
    // A change in place is limited to the active drawing, a copy is not. Ticking copy gathers the
    // list from the selection again, so the other drawing's line joins it and the preview has to
    // grow from one element to two.
    cmd->SetCopy(true);
    EXPECT_EQ(cmd->Elements().size(), 2u);
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 2);
    cmd->SetAngleDegrees(90);
    DataPoint({0, 0, 0});
    // The own line and two copies. The copy of the other drawing's line lands in the active
    // drawing, and the line it came from keeps its place.
    EXPECT_EQ(Drawing().Count(), 3);
    ExpectNear(StartOf(foreign), {1, 5, 0}, NearTol);
}

// --- mirror ---------------------------------------------------------------------------------------

TEST_F(EditTest, MirrorInTheLinesOfTheView) {
    struct TCase {
        std::int32_t about;
        std::vector<TVector3D> points;  // pointer moves and data points
        TVector3D from, to;
    };
    // The vertical axis through x = 5 takes x = 7 to 3, the horizontal one through y = 2 takes y =
    // 1 to 3, and the line through (0, 0) and (1, 1) swaps x and y, so (1, 0) goes to (0, 1).
    const TCase cases[] = {
        {TMirrorCommand::aboutVertical, {{5, 0, 0}}, {7, 1, 0}, {3, 1, 0}},
        {TMirrorCommand::aboutHorizontal, {{0, 2, 0}}, {7, 1, 0}, {7, 3, 0}},
        {TMirrorCommand::aboutLine, {{0, 0, 0}, {1, 1, 0}}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.about);
        Drawing().Clear();
        app().ElementsManager().ClearSelection(false);
        // The line rises along Z from the point under test. Seen in the plane it is just that
        // point, so checking its start is enough to check the mirroring.
        TPLElement* e = AddLine(c.from, {c.from.x, c.from.y, 1});
        Select(e);
        const std::int32_t id = e->ID();
        app().CommandManager().CommandsSettings.AddVariable("MirrorAbout", c.about);
        app().CommandManager().CommandsSettings.AddVariable("CopyOnManipulate", 0);
        KeyIn("Mirror Elements");
        for (const TVector3D& p : c.points) {
            MoveTo(p);
            DataPoint(p);
        }
        ExpectNear(StartOf(e), c.to, NearTol);
        // Mirroring in place must change the element and not replace it by a new one: the id, the
        // count and the single full record all say so.
        EXPECT_EQ(e->ID(), id);
        EXPECT_EQ(Drawing().Count(), 1);
        EXPECT_EQ(LastRecordTypes(), (std::vector<int>{otFullModElement}));
        ResetClick();
        ResetClick();
        ResetClick();
    }
}

TEST_F(EditTest, MirrorCopiesBecomeTheNextSource) {
    TPLElement* e = AddLine({7, 0, 0}, {8, 0, 0});
    Select(e);
    app().CommandManager().CommandsSettings.AddVariable("MirrorAbout", TMirrorCommand::aboutVertical);
    const std::string before = Saved();
    KeyIn("Mirror Elements");  // copies by default
    auto* cmd = ActiveAs<TMirrorCommand>();
    ASSERT_TRUE(cmd->Panel().Copy.Checked);
    DataPoint({5, 0, 0});
    EXPECT_EQ(Drawing().Count(), 2);
    ExpectNear(StartOf(e), {7, 0, 0}, NearTol);
    ASSERT_EQ(cmd->Elements().size(), 1u);
    // The axis at x = 5 takes the start from 7 to 3. The copy, not the source, is now held by the
    // command, so another data point would mirror the copy.
    ExpectNear(StartOf(cmd->Elements()[0]), {3, 0, 0}, NearTol);
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Отражение элементов"}));
    ExpectUndoRedoRoundTrip(before);
}

TEST_F(EditTest, TwoReflectionsInTheSameLineRestoreThePosition) {
    TPLElement* e = AddLine({7, 1, 0}, {9, 2, 0});
    Select(e);
    app().CommandManager().CommandsSettings.AddVariable("MirrorAbout", TMirrorCommand::aboutVertical);
    app().CommandManager().CommandsSettings.AddVariable("CopyOnManipulate", 0);
    KeyIn("Mirror Elements");
    DataPoint({5, 0, 0});
    // A vertical axis depends on the x of the point alone, so y = 3 gives the same axis as before.
    // The start goes from 7 to 3 and back to 7, and each reflection is still an undo step of its
    // own.
    DataPoint({5, 3, 0});
    ExpectNear(StartOf(e), {7, 1, 0}, NearTol);
    ExpectNear(EndOf(e), {9, 2, 0}, NearTol);
    EXPECT_EQ(UndoJournal().size(), 2u);
}

TEST_F(EditTest, MirrorInPlaceLeavesElementsOfOtherDrawings) {
    TPLElement* own = AddLine({7, 0, 0}, {8, 0, 0});
    TPLFile& second = OpenSecondDrawing(false);
    TPLElement* foreign = LineIn(second, {7, 5, 0}, {8, 5, 0});
    Select(own);
    Select(foreign);
    app().CommandManager().CommandsSettings.AddVariable("MirrorAbout", TMirrorCommand::aboutLine);
    KeyIn("Mirror Elements");  // copying: both taken
    auto* cmd = ActiveAs<TMirrorCommand>();
    EXPECT_EQ(cmd->Elements().size(), 2u);
    // Switching to a change in place after the start must drop the other drawing's line from the
    // list. The axis is then x = 5, given by two points, and moves just the own line from 7 to 3.
    cmd->SetCopy(false);
    DataPoint({5, 0, 0});
    MoveTo({5, 1, 0});
    DataPoint({5, 1, 0});
    ExpectNear(StartOf(own), {3, 0, 0}, NearTol);
    ExpectNear(StartOf(foreign), {7, 5, 0}, NearTol);
    EXPECT_EQ(second.History().OperationsCount(), 0);
    EXPECT_EQ(Drawing().Count(), 1);
}

TEST_F(EditTest, TextsKeepTheirReadingDirectionUnlessTrulyMirrored) {
    for (bool trueMirror : {false, true}) {
        SCOPED_TRACE(trueMirror);
        Drawing().Clear();
        app().ElementsManager().ClearSelection(false);
        auto text = TPLText::Create1("AB", "", &Drawing().StylesManager(), {10, 0, 0});
        TPLElement* t = Add(std::move(text));
        Select(t);
        app().CommandManager().CommandsSettings.AddVariable("MirrorAbout", TMirrorCommand::aboutVertical);
        app().CommandManager().CommandsSettings.AddVariable("CopyOnManipulate", 0);
        app().CommandManager().CommandsSettings.AddVariable("MirrorText", trueMirror ? 1 : 0);
        KeyIn("Mirror Elements");
        DataPoint({5, 0, 0});
        const auto* mirrored = static_cast<TPLText*>(t);
        // The insertion point goes from x = 10 to x = 0 in both cases. The setting decides only
        // about the text's X axis: kept, the text still reads forwards; reversed, it is a true
        // mirror image.
        ExpectNear(mirrored->Origin(), {0, 0, 0}, NearTol);
        EXPECT_EQ(mirrored->X_Axe().x < 0, trueMirror) << "a true mirror runs the text backwards";
        ResetClick();
        ResetClick();
    }
}

// --- align ----------------------------------------------------------------------------------------

TEST_F(EditTest, AlignLaysThePickedSegmentOntoTheAxisLine) {
    // The end of a segment of length 1 at 100 degrees, the one case beyond a right angle.
    const double c = std::cos(100 * std::numbers::pi / 180), s = std::sin(100 * std::numbers::pi / 180);
    struct TCase {
        const char* name;
        TVector3D end;  // the segment runs from (0, 0, 0)
        std::int32_t axis;
        TVector3D expectedEnd;
    };
    // The length of the segment from (0, 0) to (1, 1). Alignment turns and does not stretch, so
    // the aligned end lies at this distance along the axis.
    const double r = std::sqrt(2.0);
    // The axis is a line without a direction, so the turn is the smaller of the two possible ones.
    // From 100 degrees it is 100 back to +X but only 80 on to -X, and the end comes to (-1, 0).
    const TCase cases[] = {
        {"45 degrees onto X", {1, 1, 0}, 0, {r, 0, 0}},
        {"45 degrees onto Y", {1, 1, 0}, 1, {0, r, 0}},
        {"100 degrees onto X, the short way", {c, s, 0}, 0, {-1, 0, 0}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        Drawing().Clear();
        app().ElementsManager().ClearSelection(false);
        TPLElement* e = AddLine({0, 0, 0}, t.end);
        const std::int32_t id = e->ID();
        app().CommandManager().CommandsSettings.AddVariable("AlignmentAxe", t.axis);
        const auto journal = UndoJournal().size();
        KeyIn("Align Elements");
        DataPoint(Vec3DScale(t.end, 0.5));  // picks the line by its segment
        auto* cmd = ActiveAs<TAlignCommand>();
        ASSERT_NE(cmd, nullptr);
        EXPECT_TRUE(cmd->SegmentPicked());
        // The segment has been chosen by now, so the place of this click has no effect. It is kept
        // far from the line so that it cannot be taken for another pick.
        DataPoint({30, 30, 0});  // applies
        // The pick was in the middle of the line, yet it is the start that keeps its place.
        ExpectNear(StartOf(Drawing().GetElement(id)), {0, 0, 0}, NearTol);
        ExpectNear(EndOf(Drawing().GetElement(id)), t.expectedEnd, NearTol);
        EXPECT_EQ(UndoJournal().size(), journal + 1);
        EXPECT_FALSE(cmd->SegmentPicked()) << "the next segment is asked for";
        ResetClick();
    }
}

TEST_F(EditTest, ASegmentAlongTheAxisNeedsNoAlignment) {
    // Aligned already, though it points against the axis: a line along -X lies on the X axis as
    // well as one along +X, so the angle is 0.
    TPLElement* e = AddLine({1, 0, 0}, {0, 0, 0});  // along -X
    app().CommandManager().CommandsSettings.AddVariable("AlignmentAxe", 0);
    KeyIn("Align Elements");
    DataPoint({0.5, 0, 0});
    auto* cmd = ActiveAs<TAlignCommand>();
    ASSERT_TRUE(cmd->SegmentPicked());
    EXPECT_DOUBLE_EQ(cmd->Angle(), 0);
    DataPoint({30, 30, 0});
    // Applying an angle of 0 writes no undo step; an empty entry in the journal would make the
    // user undo nothing.
    EXPECT_TRUE(UndoJournal().empty());
    ExpectNear(StartOf(e), {1, 0, 0}, NearTol);
    // Another axis takes effect at once.
    cmd->ChooseAxis(1);
    // The absolute value is taken because -X is a quarter turn away from +Y and from -Y alike, and
    // either sign is a correct answer.
    EXPECT_NEAR(std::fabs(cmd->Angle()), std::numbers::pi / 2, 1e-9);
}

TEST_F(EditTest, AlignedCopiesLeaveTheSelectionAsItWas) {
    TPLElement* e = AddLine({0, 0, 0}, {1, 1, 0});
    TPLElement* dir = AddLine({5, 0, 0}, {6, 1, 0});
    Select(e);
    const std::string before = Saved();
    app().CommandManager().CommandsSettings.AddVariable("AlignmentAxe", 0);
    KeyIn("Align Elements");
    auto* cmd = ActiveAs<TAlignCommand>();
    cmd->SetCopy(true);
    // The selection gives the element to be aligned, and the pick only gives the direction. The
    // picked line runs at 45 degrees, as the selected one does, and must not be changed itself.
    DataPoint({5.5, 0.5, 0});  // the direction from another element
    DataPoint({30, 30, 0});
    // The two lines and the aligned copy. After this command neither the source nor the copy is
    // selected, unlike after copying and rotating.
    EXPECT_EQ(Drawing().Count(), 3);
    ExpectNear(EndOf(e), {1, 1, 0}, NearTol);
    ExpectNear(EndOf(dir), {6, 1, 0}, NearTol);
    EXPECT_EQ(Drawing().SelectionCount(), 0);
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Выравнивание элементов"}));
    ExpectUndoRedoRoundTrip(before);
}

// --- attributes -----------------------------------------------------------------------------------

TEST_F(EditTest, MatchAttributesTakesTheTickedAttributesOfThePickedElement) {
    TPLElement* e = AddLine({0, 0, 0}, {10, 0, 0});
    e->SetColor(1);
    e->SetLineWidth(3);
    // The active attributes are set to values the line does not have, so a value that was taken
    // can be told from one that was there before.
    TAppGraphicAttributes& ga = app().GAttributes;
    ga.Color = 5;
    ga.LineWidth = 0;
    ga.Level = 0;
    KeyIn("Match Attributes");
    auto* cmd = ActiveAs<TMatchAttributesCommand>();
    ASSERT_NE(cmd, nullptr);
    cmd->Panel().Level.Checked = cmd->Panel().Style.Checked = cmd->Panel().Weight.Checked = false;
    DataPoint({5, 0, 0});
    DataPoint({5, 0, 0});
    EXPECT_EQ(ga.Color, 1);
    // The line's width is 3, but weight is unticked, so the active width stays 0. Colour is left
    // ticked and goes from 5 to 1.
    EXPECT_EQ(ga.LineWidth, 0);
    EXPECT_TRUE(cmd->PickMode()) << "the next element may be picked";
}

TEST_F(EditTest, MatchingALevelTheActiveDrawingLacksShowsIt) {
    TPLFile& second = OpenSecondDrawing(false);
    TPLElement* e = LineIn(second, {0, 0, 0}, {10, 0, 0});
    // The level is added to the second drawing only. Its number there cannot be used in the active
    // drawing, where the command looks for a level of the same name.
    e->SetLevel(static_cast<std::uint16_t>(second.AddLevel("Walls")));
    e->SetColor(7);
    app().GAttributes.Level = 0;
    KeyIn("Match Attributes");
    auto* cmd = ActiveAs<TMatchAttributesCommand>();
    DataPoint({5, 0, 0});
    DataPoint({5, 0, 0});
    EXPECT_TRUE(cmd->Panel().LevelMissing);
    EXPECT_EQ(cmd->Panel().LevelHint.Text, "Слой \"Walls\" отсутствует в активном файле");
    // The active level keeps its old value, and the panel's hint names the level that was not
    // found. The colour is taken all the same.
    EXPECT_EQ(app().GAttributes.Level, 0);
    EXPECT_EQ(app().GAttributes.Color, 7) << "the other attributes are still taken";
}

TEST_F(EditTest, ChangeAttributesAppliesToTheSelectionInOneStep) {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        TPLElement* e = AddLine({0, double(i), 0}, {10, double(i), 0});
        Select(e);
        ids.push_back(e->ID());
    }
    // Added before the drawing is saved, so that the level is part of both snapshots and the round
    // trip compares the attribute change alone.
    const int walls = Drawing().AddLevel("Walls");
    const std::string before = Saved();
    KeyIn("Change Attributes");
    auto* cmd = ActiveAs<TChangeAttributesCommand>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_FALSE(cmd->PickMode()) << "with a selection nothing is picked";
    EXPECT_EQ(Prompt(), "Подтвердить");
    cmd->att.Color = 4;
    cmd->att.Level = static_cast<std::uint16_t>(walls);
    // An attribute whose flag is off is not written to the elements. What remains here is the
    // colour and the level set just above.
    cmd->LinewidthFlag = cmd->LinestyleFlag = cmd->TransparancyFlag = false;
    // With a selection the data point merely confirms, so it may lie anywhere. All three lines are
    // changed in one undo step.
    DataPoint({20, 20, 0});
    for (std::int32_t id : ids) {
        EXPECT_EQ(Drawing().GetElement(id)->Color(), 4);
        EXPECT_EQ(Drawing().GetElement(id)->Level(), walls);
    }
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Изменение графических атрибутов"}));
    ExpectUndoRedoRoundTrip(before);
}

TEST_F(EditTest, ChangeAttributesReadsAndWritesPickedElements) {
    TPLElement* src = AddLine({0, 0, 0}, {10, 0, 0});
    src->SetAlphaValue(0.25f);
    TPLElement* dst = AddLine({0, 5, 0}, {10, 5, 0});
    dst->SetColor(2);
    // The attributes were set on the objects; saving stores them in the drawing before the
    // snapshot that undo is later compared with.
    for (TPLElement* e : {src, dst}) Drawing().SaveElement(*e, true);
    const std::int32_t dstId = dst->ID();
    app().CommandManager().CommandsSettings.AddVariable("ElementAttributesReadMode", 1);
    KeyIn("Change Attributes");
    auto* cmd = ActiveAs<TChangeAttributesCommand>();
    DataPoint({5, 0, 0});
    DataPoint({5, 0, 0});
    // The element keeps opacity and the command transparency, so an alpha of 0.25 is read as 1 -
    // 0.25 = 0.75. The form shows the same value in percent, 75.
    EXPECT_FLOAT_EQ(cmd->att.Transparency, 0.75f);
    EXPECT_EQ(cmd->Form().Transparency.Value, 75);
    // Change mode, only the line width, item "3".
    cmd->Form().ClickChangeMode();
    // Reading has filled the command with all of the first line's attributes. Clearing the other
    // flags keeps its level, colour, style and transparency from being written to the second line.
    for (auto* flag : {&cmd->LevelFlag, &cmd->ColorFlag, &cmd->LinestyleFlag, &cmd->TransparancyFlag}) *flag = false;
    cmd->Form().ChooseLineWidth(3);
    const std::string before = Saved();
    DataPoint({5, 5, 0});
    DataPoint({5, 5, 0});
    // The element's width is 4 after item 3 was chosen: the item and the stored width are one
    // apart. The colour 2 shows that nothing else came over from the line that was read.
    EXPECT_EQ(Drawing().GetElement(dstId)->LineWidth(), 4);
    EXPECT_EQ(Drawing().GetElement(dstId)->Color(), 2);
    ExpectUndoRedoRoundTrip(before);
}

// --- drop and block -------------------------------------------------------------------------------

TEST_F(EditTest, ABlockOfTheSelectionIsOneCellAndOneUndoStep) {
    std::vector<TVector3D> starts;
    for (int i = 0; i < 3; ++i) {
        Select(AddLine({double(i), 0, 0}, {double(i), 5, 0}));
        starts.push_back({double(i), 0, 0});
    }
    TPLElement* foreign = LineIn(OpenSecondDrawing(false), {0, 9, 0}, {1, 9, 0});
    Select(foreign);
    const std::string before = Saved();
    KeyIn("Create Block");
    EXPECT_EQ(Active(), nullptr) << "an action leaves nothing running";
    ASSERT_EQ(TopCount(), 1);
    std::int32_t id = 0;
    ASSERT_TRUE(Drawing().FirstElement(id, false));
    auto* cell = dynamic_cast<TPLCell*>(Drawing().GetElement(id));
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->Count(), 3);
    // The parts hold their coordinates relative to the cell. Each start goes through the cell's
    // own conversion before it is compared with the place the line had in the drawing, so the
    // block must not shift anything.
    for (int i = 0; i < 3; ++i)
        ExpectNear(cell->RecalcVertex3D(StartOf(cell->GetSubElement(i)), nullptr), starts[i], NearTol);
    // The other drawing's line was selected too. It is neither taken into the block nor removed
    // from its own drawing.
    EXPECT_EQ(CADApplication()->FileByID(foreign->FileId())->Count(), 1) << "other drawings keep theirs";
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Объединение элементов в блок"}));
    ExpectUndoRedoRoundTrip(before);
}

TEST_F(EditTest, DroppingACellPlacesItsPartsWhereTheCellShowedThem) {
    std::vector<std::unique_ptr<TPLElement>> parts;
    parts.push_back(std::make_unique<TPLLine>(TVector3D{1, 0, 0}, TVector3D{2, 0, 0}));
    parts.push_back(std::make_unique<TPLLine>(TVector3D{0, 1, 0}, TVector3D{0, 2, 0}));
    auto cell = std::make_unique<TPLCell>("C", TVector3D{10, 0, 0}, parts);
    TMatrix4x4D turn = MatRotation({0, 0, 1}, std::numbers::pi / 2);
    // Clears the translation, so the matrix turns by 90 degrees and nothing more. The place of the
    // cell comes from its origin, (10, 0, 0).
    turn.m[12] = turn.m[13] = turn.m[14] = 0;
    cell->SetCellMatrix(turn);
    TPLElement* c = Add(std::move(cell));
    const int walls = Drawing().AddLevel("Walls");
    c->SetLevel(static_cast<std::uint16_t>(walls));
    Drawing().SaveElement(*c, true);
    // Where the cell shows its parts, read before the drop.
    std::vector<TVector3D> shown;
    auto* held = static_cast<TPLCell*>(c);
    for (int i = 0; i < held->Count(); ++i)
        shown.push_back(held->GetSubElement(i)->RecalcVertex3D(StartOf(held->GetSubElement(i)), nullptr));
    // The places of the parts are in shown by now. They could not be read later, because the drop
    // takes the cell out of the drawing.
    Select(c);
    const std::string before = Saved();
    KeyIn("Drop Elements");
    DataPoint({0, 0, 0});
    ASSERT_EQ(TopCount(), 2);
    std::vector<TVector3D> got;
    std::int32_t id = 0;
    for (bool more = Drawing().FirstElement(id, false); more; more = Drawing().NextElement(id, false)) {
        got.push_back(StartOf(Drawing().GetElement(id)));
        // The parts were made without a level of their own choosing; on leaving the cell they take
        // the cell's level.
        EXPECT_EQ(Drawing().GetElement(id)->Level(), walls);
    }
    ASSERT_EQ(got.size(), shown.size());
    // The comparison goes by index, so the dropped lines also have to follow each other in the
    // order they had in the cell.
    for (std::size_t i = 0; i < got.size(); ++i) ExpectNear(got[i], shown[i], NearTol);
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Разбиение элементов"}));
    ExpectUndoRedoRoundTrip(before);
}

TEST_F(EditTest, DropInPlantCellModeLeavesCellsWithOtherParts) {
    // Builds a plant cell that holds another plant cell and, if asked, a plain line. That line is
    // the only difference between the cell that is dropped and the one that is kept.
    auto makePlant = [&](bool withLine) {
        std::vector<std::unique_ptr<TPLElement>> parts;
        parts.push_back(std::make_unique<TKM3TCell>("P", TVector3D{0, 0, 0}));
        if (withLine) parts.push_back(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{1, 0, 0}));
        auto cell = std::make_unique<TKM3TCell>("Q", TVector3D{0, 0, 0});
        for (auto& p : parts) cell->AddSubElement(std::move(p), true);
        return Add(std::move(cell));
    };
    TPLElement* pure = makePlant(false);
    TPLElement* mixed = makePlant(true);
    TPLElement* line = AddLine({5, 5, 0}, {6, 5, 0});
    for (TPLElement* e : {pure, mixed, line}) Select(e);
    // The ids are read before the command: the pure cell is gone afterwards, and its pointer must
    // not be used to ask for its id.
    const std::int32_t mixedId = mixed->ID(), pureId = pure->ID();
    // The argument of the key-in chooses the plant cell mode, in which a cell is broken up only if
    // its parts are plant cells.
    KeyIn("Drop Elements km3t");
    DataPoint({0, 0, 0});
    EXPECT_FALSE(Drawing().ElementExist(pureId));
    EXPECT_TRUE(Drawing().ElementExist(mixedId));
    EXPECT_EQ(TopCount(), 3) << "the mixed cell, the line, and the pure cell's part";
}

// --- vertices -------------------------------------------------------------------------------------

TEST_F(EditTest, AddingAVertexToALineMakesALineString) {
    struct TCase {
        const char* name;
        TVector3D pick, click;
        std::vector<TVector3D> expected;
    };
    // The pick decides where the new vertex goes, the later click where it lies. At 5 of 10 it
    // goes between the two ends; at 1 it goes before the start and at 9 after the end.
    const TCase cases[] = {
        {"inside the segment", {5, 0, 0}, {5, 3, 0}, {{0, 0, 0}, {5, 3, 0}, {10, 0, 0}}},
        {"near the start: in front of it", {1, 0, 0}, {-2, 1, 0}, {{-2, 1, 0}, {0, 0, 0}, {10, 0, 0}}},
        {"near the end: after it", {9, 0, 0}, {12, 1, 0}, {{0, 0, 0}, {10, 0, 0}, {12, 1, 0}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing().Clear();
        TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
        line->SetColor(3);
        const std::string before = Saved();
        KeyIn("Add Vertex");
        DataPoint(c.pick);
        DataPoint(c.pick);  // confirmed
        ASSERT_TRUE(ActiveAs<TAddVertexToLinearElement>()->Started());
        MoveTo(c.click);
        DataPoint(c.click);
        ASSERT_EQ(Drawing().Count(), 1);
        // A line cannot hold a third vertex, so an element of another type stands in its place. It
        // is fetched as the first element of the drawing, which holds no other.
        std::int32_t id = 0;
        ASSERT_TRUE(Drawing().FirstElement(id, false));
        auto* ls = dynamic_cast<TPLLineString*>(Drawing().GetElement(id));
        ASSERT_NE(ls, nullptr);
        ASSERT_EQ(ls->VertexCount(), 3);
        for (int i = 0; i < 3; ++i) ExpectNear(ls->GetVertex(i), c.expected[i], NearTol);
        EXPECT_EQ(ls->Color(), 3) << "the line string keeps the line's attributes";
        EXPECT_EQ(UndoJournal().back(), "Добавление вершины");
        ExpectUndoRedoRoundTrip(before);
        ResetClick();
        ResetClick();
    }
}

TEST_F(EditTest, AVertexAddedToAClosedShapeGoesIntoTheSegment) {
    TPLElement* s = Add(
        std::make_unique<TPLShape>(TVector3DArray{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, TFillType::None));
    const std::int32_t id = s->ID();
    KeyIn("Add Vertex");
    DataPoint({1, 0, 0});
    DataPoint({1, 0, 0});
    // On an open line a pick this near the start would put the vertex in front. A closed shape has
    // no outer end, so the vertex goes between vertices 0 and 1, and vertex 0 keeps its place.
    DataPoint({1, -1, 0});
    auto* shape = dynamic_cast<TPLShape*>(Drawing().GetElement(id));
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->Count(), 5);
    ExpectNear(shape->GetVertex(0), {0, 0, 0}, NearTol);
    ExpectNear(shape->GetVertex(1), {1, -1, 0}, NearTol);
}

TEST_F(EditTest, DeletingTheMiddleVertexOfAThreeVertexLineStringLeavesALine) {
    TPLElement* ls = AddLineString({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
    ls->SetColor(6);
    const std::string before = Saved();
    KeyIn("Delete Vertex");
    DataPoint({4, 4, 0});  // the first segment, nearer its end
    DataPoint({4, 4, 0});
    ASSERT_TRUE(ActiveAs<TDeleteVertexFromLinearElement>()->Started());
    // The pick at (4, 4) lies on the segment from (0, 0) to (5, 5), nearer to the second point, so
    // vertex 1 is the one to go. Nothing is removed until the next data point.
    EXPECT_EQ(ActiveAs<TDeleteVertexFromLinearElement>()->VertexToRemove(), 1);
    DataPoint({20, 20, 0});
    std::int32_t id = 0;
    ASSERT_TRUE(Drawing().FirstElement(id, false));
    // Two vertices are left, so the line string becomes a plain line. It takes over the colour,
    // and undo must bring the line string back.
    auto* line = dynamic_cast<TPLLine*>(Drawing().GetElement(id));
    ASSERT_NE(line, nullptr);
    ExpectNear(StartOf(line), {0, 0, 0}, NearTol);
    ExpectNear(EndOf(line), {10, 0, 0}, NearTol);
    EXPECT_EQ(line->Color(), 6);
    ExpectUndoRedoRoundTrip(before);
}

TEST_F(EditTest, DeletingOnTheClosingSegmentOfAShapeWrapsToVertexZero) {
    TPLElement* s = Add(
        std::make_unique<TPLShape>(TVector3DArray{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, TFillType::None));
    const std::int32_t id = s->ID();
    KeyIn("Delete Vertex");
    DataPoint({0, 1, 0});  // the closing segment (0, 10) to (0, 0), nearer vertex 0
    DataPoint({0, 1, 0});
    // The closing segment runs from vertex 3 to vertex 0. The vertex after the last one has to
    // wrap to 0; an index of 4 would point past the end.
    EXPECT_EQ(ActiveAs<TDeleteVertexFromLinearElement>()->VertexToRemove(), 0);
    DataPoint({20, 20, 0});
    auto* shape = dynamic_cast<TPLShape*>(Drawing().GetElement(id));
    ASSERT_EQ(shape->Count(), 3);
    // With vertex 0 gone the others move down by one, and the former vertex 1 at (10, 0) is now
    // the first.
    ExpectNear(shape->GetVertex(0), {10, 0, 0}, NearTol);
}

// --- modify 2D ------------------------------------------------------------------------------------

class Modify2DTest : public EditTest {
protected:
    // A drag of the element under pick to the point to, confirmed there.
    void Drag(const TVector3D& pick, const TVector3D& to) {
        // The key is typed only when the command is not running yet. After a drag it goes back to
        // picking, so a second drag can follow in the same run.
        if (!ActiveAs<TModify2DElement>()) KeyIn("Modify 2D");
        DataPoint(pick);
        DataPoint(pick);  // confirmed
        ASSERT_TRUE(ActiveAs<TModify2DElement>()->Started());
        // The pointer moves first, as it does for a user, so the preview stands at the target when
        // the click confirms it.
        MoveTo(to);
        DataPoint(to);
    }
    // The grip of the kind (and index, when given) on the element, clicked.
    void ClickGrip(TPLElement& e, THandleType kind, int index = -1) {
        // The handles are kept in the fixture because the manager is given a bare pointer to one
        // of them. They have to live on while the command works, until the next grip is asked for.
        Grips.clear();
        e.GetHandles(Grips);
        for (const auto& g : Grips)
            if (g->HandleType() == kind && (index < 0 || g->HIndex() == index)) {
                app().CommandManager().LaunchHandleEditor(g.get(), smNew, g->Origin());
                return;
            }
        // Records a failure without ending the test, so the caller should still check that the
        // command has started.
        ADD_FAILURE() << "no grip of kind " << static_cast<int>(kind);
    }
    static std::vector<TVector3D> Vertices(const TPLElement* e) {
        const auto* le = static_cast<const TPLinearElement*>(e);
        std::vector<TVector3D> out;
        const TP_LinearGeometry* g = le->LinearGeometry();
        for (int i = 0; i < g->VertsCount(); ++i) out.push_back(g->GetVertex(i));
        return out;
    }
    // The same radius is given for both axes, which makes the arc circular. The angles are in
    // degrees, counted from +X: 0 to 90 with radius 5 runs from (5, 0) to (0, 5).
    TPLCurve* AddArc(const TVector3D& c, double r, double a1, double a2) {
        return static_cast<TPLCurve*>(Add(TPLCurve::Arc(c, {1, 0, 0}, {0, 0, 1}, r, r, a1, a2)));
    }
    std::vector<std::unique_ptr<TPLHandle>> Grips;
};

TEST_F(Modify2DTest, VerticesAndSegmentsFollowThePointer) {
    const TVector3DArray square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    struct TCase {
        const char* name;
        bool shape;
        TVector3D pick, to;
        std::vector<TVector3D> expected;
    };
    // The picked segment is 10 long. At 2.5 the pick is just within the quarter and takes the
    // start vertex to the pointer; at 2.6 it takes the segment, and both its ends move by the
    // pointer's way, (0, 3).
    const TCase cases[] = {
        {"a quarter from the start: the start vertex",
         false,
         {2.5, 0, 0},
         {1, 2, 0},
         {{1, 2, 0}, {10, 0, 0}, {10, 10, 0}}},
        {"beyond a quarter: the whole segment", false, {2.6, 0, 0}, {2.6, 3, 0}, {{0, 3, 0}, {10, 3, 0}, {10, 10, 0}}},
        {"near the segment's end: the inner vertex",
         false,
         {9, 0, 0},
         {9, -2, 0},
         {{0, 0, 0}, {9, -2, 0}, {10, 10, 0}}},
        {"off the plane: kept in the plane", false, {0.5, 0, 0}, {-1, -1, 5}, {{-1, -1, 0}, {10, 0, 0}, {10, 10, 0}}},
        {"the closing segment of a shape: the last vertex and vertex 0",
         true,
         {0, 5, 0},
         {-2, 5, 0},
         {{-2, 0, 0}, {10, 0, 0}, {10, 10, 0}, {-2, 10, 0}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing().Clear();
        TPLElement* e = c.shape ? Add(std::make_unique<TPLShape>(square, TFillType::None))
                                : AddLineString({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
        const std::int32_t id = e->ID();
        const std::string before = Saved();
        const std::size_t steps = UndoJournal().size();
        Drag(c.pick, c.to);
        e = Drawing().GetElement(id);
        const auto got = Vertices(e);
        // The geometry may list more points than the table, as a closed contour can, so the first
        // ones are compared and extra ones are allowed.
        ASSERT_GE(got.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) ExpectNear(got[i], c.expected[i], NearTol);
        EXPECT_EQ(UndoJournal().size(), steps + 1);
        EXPECT_EQ(UndoJournal().back(), "Редактирование 2Д элемента");
        EXPECT_EQ(LastRecordTypes(), std::vector<int>{otFullModElement});
        EXPECT_TRUE(Active()->PickMode()) << "started by its key, the command picks again";
        EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
        ExpectUndoRedoRoundTrip(before);
    }
    ResetClick();
    EXPECT_EQ(ActiveAs<TModify2DElement>(), nullptr);
}

TEST_F(Modify2DTest, ALinePickedInItsMiddleMovesItsStart) {
    TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
    KeyIn("Modify 2D");
    DataPoint({5, 0, 0});
    DataPoint({5, 0, 0});
    // For a line the halves decide and not the quarters: there is no drag of the whole line, and a
    // pick at 5 of 10 still counts for the start.
    ASSERT_TRUE(ActiveAs<TModify2DElement>()->MovesStart());
    MoveTo({1, 1, 0});
    // The preview moves, the line not yet.
    ExpectNear(StartOf(ActiveAs<TModify2DElement>()->Preview()), {1, 1, 0}, NearTol);
    ExpectNear(StartOf(line), {0, 0, 0}, NearTol);
    DataPoint({1, 1, 0});
    ExpectNear(StartOf(Drawing().GetElement(line->ID())), {1, 1, 0}, NearTol);
    ExpectNear(EndOf(Drawing().GetElement(line->ID())), {10, 0, 0}, NearTol);
}

TEST_F(Modify2DTest, TheNeighbourInAComplexChainFollowsTheDraggedVertex) {
    auto chain = std::make_unique<TPLComplexChain>();
    std::vector<std::unique_ptr<TPLElement>> parts;
    parts.push_back(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{10, 0, 0}));
    parts.push_back(std::make_unique<TPLLine>(TVector3D{10, 0, 0}, TVector3D{10, 10, 0}));
    // The two lines meet at (10, 0) and are given in that order, so they form one connected
    // contour.
    ASSERT_TRUE(chain->AddContour(parts));
    auto* c = static_cast<TPLComplexChain*>(Add(std::move(chain)));
    const std::int32_t id = c->ID();
    const std::string before = Saved();
    // The pick is 1 of 10 along the second line and takes its start vertex. That vertex is also
    // the end of the first line, so both lines have to be changed or the chain would come apart at
    // the joint.
    Drag({10, 1, 0}, {12, 1, 0});  // the second line near its start
    auto* owner = static_cast<TPLComplexChain*>(Drawing().GetElement(id));
    ASSERT_EQ(owner->Count(), 2);
    ExpectNear(StartOf(owner->GetSubElement(1)), {12, 1, 0}, NearTol);
    ExpectNear(EndOf(owner->GetSubElement(0)), {12, 1, 0}, NearTol);
    ExpectNear(StartOf(owner->GetSubElement(0)), {0, 0, 0}, NearTol);
    ExpectUndoRedoRoundTrip(before);
}

TEST_F(Modify2DTest, ArcsChangeByTheirMethod) {
    struct TCase {
        const char* name;
        bool circle;
        double a1, a2;  // degrees
        int method;     // the panel's item chosen after the pick; -1 none
        TVector3D pick, to;
        double r1, start, end;  // expected radius and end points' angles (degrees)
        TVector3D centre;
    };
    // The coordinate of a point on the circle of radius 5 at 45 degrees. With the signs changed it
    // gives the points at 135 and -45 degrees used in the table.
    const double s = 5 / std::sqrt(2.0);
    // The picks at (0.5, 4.975) and (4.975, 0.5) lie on the arc close to one end each. For the
    // radius the pointer's distance from the centre counts: (4, 4) gives 4 times the root of 2,
    // about 5.66.
    const TCase cases[] = {
        {"the end nearer the pick turns", false, 0, 90, -1, {0.5, 4.975, 0}, {-s, s, 0}, 5, 0, 135, {0, 0, 0}},
        {"the start nearer the pick turns", false, 0, 90, -1, {4.975, 0.5, 0}, {s, -s, 0}, 5, -45, 90, {0, 0, 0}},
        {"the radius about the centre", false, 0, 90, 1, {s, s, 0}, {4, 4, 0}, 4 * std::sqrt(2.0), 0, 90, {0, 0, 0}},
        // Last: a closed curve leaves the radius as the method for the next run.
        {"a circle: its radius", true, 0, 360, -1, {5, 0, 0}, {7, 0, 0}, 7, 0, 360, {0, 0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing().Clear();
        TPLCurve* arc = c.circle ? static_cast<TPLCurve*>(Add(TPLCurve::Circle({0, 0, 0}, {0, 0, 1}, 5)))
                                 : AddArc({0, 0, 0}, 5, c.a1, c.a2);
        const std::int32_t id = arc->ID();
        const std::string before = Saved();
        KeyIn("Modify 2D");
        auto* cmd = ActiveAs<TModify2DElement>();
        DataPoint(c.pick);
        DataPoint(c.pick);
        ASSERT_TRUE(cmd->Started());
        EXPECT_EQ(cmd->Panel().CurveMethodCB.Visible, !c.circle) << "only an open arc shows the methods";
        // Chosen after the pick, since the list of methods is shown while an open arc is being
        // changed and is hidden again once the change is made.
        if (c.method >= 0) cmd->ChooseCurveMethod(c.method);
        MoveTo(c.to);
        DataPoint(c.to);
        arc = static_cast<TPLCurve*>(Drawing().GetElement(id));
        EXPECT_NEAR(arc->Radius1(), c.r1, 1e-6);
        EXPECT_NEAR(arc->Radius2(), c.r1, 1e-6) << "a circle's radii stay equal";
        ExpectNear(arc->Center(), c.centre, NearTol);
        const double k = std::acos(-1.0) / 180;
        ExpectNear(arc->Conic()->StartPoint(), {c.r1 * std::cos(c.start * k), c.r1 * std::sin(c.start * k), 0},
                   NearTol);
        ExpectNear(arc->Conic()->EndPoint(), {c.r1 * std::cos(c.end * k), c.r1 * std::sin(c.end * k), 0}, NearTol);
        EXPECT_FALSE(cmd->Panel().CurveMethodCB.Visible);
        ExpectUndoRedoRoundTrip(before);
        ResetClick();
    }
}

TEST_F(Modify2DTest, AnArcKeepingItsEndsPassesThroughThePointer) {
    TPLCurve* arc = AddArc({0, 0, 0}, 5, 0, 180);
    const std::int32_t id = arc->ID();
    KeyIn("Modify 2D");
    auto* cmd = ActiveAs<TModify2DElement>();
    DataPoint({0, 5, 0});
    DataPoint({0, 5, 0});
    ASSERT_EQ(cmd->Panel().CurveMethodCB.Items.size(), 3u);
    EXPECT_EQ(cmd->Panel().CurveMethodCB.Items[2], "Радиус сохраняя концы");
    cmd->ChooseCurveMethod(2);
    EXPECT_EQ(cmd->CurveMethod(), TModify2DElement::cmRadiusPE);
    MoveTo({0, 2, 0});
    DataPoint({0, 2, 0});
    arc = static_cast<TPLCurve*>(Drawing().GetElement(id));
    // The ends stay at (5, 0) and (-5, 0) and the arc must pass through (0, 2). With the centre d
    // below the origin, 25 + d * d = (d + 2) * (d + 2), so d = 5.25 and the radius is 7.25.
    ExpectNear(arc->Center(), {0, -5.25, 0}, NearTol);
    EXPECT_NEAR(arc->Radius1(), 7.25, 1e-6);
    ExpectNear(arc->Conic()->StartPoint(), {5, 0, 0}, NearTol);
    ExpectNear(arc->Conic()->EndPoint(), {-5, 0, 0}, NearTol);
    ExpectNear(arc->Conic()->PointAtParameter(0.5), {0, 2, 0}, NearTol);
    // Three points in one line leave the arc as it is.
    DataPoint({0, 2, 0});
    DataPoint({0, 2, 0});
    cmd->ChooseCurveMethod(2);
    MoveTo({0, 0, 0});
    DataPoint({0, 0, 0});
    // The pointer at (0, 0) lies on the straight line between the ends, and no circle passes
    // through three such points. The arc keeps the radius 7.25 of the change before.
    EXPECT_NEAR(static_cast<TPLCurve*>(Drawing().GetElement(id))->Radius1(), 7.25, 1e-6);
}

TEST_F(Modify2DTest, AnEndDraggedFarBeyondTheOtherSideTurnsTheArcOver) {
    TPLCurve* arc = AddArc({0, 0, 0}, 5, 0, 90);
    const std::int32_t id = arc->ID();
    KeyIn("Modify 2D");
    DataPoint({0.5, 4.975, 0});
    DataPoint({0.5, 4.975, 0});
    const double k = std::acos(-1.0) / 180;
    // The point at 300 degrees on the same circle. Followed on from 90 degrees, the arc would grow
    // to 300; the other way round from the start at 0 it is just 60.
    const TVector3D to{5 * std::cos(300 * k), 5 * std::sin(300 * k), 0};
    MoveTo(to);
    auto* shown = static_cast<TPLCurve*>(ActiveAs<TModify2DElement>()->Preview());
    // An arc runs counterclockwise about its normal. To go from 0 down to 300 degrees and keep its
    // start at (5, 0), it has to turn its normal over to -Z.
    EXPECT_LT(shown->Normal().z, 0) << "the preview turned over";
    DataPoint(to);
    arc = static_cast<TPLCurve*>(Drawing().GetElement(id));
    ExpectNear(arc->Conic()->StartPoint(), {5, 0, 0}, NearTol);
    ExpectNear(arc->Conic()->EndPoint(), to, NearTol);
    EXPECT_NEAR(arc->Conic()->EndAngle() - arc->Conic()->StartAngle(), 60 * k, 1e-6) << "the short way round";
}

TEST_F(Modify2DTest, StartedFromAGripItEditsThatVertexAndEnds) {
    TPLElement* ls = AddLineString({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const std::int32_t id = ls->ID();
    // The order matters: the first pass commits and leaves the vertex at (12, 12). The second
    // drags it again and resets, so the vertex must stay there and the journal must not grow
    // beyond one entry.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "commit");
        ls = Drawing().GetElement(id);
        ClickGrip(*ls, htVertex, 2);  // the last vertex
        auto* cmd = ActiveAs<TModify2DElement>();
        ASSERT_NE(cmd, nullptr);
        EXPECT_TRUE(cmd->GripMode());
        // The grip carries the element and the vertex, so the command is in the drag at once. It
        // also ends after one edit and does not return to picking.
        ASSERT_TRUE(cmd->Started()) << "no pick: the grip gave the element";
        EXPECT_EQ(cmd->MovingVertex(), 2);
        EXPECT_TRUE(cmd->MovesEnd());
        MoveTo({12, 12, 0});
        if (reset)
            ResetClick();
        else
            DataPoint({12, 12, 0});
        EXPECT_EQ(ActiveAs<TModify2DElement>(), nullptr) << "one edit, then the command ends";
        ExpectNear(Vertices(Drawing().GetElement(id))[2], {12, 12, 0}, NearTol);
    }
    EXPECT_EQ(UndoJournal().size(), 1u) << "the reset wrote nothing";
}

TEST_F(Modify2DTest, ACircleGripChangesOneRadiusOfAnEllipse) {
    TPLElement* e = Add(TPLCurve::Ellipse({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 6, 3));
    const std::int32_t id = e->ID();
    ClickGrip(*e, htVertex, 2);  // the end of the second axis
    auto* cmd = ActiveAs<TModify2DElement>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->CurveMethod(), TModify2DElement::cmRadius);
    EXPECT_FALSE(cmd->FirstRadius());
    // Only the way along the second axis counts, so the radius becomes 4. The distance of (1, 4)
    // from the centre would be about 4.12. The first radius, 6, must not follow.
    MoveTo({1, 4, 0});
    DataPoint({1, 4, 0});
    auto* ellipse = static_cast<TPLCurve*>(Drawing().GetElement(id));
    EXPECT_NEAR(ellipse->Radius1(), 6, 1e-9);
    EXPECT_NEAR(ellipse->Radius2(), 4, 1e-9);
}

TEST_F(Modify2DTest, ElementsThatMayNotChangeAreRefusedAndTheDrawingSwitchEndsTheDrag) {
    TPLElement* coded = AddLine({0, 20, 0}, {10, 20, 0});
    coded->ElementHeaderRef().AppCode = "KM3";
    // The lines lie at y = 20 and y = 40 and the later one at y = 0, so each pick can find just
    // the one it is meant for.
    TPLElement* foreign = LineIn(OpenSecondDrawing(false), {0, 40, 0}, {10, 40, 0});
    KeyIn("Modify 2D");
    for (const TVector3D& at : {TVector3D{5, 20, 0}, TVector3D{5, 40, 0}}) {
        Infos.clear();
        DataPoint(at);
        DataPoint(at);
        ASSERT_FALSE(Infos.empty());
        EXPECT_FALSE(ActiveAs<TModify2DElement>()->Started());
    }
    // Infos was cleared before each pick, so this is the refusal of the second one, the line of
    // the other drawing.
    EXPECT_EQ(Infos.back(), "Изменения невозможны.Элемент не в активном файле.");
    ExpectNear(StartOf(foreign), {0, 40, 0}, NearTol);
    TPLElement* own = AddLine({0, 0, 0}, {10, 0, 0});
    DataPoint({1, 0, 0});
    DataPoint({1, 0, 0});
    MoveTo({3, 3, 0});
    // The drag of the own line is under way and not confirmed. The switch ends it without a trace:
    // no preview, the line where it was, and nothing in the history of the drawing that became
    // active.
    TPLFile& second = OpenSecondDrawing(true);
    EXPECT_EQ(RunningAs<TModify2DElement>("Modify 2D"), nullptr);
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
    ExpectNear(StartOf(own), {0, 0, 0}, NearTol);
    EXPECT_EQ(second.History().OperationsCount(), 0);
}

TEST_F(Modify2DTest, ATextMovesByThePointersWayAndItsWidthGripSetsTheWidth) {
    TPLElement* t = Add(TPLText::Create1("AB", "", &Drawing().StylesManager(), {10, 0, 0}));
    const std::int32_t id = t->ID();
    const std::string before = Saved();
    // The insertion grip: the text moves as far as the pointer does.
    ClickGrip(*t, htCenter);
    ASSERT_NE(ActiveAs<TModify2DElement>(), nullptr);
    MoveTo({13, 4, 0});
    ExpectNear(static_cast<TPLText*>(ActiveAs<TModify2DElement>()->Preview())->Origin(), {13, 4, 0}, NearTol);
    DataPoint({13, 4, 0});
    EXPECT_EQ(ActiveAs<TModify2DElement>(), nullptr);
    auto* text = static_cast<TPLText*>(Drawing().GetElement(id));
    ExpectNear(text->Origin(), {13, 4, 0}, NearTol);
    EXPECT_EQ(UndoJournal().back(), "Изменение текстового элемента");
    ExpectUndoRedoRoundTrip(before);
    // The width grip: the width is the pointer's way along the text's X axis from the origin.
    text = static_cast<TPLText*>(Drawing().GetElement(id));
    ClickGrip(*text, htVertex, 0);
    MoveTo({20, 9, 0});
    DataPoint({20, 9, 0});
    // The text's origin is at x = 13 and the pointer at x = 20, which makes a width of 7. The
    // pointer's height, y = 9, has no effect, and the origin stays.
    EXPECT_NEAR(static_cast<TPLText*>(Drawing().GetElement(id))->TextWidth(), 7, 1e-9);
    ExpectNear(static_cast<TPLText*>(Drawing().GetElement(id))->Origin(), {13, 4, 0}, NearTol);
}

TEST_F(Modify2DTest, ADimensionGripMovesThatPointOfTheDimension) {
    struct TCase {
        const char* grip;
        TVector3D to;
    };
    for (const TCase& c : {TCase{"Начальная точка", {-2, 0, 0}}, TCase{"Выносная точка", {5, 8, 0}},
                           TCase{"Позиция текста", {3, 12, 0}}}) {
        SCOPED_TRACE(c.grip);
        Drawing().Clear();
        TStylesManager& sm = Drawing().StylesManager();
        TPLElement* d = Add(TPLDimension::CreateLinear2(sm.GetDimensionStyleInstance(""), &sm, "", {0, 0, 0},
                                                        {10, 0, 0}, 5, {1, 0, 0}, {0, 1, 0}));
        const std::int32_t id = d->ID();
        const std::string before = Saved();
        // The grip is looked up by its name here, since the names tell the points of a dimension
        // apart. The list is the fixture's own, so the chosen handle outlives the launch of the
        // command.
        Grips.clear();
        d->GetHandles(Grips);
        const TPLHandle* grip = nullptr;
        for (const auto& g : Grips)
            if (g->Name() == c.grip) grip = g.get();
        ASSERT_NE(grip, nullptr);
        app().CommandManager().LaunchHandleEditor(const_cast<TPLHandle*>(grip), smNew, grip->Origin());
        ASSERT_NE(ActiveAs<TModify2DElement>(), nullptr);
        MoveTo(c.to);
        DataPoint(c.to);
        EXPECT_EQ(ActiveAs<TModify2DElement>(), nullptr) << "a grip edit ends the command";
        auto* dim = static_cast<TPLDimension*>(Drawing().GetElement(id));
        const std::string name = c.grip;
        if (name == "Начальная точка") ExpectNear(dim->StartP(), c.to, NearTol);
        if (name == "Выносная точка") ExpectNear(dim->ExtP(), c.to, NearTol);
        if (name == "Позиция текста") {
            ExpectNear(dim->LabelP(), c.to, NearTol);
            EXPECT_EQ(dim->TextPlacement(), tpManual) << "a moved label is placed by hand";
        }
        // The end point belongs to none of the three grips, so it has to stay at (10, 0) in each
        // case.
        ExpectNear(dim->EndP(), {10, 0, 0}, NearTol);
        EXPECT_EQ(UndoJournal().back(), "Редактирование размера");
        ExpectUndoRedoRoundTrip(before);
    }
}

TEST_F(Modify2DTest, ALeaderPointOfACalloutFollowsThePointer) {
    TPLElement* c = Add(
        TPLCallOut::SimpleCallout("", &Drawing().StylesManager(), {0, 0, 0}, {10, 5, 0}, {1, 0, 0}, {0, 1, 0}, "A"));
    const std::int32_t id = c->ID();
    const std::string before = Saved();
    KeyIn("Modify 2D");
    DataPoint({1, 0.5, 0});  // on the leader, near its start
    DataPoint({1, 0.5, 0});
    ASSERT_TRUE(ActiveAs<TModify2DElement>()->Started());
    DataPoint({0, 0, 0});  // where the drag began: nothing yet
    EXPECT_TRUE(ActiveAs<TModify2DElement>()->Started());
    // A click at the place where the point already lies would change nothing. It is passed over,
    // writes no undo step and leaves the drag running for the next click.
    EXPECT_EQ(UndoJournal().size(), 0u);
    MoveTo({-2, -2, 0});
    DataPoint({-2, -2, 0});
    auto* callout = static_cast<TPLCallOut*>(Drawing().GetElement(id));
    ASSERT_GE(callout->LeadersCount(), 1);
    ExpectNear(callout->GetLeader(0)->GetPoint(0), {-2, -2, 0}, NearTol);
    EXPECT_EQ(UndoJournal().back(), "Редактирование выноски");
    EXPECT_TRUE(Active()->PickMode());
    ExpectUndoRedoRoundTrip(before);
}

TEST_F(Modify2DTest, TheArcMethodIsKeptForTheNextRun) {
    AddArc({0, 0, 0}, 5, 0, 90);
    KeyIn("Modify 2D");
    // The point (3, 4) is at a distance of 5 from the centre, so the pick lies on the arc.
    DataPoint({3, 4, 0});
    DataPoint({3, 4, 0});
    ActiveAs<TModify2DElement>()->ChooseCurveMethod(1);
    ResetClick();
    ResetClick();
    // The method is written to the settings when the command is left. The -1 would come back if
    // nothing had been stored, and it differs from each of the methods.
    EXPECT_EQ(commands::NumberSetting("ArcMethod", -1), TModify2DElement::cmRadius);
}

// --- group holes ----------------------------------------------------------------------------------

class GroupHolesTest : public EditTest {
protected:
    // The corners run counterclockwise as seen from +Z. The height z lifts the whole square into a
    // parallel plane, which the test of refused elements needs.
    TPLElement* Square(double x0, double y0, double size, double z = 0) {
        return Add(std::make_unique<TPLShape>(
            TVector3DArray{{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}},
            TFillType::None));
    }
    void Pick(const TVector3D& at) {
        // The click and its confirmation at the same place. The point should lie on an edge of the
        // shape, as the picks of these tests do.
        DataPoint(at);
        DataPoint(at);
    }
    // The complex shapes of the active drawing.
    std::vector<TPLComplexShape*> Regions() {
        // The pointers are those of the present objects, so ask again after an undo or redo.
        std::vector<TPLComplexShape*> out;
        std::int32_t id = 0;
        for (bool more = Drawing().FirstElement(id, false); more; more = Drawing().NextElement(id, false))
            if (auto* r = dynamic_cast<TPLComplexShape*>(Drawing().GetElement(id))) out.push_back(r);
        return out;
    }
};

TEST_F(GroupHolesTest, AShapeAndOneInsideItBecomeARegionWithAHole) {
    Square(0, 0, 10);
    Square(2, 2, 2);
    app().GAttributes.FillType = TFillType::Opaque;
    app().GAttributes.FillColor = 4;
    const std::string before = Saved();
    KeyIn("Group Holes");
    auto* cmd = ActiveAs<TGroupHoles>();
    ASSERT_NE(cmd, nullptr);
    EXPECT_TRUE(cmd->Panel().FillHost.HoldsForm()) << "the panel shows the fill settings";
    Pick({0, 5, 0});
    // The pick is on the left edge of the inner square, which spans 2 to 4. So far the shapes are
    // just collected; the reset is what builds the region.
    Pick({2, 3, 0});
    EXPECT_EQ(cmd->Taken(), 2);
    EXPECT_EQ(TopCount(), 2) << "nothing changes before the reset";
    ResetClick();
    const auto regions = Regions();
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(TopCount(), 1) << "the sources are gone";
    // One contour for the outline and one for the hole. The fill comes from the active attributes
    // set before the key-in, not from the two source shapes.
    EXPECT_EQ(regions[0]->ComplexGeometry()->Contours().size(), 2u);
    EXPECT_EQ(regions[0]->Fill(), TFillType::Opaque);
    EXPECT_EQ(regions[0]->FillColor(), 4);
    EXPECT_EQ(UndoJournal(), std::vector<std::string>{"Создание комплексного элемента"});
    EXPECT_TRUE(Active()->PickMode()) << "the next shape is picked";
    ExpectUndoRedoRoundTrip(before);
    // Nothing has been taken since the region was made, so this reset ends the command; the one
    // before it built the region and went back to picking.
    ResetClick();
    EXPECT_EQ(ActiveAs<TGroupHoles>(), nullptr);
}

TEST_F(GroupHolesTest, ARegionWithAHoleBringsBothContours) {
    Square(0, 0, 10);
    Square(2, 2, 2);
    KeyIn("Group Holes");
    Pick({0, 5, 0});
    Pick({2, 3, 0});
    ResetClick();
    // Added while the command is still running: the first region is finished, and the next one may
    // start from it.
    Square(6, 6, 2);
    Pick({0, 5, 0});  // the region
    Pick({6, 7, 0});
    ResetClick();
    const auto regions = Regions();
    ASSERT_EQ(regions.size(), 1u);
    // The region counts as one pick but brings its outline and its hole; with the new square that
    // makes three contours. The old region is used up, and one element remains.
    EXPECT_EQ(regions[0]->ComplexGeometry()->Contours().size(), 3u);
    EXPECT_EQ(TopCount(), 1);
}

TEST_F(GroupHolesTest, OneElementMakesNothing) {
    Square(0, 0, 10);
    KeyIn("Group Holes");
    Pick({0, 5, 0});
    // A region needs at least two elements. With one, the reset builds nothing, keeps the square
    // and ends the command at once.
    ResetClick();
    EXPECT_EQ(ActiveAs<TGroupHoles>(), nullptr);
    EXPECT_EQ(TopCount(), 1);
    EXPECT_TRUE(UndoJournal().empty());
}

TEST_F(GroupHolesTest, AnotherActiveDrawingDropsTheShapeUnderConstruction) {
    Square(0, 0, 10);
    Square(2, 2, 2);
    KeyIn("Group Holes");
    Pick({0, 5, 0});
    Pick({2, 3, 0});
    TPLFile& second = OpenSecondDrawing(true);
    EXPECT_EQ(Running("Group Holes"), nullptr);
    EXPECT_EQ(second.History().OperationsCount(), 0);
    // The first drawing is made active again, so that the count and the journal below are read
    // with it in place.
    app().SetActiveFile(FileId);
    EXPECT_EQ(TopCount(), 2) << "both shapes stay";
    EXPECT_TRUE(UndoJournal().empty());
}

TEST_F(GroupHolesTest, ElementsOutOfThePlaneOrNotToChangeAreNotTaken) {
    Square(0, 0, 10);
    // The same plane the other way round.
    Add(std::make_unique<TPLShape>(TVector3DArray{{2, 2, 0}, {2, 4, 0}, {4, 4, 0}, {4, 2, 0}}, TFillType::None));
    Add(std::make_unique<TPLShape>(TVector3DArray{{6, 6, 0}, {8, 6, 0}, {8, 8, 3}, {6, 8, 0}}, TFillType::None));
    // The three shapes so far separate the reasons: opposite corner order in the same plane, one
    // corner lifted to z = 3, and a flat square in a parallel plane.
    Square(6, 1, 2, 5);  // parallel, 5 above
    TPLElement* coded = Square(1, 6, 2);
    coded->ElementHeaderRef().AppCode = "KM3";
    TPLFile& second = OpenSecondDrawing(false);
    std::unique_ptr<TPLElement> far =
        std::make_unique<TPLShape>(TVector3DArray{{4.5, 7, 0}, {5.5, 7, 0}, {5.5, 8, 0}, {4.5, 8, 0}}, TFillType::None);
    const std::int32_t farId = second.RegisterElement(far);
    KeyIn("Group Holes");
    Pick({0, 5, 0});
    Pick({0, 5, 0});  // a second pick of the same element
    // Picking the same square twice does not count it twice, otherwise it would end up as a hole
    // in itself.
    EXPECT_EQ(ActiveAs<TGroupHoles>()->Taken(), 1);
    struct TCase {
        TVector3D at;
        std::string message;
    };
    // Each point lies on the lower or left edge of one shape only. The plane was set by the first
    // square taken, and a refused shape must leave the number taken at 1.
    for (const TCase& c :
         {TCase{{7, 6, 0}, "Элемент не плоский"}, TCase{{7, 1, 5}, "Элемент не лежит в заданной плоскости"},
          TCase{{1, 7, 0}, "Элемент изменить нельзя. Приложение с кодом KM3 не загружено."}}) {
        SCOPED_TRACE(c.message);
        Infos.clear();
        Pick(c.at);
        ASSERT_FALSE(Infos.empty());
        EXPECT_EQ(Infos.back(), c.message);
        EXPECT_EQ(ActiveAs<TGroupHoles>()->Taken(), 1);
    }
    Pick({5, 7, 0});  // another drawing's element is not picked at all
    EXPECT_EQ(ActiveAs<TGroupHoles>()->Taken(), 1);
    ResetClick();  // the refused pick's highlight goes
    Pick({2, 3, 0});
    EXPECT_EQ(ActiveAs<TGroupHoles>()->Taken(), 2) << "an opposite normal is the same plane";
    ResetClick();
    // The first square and the one with the opposite normal make the region. The refused elements
    // and the other drawing are left out of it.
    EXPECT_EQ(Regions().size(), 1u);
    EXPECT_NE(second.GetElement(farId), nullptr);
    EXPECT_EQ(second.History().OperationsCount(), 0);
}

// --- extend ---------------------------------------------------------------------------------------

TEST_F(EditTest, VertexAndExtendCommandsRefuseElementsNotToChangeAndEndWithTheActiveDrawing) {
    for (const char* key : {"Add Vertex", "Delete Vertex", "Extend Linear", "Modify 2D"}) {
        SCOPED_TRACE(key);
        Drawing().Clear();
        // Four vertices are enough for each of the four commands to work on the element, so a
        // refusal can come only from its application code.
        TPLElement* coded = AddLineString({{0, 20, 0}, {10, 20, 0}, {10, 30, 0}, {20, 30, 0}});
        coded->ElementHeaderRef().AppCode = "KM3";
        const std::int32_t codedId = coded->ID();
        const std::int32_t ownId = AddLineString({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}})->ID();
        const std::string before = Saved();
        KeyIn(key);
        Infos.clear();
        DataPoint({9, 20, 0});
        DataPoint({9, 20, 0});
        ASSERT_FALSE(Infos.empty());
        EXPECT_EQ(Infos.back(), "Элемент изменить нельзя. Приложение с кодом KM3 не загружено.");
        EXPECT_TRUE(Active()->PickMode()) << "picking goes on";
        // A pick of its own element, then another drawing becomes the active one.
        DataPoint({9, 0, 0});
        DataPoint({9, 0, 0});
        EXPECT_FALSE(Active()->PickMode());
        MoveTo({9, -3, 0});
        TPLFile& second = OpenSecondDrawing(true);
        EXPECT_EQ(Running(key), nullptr) << "the command ends";
        EXPECT_EQ(app().CommandManager().DynamicListCount(), 0);
        EXPECT_EQ(second.History().OperationsCount(), 0);
        app().SetActiveFile(FileId);
        EXPECT_NE(Drawing().GetElement(codedId), nullptr);
        EXPECT_NE(Drawing().GetElement(ownId), nullptr);
        EXPECT_EQ(Saved(), before) << "nothing changed";
        // Closes the extra drawing, so the next command starts with the same drawings open as the
        // first one did.
        app().CloseFile(second.FileId(), false, true, true);
    }
}

TEST_F(EditTest, ExtendByADistanceAtTheEndNearerThePick) {
    struct TCase {
        const char* name;
        std::vector<TVector3D> pts;
        TVector3D pick;
        double distance;
        int vertex;
        TVector3D expected;
    };
    // A tie in the middle goes to the start. On the second of three vertices' segments the free
    // end moves, though (10, 2) is nearer the corner: (10, 10) grows by 1 to (10, 11). On a middle
    // segment the nearer side decides, and the start grows along its own segment to (-1, 0).
    const TCase cases[] = {
        {"a line picked in its middle extends at its start", {{0, 0, 0}, {10, 0, 0}}, {5, 0, 0}, 2, 0, {-2, 0, 0}},
        {"a line picked near its end", {{0, 0, 0}, {10, 0, 0}}, {8, 0, 0}, 2, 1, {12, 0, 0}},
        {"a negative distance shortens", {{0, 0, 0}, {10, 0, 0}}, {8, 0, 0}, -3, 1, {7, 0, 0}},
        {"three vertices, second segment: the end",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
         {10, 2, 0},
         1,
         2,
         {10, 11, 0}},
        {"four vertices, middle segment: its nearer end",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}},
         {10, 3, 0},
         1,
         0,
         {-1, 0, 0}},
    };
    app().CommandManager().CommandsSettings.AddVariable("ExtendMethod", TExtendLinearElement::emDistance);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing().Clear();
        TPLElement* e = c.pts.size() == 2 ? AddLine(c.pts[0], c.pts[1]) : AddLineString(c.pts);
        const std::int32_t id = e->ID();
        const std::string before = Saved();
        KeyIn("Extend Linear");
        auto* cmd = ActiveAs<TExtendLinearElement>();
        ASSERT_NE(cmd, nullptr);
        cmd->SetDistance(c.distance);
        DataPoint(c.pick);
        DataPoint(c.pick);
        ASSERT_TRUE(cmd->Started());
        EXPECT_EQ(cmd->MovingVertex(), c.vertex);
        // With the distance set beforehand, this click only confirms. Its place has no effect on
        // the result.
        DataPoint({50, 50, 0});
        auto* le = static_cast<TPLinearElement*>(Drawing().GetElement(id));
        ExpectNear(le->GetVertex(c.vertex), c.expected, NearTol);
        EXPECT_EQ(UndoJournal().back(), "Редактирование 2Д элемента");
        ExpectUndoRedoRoundTrip(before);
        ResetClick();
    }
}

TEST_F(EditTest, ExtendToTheIntersectionWithASecondElement) {
    TPLElement* e = AddLine({0, 0, 0}, {4, 0, 0});
    AddLine({10, -5, 0}, {10, 5, 0});
    const std::int32_t id = e->ID();
    app().CommandManager().CommandsSettings.AddVariable("ExtendMethod", TExtendLinearElement::emToIntersection);
    KeyIn("Extend Linear");
    auto* cmd = ActiveAs<TExtendLinearElement>();
    DataPoint({3, 0, 0});
    DataPoint({3, 0, 0});
    EXPECT_EQ(Prompt(), "Укажите элемент для пересечения");
    DataPoint({10, 2, 0});
    DataPoint({10, 2, 0});
    ASSERT_TRUE(cmd->SecondPicked());
    DataPoint({50, 50, 0});
    // The pick at 3 of 4 takes the end of the line. It goes on along its own direction until it
    // meets the vertical line at x = 10.
    ExpectNear(EndOf(Drawing().GetElement(id)), {10, 0, 0}, NearTol);
}

// The steps of each method, row by row (a pick is a click and its confirmation; no click: a
// reset): the step and the undo steps after each. A reset at the confirmation takes back the
// intersecting element only; a final reset ends the command.
TEST_F(EditTest, ExtendWalksFromTheElementToItsNewEnd) {
    using S = TExtendStep;
    struct TRow {
        std::vector<TVector3D> clicks;
        S step;
        std::size_t undoSteps;
    };
    struct TCase {
        const char* name;
        std::int32_t method;
        std::vector<TRow> rows;
    };
    // The intersection is the one method with a Confirm step, because it needs a second element
    // first. The other two apply at End: interactively at the point clicked, by distance wherever
    // the click falls.
    const TCase cases[] = {
        {"to the intersection",
         TExtendLinearElement::emToIntersection,
         {{{{3, 0, 0}, {3, 0, 0}}, S::End, 0},
          {{{10, 2, 0}, {10, 2, 0}}, S::Confirm, 0},
          {{}, S::End, 0},
          {{{10, 2, 0}, {10, 2, 0}}, S::Confirm, 0},
          {{{50, 50, 0}}, S::Element, 1}}},
        {"interactively",
         TExtendLinearElement::emInteractive,
         {{{{3, 0, 0}, {3, 0, 0}}, S::End, 0}, {{{6, 0, 0}}, S::Element, 1}}},
        {"by the distance",
         TExtendLinearElement::emDistance,
         {{{{3, 0, 0}, {3, 0, 0}}, S::End, 0},
          {{}, S::Element, 0},
          {{{3, 0, 0}, {3, 0, 0}}, S::End, 0},
          {{{50, 50, 0}}, S::Element, 1}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing().Clear();
        AddLine({0, 0, 0}, {4, 0, 0});
        AddLine({10, -5, 0}, {10, 5, 0});
        const std::size_t undoBefore = UndoJournal().size();
        app().CommandManager().CommandsSettings.AddVariable("ExtendMethod", c.method);
        KeyIn("Extend Linear");
        auto* cmd = ActiveAs<TExtendLinearElement>();
        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(cmd->Step(), S::Element);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const TRow& r = c.rows[i];
            // A row without clicks stands for a reset; the loop after it then has nothing to go
            // through.
            if (r.clicks.empty()) ResetClick();
            for (const TVector3D& p : r.clicks) {
                MoveTo(p);
                DataPoint(p);
            }
            EXPECT_EQ(cmd->Step(), r.step) << "after row " << i;
            EXPECT_EQ(UndoJournal().size() - undoBefore, r.undoSteps) << "after row " << i;
        }
        // The last row of each case has made its change and returned to the Element step with
        // nothing picked, so a single reset ends the command.
        ResetClick();
        EXPECT_EQ(Running("Extend Linear"), nullptr);
    }
}

TEST_F(EditTest, ElementsThatDoNotMeetAreReported) {
    AddLine({0, 0, 0}, {4, 0, 0});
    AddLine({10, 1, 0}, {12, 1, 0});  // parallel
    app().CommandManager().CommandsSettings.AddVariable("ExtendMethod", TExtendLinearElement::emToIntersection);
    KeyIn("Extend Linear");
    auto* cmd = ActiveAs<TExtendLinearElement>();
    DataPoint({3, 0, 0});
    DataPoint({3, 0, 0});
    DataPoint({11, 1, 0});
    DataPoint({11, 1, 0});
    // The lines run at y = 0 and y = 1 and have no common point, so the second element is not
    // accepted. The report appears in the prompt and not among the info messages.
    EXPECT_FALSE(cmd->SecondPicked());
    EXPECT_EQ(Prompt(), "Элементы не пересекаются");
}

}  // namespace
}  // namespace cvp::test
