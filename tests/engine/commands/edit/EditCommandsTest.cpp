// The editing commands driven as a user drives them, on small drawings of known elements: the
// geometry after each command, one undo operation per change, the undo and redo round trip of the
// saved drawing, and the refusals of elements of other drawings and of unloaded application codes.
#include "engine/commands/edit/CopyCommand.h"
#include "engine/commands/edit/EditCommands.h"
#include "engine/commands/edit/MirrorCommand.h"
#include "engine/commands/edit/MoveCommand.h"
#include "engine/commands/edit/RotateCommand.h"
#include "engine/commands/support/CommandHarness.h"
#include "engine/annotation/PLText.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/KM3TCell.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

class EditTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        RegisterCellElementKinds();  // the real cells in place of the harness's named ones
        RegisterEditCommands(app().CommandManager());
        app().CommandManager().OnChangeInfoMessage = [this](const std::string& t) {
            if (!t.empty()) Infos.push_back(t);  // the line is cleared between messages
        };
    }

    static void Select(TPLElement* e) {
        TPLFile* f = CADApplication()->FileByID(e->FileId());
        if (!f->ElementSelected(e->ID())) f->SelectElement(e->ID(), true);
    }
    static TVector3D StartOf(const TPLElement* e) { return static_cast<const TPLinearElement*>(e)->StartPoint(); }
    static TVector3D EndOf(const TPLElement* e) { return static_cast<const TPLinearElement*>(e)->EndPoint(); }
    TPLElement* LineIn(TPLFile& f, const TVector3D& a, const TVector3D& b) {
        std::unique_ptr<TPLElement> e = std::make_unique<TPLLine>(a, b);
        return f.GetElement(f.RegisterElement(e));
    }
    // The active drawing as saved and read back: every live element's record, by id, and the
    // levels. (The saved file itself also holds the dead records that undo brings back and a
    // save counter, which differ by design.)
    std::string Saved() {
        const std::string path = Dir.Path("files/snapshot.qvdr");
        EXPECT_TRUE(Drawing().SaveToFile(path));
        TPLFile back(ft3D);
        EXPECT_TRUE(back.LoadFromFile(path, true, false));
        std::string out;
        for (std::int32_t id = 1; id <= back.LastId(); ++id) {
            std::unique_ptr<TPLElement> e = back.getElementFromFile(id);
            if (!e) continue;
            TMemoryStream s;
            e->WriteToStream(s, CurrentRecordVersion);
            out += "#" + std::to_string(id) + ":" + std::string(s.Bytes().begin(), s.Bytes().end());
        }
        for (const TLevelInfo& l : back.LevelsInfo().Levels)
            if (l.Exist) out += "L" + std::to_string(l.Number) + l.Name;
        return out;
    }
    // Undo gives the drawing saved before, redo the one saved after.
    void ExpectUndoRedoRoundTrip(const std::string& before) {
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
        if (const TOperation* op = h.Operation(h.RedoDepth()))
            for (const TOperandInfo& o : op->OPA1) out.push_back(o.Operation);
        return out;
    }
    std::vector<std::string> Infos;
};

void ExpectNear(const TVector3D& a, const TVector3D& b) {
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.z, b.z, 1e-6);
}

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
    ExpectNear(app().CommandManager().Origin, {3, 4, 0});
    DataPoint({4, 5, 0});  // by (3, 4)
    ExpectNear(StartOf(a), {3, 4, 0});
    ExpectNear(EndOf(b), {13, 9, 0});
    // The preview stays on the elements.
    ExpectNear(StartOf(app().CommandManager().GetDynamicElement(0)), {3, 4, 0});
    DataPoint({4, 7, 0});  // on from the last point, by (0, 2)
    ExpectNear(StartOf(a), {3, 6, 0});
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Перемещение элементов", "Перемещение элементов"}));
    EXPECT_EQ(LastRecordTypes(), (std::vector<int>{otFullModElement, otFullModElement}));
    const std::int32_t aid = a->ID();
    Undo();  // the command goes on with the elements as undo left them
    a = Drawing().GetElement(aid);
    ExpectNear(StartOf(a), {3, 4, 0});
    DataPoint({4, 8, 0});
    ExpectNear(StartOf(Drawing().GetElement(aid)), {3, 5, 0});
    Undo();
    ResetClick();  // back to waiting for a base point, with the same elements
    EXPECT_EQ(ActiveAs<TMoveCommand>()->Elements().size(), 2u);
    ResetClick();
    EXPECT_EQ(ActiveAs<TMoveCommand>(), nullptr);
    Undo();
    EXPECT_EQ(Saved(), before);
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
    EXPECT_EQ(LastRecordTypes(), (std::vector<int>{otFullModElement, otModElement}));
    ExpectUndoRedoRoundTrip(before);
}

