/*
 * Records changes to elements as operations and replays them backwards or forwards through the
 * document interface. An operation is started, each operand is saved before and after its change,
 * and finishing moves it from the open list to the front of the history. FIndex splits that
 * history: operations below it are undone and wait for redo, the one at it is undone next. Undo
 * raises it, redo lowers it, and finishing a new operation brings it back to 0.
 */
#include "engine/app/document/UndoManager.h"

#include "infrastructure/CvLogs.h"

#include <algorithm>

namespace cvp {

TUndoManager::TUndoManager(IUndoDocument& file) : FFile(file) {}

TOperation* TUndoManager::FindOpen(std::int32_t OperId) const {
    for (const auto& op : FActiveOperations)
        if (op->ID == OperId) return op.get();
    return nullptr;
}

const TOperation* TUndoManager::Operation(std::int32_t index) const {
    return index >= 0 && index < OperationsCount() ? FOperations[static_cast<std::size_t>(index)].get() : nullptr;
}

std::int32_t TUndoManager::StartUndoRedoOperation(const std::string& Name, TOpData OpData) {
    auto op = std::make_unique<TOperation>();
    op->Name = Name;
    op->FileRevision = FFile.FileRevision();
    op->ID = ++FLastId;
    op->OpData = std::move(OpData);
    FActiveOperations.insert(FActiveOperations.begin(), std::move(op));
    return FLastId;
}

std::int32_t TUndoManager::SaveUndoRedoBeforeOperation(std::int32_t OperId, TElementOperationType opType,
                                                       std::int32_t EId) {
    TOperation* op = FindOpen(OperId);
    if (!op) throw EUndoError("No open undo operation " + std::to_string(OperId));
    // The operand number is its index in both OPA1 and OPA2, which grow together.
    const auto n = static_cast<std::int32_t>(op->OPA1.size());
    TOperandInfo info;
    info.IsUse = true;
    // Taken before the image is written, so it marks where this operand's image starts in DB1.
    info.UndoBlockPos = static_cast<std::int32_t>(op->DB1.Position());
    info.Operation = opType;
    info.EID = EId;
    info.ElementPos = EId == 0 ? -1 : FFile.ElementRecordPos(EId);
    // Creation and deletion store no image, because undo and redo carry them out by removing or
    // restoring the element by id.
    if (opType != otNewElement && opType != otDelElement) FFile.WriteImage(opType, EId, true, op->DB1);
    op->OPA1.push_back(info);
    // Holds the place for the after side, so the same index is valid in both arrays until
    // SaveUndoRedoAfterOperation fills it.
    op->OPA2.push_back(TOperandInfo{});
    if (opType != otNewElement) FFile.ElementOperationEvent(IUndoDocument::eeStart, opType, EId);
    return n;
}

bool TUndoManager::SaveUndoRedoAfterOperation(std::int32_t OperId, std::int32_t ObjId, std::int32_t EId) {
    TOperation* op = FindOpen(OperId);
    if (!op || ObjId < 0 || ObjId >= static_cast<std::int32_t>(op->OPA2.size())) return false;
    TOperandInfo& info = op->OPA2[static_cast<std::size_t>(ObjId)];
    // A second call for the same operand changes nothing; the first after image stays.
    if (info.IsUse) return false;
    // The kind comes from the before side, so both sides of an operand agree.
    const TElementOperationType type = op->OPA1[static_cast<std::size_t>(ObjId)].Operation;
    info.IsUse = true;
    info.UndoBlockPos = static_cast<std::int32_t>(op->DB2.Position());
    info.Operation = type;
    info.EID = EId;
    info.ElementPos = EId == 0 ? -1 : FFile.ElementRecordPos(EId);
    if (type != otNewElement && type != otDelElement) FFile.WriteImage(type, EId, false, op->DB2);
    FFile.ElementOperationEvent(IUndoDocument::eeFinish, type, EId);
    return true;
}

// Hands ownership to the caller, so an operation whose result is ignored is destroyed at once.
std::unique_ptr<TOperation> TUndoManager::TakeOpen(std::int32_t OperId) {
    const auto it = std::find_if(FActiveOperations.begin(), FActiveOperations.end(),
                                 [&](const auto& op) { return op->ID == OperId; });
    if (it == FActiveOperations.end()) throw EUndoError("No open undo operation " + std::to_string(OperId));
    std::unique_ptr<TOperation> op = std::move(*it);
    FActiveOperations.erase(it);
    return op;
}

void TUndoManager::AbandonUndoRedoOperation(std::int32_t OperId) { TakeOpen(OperId); }

bool TUndoManager::FinishUndoRedoOperation(std::int32_t OperId, TOpData OpData2) {
    std::unique_ptr<TOperation> op = TakeOpen(OperId);
    // An incomplete operation is already off the open list and dies on return, before the redo
    // chain or the size total is touched.
    bool complete = !op->OPA1.empty();
    for (std::size_t i = 0; i < op->OPA1.size(); ++i) complete = complete && op->OPA1[i].IsUse == op->OPA2[i].IsUse;
    if (!complete) return false;
    op->OpData2 = std::move(OpData2);
    // Counts the images and both data blocks, not the name or the operand arrays. Trim later
    // subtracts this same figure.
    op->Size = op->DB1.Size() + op->DB2.Size() + (op->OpData ? static_cast<std::int64_t>(op->OpData->size()) : 0) +
               (op->OpData2 ? static_cast<std::int64_t>(op->OpData2->size()) : 0);
    // A new operation ends the redo chain.
    for (; FIndex > 0; --FIndex) {
        // Undone operations sit at the front. With five operations and FIndex 2, the first two go
        // and three remain.
        FRealSize -= FOperations.front()->Size;
        FOperations.erase(FOperations.begin());
    }
    FRealSize += op->Size;
    FOperations.insert(FOperations.begin(), std::move(op));
    Trim();
    FFile.SetFileSaved(false);
    return true;
}

void TUndoManager::Trim() {
    // With a budget of 200 and sizes 100, 150 and 50 from newest to oldest, the total of 300 falls
    // to 250, then to 100, and the loop stops.
    while (FFullSize < FRealSize && FOperations.size() > 1) {
        FRealSize -= FOperations.back()->Size;
        FOperations.pop_back();
        // Keeps the redo depth within the history. If all three operations were undone and the
        // oldest is dropped, FIndex goes from 3 to 2.
        if (FIndex > static_cast<std::int32_t>(FOperations.size()))
            FIndex = static_cast<std::int32_t>(FOperations.size());
    }
}

void TUndoManager::SetUndoBufferSize(std::int64_t value) {
    FFullSize = value;
    Trim();
}

bool TUndoManager::Undo() {
    if (!IsUndoPossible()) return false;
    TOperation& op = *FOperations[static_cast<std::size_t>(FIndex)];
    try {
        // Operands are undone last to first, so an element created by operand 0 and changed by
        // operand 1 gets its change reverted before it is removed.
        for (std::size_t k = op.OPA1.size(); k-- > 0;) {
            const TOperandInfo& before = op.OPA1[k];
            const TOperandInfo& after = op.OPA2[k];
            TElementOperationType reported = before.Operation;
            std::int32_t id = before.EID;
            if (before.Operation == otNewElement) {
                // Events name what happens to the document now: undoing a creation is reported as
                // a deletion. The id comes from the after side, recorded once the creation was
                // done.
                reported = otDelElement;
                id = after.EID;
            } else if (before.Operation == otDelElement) {
                reported = otNewElement;
            }
            FFile.ElementOperationEvent(IUndoDocument::eeStartRepeat, reported, id);
            switch (before.Operation) {
                case otNewElement: FFile.RemoveElement(after.EID); break;
                case otDelElement: FFile.RestoreElement(before.EID); break;
                default:
                    // Each operand seeks to its own image, since walking backwards does not follow
                    // the order in which DB1 was written.
                    op.DB1.SetPosition(before.UndoBlockPos);
                    FFile.ApplyImage(before.Operation, before.EID, true, op.DB1);
                    FFile.SaveElementEvent(before.EID);
                    break;
            }
            FFile.ElementOperationEvent(IUndoDocument::eeFinishRepeat, reported, id);
        }
        // The event takes a modifiable reference, so it gets a copy and the stored data stays
        // intact for another undo. Without data it gets an empty vector.
        std::vector<std::uint8_t> data = op.OpData.value_or(std::vector<std::uint8_t>{});
        FFile.UndoRedoDataEvent(op.Name, data);
        op.Saved = false;
        FFile.CalcFileRange();
        // The operation just undone now lies at FIndex - 1, where Redo looks for it.
        ++FIndex;
        FFile.SetFileSaved(false);
        return true;
    } catch (const std::exception& e) {
        Log::CaughtException("TUndoManager.Undo", e);
        FFile.ErrorLog("undo Error in UndoManager, file:" + FFile.UndoFileName());
        return false;
    }
}

bool TUndoManager::Redo() {
    if (!IsRedoPossible()) return false;
    // The most recently undone operation: with FIndex 2, operations 0 and 1 are undone and 1 is
    // redone first.
    TOperation& op = *FOperations[static_cast<std::size_t>(FIndex - 1)];
    try {
        // Runs in the recorded order, and the kinds need no reversal as they do in Undo.
        for (const TOperandInfo& after : op.OPA2) {
            const TElementOperationType t = after.Operation;
            const std::int32_t e = after.EID;
            FFile.ElementOperationEvent(IUndoDocument::eeStartRepeat, t, e);
            switch (t) {
                case otNewElement: FFile.RestoreElement(e); break;
                case otDelElement:
                    // Deselecting comes first, while the element is still present.
                    FFile.DeselectElement(e);
                    FFile.RemoveElement(e);
                    break;
                default:
                    op.DB2.SetPosition(after.UndoBlockPos);
                    FFile.ApplyImage(t, e, false, op.DB2);
                    FFile.SaveElementEvent(e);
                    break;
            }
            FFile.ElementOperationEvent(IUndoDocument::eeFinishRepeat, t, e);
        }
        std::vector<std::uint8_t> data = op.OpData2.value_or(std::vector<std::uint8_t>{});
        FFile.UndoRedoDataEvent(op.Name, data);
        op.Saved = false;
        --FIndex;
        FFile.SetFileSaved(false);
        return true;
    } catch (const std::exception& e) {
        Log::CaughtException("TUndoManager.Redo", e);
        FFile.ErrorLog("redo Error in UndoManager, file:" + FFile.UndoFileName());
        return false;
    }
}

// Drops open operations along with the history and restarts ids, so the next operation gets 1. The
// budget in FFullSize is kept.
void TUndoManager::CleanAll() {
    FOperations.clear();
    FActiveOperations.clear();
    FLastId = 0;
    FRealSize = 0;
    FIndex = 0;
}

void TUndoManager::MarkAllSaved() {
    for (const auto& op : FOperations) op->Saved = true;
}

// Undo and Redo clear the mark on the operation they replay, so stepping through a saved history
// makes this true again. Undone operations count too, open ones do not.
bool TUndoManager::HasUnsavedOperations() const {
    return std::any_of(FOperations.begin(), FOperations.end(), [](const auto& op) { return !op->Saved; });
}

}  // namespace cvp
