#pragma once
// Small generic containers of the information-system client: the shared list
// wrapper `TITList`, the dictionary of value lists `TDictionaryTListOfValues`
// and the value records `TQsTrio` and `TQsQuarter`.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace cvp {

// Read access to a list that several holders share; the last holder frees it.
// The list never owns what its items point to.
template <typename T>
class ITList {
public:
    virtual ~ITList() = default;
    virtual const std::vector<T>& list() const = 0;
    virtual int32_t count() const = 0;

    typename std::vector<T>::const_iterator begin() const { return list().begin(); }
    typename std::vector<T>::const_iterator end() const { return list().end(); }
};

template <typename T>
class TITList : public ITList<T> {
public:
    TITList() = default;
    explicit TITList(std::vector<T> items) : fList(std::move(items)) {}
    TITList(std::initializer_list<T> items) : fList(items) {}

    // A shared list holding one item.
    static std::shared_ptr<TITList> WithItem(const T& item) {
        auto result = std::make_shared<TITList>();
        result->AddItem(item);
        return result;
    }

    void AddItems(const std::vector<T>& items) {
        for (const T& item : items) fList.push_back(item);
    }
    void AddItems(std::initializer_list<T> items) {
        for (const T& item : items) fList.push_back(item);
    }
    void AddItem(const T& item) { fList.push_back(item); }

    const std::vector<T>& list() const override { return fList; }
    int32_t count() const override { return static_cast<int32_t>(fList.size()); }

private:
    std::vector<T> fList;
};

namespace detail {
template <typename V>
struct TValueView {
    using type = V;
    static const V& View(const V& v) { return v; }
};
template <typename X, typename D>
struct TValueView<std::unique_ptr<X, D>> {
    using type = X*;
    static X* View(const std::unique_ptr<X, D>& v) { return v.get(); }
};
}  // namespace detail

// A dictionary whose value for each key is a list of values in the order of
// addition, duplicates allowed. Ownership follows the value type: with
// `std::unique_ptr<X>` values the dictionary owns the objects, and removing a key
// or clearing frees them; `allValues` then lists plain pointers.
// Keys are enumerated in their default order.
template <typename K, typename V>
class TDictionaryTListOfValues {
public:
    using TValueList = std::vector<V>;
    using TValueRef = typename detail::TValueView<V>::type;
    using TComparer = std::function<bool(const K&, const K&)>;

    void AddValue(const K& key, V value) { fItems[key].push_back(std::move(value)); }

    // The keys, sorted with the given "less" comparer, or with the key type's default order.
    std::vector<K> Sort(const TComparer& comparer = nullptr) const {
        std::vector<K> keys;
        keys.reserve(fItems.size());
        for (const auto& entry : fItems) keys.push_back(entry.first);
        if (comparer)
            std::stable_sort(keys.begin(), keys.end(), comparer);
        else
            std::stable_sort(keys.begin(), keys.end(), std::less<K>());
        return keys;
    }

    // Every value of every list, key by key, each list in its order.
    std::vector<TValueRef> allValues() const {
        std::vector<TValueRef> result;
        for (const auto& entry : fItems)
            for (const auto& value : entry.second) result.push_back(detail::TValueView<V>::View(value));
        return result;
    }

    bool ContainsKey(const K& key) const { return fItems.count(key) != 0; }
    // The list of a key; nullptr when the key is absent.
    const TValueList* TryGetValue(const K& key) const {
        auto it = fItems.find(key);
        return it == fItems.end() ? nullptr : &it->second;
    }
    TValueList* TryGetValue(const K& key) {
        auto it = fItems.find(key);
        return it == fItems.end() ? nullptr : &it->second;
    }
    bool Remove(const K& key) { return fItems.erase(key) != 0; }
    void Clear() { fItems.clear(); }
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }

    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

private:
    std::map<K, TValueList> fItems;
};

template <typename A, typename B, typename C>
struct TQsTrio {
    A param1{};
    B param2{};
    C param3{};

    static TQsTrio Create(A a, B b, C c) { return TQsTrio{std::move(a), std::move(b), std::move(c)}; }
};

template <typename A, typename B, typename C, typename D>
struct TQsQuarter {
    A param1{};
    B param2{};
    C param3{};
    D param4{};

    static TQsQuarter Create(A a, B b, C c, D d) {
        return TQsQuarter{std::move(a), std::move(b), std::move(c), std::move(d)};
    }
};

}  // namespace cvp