TEST_F(EditTest, MoveOfAPickedElementReturnsToPickingOnReset) {
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    KeyIn("Move Elements");
    ASSERT_NE(ActiveAs<TMoveCommand>(), nullptr);
    EXPECT_TRUE(Active()->PickMode());
    DataPoint({5, 0, 0});
    DataPoint({5, 0, 0});  // confirmed
    EXPECT_FALSE(Active()->PickMode());
    EXPECT_EQ(Prompt(), "Укажите начальную точку");
    DataPoint({5, 0, 0});
    DataPoint({5, 2, 0});
    ExpectNear(StartOf(a), {0, 2, 0});
    ResetClick();
    EXPECT_TRUE(Active()->PickMode());
    EXPECT_TRUE(ActiveAs<TMoveCommand>()->Elements().empty());
    ResetClick();  // nothing picked: the command ends
    EXPECT_EQ(ActiveAs<TMoveCommand>(), nullptr);
}

TEST_F(EditTest, MoveLeavesElementsOfOtherDrawingsAndUnloadedCodes) {
    TPLElement* own = AddLine({0, 0, 0}, {10, 0, 0});
    TPLElement* coded = AddLine({0, 5, 0}, {10, 5, 0});
    coded->ElementHeaderRef().AppCode = "KM3";
    TPLFile& second = OpenSecondDrawing(false);
    TPLElement* foreign = LineIn(second, {0, 9, 0}, {10, 9, 0});
    Select(own);
    Select(coded);
    Select(foreign);
    KeyIn("Move Elements");
    DataPoint({0, 0, 0});
    ASSERT_EQ(Infos.size(), 1u);
    EXPECT_NE(Infos[0].find("не принадлежащие активному файлу"), std::string::npos) << Infos[0];
    EXPECT_NE(Infos[0].find("KM3"), std::string::npos) << Infos[0];
    DataPoint({1, 0, 0});
    ExpectNear(StartOf(own), {1, 0, 0});
    ExpectNear(StartOf(coded), {0, 5, 0});
    ExpectNear(StartOf(foreign), {0, 9, 0});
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
    MoveTo({3, 0, 0});
    OpenSecondDrawing(true);
    EXPECT_EQ(ActiveAs<TMoveCommand>(), nullptr);
    ExpectNear(StartOf(a), {0, 0, 0});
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
    cmd->Panel().CopiesText = "3";
    DataPoint({0, 0, 0});
    DataPoint({10, 0, 0});
    EXPECT_EQ(Drawing().Count(), 4);
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>(3, "Копирование элементов")));
    std::vector<double> xs;
    std::int32_t id = 0;
    for (bool more = Drawing().FirstElement(id, false); more; more = Drawing().NextElement(id, false))
        xs.push_back(StartOf(Drawing().GetElement(id)).x);
    EXPECT_EQ(xs, (std::vector<double>{0, 10, 20, 30}));
    // Only the first copy is selected, and it is the next source.
    ASSERT_EQ(cmd->Elements().size(), 1u);
    EXPECT_DOUBLE_EQ(StartOf(cmd->Elements()[0]).x, 10);
    EXPECT_EQ(Drawing().SelectionCount(), 1);
    EXPECT_TRUE(Drawing().ElementSelected(cmd->Elements()[0]->ID()));
    ExpectNear(StartOf(a), {0, 0, 0});
    Undo();
    Undo();
    Undo();
    EXPECT_EQ(Drawing().Count(), 1);
}

