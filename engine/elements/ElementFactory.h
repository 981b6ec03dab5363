// The element factory: the one place that turns a type code into an empty element and a
// record back into an element, and the group reader of element files.
//
// Registration. Each element kind is registered once, by type code, with a creator that
// makes an empty element of its class:
//
//     TElementFactory::Instance().Register(etText, [] { return std::make_unique<TPLText>(); });
//
// The kinds of this library (the 2D kinds and the solid kinds from the sphere to the mesh)
// are registered when the factory is first used. A library
// above it (annotation, cells, solids elements) offers one function that registers its
// kinds, and the program calls it at start-up before any drawing is read; tests call it in
// their set-up. Registering a code again replaces its creator. Codes without a creator
// (0, 28, 33, codes above 34 and kinds not yet registered) give no element.
//
// Reading. ReadElement reads one record: it peeks at the type code in the element header,
// creates the element and lets it read its record. A record that is damaged, or whose code
// has no class, is refused: the error is reported through ElementMessages(), the stream is
// left at the record's start and no element is returned.
// ReadElementFromStream reads a run of records written by WriteElementTree and links the
// sub-elements to their owners by ComplexId.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/elements/PLComplexElement.h"
#include "engine/elements/PLElement.h"

namespace cvp {

using TElementCreator = std::function<std::unique_ptr<TPLElement>()>;

class TElementFactory {
public:
    // The process-wide factory, with the kinds of the element model registered.
    static TElementFactory& Instance();

    // With keepRegistered a code that has a class already keeps it.
    void Register(std::uint8_t code, TElementCreator creator, bool keepRegistered = false);
    void Unregister(std::uint8_t code);
    bool IsRegistered(std::uint8_t code) const;
    // A new, empty element of the code's class with FileId and the styles manager set; null
    // for a code without a class.
    std::unique_ptr<TPLElement> Create(std::uint8_t code, std::int32_t fileId, TElementStyles* sm) const;

private:
    TElementFactory();
    // Creating reads one slot without a lock: every creator ever registered is kept (registration
    // is rare), so a slot always points at a live creator or is null.
    mutable std::mutex FLock;  // registration
    std::deque<TElementCreator> FKept;
    std::array<std::atomic<const TElementCreator*>, 256> FSlots{};
};

// TElementFactory::Instance().Create(code, FileId, SM).
std::unique_ptr<TPLElement> CreateElementOfType(TElementType code, std::int32_t FileId, TElementStyles* SM);

// One record from the stream's position (see the header comment); the element has the
// given FileId and styles manager set (its colours are resolved by its reader).
std::unique_ptr<TPLElement> ReadElement(TStream& Stream, int Version, TElementStyles* SM, std::int32_t FileId = 0);

// Reads the records from the position up to position + Size (the stream's end when Size is
// 0), links every element whose ComplexId is not 0 to the element read with that ID
// (AddSubElement with range refresh) and answers the last complex element whose ComplexId is
// 0, after GenerateGraphics of every complex element. Null, with everything read freed, when
// a record is refused, an owner is missing or is not complex, or an element would own itself
// or an owner above it. Elements that are not part of the answer are freed.
std::unique_ptr<TPLComplexElement> ReadElementFromStream(TStream& Stream, int Version, TElementStyles* SM,
                                                         std::int32_t Size);

// The first element of list (in reading order) whose ID is id; null when none.
TPLElement* FindReadElementById(const std::vector<TPLElement*>& list, std::int32_t id);

}  // namespace cvp
