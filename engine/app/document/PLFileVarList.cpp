/*
 * Keeps a drawing's file variables and reference files in memory and turns both lists into stream
 * blocks and back. SetValue picks the type tag of a variable, and that tag decides which bytes
 * WriteToStream puts out and ReadFromStream expects. Both readers check the announced counts and
 * text lengths against what is left in the stream before they use them. Deleted variables leave
 * empty slots, whereas a deleted reference is erased.
 */
#include "engine/app/document/PLFileVarList.h"

#include "engine/foundation/StreamUtils.h"
#include "platform/Utf8.h"

#include <limits>

namespace cvp {

namespace {

// Returns the bytes written: 4 for the length and one per character. A three-letter Cyrillic name
// takes 6 bytes in UTF-8, but n is 3 and the result is 7.
std::int32_t WriteText32(TStream& s, const std::string& text) {
    const auto n = static_cast<std::int32_t>(utf8::Length(text));
    WriteValue<std::int32_t>(s, n);
    WriteFixedAnsi(s, text, n);
    return 4 + n;
}

// A length in front of a text, checked against what the stream still holds.
template <class T>
int ReadLength(TStream& s) {
    // Widened to 64 bits before the test, so that a negative 32-bit length is caught and a 16-bit
    // length up to 65535 stays positive.
    const auto n = static_cast<std::int64_t>(ReadValue<T>(s));
    if (n < 0 || n > s.Remaining()) throw EReadError("длина текста больше оставшихся данных");
    return static_cast<int>(n);
}

}  // namespace

// --- file variables ----------------------------------------------------------------------------

TPLFileVariable::TPLFileVariable(std::string Name, const TVariant& Value) : FName(std::move(Name)) { SetValue(Value); }

// A date shares the string tag, so it is written as text and comes back from a file as a string.
void TPLFileVariable::SetValue(const TVariant& value) {
    FValue = value;
    switch (value.Kind()) {
        case vkInteger: FValueType = vtInt; break;
        case vkFloat: FValueType = vtFloat; break;
        case vkDate:
        case vkString: FValueType = vtString; break;
        case vkNull: FValueType = vtNull; break;
    }
}

TPLFileVariable* TPLFileVarList::VarByName(const std::string& Name) const {
    const std::string n = utf8::Upper(Name);
    for (const auto& v : FList)
        if (v && utf8::Upper(v->FName) == n) return v.get();
    return nullptr;
}

TPLFileVariable* TPLFileVarList::GetVariable(int ind) const {
    return ind >= 0 && ind < Count() ? FList[static_cast<std::size_t>(ind)].get() : nullptr;
}

TPLFileVariable* TPLFileVarList::Add() {
    FList.push_back(std::make_unique<TPLFileVariable>());
    return FList.back().get();
}

// A name that differs only in case counts as the same variable: adding SCALE when Scale exists
// changes the value and keeps the old spelling and slot. A new name goes to the end; empty slots
// are not filled again.
void TPLFileVarList::AddVariable(const std::string& Name, const TVariant& Value) {
    if (TPLFileVariable* v = VarByName(Name))
        v->SetValue(Value);
    else
        FList.push_back(std::make_unique<TPLFileVariable>(Name, Value));
}

void TPLFileVarList::AddVariables(const TPLFileVarList& VarList) {
    for (const auto& v : VarList.FList)
        if (v) AddVariable(v->FName, v->FValue);
}

// The slot is emptied and not erased, so the indexes of the other variables stay valid and Count
// does not change.
void TPLFileVarList::DeleteVariable(const std::string& Name) {
    const std::string n = utf8::Upper(Name);
    for (auto& v : FList)
        if (v && utf8::Upper(v->FName) == n) {
            v.reset();
            return;
        }
}

void TPLFileVarList::Clear() {
    for (auto& v : FList) v.reset();
}

std::int32_t TPLFileVarList::WriteToStream(TStream& Stream) const {
    std::int32_t count = 0;
    // Only live variables are counted, since the loop below skips the empty slots and the reader
    // relies on the count matching the entries.
    for (const auto& v : FList) count += v ? 1 : 0;
    WriteValue<std::int32_t>(Stream, count);
    std::int32_t bytes = 4;
    for (const auto& v : FList) {
        if (!v) continue;
        bytes += WriteText32(Stream, v->FName);
        WriteValue<std::uint8_t>(Stream, v->FValueType);
        bytes += 1;
        switch (v->FValueType) {
            case vtInt: {
                const std::int64_t i = v->FValue.IsNull() ? 0 : v->FValue.AsInt64();
                // The largest value that fits is 2147483647; one more raises the exception instead
                // of being cut to 32 bits.
                if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
                    throw EFileVariableError("The variable \"" + v->FName + "\" does not fit 32 bits");
                WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(i));
                bytes += 4;
                break;
            }
            case vtFloat:
                WriteValue<double>(Stream, v->FValue.AsDouble());
                bytes += 8;
                break;
            case vtString: bytes += WriteText32(Stream, VarToStr(v->FValue)); break;
            default: break;
        }
    }
    return bytes;
}

