/*
 * Wraps a group of drawing changes in one undo operation and keeps a second, private record of
 * them for taking them back. Each change goes to the file's undo protocol and also into FOperands,
 * with before images appended to FImages. Commit hands the operation to the history; without it
 * the destructor walks FOperands backwards and reverses each entry. The free functions at the end
 * use such a scope to register elements as one operation.
 */
#include "engine/app/document/ChangeScope.h"

#include "engine/app/document/PLFile.h"
#include "engine/elements/PLElement.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/uloc.h"

#include <exception>

namespace cvp {

namespace {

// A new element has no earlier state, and a deleted one is brought back by its id through
// RestoreElement, so neither needs an image.
bool HasImage(TElementOperationType type) { return type != otNewElement && type != otDelElement; }

}  // namespace

TChangeScope::TChangeScope(TPLFile& file, const std::string& name)
    : FFile(file), FLevels(file.LevelsInfo().Levels.size()) {
    FOp = FFile.StartUndoRedoOperation(LocStrings().L(name));
}

TChangeScope::~TChangeScope() {
    if (!FDone) Rollback();
}

std::int32_t TChangeScope::Before(TElementOperationType type, std::int32_t eid) {
    TOperand o{type, eid};
    if (HasImage(type)) {
        // Images are appended one after another, and ImagePos remembers where each starts. If the
        // first takes 40 bytes, the second starts at 40, and Rollback seeks there before applying
        // it.
        FImages.SetPosition(FImages.Size());
        o.ImagePos = FImages.Position();
        FFile.WriteImage(type, eid, true, FImages);
    }
    // After uses the protocol's operand number as an index into FOperands, so each call here must
    // be matched by exactly one push_back to keep the two in step.
    const std::int32_t operand = FFile.SaveUndoRedoBeforeOperation(FOp, type, eid);
    FOperands.push_back(o);
    return operand;
}

bool TChangeScope::After(std::int32_t operand, std::int32_t eid) {
    const bool ok = FFile.SaveUndoRedoAfterOperation(FOp, operand, eid);
    if (ok && operand >= 0 && operand < static_cast<std::int32_t>(FOperands.size())) {
        FOperands[static_cast<std::size_t>(operand)].AfterId = eid;
        FOperands[static_cast<std::size_t>(operand)].HasAfter = true;
    }
    return ok;
}

// If change() throws, After is skipped, but the operand and its image are already recorded, so the
// rollback can still restore the element.
void TChangeScope::Modify(std::int32_t eid, TElementOperationType type, const std::function<void()>& change) {
    const std::int32_t operand = Before(type, eid);
    change();
    After(operand, eid);
}

std::int32_t TChangeScope::Add(std::unique_ptr<TPLElement>& element) {
    // Registered first, so that an element the drawing refuses leaves no operand behind; a new
    // element's before record holds no image, so the order records the same.
    const std::int32_t id = FFile.RegisterElement(element);
    if (id <= 0) return 0;
    // Recorded before the protocol calls, so that if one of them throws, the rollback already
    // knows the id to remove.
    FOperands.push_back(TOperand{otNewElement, 0, id});
    const std::int32_t operand = FFile.SaveUndoRedoBeforeOperation(FOp, otNewElement, 0);
    FFile.SaveUndoRedoAfterOperation(FOp, operand, id);
    FOperands.back().HasAfter = true;
    return id;
}

bool TChangeScope::Remove(std::int32_t eid) {
    const std::int32_t operand = Before(otDelElement, eid);
    const bool removed = FFile.DeleteElement(eid);
    After(operand, eid);
    return removed;
}

bool TChangeScope::Commit(std::optional<std::vector<std::uint8_t>> data) {
    // Set before finishing, so the destructor does not roll back an operation that has been handed
    // over for closing.
    FDone = true;
    return FFile.FinishUndoRedoOperation(FOp, std::move(data));
}

// Runs from the destructor, possibly while another exception unwinds, so failures are logged here
// and not passed on. Each operand has its own try block: one that cannot be restored does not stop
// the others.
void TChangeScope::Rollback() noexcept {
    FDone = true;
    // Reverse order matters when an element was changed twice: the second image gives the state
    // between the changes, then the first gives the original state.
    for (auto it = FOperands.rbegin(); it != FOperands.rend(); ++it) {
        const TOperand& o = *it;
        try {
            switch (o.Type) {
                case otNewElement:
                    // An operand opened through Before has no id until After succeeds, so there is
                    // nothing to remove.
                    if (o.AfterId <= 0) break;
                    // Listeners are told of the inverse operation: taking back a new element is
                    // announced as a deletion, and taking back a deletion as a new element.
                    FFile.ElementOperationEvent(IUndoDocument::eeStartRepeat, otDelElement, o.AfterId);
                    FFile.RemoveElement(o.AfterId);
                    FFile.ElementOperationEvent(IUndoDocument::eeFinishRepeat, otDelElement, o.AfterId);
                    break;
                case otDelElement:
                    FFile.ElementOperationEvent(IUndoDocument::eeStartRepeat, otNewElement, o.BeforeId);
                    FFile.RestoreElement(o.BeforeId);
                    FFile.ElementOperationEvent(IUndoDocument::eeFinishRepeat, otNewElement, o.BeforeId);
                    break;
                default:
                    FFile.ElementOperationEvent(IUndoDocument::eeStartRepeat, o.Type, o.BeforeId);
                    FImages.SetPosition(o.ImagePos);
                    FFile.ApplyImage(o.Type, o.BeforeId, true, FImages);
                    FFile.SaveElementEvent(o.BeforeId);
                    FFile.ElementOperationEvent(IUndoDocument::eeFinishRepeat, o.Type, o.BeforeId);
                    break;
            }
        } catch (const std::exception& e) {
            Log::CaughtException("TChangeScope.Rollback", e);
            FFile.ErrorLog("A change could not be taken back in the file " + FFile.UndoFileName() + ": " + e.what());
        }
    }
    try {
        std::vector<TLevelInfo>& levels = FFile.LevelsInfo().Levels;
        // Done after the operands are reversed. The table is only ever cut: with 3 levels at the
        // start and 5 now, the last two go.
        if (levels.size() > FLevels) levels.resize(FLevels);
        FFile.CalcFileRange();
        FFile.AbandonUndoRedoOperation(FOp);
    } catch (const std::exception& e) {
        Log::CaughtException("TChangeScope.Rollback", e);
    }
}

std::vector<std::int32_t> RegisterNewElements(TPLFile& file, const std::string& name,
                                              std::vector<std::unique_ptr<TPLElement>> elements) {
    std::vector<std::int32_t> ids;
    if (elements.empty()) return ids;
    // An exception before Commit takes back the elements already added, whereas null or refused
    // ones are merely skipped and the rest still go in.
    TChangeScope change(file, name);
    for (auto& e : elements)
        if (e)
            if (const std::int32_t id = change.Add(e)) ids.push_back(id);
    change.Commit();
    return ids;
}

std::int32_t RegisterNewElement(TPLFile& file, const std::string& name, std::unique_ptr<TPLElement> element) {
    std::vector<std::unique_ptr<TPLElement>> v;
    v.push_back(std::move(element));
    const auto ids = RegisterNewElements(file, name, std::move(v));
    return ids.empty() ? 0 : ids.front();
}

}  // namespace cvp
