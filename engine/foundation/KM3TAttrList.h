#pragma once
// Element attributes and the process-wide string dictionary of their names.
// - `TStringDict` gives each distinct text (compared exactly) an identifier 1, 2, 3 ... in order
//   of first addition and never removes or reuses one; `GlobalStringDict()` is the one of the
//   process, made on first use and kept to the end. Its calls may come from any thread: lookups
//   share a lock, an addition takes it alone.
// - `TKM3TAttribute`: a name (held as its 16-bit dictionary identifier), a key and a value
//   (variants: text, integer, real or null) and a free sort key `Order`.
// - `TKM3TAttrList`: an ordered list that owns its attributes, with its stream form (file
//   version 1: 32-bit counts and lengths; every other version: 16-bit ones), a Base64 blob form
//   and a text form. Names compare with the ASCII letters upper-cased only.
// Streams that end early or hold impossible lengths raise `EReadError` or `EAttributeError`.
// Attributes and lists are used by one thread at a time.
#include "engine/foundation/Int64Collection.h"
#include "engine/foundation/Stream.h"
#include "engine/foundation/Types3D.h"
#include "engine/foundation/Variant.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cvp {

CVP_DECLARE_EXCEPTION(EAttributeError, Exception);

struct TStringDictPair {
    std::int32_t Key = 0;
    std::string Value;
};

class TStringDict {
public:
    TStringDict() = default;
    TStringDict(const TStringDict&) = delete;
    TStringDict& operator=(const TStringDict&) = delete;

    // The identifier of V, adding V first when it is new.
    std::int32_t addValue(std::string_view V);
    // The text of an identifier, or "" when there is none.
    std::string GetValue(std::int32_t Key) const;
    // The last identifier given (0 in a new dictionary).
    std::int32_t LastID() const;

private:
    // The identifier of V, or 0 when it is not there; the caller holds FLock.
    std::int32_t Find(const TVariant& V) const;

    mutable std::shared_mutex FLock;
    std::int32_t FID = 0;
    std::vector<std::unique_ptr<TStringDictPair>> FPairs;  // owns every pair
    TVariantDataCollection<TStringDictPair> FStrings{cInc};
    TVariantDataCollection<TStringDictPair> FIDs{cInc};
};

TStringDict& GlobalStringDict();

// The kind of a variant: null -> atNull, integer -> atInt, real -> atFloat, date or text -> atString.
TPAttributeType VariantAttrType(const TVariant& v);

class TKM3TAttribute {
public:
    // The empty name, a null key and a null value.
    TKM3TAttribute();
    TKM3TAttribute(std::string_view Name, TVariant Key, TVariant Value);

    std::string Name() const;
    // Raises `EAttributeError` when the dictionary has outgrown 16-bit identifiers.
    void SetName(std::string_view Name);
    std::uint16_t NameID() const { return FNameID; }
    const TVariant& Key() const { return FKey; }
    void SetKey(TVariant Key);
    const TVariant& Value() const { return FValue; }
    void SetValue(TVariant Value);
    TPAttributeType KeyType() const { return FKeyType; }
    TPAttributeType ValueType() const { return FValueType; }

    // Bytes written; raises `EVariantError` for a key or value that its kind cannot hold and
    // `EAttributeError` for a text too long for the 16-bit form.
    int WriteToStream(TStream& Stream, int Version) const;
    // Bytes read. A kind byte outside atString..atNull reads no data and leaves that variant.
    int ReadFromStream(TStream& Stream, int Version);
    int GetSize(int Version) const;

    std::int32_t Order = 0;

private:
    std::uint16_t FNameID = 0;
    TVariant FKey, FValue;
    TPAttributeType FKeyType = atNull, FValueType = atNull;
};

class TKM3TAttrList {
public:
    TKM3TAttrList() = default;
    TKM3TAttrList(const TKM3TAttrList&) = delete;
    TKM3TAttrList& operator=(const TKM3TAttrList&) = delete;
    TKM3TAttrList(TKM3TAttrList&&) = default;
    TKM3TAttrList& operator=(TKM3TAttrList&&) = default;

    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    // The attribute at a position (0 <= Index < Count), null outside.
    const TKM3TAttribute* GetAttribute(int Index) const {
        return Index >= 0 && Index < Count() ? FItems[static_cast<std::size_t>(Index)].get() : nullptr;
    }
    // A new attribute (empty name, null key and value), appended; the list owns it.
    TKM3TAttribute* Add();
    // The same, inserted at Index when Index < Count, appended otherwise.
    TKM3TAttribute* Insert(int Index);
    void DeleteAttribute(int Index);
    // From the last attribute to the first; stops after the first removal unless AllInstances.
    void DeleteAttribute(std::string_view Name, bool AllInstances);
    // Appends when IgnoreExist or the name is new; otherwise the first attribute of that name
    // gets Key and Value. Answers the attribute written.
    TKM3TAttribute* AddAttribute(std::string_view Name, const TVariant& Key, const TVariant& Value, bool IgnoreExist);
    void AddAttributes(const TKM3TAttrList* AList, bool IgnoreExist);

    int WriteToStream(TStream& Stream, int Version) const;
    // Replaces the list; on an error the list is left as it was.
    int ReadFromStream(TStream& Stream, int Version);
    int GetSize(int Version) const;

    // Moves the first attribute of that name to position Index (0 <= Index < Count).
    void MoveAttribute(std::string_view Name, int Index);
    // The list's version-0 stream form in MIME Base64 (lines of 76 characters, CR LF).
    std::string AsBlobString() const;
    // Replaces the list by the one S encodes; raises `EAttributeError` for text that is no
    // Base64 or bytes that are no list.
    bool ReadFromBlobString(std::string_view S);
    // One line per attribute: name,key,value with "null" for a null key or value, CR LF.
    std::string AsString() const;

    // The first attribute with that name. With OnlyCat only those before the first "CLASS"
    // attribute count; with OnlyClass (and not OnlyCat) only those from it on.
    TKM3TAttribute* AttrByName(std::string_view Name, bool OnlyCat = false, bool OnlyClass = false) const;
    // The value of the first attribute of that name as text, 32-bit integer, real or null;
    // "", 0 or 0 when there is none or it does not convert.
    TVariant AttrValue(std::string_view Name, TPAttributeType ValType) const;
    bool IsAttrExists(std::string_view Name) const { return AttrIndex(Name) >= 0; }
    int AttrIndex(std::string_view Name) const;
    // Raises `EAttributeError` for a position outside the list.
    TKM3TAttribute& GetAttrById(int Index) const;
    // By Order, ascending (equal keys keep their order).
    void Sort();

private:
    void CheckIndex(int Index) const;
    std::vector<std::unique_ptr<TKM3TAttribute>> FItems;
};

// Names compare with a..z upper-cased and every other character exactly.
bool SameAttrName(std::string_view a, std::string_view b);

}  // namespace cvp
