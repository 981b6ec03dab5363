#include "engine/foundation/KM3TAttrList.h"

#include "engine/foundation/StreamUtils.h"
#include "platform/Codepage.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

namespace cvp {

// --- string dictionary ---------------------------------------------------------

std::int32_t TStringDict::Find(const TVariant& V) const {
    std::ptrdiff_t pos = 0;
    return FStrings.isFind(V, pos) ? FStrings.Objects()[pos - 1]->Key : 0;
}

std::int32_t TStringDict::addValue(std::string_view V) {
    const TVariant text{std::string(V)};
    {
        std::shared_lock g(FLock);
        if (const std::int32_t id = Find(text)) return id;
    }
    std::unique_lock g(FLock);
    if (const std::int32_t id = Find(text)) return id;  // added by another thread meanwhile
    if (FID == std::numeric_limits<std::int32_t>::max()) throw EAttributeError("The string dictionary is full");
    auto pair = std::make_unique<TStringDictPair>(TStringDictPair{++FID, std::string(V)});
    FStrings.Add(text, pair.get());
    FIDs.Add(TVariant(FID), pair.get());
    FPairs.push_back(std::move(pair));
    return FID;
}

std::string TStringDict::GetValue(std::int32_t Key) const {
    std::shared_lock g(FLock);
    const std::ptrdiff_t i = FIDs.getIndex(TVariant(Key));
    return i < 0 ? std::string() : FIDs.Objects()[i]->Value;
}

std::int32_t TStringDict::LastID() const {
    std::shared_lock g(FLock);
    return FID;
}

TStringDict& GlobalStringDict() {
    static TStringDict dict;
    return dict;
}

// --- attribute -------------------------------------------------------------------

namespace {

constexpr std::uint8_t KindCode(TPAttributeType t) { return static_cast<std::uint8_t>(t); }

bool IsDataKind(TPAttributeType t) { return t == atString || t == atInt || t == atFloat; }

// Length in characters (UTF-16 code units), as the stream counts it.
std::size_t TextLength(std::string_view s) { return utf8::ToU16(s).size(); }

int WriteLength(TStream& s, std::size_t len, int Version) {
    if (Version == 1) {
        if (len > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw EAttributeError("Attribute text too long");
        WriteValue(s, static_cast<std::int32_t>(len));
        return 4;
    }
    if (len > 0xFFFF) throw EAttributeError("Attribute text longer than 65535 characters");
    WriteValue(s, static_cast<std::uint16_t>(len));
    return 2;
}

// A length from the stream, checked against the bytes that are left.
int ReadLength(TStream& s, int Version, std::int64_t& len) {
    int n;
    if (Version == 1) {
        len = ReadValue<std::int32_t>(s);
        n = 4;
    } else {
        len = ReadValue<std::uint16_t>(s);
        n = 2;
    }
    if (len < 0 || len > s.Remaining())
        throw EAttributeError("Damaged attribute record: length " + std::to_string(len) + " beyond the data");
    return n;
}

// A counted text is exactly its length in bytes, one byte a character: it has no terminator, so
// every byte is a character (a 0 byte too, and 0x98, which Windows-1251 leaves unassigned and which
// stands for U+0098 here), and a character without a byte is written as '?'. A record read thus
// writes back to the same bytes.
struct TCountedAnsi {
    std::array<std::string, 256> Text;        // byte -> UTF-8
    std::unordered_map<char32_t, char> Byte;  // code point -> byte

    TCountedAnsi() {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            std::string text = Cp1251ToUtf8(std::string_view(&c, 1));
            std::u32string cps = utf8::ToU32(text);
            if (cps.size() != 1 || Byte.contains(cps[0])) {  // unassigned: the converter's stand-in
                cps.assign(1, static_cast<char32_t>(b));
                text = utf8::FromU32(cps);
            }
            Byte.emplace(cps[0], c);
            Text[b] = std::move(text);
        }
    }
};

const TCountedAnsi& CountedAnsi() {
    static const TCountedAnsi table;
    return table;
}

int WriteText(TStream& s, const std::string& text, int Version) {
    const std::size_t len = TextLength(text);
    const int n = WriteLength(s, len, Version);
    const TCountedAnsi& table = CountedAnsi();
    std::string bytes;
    bytes.reserve(len);
    for (char32_t cp : utf8::ToU32(text)) {
        if (auto it = table.Byte.find(cp); it != table.Byte.end())
            bytes += it->second;
        else
            bytes.append(cp > 0xFFFF ? 2 : 1, '?');  // one '?' a UTF-16 unit
    }
    s.WriteBuffer(bytes.data(), bytes.size());
    return n + static_cast<int>(len);
}

int ReadText(TStream& s, int Version, std::string& text) {
    std::int64_t len = 0;
    const int n = ReadLength(s, Version, len);
    std::string bytes(static_cast<std::size_t>(len), '\0');
    s.ReadBuffer(bytes.data(), bytes.size());
    const TCountedAnsi& table = CountedAnsi();
    text.clear();
    text.reserve(bytes.size());
    for (char c : bytes) text += table.Text[static_cast<unsigned char>(c)];
    return n + static_cast<int>(len);
}

int WriteData(TStream& s, TPAttributeType kind, const TVariant& v, int Version) {
    switch (kind) {
        case atInt: WriteValue(s, VarToInt32(v)); return 4;
        case atFloat: WriteValue(s, VarToDouble(v)); return 8;
        case atString: return WriteText(s, VarToStr(v), Version);
        default: return 0;
    }
}

int ReadData(TStream& s, TPAttributeType kind, TVariant& v, int Version) {
    switch (kind) {
        case atInt: v = TVariant(static_cast<int>(ReadValue<std::int32_t>(s))); return 4;
        case atFloat: v = TVariant(ReadValue<double>(s)); return 8;
        case atString: {
            std::string text;
            const int n = ReadText(s, Version, text);
            v = TVariant(std::move(text));
            return n;
        }
        default: return 0;
    }
}

int DataSize(TPAttributeType kind, const TVariant& v, int Version) {
    switch (kind) {
        case atInt: return 4;
        case atFloat: return 8;
        case atString: return static_cast<int>(TextLength(VarToStr(v))) + (Version == 1 ? 4 : 2);
        default: return 0;
    }
}

}  // namespace

TPAttributeType VariantAttrType(const TVariant& v) {
    switch (v.Kind()) {
        case vkNull: return atNull;
        case vkInteger: return atInt;
        case vkFloat: return atFloat;
        case vkDate:
        case vkString: return atString;
    }
    return atNull;
}

TKM3TAttribute::TKM3TAttribute() { SetName(""); }

TKM3TAttribute::TKM3TAttribute(std::string_view Name, TVariant Key, TVariant Value) {
    SetName(Name);
    SetKey(std::move(Key));
    SetValue(std::move(Value));
}

std::string TKM3TAttribute::Name() const { return GlobalStringDict().GetValue(FNameID); }

void TKM3TAttribute::SetName(std::string_view Name) {
    const std::int32_t id = GlobalStringDict().addValue(Name);
    if (id > 0xFFFF) throw EAttributeError("More than 65535 distinct attribute names");
    FNameID = static_cast<std::uint16_t>(id);
}

void TKM3TAttribute::SetKey(TVariant Key) {
    FKeyType = VariantAttrType(Key);
    FKey = std::move(Key);
}

void TKM3TAttribute::SetValue(TVariant Value) {
    FValueType = VariantAttrType(Value);
    FValue = std::move(Value);
}

int TKM3TAttribute::WriteToStream(TStream& Stream, int Version) const {
    int n = WriteText(Stream, Name(), Version);
    WriteValue(Stream, KindCode(FKeyType));
    n += 1 + WriteData(Stream, FKeyType, FKey, Version);
    WriteValue(Stream, KindCode(FValueType));
    n += 1 + WriteData(Stream, FValueType, FValue, Version);
    return n;
}

int TKM3TAttribute::ReadFromStream(TStream& Stream, int Version) {
    std::string name;
    int n = ReadText(Stream, Version, name);
    SetName(name);
    FKeyType = static_cast<TPAttributeType>(ReadValue<std::uint8_t>(Stream));
    n += 1;
    if (IsDataKind(FKeyType)) n += ReadData(Stream, FKeyType, FKey, Version);
    const auto valueType = static_cast<TPAttributeType>(ReadValue<std::uint8_t>(Stream));
    n += 1;
    FValueType = valueType;
    if (IsDataKind(valueType)) {
        TVariant v;
        n += ReadData(Stream, valueType, v, Version);
        SetValue(std::move(v));
    }
    return n;
}

int TKM3TAttribute::GetSize(int Version) const {
    return static_cast<int>(TextLength(Name())) + (Version == 1 ? 6 : 4) + DataSize(FKeyType, FKey, Version) +
           DataSize(FValueType, FValue, Version);
}

// --- attribute list --------------------------------------------------------------

bool SameAttrName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (up(a[i]) != up(b[i])) return false;
    return true;
}

