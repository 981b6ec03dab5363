/*
 * Checks the undo history against a fake document that records what it is asked to do. An
 * operation is started, each operand is imaged before and after its change, and finishing moves
 * the operation into the history only if it has operands and all are complete. Undo then plays the
 * before images from the last operand to the first, and redo plays the after images forwards. The
 * tests also cover the memory budget, the redo depth, the saved marks and a document that fails
 * halfway.
 */
#include "engine/app/document/UndoManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace cvp {
namespace {

// A document whose images are texts naming the element and the side, and whose operations are
// written into a journal.
class TFakeUndoDocument final : public IUndoDocument {
public:
    std::int32_t UndoFileId() const override { return 3; }
    std::string UndoFileName() const override { return "/tmp/план.qvdr"; }
    std::int32_t FileRevision() const override { return Revision; }
    // A position that can be traced back to its element: element 5 lies at 500.
    std::int32_t ElementRecordPos(std::int32_t eid) const override { return eid * 100; }
    // Writes a length and then a text of type, side and element, so the image of element 5 before
    // a change of type 2 is "2b5". ApplyImage must read in the same order.
    void WriteImage(TElementOperationType type, std::int32_t eid, bool before, TStream& s) override {
        const std::string text = std::to_string(int(type)) + (before ? "b" : "a") + std::to_string(eid) +
                                 std::string(static_cast<std::size_t>(ImagePadding), '.');
        WriteValue<std::int32_t>(s, static_cast<std::int32_t>(text.size()));
        s.WriteBuffer(text.data(), text.size());
    }
    void ApplyImage(TElementOperationType, std::int32_t eid, bool undo, TStream& s) override {
        // Thrown before anything is read or journalled, so a failed image leaves no trace in J.
        if (FailOn == eid) throw std::runtime_error("broken image");
        std::string text(static_cast<std::size_t>(ReadValue<std::int32_t>(s)), ' ');
        s.ReadBuffer(text.data(), text.size());
        // Cuts off the padding dots; with none, find gives npos and the whole text is kept.
        J.push_back(std::string(undo ? "undo " : "redo ") + text.substr(0, text.find('.')));
    }
    void RemoveElement(std::int32_t eid) override { J.push_back("remove " + std::to_string(eid)); }
    void RestoreElement(std::int32_t eid) override { J.push_back("restore " + std::to_string(eid)); }
    void DeselectElement(std::int32_t eid) override { J.push_back("deselect " + std::to_string(eid)); }
    void CalcFileRange() override { J.push_back("range"); }
    void SetFileSaved(bool v) override { Saved = v; }
    void ElementOperationEvent(TElementEvent kind, TElementOperationType type, std::int32_t eid) override {
        // Indexed by the event kind, so the names must stay in the order of that enumeration.
        static const char* names[] = {"start", "finish", "repeat", "repeated"};
        Events.push_back(std::string(names[kind]) + " " + std::to_string(int(type)) + ":" + std::to_string(eid));
    }
    void SaveElementEvent(std::int32_t eid) override { Events.push_back("saved " + std::to_string(eid)); }
    void UndoRedoDataEvent(const std::string& name, std::vector<std::uint8_t>& data) override {
        Events.push_back("data " + name + " " + std::to_string(data.size()));
    }
    void ErrorLog(const std::string& text) override { Errors.push_back(text); }

