#pragma once
// The undo history of a drawing document: `TUndoManager` keeps the finished operations newest
// first and the open ones, each `TOperation` with the before and after images of its operands in
// two memory streams and one entry per operand and side. The history owns the bookkeeping (ids,
// open operations, the redo depth, the byte budget, saved marks, the order in which operands are
// undone and redone, and the events); what an image holds and how it is applied is the document's
// part, reached through `IUndoDocument`.
//
// Budget: after an operation enters the history, the oldest operations are dropped while the
// history holds more than its budget and more than one operation; the newest is never dropped.
#include "engine/foundation/Stream.h"
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

CVP_DECLARE_EXCEPTION(EUndoError, Exception);

using TOpData = std::optional<std::vector<std::uint8_t>>;

// What the history needs of its document.
class IUndoDocument {
public:
    virtual ~IUndoDocument() = default;
    virtual std::int32_t UndoFileId() const = 0;
    virtual std::string UndoFileName() const = 0;
    // The version of the document's "REVISION" block, 0 without it.
    virtual std::int32_t FileRevision() const = 0;
    // The element's record position in the element store; -1 for id 0.
    virtual std::int32_t ElementRecordPos(std::int32_t eid) const = 0;
    // Appends the element's image for the operand type: the before image of a header change also
    // holds the headers of the sub-elements.
    virtual void WriteImage(TElementOperationType type, std::int32_t eid, bool before, TStream& images) = 0;
    // Applies an image read from the stream's position to the element: undo applies before images
    // (to the sub-elements too, for header changes), redo after images.
    virtual void ApplyImage(TElementOperationType type, std::int32_t eid, bool undo, TStream& images) = 0;
    virtual void RemoveElement(std::int32_t eid) = 0;
    virtual void RestoreElement(std::int32_t eid) = 0;
    virtual void DeselectElement(std::int32_t eid) = 0;
    virtual void CalcFileRange() = 0;
    virtual void SetFileSaved(bool value) = 0;

    // The document's events.
    enum TElementEvent : std::uint8_t { eeStart, eeFinish, eeStartRepeat, eeFinishRepeat };
    virtual void ElementOperationEvent(TElementEvent kind, TElementOperationType type, std::int32_t eid) = 0;
    virtual void SaveElementEvent(std::int32_t eid) = 0;
    virtual void UndoRedoDataEvent(const std::string& name, std::vector<std::uint8_t>& data) = 0;
    virtual void ErrorLog(const std::string& text) = 0;
};

class TOperation {
public:
    bool Saved = false;
    TOpData OpData;   // given when started, handed back on undo
    TOpData OpData2;  // given when finished, handed back on redo
    TMemoryStream DB1;
    TMemoryStream DB2;
    TOperandInfoArray OPA1;
    TOperandInfoArray OPA2;
    std::int32_t FileRevision = 0;
    std::int32_t ID = 0;
    std::string Name;
    std::int64_t Size = 0;
};

class TUndoManager {
public:
    explicit TUndoManager(IUndoDocument& file);

    std::int32_t StartUndoRedoOperation(const std::string& Name, TOpData OpData);
    // The operand number; `EUndoError` for an id that names no open operation.
    std::int32_t SaveUndoRedoBeforeOperation(std::int32_t OperId, TElementOperationType opType, std::int32_t EId);
    // False when no open operation has the id, the operand is unknown or its after image exists.
    bool SaveUndoRedoAfterOperation(std::int32_t OperId, std::int32_t ObjId, std::int32_t EId);
    // True when the operation entered the history; one without operands or with an operand lacking
    // its after image is dropped. `EUndoError` for an id that names no open operation.
    bool FinishUndoRedoOperation(std::int32_t OperId, TOpData OpData2);
    // Closes an open operation without entering it into the history (a change taken back); the
    // history, the redo steps included, stays as it was. `EUndoError` for an id that names no open
    // operation.
    void AbandonUndoRedoOperation(std::int32_t OperId);
    bool Undo();
    bool Redo();

    void CleanAll();
    void MarkAllSaved();
    bool HasUnsavedOperations() const;

    std::int64_t UndoBufferSize() const { return FFullSize; }
    void SetUndoBufferSize(std::int64_t value);
    bool IsUndoPossible() const { return FIndex < static_cast<std::int32_t>(FOperations.size()); }
    bool IsRedoPossible() const { return FIndex > 0; }
    std::int32_t LastId() const { return FLastId; }
    std::int32_t OperationsCount() const { return static_cast<std::int32_t>(FOperations.size()); }
    // Newest first; null outside the history.
    const TOperation* Operation(std::int32_t index) const;
    std::int32_t RedoDepth() const { return FIndex; }
    std::int64_t RealSize() const { return FRealSize; }

private:
    TOperation* FindOpen(std::int32_t OperId) const;
    std::unique_ptr<TOperation> TakeOpen(std::int32_t OperId);
    void Trim();

    IUndoDocument& FFile;
    std::int32_t FLastId = 0;
    std::int32_t FIndex = 0;
    std::int64_t FFullSize = 268435456;
    std::int64_t FRealSize = 0;
    std::vector<std::unique_ptr<TOperation>> FOperations;        // newest first
    std::vector<std::unique_ptr<TOperation>> FActiveOperations;  // newest first
};

}  // namespace cvp
