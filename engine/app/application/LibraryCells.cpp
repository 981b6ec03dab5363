/*
 * Supports work on cell libraries: lists and counts a library's cells, builds a new cell from
 * elements and tells what an edit of name and description amounts to. CellInsertionPoint yields
 * the point that MakeCell expects, but it may find none, and the caller then has to supply one.
 * The functions keep no state between calls.
 */
#include "engine/app/application/LibraryCells.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLCellList.h"
#include "engine/cells/PLCell.h"
#include "engine/cells/PLPort.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace cvp {

std::vector<TCellEntry> LibraryCells(const TCADApplication& app, const std::string& library) {
    std::vector<TCellEntry> out;
    if (library.empty()) return out;
    // Indices without a cell are skipped, so a position in the result need not equal the library
    // index.
    for (std::int32_t i = 0; i < app.CellsCount(library); ++i)
        if (TPLElement* c = app.CellByIndex(library, i)) {
            const auto* cell = dynamic_cast<const TPLCell*>(c);
            out.push_back({CellNameOf(*c), cell ? cell->CellDesc() : std::string()});
        }
    return out;
}

int CellsNamed(const std::vector<TCellEntry>& cells, const std::string& name, bool anyCase) {
    // Both sides are put in upper case: for cells "Bolt" and "BOLT", the name "Bolt" counts 2 in
    // any case and 1 exactly.
    const std::string wanted = anyCase ? utf8::Upper(name) : name;
    return static_cast<int>(std::count_if(cells.begin(), cells.end(), [&](const TCellEntry& c) {
        return (anyCase ? utf8::Upper(c.Name) : c.Name) == wanted;
    }));
}

std::optional<TVector3D> CellInsertionPoint(const std::vector<TPLElement*>& elements, const TOrigin& localOrigin) {
    if (localOrigin.Active) return localOrigin.Position;
    std::optional<TVector3D> point;
    for (TPLElement* e : elements) {
        if (!e || e->ElementType() != etPort) continue;
        const auto* p = dynamic_cast<const TPLPort*>(e);
        if (!p) continue;
        // The first point port ends the search, while a vector port is only remembered, and only
        // the first one. Ports vector V, point P give P; vectors V, W give V.
        if (p->PortType == ptPoint) return p->GlobalOrigin();
        if (p->PortType == ptVector && !point) point = p->GlobalOrigin();
    }
    return point;
}

std::unique_ptr<TPLCell> MakeCell(const std::string& name, const std::string& description,
                                  const std::vector<TPLElement*>& elements, const TVector3D& insertionPoint) {
    auto cell = std::make_unique<TPLCell>(name, TVector3D{0, 0, 0});
    cell->SetCellDesc(description);
    for (TPLElement* e : elements) {
        std::unique_ptr<TPLElement> copy = e->CopyElement();
        if (!copy) continue;
        // Moves the insertion point to the cell's origin: with the point at (10, 0, 0), geometry
        // at (10, 5, 0) lands at (0, 5, 0). Only the copy is moved, and the cell then takes
        // ownership of it.
        copy->Translate({-insertionPoint.x, -insertionPoint.y, -insertionPoint.z}, false);
        cell->AddSubElement(std::move(copy), true);
    }
    return cell;
}

TCellEdit PlanCellEdit(const TCellEntry& focused, const std::string& name, const std::string& description) {
    if (name.empty()) return TCellEdit::Nothing;
    // A changed name decides alone, so Rename is also the answer when the description changed too.
    if (name != focused.Name) return TCellEdit::Rename;
    return description != focused.Description ? TCellEdit::Describe : TCellEdit::Nothing;
}

}  // namespace cvp
