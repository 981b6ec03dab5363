#pragma once
// The cells of a library as the cells manager lists them, without Qt: each cell's name and
// description in the library's order, the look-up of a name among them, the insertion point of a
// cell made from elements and that cell, and what a change of name and description does.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

class TCADApplication;
class TPLCell;
class TPLElement;

struct TCellEntry {
    std::string Name;
    std::string Description;  // a cell's own; empty for other complex elements
};

// The cells of the library (none for an empty name or a library that is not loaded).
std::vector<TCellEntry> LibraryCells(const TCADApplication& app, const std::string& library);
// How many entries carry the name: exactly, or in any letter case.
int CellsNamed(const std::vector<TCellEntry>& cells, const std::string& name, bool anyCase = false);

// The insertion point of a cell made from these elements: the local origin when active; else the
// first point port, or failing one the first vector port; none without either.
std::optional<TVector3D> CellInsertionPoint(const std::vector<TPLElement*>& elements, const TOrigin& localOrigin);
// A cell of copies of the elements moved so that the insertion point is its origin.
std::unique_ptr<TPLCell> MakeCell(const std::string& name, const std::string& description,
                                  const std::vector<TPLElement*>& elements, const TVector3D& insertionPoint);

// What an edit of the focused cell does: nothing (no new name, or nothing changed), a new
// description, or a new name (which replaces the cells of that name, once the user agrees).
enum class TCellEdit : std::uint8_t { Nothing, Describe, Rename };
TCellEdit PlanCellEdit(const TCellEntry& focused, const std::string& name, const std::string& description);

}  // namespace cvp
