#pragma once
// Sorted containers with unique keys for the engine's look-up tables:
// `TInt64Collection` (a set of 64-bit keys), `TInt64DataCollection<T>` (one object per key) and
// `TVariantDataCollection<T>` (variant keys, one object per key). Positions run from 0. Small
// collections are scanned, larger ones searched by halving. The collections hold objects without
// owning them; `ClearAndFreeObjects` deletes them on request. UI thread only, no locking.
#include "engine/foundation/Variant.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cvp {

enum TSortType : std::uint8_t { cInc, cDec };

namespace collections_detail {

// The search shared by every collection. Found: Pos is the key's position plus one. Not found:
// Pos is the number of keys sorting before Key (where an insertion goes); an empty collection
// leaves Pos unchanged. `cmp` gives <0, 0, >0.
template <class K, class Cmp>
bool SortedFind(const std::vector<K>& keys, const K& key, TSortType sortType, std::size_t scanLimit,
                std::ptrdiff_t& pos, Cmp cmp) {
    const auto n = static_cast<std::ptrdiff_t>(keys.size());
    if (n == 0) return false;
    auto after = [&](const K& k) { return sortType == cInc ? cmp(key, k) > 0 : cmp(key, k) < 0; };
    auto before = [&](const K& k) { return sortType == cInc ? cmp(key, k) < 0 : cmp(key, k) > 0; };
    if (keys.size() <= scanLimit) {
        if (n == 1) {
            if (cmp(keys[0], key) == 0) {
                pos = 1;
                return true;
            }
            pos = after(keys[0]) ? 1 : 0;
        }
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            if (cmp(keys[i], key) == 0) {
                pos = i + 1;
                return true;
            }
            if (i == 0) {
                if (before(keys[0])) {
                    pos = 0;
                    return false;
                }
            } else if (i == n - 1) {
                pos = after(keys[i]) ? i + 1 : i;
            } else if (before(keys[i])) {
                pos = i;
                return false;
            }
        }
        return false;
    }
    if (cmp(keys.front(), key) == 0) {
        pos = 1;
        return true;
    }
    if (cmp(keys.back(), key) == 0) {
        pos = n;
        return true;
    }
    if (after(keys.back())) {
        pos = n;
        return false;
    }
    if (before(keys.front())) {
        pos = 0;
        return false;
    }
    std::ptrdiff_t lo = 1, hi = n;  // 1-based; key lo sorts before Key, key hi after it
    for (;;) {
        const auto mid = static_cast<std::ptrdiff_t>(std::nearbyint((lo + hi) / 2.0));
        if (cmp(keys[mid - 1], key) == 0) {
            pos = mid;
            return true;
        }
        if (after(keys[mid - 1]))
            lo = mid;
        else
            hi = mid;
        if (hi - lo <= 1) {
            pos = lo;
            return false;
        }
    }
}

