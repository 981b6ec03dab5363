/*
 * Stores journal columns, items and lists behind unique_ptr, so the raw pointers handed out stay
 * valid while the containers grow. Reading a column or item outside the range raises, while
 * reading a missing text gives an empty string.
 */
#include "planner/model/CvP.APP.InfoList.h"

#include <stdexcept>

namespace cvp {

namespace {
void CheckIndex(int32_t idx, std::size_t count) {
    if (idx < 0 || static_cast<std::size_t>(idx) >= count)
        throw std::out_of_range("Index out of range (" + std::to_string(idx) + ")");
}
}  // namespace

TInfoListColumn* TInfoListHeader::Add() {
    FColumns.push_back(std::make_unique<TInfoListColumn>());
    return FColumns.back().get();
}

TInfoListColumn* TInfoListHeader::Columns(int32_t aIdx) const {
    CheckIndex(aIdx, FColumns.size());
    return FColumns[static_cast<std::size_t>(aIdx)].get();
}

std::string TInfoListItem::Texts(int32_t idx) const {
    if (idx < 0 || static_cast<std::size_t>(idx) >= FTexts.size()) return {};
    return FTexts[static_cast<std::size_t>(idx)];
}

void TInfoListItem::SetTexts(int32_t idx, const std::string& text) {
    if (idx < 0) throw std::out_of_range("Index out of range (" + std::to_string(idx) + ")");
    // Setting index 3 on an item with one text resizes to 4, leaving 1 and 2 empty.
    if (static_cast<std::size_t>(idx) >= FTexts.size()) FTexts.resize(static_cast<std::size_t>(idx) + 1);
    FTexts[static_cast<std::size_t>(idx)] = text;
}

void TInfoList::Add(std::unique_ptr<TInfoListItem> aItem) {
    // A null item is ignored, so Items never returns null.
    if (aItem) FItems.push_back(std::move(aItem));
}

void TInfoList::Truncate(int32_t count) {
    // This only shortens: a negative count, or one not below the current size, changes nothing,
    // and 0 empties the list. Pointers to the dropped items become invalid.
    if (count >= 0 && static_cast<std::size_t>(count) < FItems.size()) FItems.resize(static_cast<std::size_t>(count));
}

TInfoListItem* TInfoList::Items(int32_t idx) const {
    CheckIndex(idx, FItems.size());
    return FItems[static_cast<std::size_t>(idx)].get();
}

TInfoList* TInfoLists::GetList(const TInfoListClass& aClass) {
    auto found = FLists.find(aClass.Type());
    if (found != FLists.end()) return found->second.get();
    TInfoList* list = FLists.emplace(aClass.Type(), aClass.Instantiate()).first->second.get();
    // The map sorts by type, so the creation order is kept apart. These pointers do not own the
    // lists; FLists does, and its entries are not erased.
    fOrder.push_back(list);
    return list;
}

std::vector<TInfoList*> TInfoLists::Lists() const { return fOrder; }

}  // namespace cvp
