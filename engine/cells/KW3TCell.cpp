/*
 * Keeps an equipment cell's list of nozzles in step with its element tree. GenerateGraphics lets
 * the base class work first and then rebuilds the list through CollectNozzles, while single
 * changes come in through AddNozzle and RemoveNozzle. Both ways of emptying the cell empty the
 * list too, so it does not outlive the elements it points to.
 */
#include "engine/cells/KW3TCell.h"

#include "engine/elements/ElementTree.h"
#include "platform/Utf8.h"

namespace cvp {

TKW3TCell::TKW3TCell() { FElementHeader.ElementType = etKW3TCell; }

TKW3TCell::TKW3TCell(const std::string& CellName, const TVector3D& Origin) : TKM3TCell(CellName, Origin) {
    FElementHeader.ElementType = etKW3TCell;
}

TKM3TCell* TKW3TCell::GetNozzle(int index) const {
    if (index < 0 || index >= FNozzles.Count()) return nullptr;
    return static_cast<TKM3TCell*>(FNozzles.GetElement(index));
}

TKM3TCell* TKW3TCell::GetNozzleByName(const std::string& nname) const {
    const std::string key = utf8::Upper(nname);
    for (TPLElement* e : FNozzles)
        if (utf8::Upper(static_cast<TKM3TCell*>(e)->CellName()) == key) return static_cast<TKM3TCell*>(e);
    return nullptr;
}

int TKW3TCell::AddNozzle(TKM3TCell* nozzle) {
    // A null or already listed nozzle answers -1, which keeps the list free of duplicates.
    if (!nozzle || FNozzles.ElementIndex(nozzle) >= 0) return -1;
    return FNozzles.Add(nozzle);
}

void TKW3TCell::RemoveNozzle(TKM3TCell* nozzle) {
    if (!nozzle || FNozzles.ElementIndex(nozzle) < 0) return;
    FNozzles.Delete(nozzle);
    // The climb ends at the first equipment cell that does not list the nozzle, because the call
    // there returns early.
    if (auto* up = dynamic_cast<TKW3TCell*>(FindOwnerOfType(FOwner, {etKW3TCell}, false))) up->RemoveNozzle(nozzle);
}

void TKW3TCell::CollectNozzles() {
    FNozzles.Clear(false);
    TElements list;
    CollectSubElements(*this, {etKM3TCell}, &list, true);
    for (TPLElement* e : list)
        if (auto* c = static_cast<TKM3TCell*>(e); c->IsNozzle()) AddNozzle(c);
}

void TKW3TCell::GenerateGraphics() {
    TKM3TCell::GenerateGraphics();
    CollectNozzles();
}

std::vector<std::unique_ptr<TPLElement>> TKW3TCell::Clear() {
    auto r = TKM3TCell::Clear();
    FNozzles.Clear(false);
    return r;
}

void TKW3TCell::ClearObjects() {
    TKM3TCell::ClearObjects();
    FNozzles.Clear(false);
}

}  // namespace cvp
