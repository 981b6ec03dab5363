#pragma once
// `TChangeScope`, one undo operation of a drawing as a scope over the drawing's undo protocol
// (start; for each operand its before image, the change, its after image; finish). Every writer
// of a drawing (the document's own, the views, the windows, the commands) changes it through one.
// Operands are added, changed with their before image, or removed; `Commit` closes the operation
// into the history. A scope left without `Commit` (an exception half-way, an early return) takes
// the operation back: every operand recorded so far is restored from the scope's own before image
// in reverse order, levels the change added to the drawing's table go, and the operation is
// abandoned, so that the drawing and its history are as before.
//
// Operation names are Russian phrases; the scope passes them through the translation table, so
// a writer hands over the phrase itself.
//
//     TChangeScope change(file, "Перемещение элементов");
//     for (TPLElement* e : list) change.Modify(e->ID(), otModElement, [&] { Move(*e); file.SaveElement(e, true); });
//     change.Commit();
#include "engine/foundation/Stream.h"
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

class TPLElement;
class TPLFile;

class TChangeScope {
public:
    TChangeScope(TPLFile& file, const std::string& name);
    TChangeScope(const TChangeScope&) = delete;
    TChangeScope& operator=(const TChangeScope&) = delete;
    ~TChangeScope();

    TPLFile& File() const { return FFile; }
    std::int32_t Id() const { return FOp; }

    // The before image of an operand (the change follows); its number for After.
    std::int32_t Before(TElementOperationType type, std::int32_t eid);
    // The after image of the operand once the element is saved (eid: the new element's id for
    // otNewElement). False as the drawing's protocol answers.
    bool After(std::int32_t operand, std::int32_t eid);
    // Before image, change(), after image.
    void Modify(std::int32_t eid, TElementOperationType type, const std::function<void()>& change);
    // Registers the element and records it; its id, or 0 when the drawing did not take it (then
    // nothing is recorded and the element stays with the caller).
    std::int32_t Add(std::unique_ptr<TPLElement>& element);
    // Deletes the element from the drawing and records it; false when it is not there.
    bool Remove(std::int32_t eid);

    // Closes the operation: true when it entered the history (one without operands does not).
    bool Commit(std::optional<std::vector<std::uint8_t>> data = std::nullopt);
    bool Committed() const { return FDone; }

private:
    struct TOperand {
        TElementOperationType Type;
        std::int32_t BeforeId = 0;
        std::int32_t AfterId = 0;
        bool HasAfter = false;
        std::int64_t ImagePos = -1;  // in FImages; modifications only
    };
    void Rollback() noexcept;

    TPLFile& FFile;
    std::int32_t FOp = 0;
    std::size_t FLevels = 0;  // the levels of the table when the change began
    bool FDone = false;
    std::vector<TOperand> FOperands;
    TMemoryStream FImages;
};

// The elements registered in the drawing, in order, as one operation of that name; the new ids
// (elements the drawing does not take are left out; nothing is recorded without any element).
std::vector<std::int32_t> RegisterNewElements(TPLFile& file, const std::string& name,
                                              std::vector<std::unique_ptr<TPLElement>> elements);
std::int32_t RegisterNewElement(TPLFile& file, const std::string& name, std::unique_ptr<TPLElement> element);

}  // namespace cvp
