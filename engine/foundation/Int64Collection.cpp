#include "engine/foundation/Int64Collection.h"

namespace cvp {

bool TInt64Collection::isFind(std::int64_t Key, std::ptrdiff_t& Pos) const {
    return collections_detail::SortedFind(FCollection, Key, FSortType, 19, Pos, collections_detail::CompareInt64);
}

std::ptrdiff_t TInt64Collection::getIndex(std::int64_t Key) const {
    std::ptrdiff_t pos = 0;
    return isFind(Key, pos) ? pos - 1 : -1;
}

void TInt64Collection::Add(std::int64_t Key) {
    std::ptrdiff_t pos = 0;
    if (!isFind(Key, pos)) FCollection.insert(FCollection.begin() + pos, Key);
}

void TInt64Collection::RemoveByIndex(std::ptrdiff_t Index) {
    if (Index >= 0 && Index < count()) FCollection.erase(FCollection.begin() + Index);
}

void TInt64Collection::Remove(std::int64_t Key) {
    std::ptrdiff_t pos = 0;
    if (isFind(Key, pos)) RemoveByIndex(pos - 1);
}

void TInt64Collection::Clear() { FCollection.clear(); }

}  // namespace cvp