    // J takes the changes made to the document, Events the notifications sent out, and they are
    // kept apart so that each order can be checked alone.
    std::vector<std::string> J, Events, Errors;
    std::int32_t Revision = 2;
    // The element whose image fails to apply; -1 matches no element used here.
    std::int32_t FailOn = -1;
    int ImagePadding = 0;
    bool Saved = true;
};

class UndoManagerTest : public ::testing::Test {
protected:
    // One finished operation changing the given elements with the type.
    bool Change(const std::string& name, TElementOperationType type, std::vector<std::int32_t> ids) {
        const std::int32_t op = undo.StartUndoRedoOperation(name, std::nullopt);
        for (std::int32_t id : ids) {
            // A new element has no id before it is created, so 0 is passed here and the real id
            // only afterwards.
            const std::int32_t obj = undo.SaveUndoRedoBeforeOperation(op, type, type == otNewElement ? 0 : id);
            EXPECT_TRUE(undo.SaveUndoRedoAfterOperation(op, obj, id));
        }
        return undo.FinishUndoRedoOperation(op, std::nullopt);
    }
    // Must be declared before the manager, which is built with a reference to it.
    TFakeUndoDocument doc;
    TUndoManager undo{doc};
};

TEST_F(UndoManagerTest, OperandsAreImagedAndUndoneLastFirstThenRedoneInOrder) {
    const std::int32_t op = undo.StartUndoRedoOperation("Перемещение элементов", std::vector<std::uint8_t>{1, 2});
    EXPECT_EQ(op, 1);
    // The result is the operand's index within the operation, which SaveUndoRedoAfterOperation
    // needs to find it again.
    EXPECT_EQ(undo.SaveUndoRedoBeforeOperation(op, otModElement, 5), 0);
    EXPECT_EQ(undo.SaveUndoRedoBeforeOperation(op, otNewElement, 0), 1);
    EXPECT_EQ(undo.SaveUndoRedoBeforeOperation(op, otDelElement, 7), 2);
    EXPECT_TRUE(undo.SaveUndoRedoAfterOperation(op, 0, 5));
    EXPECT_FALSE(undo.SaveUndoRedoAfterOperation(op, 0, 5));  // already recorded
    EXPECT_FALSE(undo.SaveUndoRedoAfterOperation(op, 9, 5));  // no such operand
    EXPECT_FALSE(undo.SaveUndoRedoAfterOperation(99, 0, 5));  // no such operation
    EXPECT_TRUE(undo.SaveUndoRedoAfterOperation(op, 1, 8));
    EXPECT_TRUE(undo.SaveUndoRedoAfterOperation(op, 2, 7));
    EXPECT_TRUE(undo.FinishUndoRedoOperation(op, std::vector<std::uint8_t>{3}));
    EXPECT_FALSE(doc.Saved);
    // Types 2, 5 and 6 are change, creation and deletion. The created element 8 has no start
    // event, since there was nothing to announce before it existed.
    EXPECT_EQ(doc.Events,
              (std::vector<std::string>{"start 2:5", "start 6:7", "finish 2:5", "finish 5:8", "finish 6:7"}));
    const TOperation* done = undo.Operation(0);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->FileRevision, 2);
    EXPECT_EQ(done->OPA1[0].ElementPos, 500);
    // The created element had no record before the operation, hence -1.
    EXPECT_EQ(done->OPA1[1].ElementPos, -1);
    // The 3 is the caller's own data: two bytes given at the start and one at the finish.
    EXPECT_EQ(done->Size, done->DB1.Size() + done->DB2.Size() + 3);

    doc.Events.clear();
    ASSERT_TRUE(undo.Undo());
    // Last operand first: the deleted 7 returns, the created 8 goes, and 5 gets its before image.
    // The file range is recalculated once at the end.
    EXPECT_EQ(doc.J, (std::vector<std::string>{"restore 7", "remove 8", "undo 2b5", "range"}));
    // Events name what undo does, not the original operation: bringing back 7 counts as a creation
    // (5) and taking away 8 as a deletion (6). The data is the two bytes given at the start.
    EXPECT_EQ(doc.Events,
              (std::vector<std::string>{"repeat 5:7", "repeated 5:7", "repeat 6:8", "repeated 6:8", "repeat 2:5",
                                        "saved 5", "repeated 2:5", "data Перемещение элементов 2"}));
    EXPECT_FALSE(undo.IsUndoPossible());
    EXPECT_FALSE(undo.Undo());

    doc.J.clear();
    doc.Events.clear();
    ASSERT_TRUE(undo.Redo());
    // The created element is restored, not built from an image, and 7 is deselected before it is
    // removed so that no selection points at a removed element.
    EXPECT_EQ(doc.J, (std::vector<std::string>{"redo 2a5", "restore 8", "deselect 7", "remove 7"}));
    // Redo hands over the one byte given at the finish.
    EXPECT_EQ(doc.Events.back(), "data Перемещение элементов 1");
    EXPECT_FALSE(undo.Redo());
}

TEST_F(UndoManagerTest, IncompleteOrEmptyOperationsDoNotEnterTheHistory) {
    const std::int32_t empty = undo.StartUndoRedoOperation("Пусто", std::nullopt);
    EXPECT_FALSE(undo.FinishUndoRedoOperation(empty, std::nullopt));
    const std::int32_t half = undo.StartUndoRedoOperation("Половина", std::nullopt);
    // This operand never gets its after image, which alone makes the whole operation incomplete
    // although the second operand is finished.
    undo.SaveUndoRedoBeforeOperation(half, otModEHeader, 1);
    const std::int32_t obj = undo.SaveUndoRedoBeforeOperation(half, otModEHeader, 2);
    undo.SaveUndoRedoAfterOperation(half, obj, 2);
    EXPECT_FALSE(undo.FinishUndoRedoOperation(half, std::nullopt));
    EXPECT_EQ(undo.OperationsCount(), 0);
    EXPECT_TRUE(doc.Saved);
    // The refused finish has already closed the operation, so its id is unknown now. Finishing or
    // adding an operand then throws, whereas recording an after image under an unknown id only
    // returns false.
    EXPECT_THROW(undo.FinishUndoRedoOperation(half, std::nullopt), EUndoError);
    EXPECT_THROW(undo.SaveUndoRedoBeforeOperation(half, otModElement, 1), EUndoError);
    // Nested operations are found by their ids.
    const std::int32_t outer = undo.StartUndoRedoOperation("Внешняя", std::nullopt);
    const std::int32_t inner = undo.StartUndoRedoOperation("Внутренняя", std::nullopt);
    // The inner call runs first and supplies the operand index. It adds to the outer operation
    // while the inner one is still open.
    undo.SaveUndoRedoAfterOperation(outer, undo.SaveUndoRedoBeforeOperation(outer, otModElement, 1), 1);
    EXPECT_FALSE(undo.FinishUndoRedoOperation(inner, std::nullopt));
    EXPECT_TRUE(undo.FinishUndoRedoOperation(outer, std::nullopt));
    EXPECT_EQ(undo.Operation(0)->Name, "Внешняя");
}