inline int CompareInt64(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace collections_detail

class TInt64Collection {
public:
    explicit TInt64Collection(TSortType sortType = cInc) : FSortType(sortType) { FCollection.reserve(100); }
    virtual ~TInt64Collection() = default;

    // Inserts the key at its place; nothing when present.
    virtual void Add(std::int64_t Key);
    // Nothing unless 0 <= Index < count.
    virtual void RemoveByIndex(std::ptrdiff_t Index);
    virtual void Remove(std::int64_t Key);
    virtual void Clear();

    bool isFind(std::int64_t Key, std::ptrdiff_t& Pos) const;
    // The key's position, or -1.
    std::ptrdiff_t getIndex(std::int64_t Key) const;

    std::ptrdiff_t count() const { return static_cast<std::ptrdiff_t>(FCollection.size()); }
    TSortType SortType() const { return FSortType; }
    const std::vector<std::int64_t>& Items() const { return FCollection; }

protected:
    std::vector<std::int64_t> FCollection;
    TSortType FSortType;
};

// Keys with one object each (not owned). T is the object type.
template <class T>
class TInt64DataCollection : public TInt64Collection {
public:
    using TInt64Collection::TInt64Collection;

    // Inserts Key with Obj; for a present key Obj replaces its object (the old one is not freed).
    void Add(std::int64_t Key, T* Obj) { Add2(Key, Obj); }
    // The same; answers the key's position.
    std::ptrdiff_t Add2(std::int64_t Key, T* Obj) {
        std::ptrdiff_t pos = 0;
        if (isFind(Key, pos)) {
            FObjects[pos - 1] = Obj;
            return pos - 1;
        }
        FCollection.insert(FCollection.begin() + pos, Key);
        FObjects.insert(FObjects.begin() + pos, Obj);
        return pos;
    }
    // A key alone gets no object.
    void Add(std::int64_t Key) override {
        std::ptrdiff_t pos = 0;
        if (!isFind(Key, pos)) Add2(Key, nullptr);
    }
    void RemoveByIndex(std::ptrdiff_t Index) override {
        if (Index < 0 || Index >= count()) return;
        FCollection.erase(FCollection.begin() + Index);
        FObjects.erase(FObjects.begin() + Index);
    }
    void Remove(std::int64_t Key) override {
        std::ptrdiff_t pos = 0;
        if (isFind(Key, pos)) RemoveByIndex(pos - 1);
    }
    void Clear() override {
        FCollection.clear();
        FObjects.clear();
    }
    // Deletes every object that is not null, then clears.
    void ClearAndFreeObjects() {
        for (T* o : FObjects) delete o;
        Clear();
    }
    const std::vector<T*>& Objects() const { return FObjects; }

private:
    std::vector<T*> FObjects;
};

// Variant keys with one object each (not owned). Keys whose kinds cannot be compared make a
// search raise `EVariantError`.
template <class T>
class TVariantDataCollection {
public:
    explicit TVariantDataCollection(TSortType sortType = cInc) : FSortType(sortType) {}

    bool isFind(const TVariant& Key, std::ptrdiff_t& Pos) const {
        return collections_detail::SortedFind(FCollection, Key, FSortType, 9, Pos, VarCompare);
    }
    std::ptrdiff_t getIndex(const TVariant& Key) const {
        std::ptrdiff_t pos = 0;
        return isFind(Key, pos) ? pos - 1 : -1;
    }
    void Add(const TVariant& Key, T* Obj) { Add2(Key, Obj); }
    std::ptrdiff_t Add2(const TVariant& Key, T* Obj) {
        std::ptrdiff_t pos = 0;
        if (isFind(Key, pos)) {
            FObjects[pos - 1] = Obj;
            return pos - 1;
        }
        if (FCollection.empty()) {
            isString = Key.Kind() == vkString;
            ColType = Key.Kind();
        } else if (Key.Kind() != ColType) {
            isDiffTypes = true;
        }
        FCollection.insert(FCollection.begin() + pos, Key);
        FObjects.insert(FObjects.begin() + pos, Obj);
        return pos;
    }
    void RemoveByIndex(std::ptrdiff_t Index) {
        if (Index < 0 || Index >= count()) return;
        FCollection.erase(FCollection.begin() + Index);
        FObjects.erase(FObjects.begin() + Index);
    }
    void Remove(const TVariant& Key) {
        std::ptrdiff_t pos = 0;
        if (isFind(Key, pos)) RemoveByIndex(pos - 1);
    }
    void Clear() {
        FCollection.clear();
        FObjects.clear();
    }
    void ClearAndFreeObjects() {
        for (T* o : FObjects) delete o;
        Clear();
    }

    std::ptrdiff_t count() const { return static_cast<std::ptrdiff_t>(FCollection.size()); }
    TSortType SortType() const { return FSortType; }
    const std::vector<TVariant>& Items() const { return FCollection; }
    const std::vector<T*>& Objects() const { return FObjects; }

    // Set by the first key added to the empty collection.
    bool isString = false;
    TVarKind ColType = vkNull;
    // Keys of more than one kind were added since creation.
    bool isDiffTypes = false;

private:
    TSortType FSortType;
    std::vector<TVariant> FCollection;
    std::vector<T*> FObjects;
};

}  // namespace cvp