void TKM3TAttrList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EAttributeError("Attribute index out of bounds (" + std::to_string(Index) + ")");
}

TKM3TAttribute* TKM3TAttrList::Add() {
    FItems.push_back(std::make_unique<TKM3TAttribute>());
    return FItems.back().get();
}

TKM3TAttribute* TKM3TAttrList::Insert(int Index) {
    if (Index >= Count()) return Add();
    CheckIndex(Index);
    return FItems.insert(FItems.begin() + Index, std::make_unique<TKM3TAttribute>())->get();
}

void TKM3TAttrList::DeleteAttribute(int Index) {
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
}

void TKM3TAttrList::DeleteAttribute(std::string_view Name, bool AllInstances) {
    for (int i = Count() - 1; i >= 0; --i) {
        if (!SameAttrName(FItems[i]->Name(), Name)) continue;
        FItems.erase(FItems.begin() + i);
        if (!AllInstances) return;
    }
}

TKM3TAttribute* TKM3TAttrList::AddAttribute(std::string_view Name, const TVariant& Key, const TVariant& Value,
                                            bool IgnoreExist) {
    if (!IgnoreExist) {
        if (TKM3TAttribute* a = AttrByName(Name)) {
            a->SetKey(Key);
            a->SetValue(Value);
            return a;
        }
    }
    FItems.push_back(std::make_unique<TKM3TAttribute>(Name, Key, Value));
    return FItems.back().get();
}

