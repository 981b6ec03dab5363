/*
 * Builds and searches a list of a library's cells, sorted by upper-case name. Regenerate scans the
 * document's index, reads each top-level cell and inserts it in order; lookups by name use a
 * binary search on the same key. The function that names a cell is shared by the whole process and
 * guarded by its own lock.
 */
#include "engine/app/document/PLCellList.h"

#include "engine/app/document/PLFile.h"
#include "engine/cells/PLCell.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <mutex>

namespace cvp {

namespace {

std::mutex ReaderLock;
TCellNameReader& Reader() {
    static TCellNameReader r;
    return r;
}

}  // namespace

void SetCellNameReader(TCellNameReader reader) {
    std::lock_guard<std::mutex> g(ReaderLock);
    Reader() = std::move(reader);
}

std::string CellNameOf(const TPLElement& cell) {
    TCellNameReader r;
    {
        // The reader is copied under the lock and called after it is released, so a reader may
        // itself use these functions without blocking.
        std::lock_guard<std::mutex> g(ReaderLock);
        r = Reader();
    }
    if (r) return r(cell);
    const auto* c = dynamic_cast<const TPLCell*>(&cell);
    return c ? c->CellName() : std::string();
}

void TPLCellList::Clear() { FList.clear(); }

void TPLCellList::Regenerate(TPLFile& pfile) {
    Clear();
    // Ids run upwards, so the first cell met under a name is the one with the lowest id.
    for (std::int32_t id = 1; id <= pfile.LastId(); ++id) {
        if (!pfile.ElementExist(id)) continue;
        const std::int32_t pos = pfile.IdcRecord(id);
        // The owner and the type byte are looked at in the raw record first; only top-level cells
        // are worth the cost of building an object.
        if (pfile.ComplexIdAt(pos) != 0 || pfile.FMNC->Bytes()[static_cast<std::size_t>(pos) + 4] != etCell) continue;
        std::unique_ptr<TPLElement> cell = pfile.getElementFromFile(id);
        if (!cell) continue;
        TEntry entry{CellNameOf(*cell), {}, nullptr};
        if (entry.Name.empty()) continue;
        entry.Key = utf8::Upper(entry.Name);
        // Finds the place that keeps the list sorted, which the binary search in CellByName
        // depends on. An equal key there means the name is taken, and the new cell is dropped.
        auto at = std::lower_bound(FList.begin(), FList.end(), entry.Key,
                                   [](const TEntry& e, const std::string& k) { return e.Key < k; });
        if (at != FList.end() && at->Key == entry.Key) continue;
        entry.Cell = std::move(cell);
        FList.insert(at, std::move(entry));
    }
}

TPLElement* TPLCellList::CellByIndex(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return FList[static_cast<std::size_t>(index)].Cell.get();
}

TPLElement* TPLCellList::CellByName(const std::string& CellName) const {
    const std::string key = utf8::Upper(CellName);
    auto at = std::lower_bound(FList.begin(), FList.end(), key,
                               [](const TEntry& e, const std::string& k) { return e.Key < k; });
    return at != FList.end() && at->Key == key ? at->Cell.get() : nullptr;
}

}  // namespace cvp
