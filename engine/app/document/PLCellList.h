#pragma once
// The cell list of a cell-library document: its top-level cells by name, sorted and compared
// without regard to case, each name listed once (the cell with the lower id wins). The list owns
// the cell objects it reads from the document's element store.
//
// The cell's name is read through `CellNameOf`: the name of a `TPLCell`, or what a reader
// installed with `SetCellNameReader` gives (a host with cell kinds of its own).
#include "engine/elements/PLElement.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TPLFile;

using TCellNameReader = std::function<std::string(const TPLElement&)>;
void SetCellNameReader(TCellNameReader reader);
// The name of a cell element; empty for an element that is no cell.
std::string CellNameOf(const TPLElement& cell);

class TPLCellList {
public:
    void Clear();
    void Regenerate(TPLFile& pfile);
    // Null outside 0..Count-1.
    TPLElement* CellByIndex(int index) const;
    TPLElement* CellByName(const std::string& CellName) const;
    int GetCount() const { return static_cast<int>(FList.size()); }
    const std::string& NameAt(int index) const { return FList.at(static_cast<std::size_t>(index)).Name; }

private:
    struct TEntry {
        std::string Name;
        std::string Key;  // upper case
        std::unique_ptr<TPLElement> Cell;
    };
    std::vector<TEntry> FList;  // sorted by Key
};

}  // namespace cvp