void TKM3TAttrList::AddAttributes(const TKM3TAttrList* AList, bool IgnoreExist) {
    if (!AList || AList == this) {
        if (AList == this && IgnoreExist) {  // appending a list to itself: copy first
            const int n = Count();
            for (int i = 0; i < n; ++i) AddAttribute(FItems[i]->Name(), FItems[i]->Key(), FItems[i]->Value(), true);
        }
        return;
    }
    for (const auto& a : AList->FItems) AddAttribute(a->Name(), a->Key(), a->Value(), IgnoreExist);
}

int TKM3TAttrList::WriteToStream(TStream& Stream, int Version) const {
    if (Count() > 0xFFFF) throw EAttributeError("More than 65535 attributes in one list");
    int n;
    if (Version == 1) {
        WriteValue(Stream, static_cast<std::int32_t>(Count()));
        n = 4;
    } else {
        WriteValue(Stream, static_cast<std::uint16_t>(Count()));
        n = 2;
    }
    for (const auto& a : FItems) n += a->WriteToStream(Stream, Version);
    return n;
}

int TKM3TAttrList::ReadFromStream(TStream& Stream, int Version) {
    std::int64_t count;
    int n;
    if (Version == 1) {
        count = ReadValue<std::int32_t>(Stream);
        n = 4;
    } else {
        count = ReadValue<std::uint16_t>(Stream);
        n = 2;
    }
    // every record has at least its name length and two kind bytes
    const int minRecord = Version == 1 ? 6 : 4;
    if (count < 0 || count > 0xFFFF || count * minRecord > Stream.Remaining())
        throw EAttributeError("Damaged attribute list: " + std::to_string(count) + " attributes announced");
    TKM3TAttrList read;
    for (std::int64_t i = 0; i < count; ++i) n += read.Add()->ReadFromStream(Stream, Version);
    FItems = std::move(read.FItems);
    return n;
}

int TKM3TAttrList::GetSize(int Version) const {
    int n = Version == 1 ? 4 : 2;
    for (const auto& a : FItems) n += a->GetSize(Version);
    return n;
}