TEST_F(UndoManagerTest, ANewOperationAfterUndoEndsTheRedoChain) {
    ASSERT_TRUE(Change("1", otModElement, {1}));
    ASSERT_TRUE(Change("2", otModElement, {2}));
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(undo.IsRedoPossible());
    ASSERT_TRUE(Change("3", otModElement, {3}));
    EXPECT_FALSE(undo.IsRedoPossible());
    // Operation 2 was undone and is dropped when 3 enters, so 3 and 1 remain, with index 0 the
    // newest.
    ASSERT_EQ(undo.OperationsCount(), 2);
    EXPECT_EQ(undo.Operation(0)->Name, "3");
    EXPECT_EQ(undo.Operation(1)->Name, "1");
    // The total must shrink with the dropped operation, or the budget would count memory that is
    // no longer held.
    EXPECT_EQ(undo.RealSize(), undo.Operation(0)->Size + undo.Operation(1)->Size);
}

TEST_F(UndoManagerTest, TheBudgetKeepsTheNewestOperationAtLeast) {
    // One byte is less than any operation takes, so each new one pushes out the one before but
    // stays itself.
    undo.SetUndoBufferSize(1);
    for (const char* name : {"1", "2", "3"}) {
        ASSERT_TRUE(Change(name, otModElement, {1}));
        ASSERT_EQ(undo.OperationsCount(), 1);
        EXPECT_EQ(undo.Operation(0)->Name, name);
    }
    undo.SetUndoBufferSize(1 << 20);
    for (const char* name : {"4", "5", "6"}) ASSERT_TRUE(Change(name, otModElement, {1}));
    // Operation 3 was still in the history, and 4, 5 and 6 join it.
    ASSERT_EQ(undo.OperationsCount(), 4);
    const std::int64_t one = undo.Operation(0)->Size;
    // All four operations change the same element with the same type and have one-letter names, so
    // they are equal in size and exactly two fit.
    undo.SetUndoBufferSize(2 * one);  // lowering the budget trims the oldest at once
    ASSERT_EQ(undo.OperationsCount(), 2);
    EXPECT_EQ(undo.Operation(1)->Name, "5");
    // Everything undone and then trimmed: the redo depth follows the history.
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Undo());
    undo.SetUndoBufferSize(0);
    EXPECT_EQ(undo.OperationsCount(), 1);
    // Two operations were undone but one is left. A depth still at 2 would point past the end of
    // the history.
    EXPECT_EQ(undo.RedoDepth(), 1);
    EXPECT_TRUE(undo.Redo());
}

TEST_F(UndoManagerTest, SavedMarksAndFailuresAndCleaning) {
    ASSERT_TRUE(Change("1", otModDHeader, {4}));
    EXPECT_TRUE(undo.HasUnsavedOperations());
    undo.MarkAllSaved();
    EXPECT_FALSE(undo.HasUnsavedOperations());
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Redo());
    EXPECT_TRUE(undo.HasUnsavedOperations());  // undone and redone: the file needs saving again

    doc.FailOn = 4;
    // The exception from the document does not reach the caller: it becomes a false result and a
    // line in the error log.
    EXPECT_FALSE(undo.Undo());
    EXPECT_EQ(doc.Errors, std::vector<std::string>{"undo Error in UndoManager, file:/tmp/план.qvdr"});
    // The failed operation still counts as done, so it can be tried again, and the redo depth has
    // not moved.
    EXPECT_TRUE(undo.IsUndoPossible());
    EXPECT_EQ(undo.RedoDepth(), 0);

    undo.CleanAll();
    EXPECT_EQ(undo.OperationsCount(), 0);
    EXPECT_EQ(undo.RealSize(), 0);
    // Cleaning also restarts the numbering of operations at 1.
    EXPECT_EQ(undo.StartUndoRedoOperation("снова", std::nullopt), 1);
}

}  // namespace
}  // namespace cvp
