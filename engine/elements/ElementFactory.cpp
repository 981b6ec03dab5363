/*
 * Creates elements from one-byte type codes and reads them, singly or as a linked group, from a
 * stream. The factory keeps a slot of creators by code: registration takes a lock, while creation
 * only loads an atomic pointer. ReadElement peeks at a record's header, has the factory make the
 * element and lets it read itself. ReadElementFromStream repeats this up to the group's end, links
 * parts to owners by id, generates graphics from the deepest level up and returns the top element.
 * Refused input is logged and gives null.
 */
#include "engine/elements/ElementFactory.h"

#include <algorithm>

#include "engine/foundation/StreamUtils.h"
#include "infrastructure/CvLogs.h"

namespace cvp {

// Registers the kinds of the element model (ElementKinds.cpp).
void RegisterElementModelKinds(TElementFactory& factory);

TElementFactory::TElementFactory() = default;

TElementFactory& TElementFactory::Instance() {
    static TElementFactory* factory = [] {
        static TElementFactory f;
        // The kinds are registered before the pointer is published, so no caller sees a
        // half-filled factory. The registration must use the reference it is given: calling
        // Instance() here would enter this initialisation again.
        RegisterElementModelKinds(f);
        return &f;
    }();
    return *factory;
}

void TElementFactory::Register(std::uint8_t code, TElementCreator creator, bool keepRegistered) {
    std::lock_guard lock(FLock);
    // A relaxed load is enough, as every writer holds the lock.
    if (keepRegistered && FSlots[code].load(std::memory_order_relaxed)) return;
    if (!creator) {
        FSlots[code].store(nullptr, std::memory_order_release);
        return;
    }
    // Replaced creators stay in FKept, because a thread in Create may still hold a pointer to one.
    // This relies on FKept leaving its earlier elements in place as it grows.
    FKept.push_back(std::move(creator));
    // The release store pairs with the acquire load in Create, so a reader that sees the pointer
    // also sees the finished creator.
    FSlots[code].store(&FKept.back(), std::memory_order_release);
}

void TElementFactory::Unregister(std::uint8_t code) {
    std::lock_guard lock(FLock);
    FSlots[code].store(nullptr, std::memory_order_release);
}

bool TElementFactory::IsRegistered(std::uint8_t code) const {
    return FSlots[code].load(std::memory_order_acquire) != nullptr;
}

// Null for a code without a creator and for a creator that yields nothing; otherwise the caller
// owns the element, with its file id and styles already set.
std::unique_ptr<TPLElement> TElementFactory::Create(std::uint8_t code, std::int32_t fileId, TElementStyles* sm) const {
    const TElementCreator* creator = FSlots[code].load(std::memory_order_acquire);
    if (!creator) return nullptr;
    std::unique_ptr<TPLElement> e = (*creator)();
    if (!e) return nullptr;
    e->SetFileId(fileId);
    e->SetStylesRef(sm);
    return e;
}

std::unique_ptr<TPLElement> CreateElementOfType(TElementType code, std::int32_t FileId, TElementStyles* SM) {
    return TElementFactory::Instance().Create(static_cast<std::uint8_t>(code), FileId, SM);
}

namespace {

// Type code and Size of the record at the position, which is left unchanged; false when
// the stream holds fewer than the first 16 bytes.
bool PeekRecord(TStream& Stream, std::uint8_t& code, std::int32_t& size) {
    const std::int64_t start = Stream.Position();
    // Uses the stream's own memory when it can offer 16 bytes in one piece; otherwise the bytes
    // are copied below. Both ways take the code from byte 4 and the size from bytes 12 to 15.
    if (const std::uint8_t* p = Stream.ReadInPlace(16)) {
        code = p[4];
        size = LoadLE<std::int32_t>(p + 12);
        Stream.SetPosition(start);
        return true;
    }
    std::uint8_t b[16];
    const std::size_t got = Stream.Read(b, sizeof b);
    Stream.SetPosition(start);
    if (got != sizeof b) return false;
    code = b[4];
    size = LoadLE<std::int32_t>(b + 12);
    return true;
}

void Refuse(std::int64_t at, const std::string& why) {
    ElementMessages().RecordError("element record at " + std::to_string(at) + " refused: " + why);
}

}  // namespace

// On each refusal the stream is back at the record's start: the peek restores the position itself,
// and a failed read is rewound at the end.
std::unique_ptr<TPLElement> ReadElement(TStream& Stream, int Version, TElementStyles* SM, std::int32_t FileId) {
    const std::int64_t start = Stream.Position();
    std::uint8_t code = 0;
    std::int32_t size = 0;
    if (!PeekRecord(Stream, code, size)) {
        Refuse(start, "the stream ends inside its header");
        return nullptr;
    }
    std::unique_ptr<TPLElement> e = TElementFactory::Instance().Create(code, FileId, SM);
    if (!e) {
        Refuse(start, "no element kind has the type code " + std::to_string(code));
        return nullptr;
    }
    try {
        e->ReadFromStream(Stream, Version);
        return e;
    } catch (const std::exception& ex) {
        Refuse(start, ex.what());
    }
    Stream.SetPosition(start);
    return nullptr;
}

// With duplicate ids the first element in reading order wins.
TPLElement* FindReadElementById(const std::vector<TPLElement*>& list, std::int32_t id) {
    for (TPLElement* e : list)
        if (e->ID() == id) return e;
    return nullptr;
}

std::unique_ptr<TPLComplexElement> ReadElementFromStream(TStream& Stream, int Version, TElementStyles* SM,
                                                         std::int32_t Size) {
    const std::int64_t entry = Stream.Position();
    // A Size of 0 means up to the end of the stream. Otherwise the end is capped: entry 100 and
    // Size 500 in a stream of 400 bytes give 400.
    const std::int64_t end = Size != 0 ? std::min<std::int64_t>(entry + Size, Stream.Size()) : Stream.Size();
    std::vector<std::unique_ptr<TPLElement>> roots;  // what is not yet linked to an owner
    std::vector<TPLElement*> read;                   // every element, in reading order

    while (Stream.Position() < end) {
        const std::int64_t at = Stream.Position();
        std::uint8_t code = 0;
        std::int32_t size = 0;
        // The size must cover both headers and stay within the group, so a damaged record is
        // refused before an element is made for it.
        if (!PeekRecord(Stream, code, size) || size < ElementHeaderSize + DisplayHeaderSize || size > end - at) {
            Refuse(at, "its Size does not fit the group");
            return nullptr;
        }
        std::unique_ptr<TPLElement> e = ReadElement(Stream, Version, SM, 0);
        if (!e) return nullptr;
        if (auto* c = dynamic_cast<TPLComplexElement*>(e.get())) c->TEMP_LIST.clear();
        // Both lists have the same order, so index i names one element in each. The raw pointer
        // stays in read after linking moves the ownership out of roots.
        read.push_back(e.get());
        roots.push_back(std::move(e));
    }

    for (std::size_t i = 0; i < roots.size(); ++i) {
        TPLElement* e = read[i];
        // A ComplexId of 0 marks an element without an owner; it stays in roots.
        if (e->ComplexId() == 0) continue;
        auto* owner = dynamic_cast<TPLComplexElement*>(FindReadElementById(read, e->ComplexId()));
        bool cycle = owner == nullptr;
        // Climbs from the proposed owner to the top and refuses if it meets the element itself. If
        // 5 is already under 7 and 7 names 5, the climb goes 5, then 7, and stops; without this
        // the two would own each other.
        for (TPLElement* up = owner; up && !cycle; up = up->Owner()) cycle = up == e;
        if (cycle) {
            ElementMessages().RecordError("element group: element " + std::to_string(e->ID()) +
                                          " names no owner it can belong to (" + std::to_string(e->ComplexId()) + ")");
            return nullptr;
        }
        // A kind that takes one part only (a swept solid's profile) refuses a second: the
        // element is freed with it, and nothing read may be touched again.
        const std::int32_t id = e->ID(), ownerId = owner->ID();
        if (!owner->AddSubElement(std::move(roots[i]), true)) {
            ElementMessages().RecordError("element group: element " + std::to_string(ownerId) +
                                          " takes no further part (element " + std::to_string(id) + ")");
            return nullptr;
        }
    }

    // Parts bind before their owners: an owner's binding may free parts that fit it not (and
    // their parts), which are then not looked at again.
    TPLComplexElement* result = nullptr;
    std::vector<std::pair<int, TPLComplexElement*>> complexes;
    for (TPLElement* e : read)
        if (auto* c = dynamic_cast<TPLComplexElement*>(e)) {
            int depth = 0;
            // All depths are counted before any graphics are generated, while every owner chain is
            // still whole.
            for (const TPLElement* up = c->Owner(); up; up = up->Owner()) ++depth;
            complexes.emplace_back(depth, c);
            // Among several complex elements without an owner the last one read becomes the
            // result; the other roots are freed on return.
            if (c->ComplexId() == 0) result = c;
        }
    // Greater depth comes first, and elements of equal depth keep their reading order.
    std::stable_sort(complexes.begin(), complexes.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [depth, c] : complexes) c->GenerateGraphics();
    // The result has no owner, so it was never moved out of roots and its ownership can be
    // released here. A group without such an element gives null.
    for (auto& r : roots)
        if (r.get() == result) return std::unique_ptr<TPLComplexElement>(static_cast<TPLComplexElement*>(r.release()));
    return nullptr;
}

}  // namespace cvp