void TKM3TAttrList::MoveAttribute(std::string_view Name, int Index) {
    const int from = AttrIndex(Name);
    if (from < 0) return;
    CheckIndex(Index);
    auto item = std::move(FItems[from]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + Index, std::move(item));
}

namespace {

constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const std::vector<std::uint8_t>& data) {
    std::string out;
    std::size_t lineLen = 0;
    auto put = [&](char c) {
        if (lineLen == 76) {
            out += "\r\n";
            lineLen = 0;
        }
        out += c;
        ++lineLen;
    };
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::uint32_t b0 = data[i];
        const std::uint32_t b1 = i + 1 < data.size() ? data[i + 1] : 0;
        const std::uint32_t b2 = i + 2 < data.size() ? data[i + 2] : 0;
        const std::uint32_t w = b0 << 16 | b1 << 8 | b2;
        put(Base64Alphabet[w >> 18 & 63]);
        put(Base64Alphabet[w >> 12 & 63]);
        put(i + 1 < data.size() ? Base64Alphabet[w >> 6 & 63] : '=');
        put(i + 2 < data.size() ? Base64Alphabet[w & 63] : '=');
    }
    return out;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') s += c;
    if (s.size() % 4) throw EAttributeError("Damaged attribute blob: not Base64");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < s.size(); i += 4) {
        std::uint32_t w = 0;
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s[i + k];
            int v;
            if (c == '=' && i + 4 == s.size() && k >= 2) {
                v = 0;
                ++pad;
            } else {
                const char* p = pad ? nullptr : std::char_traits<char>::find(Base64Alphabet, 64, c);
                if (!p) throw EAttributeError("Damaged attribute blob: not Base64");
                v = static_cast<int>(p - Base64Alphabet);
            }
            w = w << 6 | static_cast<std::uint32_t>(v);
        }
        out.push_back(static_cast<std::uint8_t>(w >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(w >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(w));
    }
    return out;
}

}  // namespace

std::string TKM3TAttrList::AsBlobString() const {
    TMemoryStream s;
    WriteToStream(s, 0);
    return Base64Encode(s.Bytes());
}

bool TKM3TAttrList::ReadFromBlobString(std::string_view S) {
    TMemoryStream s(Base64Decode(S));
    ReadFromStream(s, 0);
    return true;
}

std::string TKM3TAttrList::AsString() const {
    std::string out;
    for (const auto& a : FItems) {
        out += a->Name();
        out += ',';
        out += a->Key().IsNull() ? std::string("null") : VarToStr(a->Key());
        out += ',';
        out += a->Value().IsNull() ? std::string("null") : VarToStr(a->Value());
        out += "\r\n";
    }
    return out;
}

TKM3TAttribute* TKM3TAttrList::AttrByName(std::string_view Name, bool OnlyCat, bool OnlyClass) const {
    int from = 0, to = Count();
    if (OnlyCat || OnlyClass) {
        int cls = AttrIndex("CLASS");
        if (cls < 0) cls = Count();
        if (OnlyCat)
            to = cls;
        else
            from = cls;
    }
    for (int i = from; i < to; ++i)
        if (SameAttrName(FItems[i]->Name(), Name)) return FItems[i].get();
    return nullptr;
}

TVariant TKM3TAttrList::AttrValue(std::string_view Name, TPAttributeType ValType) const {
    const TKM3TAttribute* a = AttrByName(Name);
    switch (ValType) {
        case atString: try { return TVariant(a ? VarToStr(a->Value()) : std::string());
            } catch (const EVariantError&) {
                return TVariant(std::string());
            }
        case atInt: try { return TVariant(a ? VarToInt32(a->Value()) : 0);
            } catch (const EVariantError&) {
                return TVariant(0);
            }
        case atFloat: try { return TVariant(a ? VarToDouble(a->Value()) : 0.0);
            } catch (const EVariantError&) {
                return TVariant(0.0);
            }
        default: return TVariant();
    }
}

int TKM3TAttrList::AttrIndex(std::string_view Name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameAttrName(FItems[i]->Name(), Name)) return i;
    return -1;
}

TKM3TAttribute& TKM3TAttrList::GetAttrById(int Index) const {
    CheckIndex(Index);
    return *FItems[Index];
}

void TKM3TAttrList::Sort() {
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) { return a->Order < b->Order; });
}

}  // namespace cvp
