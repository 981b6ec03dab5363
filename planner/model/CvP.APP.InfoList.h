#pragma once
// Journal lists: a header of typed columns and items whose texts fill the columns, and a set of
// lists keyed by list class, so that each kind of journal exists at most once per set.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace cvp {

enum class TInfoColumnDataType { icdtText, icdtHyperlink };

class TInfoListColumn {
public:
    std::string Caption;
    TInfoColumnDataType DataType = TInfoColumnDataType::icdtText;
};

class TInfoListHeader {
public:
    // A new column appended at the end.
    TInfoListColumn* Add();
    int32_t Count() const { return static_cast<int32_t>(FColumns.size()); }
    // Raises std::out_of_range outside 0..Count()-1.
    TInfoListColumn* Columns(int32_t aIdx) const;

private:
    std::vector<std::unique_ptr<TInfoListColumn>> FColumns;
};

class TInfoListItem {
public:
    virtual ~TInfoListItem() = default;
    // Empty beyond the stored texts.
    std::string Texts(int32_t idx) const;
    // Appends empty texts until idx exists.
    void SetTexts(int32_t idx, const std::string& text);

private:
    std::vector<std::string> FTexts;
};

class TInfoList {
public:
    TInfoList() = default;
    virtual ~TInfoList() = default;
    TInfoList(const TInfoList&) = delete;
    TInfoList& operator=(const TInfoList&) = delete;

    // The list takes ownership.
    void Add(std::unique_ptr<TInfoListItem> aItem);
    // Drops the items from that place on.
    void Truncate(int32_t count);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Raises std::out_of_range outside 0..Count()-1.
    TInfoListItem* Items(int32_t idx) const;
    TInfoListHeader& Header() { return FHeader; }
    const TInfoListHeader& Header() const { return FHeader; }

private:
    TInfoListHeader FHeader;
    std::vector<std::unique_ptr<TInfoListItem>> FItems;
};

// A class reference of TInfoList: creates a list of one class.
class TInfoListClass {
public:
    using TCreate = std::unique_ptr<TInfoList> (*)();
    template <class T>
    static TInfoListClass Of() {
        return TInfoListClass(typeid(T), []() -> std::unique_ptr<TInfoList> { return std::make_unique<T>(); });
    }
    std::type_index Type() const { return fType; }
    std::unique_ptr<TInfoList> Instantiate() const { return fCreate(); }

private:
    TInfoListClass(const std::type_info& type, TCreate create) : fType(type), fCreate(create) {}
    std::type_index fType;
    TCreate fCreate;
};

class TInfoLists {
public:
    // The list of that class, created and kept on first request.
    TInfoList* GetList(const TInfoListClass& aClass);
    template <class T>
    T* GetList() {
        return static_cast<T*>(GetList(TInfoListClass::Of<T>()));
    }
    // The lists in the order they came into being.
    std::vector<TInfoList*> Lists() const;

private:
    std::map<std::type_index, std::unique_ptr<TInfoList>> FLists;
    std::vector<TInfoList*> fOrder;
};

}  // namespace cvp