std::int32_t TPLFileVarList::ReadFromStream(TStream& Stream) {
    // Clear keeps the old slots, so a list that had 3 slots and reads 2 variables holds them at
    // indexes 3 and 4.
    Clear();
    // The start lies behind the count, so an empty list gives 0 here, while WriteToStream returns
    // 4 for it.
    const std::int64_t start = Stream.Position() + 4;
    // With 12 bytes left at most 2 variables can follow, so a count of 3 is refused before any is
    // added.
    const auto count = ReadValue<std::int32_t>(Stream);
    // Every variable takes at least its name length and its type byte.
    if (count < 0 || count > Stream.Remaining() / 5)
        throw EReadError("в списке переменных (VARLIST) объявлено больше переменных, чем в нём есть");
    for (std::int32_t i = 0; i < count; ++i) {
        TPLFileVariable* v = Add();
        v->FName = ReadFixedAnsi(Stream, ReadLength<std::int32_t>(Stream));
        // An unknown type byte is kept with a null value, and WriteToStream puts the same byte out
        // again with no value behind it.
        v->FValueType = static_cast<TPLFileVariableType>(ReadValue<std::uint8_t>(Stream));
        switch (v->FValueType) {
            case vtInt: v->FValue = TVariant(ReadValue<std::int32_t>(Stream)); break;
            case vtFloat: v->FValue = TVariant(ReadValue<double>(Stream)); break;
            case vtString: v->FValue = TVariant(ReadFixedAnsi(Stream, ReadLength<std::int32_t>(Stream))); break;
            default: v->FValue = TVariant(); break;  // vtNull, or a type no value goes with
        }
    }
    return static_cast<std::int32_t>(Stream.Position() - start);
}

// The order of the table matters, as the search stops at the first fragment found. An empty
// fragment occurs in any text, so entries behind it would never be reached.
void FixModelDbName(TPLFileVarList& vars, const TModelDbTable& table) {
    TPLFileVariable* v = vars.VarByName("KM3T_MODELDBNAME");
    if (!v) return;
    const std::string text = VarToStr(v->Value());
    for (const auto& [fragment, path] : table)
        if (text.find(fragment) != std::string::npos) {
            v->SetValue(TVariant(path));
            return;
        }
}

// --- references --------------------------------------------------------------------------------------

TReference* TReferenceList::AddRef() {
    // The list holds pointers to its references, so the returned one stays valid when more are
    // added, until its reference is deleted.
    FRList.push_back(std::make_unique<TReference>());
    return FRList.back().get();
}

void TReferenceList::DeleteRef(std::int32_t FileId) {
    for (auto it = FRList.begin(); it != FRList.end(); ++it)
        if ((*it)->FileId == FileId) {
            // Later references move down by one index.
            FRList.erase(it);
            return;
        }
}

TReference* TReferenceList::getItem(int index) const {
    return index >= 0 && index < Count() ? FRList[static_cast<std::size_t>(index)].get() : nullptr;
}

// FileId is not stored in the stream: references just read have 0, and looking for 0 finds the
// first of them.
TReference* TReferenceList::ReferenceByFileId(std::int32_t FileId) const {
    for (const auto& r : FRList)
        if (r->FileId == FileId) return r.get();
    return nullptr;
}

std::int32_t TReferenceList::WriteToStream(TStream& Stream) const {
    if (FRList.size() > 0xFFFF) throw EWriteError("More than 65535 reference files");
    WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(FRList.size()));
    std::int32_t bytes = 2;
    for (const auto& r : FRList) {
        const std::size_t n = utf8::Length(r->FileName);
        if (n > 0xFFFF) throw EWriteError("Reference file name too long");
        WriteValue<std::uint8_t>(Stream, r->isEnable ? 1 : 0);
        WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(n));
        WriteFixedAnsi(Stream, r->FileName, static_cast<int>(n));
        // The 3 is the enabled byte and the 16-bit length. With a 10-character name and a 128-byte
        // matrix an entry adds 141.
        bytes += 3 + static_cast<std::int32_t>(n) + WriteMatrix(r->Matrix, Stream);
    }
    return bytes;
}

std::int32_t TReferenceList::ReadFromStream(TStream& Stream) {
    const std::int64_t start = Stream.Position();
    const auto count = ReadValue<std::uint16_t>(Stream);
    // An entry with an empty name takes 131 bytes, so two references need at least 262 bytes.
    if (count > Stream.Remaining() / (3 + 128))
        throw EReadError("в списке ссылок (REFLIST) объявлено больше ссылок, чем в нём есть");
    for (int i = 0; i < count; ++i) {
        // Read into a local and added only when complete, so a failure midway leaves the earlier
        // references in the list and no half-read one.
        TReference r;
        r.isEnable = ReadValue<std::uint8_t>(Stream) != 0;
        r.FileName = ReadFixedAnsi(Stream, ReadLength<std::uint16_t>(Stream));
        if (ReadMatrix(r.Matrix, Stream) != 128) throw EReadError("матрица ссылки обрывается");
        // Both kinds of slash separate folders: plans\a.dat gives a.dat. A name without a slash is
        // taken whole.
        const std::size_t cut = r.FileName.find_last_of("\\/");
        r.ShortName = cut == std::string::npos ? r.FileName : r.FileName.substr(cut + 1);
        FRList.push_back(std::make_unique<TReference>(std::move(r)));
    }
    return static_cast<std::int32_t>(Stream.Position() - start);
}

}  // namespace cvp