TEST_F(EditTest, CopyCountsThatAreNoNumberGiveOneCopy) {
    for (const char* text : {"", "abc", "0", "-2", "1"}) {
        SCOPED_TRACE(text);
        Drawing().Clear();
        Drawing().ClearSelection();
        Select(AddLine({0, 0, 0}, {1, 0, 0}));
        KeyIn("Copy Elements");
        ActiveAs<TCopyCommand>()->Panel().CopiesText = text;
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
    EXPECT_EQ(LastRecordTypes(), (std::vector<int>{otNewElement}));
    ExpectUndoRedoRoundTrip(before);
}

TEST_F(EditTest, CopiesFromAnotherDrawingTakeALevelByNameOrTheActiveLevel) {
    TPLFile& second = OpenSecondDrawing(false);
    const int walls = second.AddLevel("Walls");
    TPLElement* src = LineIn(second, {0, 0, 0}, {1, 0, 0});
    src->SetLevel(static_cast<std::uint16_t>(walls));
    second.SaveElement(*src, true);
    const int active = Drawing().AddLevel("Pipes");
    Drawing().LevelsInfo().ActiveLevel = static_cast<std::uint16_t>(active);
    for (bool toActive : {false, true}) {
        SCOPED_TRACE(toActive);
        Drawing().Clear();
        app().ElementsManager().ClearSelection(false);
        Select(src);
        KeyIn("Copy Elements");
        ActiveAs<TCopyCommand>()->Panel().ToActiveLayer = toActive;
        DataPoint({0, 0, 0});
        DataPoint({0, 3, 0});
        ASSERT_EQ(Drawing().Count(), 1);
        std::int32_t id = 0;
        ASSERT_TRUE(Drawing().FirstElement(id, false));
        const TPLElement* copy = Drawing().GetElement(id);
        ExpectNear(StartOf(copy), {0, 3, 0});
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
    gp.m[0] = gp.m[5] = gp.m[10] = 2;
    gp.m[12] = 5;
    second.SetModifyMatrix(gp);
    Select(LineIn(second, {1, 0, 0}, {2, 0, 0}));
    KeyIn("Copy Elements");
    DataPoint({0, 0, 0});
    DataPoint({0, 1, 0});
    std::int32_t id = 0;
    ASSERT_TRUE(Drawing().FirstElement(id, false));
    ExpectNear(StartOf(Drawing().GetElement(id)), {7, 1, 0});
    ExpectNear(EndOf(Drawing().GetElement(id)), {9, 1, 0});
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
    ASSERT_EQ(cm.DynamicListCount(), 1);
    EXPECT_NE(cm.GetDynamicElement(0), a) << "the preview is a copy";
    ResetClick();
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
    ExpectNear(StartOf(a), {0, 1, 0});
    ExpectNear(EndOf(a), {0, 2, 0});
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Поворот элементов"}));
    ExpectUndoRedoRoundTrip(before);
    DataPoint({0, 1, 0});  // about its own start now
    ExpectNear(EndOf(a), {-1, 1, 0});
    EXPECT_EQ(UndoJournal().size(), 2u);
}

TEST_F(EditTest, RotateByThreePointsTakesTheSignedAngle) {
    struct TCase {
        TVector3D end;
        TVector3D expected;  // where (2, 0, 0) goes
    };
    for (const TCase& c : {TCase{{0, 1, 0}, {0, 2, 0}}, TCase{{0, -1, 0}, {0, -2, 0}}, TCase{{-1, 0, 0}, {-2, 0, 0}}}) {
        Drawing().Clear();
        TPLElement* a = AddLine({2, 0, 0}, {3, 0, 0});
        Select(a);
        app().CommandManager().CommandsSettings.AddVariable("RotateByPoints", 1);
        KeyIn("Rotate Elements");
        DataPoint({0, 0, 0});
        EXPECT_EQ(Prompt(), "Укажите точку, определяющую начало поворота");
        DataPoint({1, 0, 0});
        EXPECT_EQ(Prompt(), "Укажите точку, определяющую конец поворота");
        DataPoint(c.end);
        ExpectNear(StartOf(a), c.expected);
        ResetClick();
        ResetClick();
        app().ElementsManager().ClearSelection(false);
    }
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
    EXPECT_EQ(UndoJournal().size(), 3u);
    ExpectNear(StartOf(a), {1, 0, 0});
    std::vector<double> angles;
    std::int32_t id = 0;
    for (bool more = Drawing().FirstElement(id, false); more; more = Drawing().NextElement(id, false)) {
        const TVector3D s = StartOf(Drawing().GetElement(id));
        angles.push_back(std::round(std::atan2(s.y, s.x) * 180 / std::numbers::pi));
    }
    EXPECT_EQ(angles, (std::vector<double>{0, 30, 60, 90}));
    ASSERT_EQ(cmd->Elements().size(), 1u);
    EXPECT_EQ(Drawing().SelectionCount(), 1);
}

TEST_F(EditTest, TheActiveAngleIsKeptInDegrees) {
    TCommandManager& cm = app().CommandManager();
    Select(AddLine({1, 0, 0}, {2, 0, 0}));
    KeyIn("Rotate Elements");
    auto* cmd = ActiveAs<TRotateCommand>();
    cmd->SetAngleDegrees(45);
    cmd->ChooseThreePoints();  // stores the angle
    EXPECT_DOUBLE_EQ(VarToDouble(cm.CommandsSettings.VarByName("ActiveAngle")->Value()), 45);
    EXPECT_DOUBLE_EQ(cmd->RotateAngle(), 0);
    cmd->ChooseAngleMethod();  // restores it
    EXPECT_NEAR(cmd->RotateAngle(), std::numbers::pi / 4, 1e-12);
    cmd->SetAngleDegrees(90);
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
    cmd->SetCopy(true);
    EXPECT_EQ(cmd->Elements().size(), 2u);
    EXPECT_EQ(app().CommandManager().DynamicListCount(), 2);
    cmd->SetAngleDegrees(90);
    DataPoint({0, 0, 0});
    EXPECT_EQ(Drawing().Count(), 3);
    ExpectNear(StartOf(foreign), {1, 5, 0});
}

// --- mirror ---------------------------------------------------------------------------------------

TEST_F(EditTest, MirrorInTheLinesOfTheView) {
    struct TCase {
        std::int32_t about;
        std::vector<TVector3D> points;  // pointer moves and data points
        TVector3D from, to;
    };
    const TCase cases[] = {
        {TMirrorCommand::aboutVertical, {{5, 0, 0}}, {7, 1, 0}, {3, 1, 0}},
        {TMirrorCommand::aboutHorizontal, {{0, 2, 0}}, {7, 1, 0}, {7, 3, 0}},
        {TMirrorCommand::aboutLine, {{0, 0, 0}, {1, 1, 0}}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.about);
        Drawing().Clear();
        app().ElementsManager().ClearSelection(false);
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
        ExpectNear(StartOf(e), c.to);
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
    ASSERT_TRUE(cmd->Panel().Copy);
    DataPoint({5, 0, 0});
    EXPECT_EQ(Drawing().Count(), 2);
    ExpectNear(StartOf(e), {7, 0, 0});
    ASSERT_EQ(cmd->Elements().size(), 1u);
    ExpectNear(StartOf(cmd->Elements()[0]), {3, 0, 0});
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
    DataPoint({5, 3, 0});
    ExpectNear(StartOf(e), {7, 1, 0});
    ExpectNear(EndOf(e), {9, 2, 0});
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
    cmd->SetCopy(false);
    DataPoint({5, 0, 0});
    MoveTo({5, 1, 0});
    DataPoint({5, 1, 0});
    ExpectNear(StartOf(own), {3, 0, 0});
    ExpectNear(StartOf(foreign), {7, 5, 0});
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
        ExpectNear(mirrored->Origin(), {0, 0, 0});
        EXPECT_EQ(mirrored->X_Axe().x < 0, trueMirror) << "a true mirror runs the text backwards";
        ResetClick();
        ResetClick();
    }
}

}  // namespace
}  // namespace cvp::test
