/*
 * Keeps a list of named, typed values and stores it as a compact binary block. A variable holds
 * either a variant or a blob, and its type field decides which of the two counts. Deleting empties
 * a slot instead of closing the gap, so the other variables keep their index and every walk over
 * the list has to skip null slots. Names are matched without regard to Latin case and are not part
 * of the block. Texts are UTF-8 in memory and code page 1251 in the stream.
 */
#include "engine/elements/PLVarList.h"

#include <algorithm>

#include "platform/Codepage.h"

namespace cvp {

namespace {

// Folds A to Z only, independent of the locale: 'Q' becomes 'q', while bytes of Cyrillic letters
// pass unchanged and so compare case-sensitively.
char LowerLatin(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

TPLVariableType KindOf(const TVariant& v) {
    switch (v.Kind()) {
        case vkNull: return pvtNull;
        case vkInteger: return pvtInt;
        case vkFloat: return pvtFloat;
        // Every other variant kind counts as text and is turned into a string by VarToStr on
        // writing.
        default: return pvtString;
    }
}

}  // namespace

bool SameVarName(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerLatin(x) == LowerLatin(y); });
}

TPLVariable::TPLVariable(std::string Name, const TVariant& Value) : FName(std::move(Name)) { SetValue(Value); }

std::unique_ptr<TPLVariable> TPLVariable::CreateBlobVar(std::string Name, std::vector<std::uint8_t> Blob) {
    auto v = std::make_unique<TPLVariable>(std::move(Name), TVariant());
    v->SetBlobValue(std::move(Blob));
    return v;
}

void TPLVariable::SetValue(const TVariant& v) {
    FValue = v;
    FValueType = KindOf(v);
    // A variable that held a blob gives up its bytes when it gets a plain value.
    FBlob.clear();
}

void TPLVariable::SetBlobValue(std::vector<std::uint8_t> MS) {
    // FValue keeps its former content here, so readers must go by FValueType before using it.
    FBlob = std::move(MS);
    FValueType = pvtBlob;
}

// The pointer stays owned by the list. It survives additions, since variables are allocated
// singly, but not deletion of the variable or a new read.
TPLVariable* TPLVarList::VarByName(std::string_view Name) const {
    for (const auto& v : FList)
        if (v && SameVarName(v->FName, Name)) return v.get();
    return nullptr;
}

void TPLVarList::AddVariable(std::string_view Name, const TVariant& value) {
    // An existing variable keeps its slot and the spelling of its name; a new one goes to the end,
    // even if there are empty slots.
    if (TPLVariable* v = VarByName(Name))
        v->SetValue(value);
    else
        FList.push_back(std::make_unique<TPLVariable>(std::string(Name), value));
}

void TPLVarList::AddBlobVariable(std::string_view Name, const std::vector<std::uint8_t>& MS) {
    if (TPLVariable* v = VarByName(Name))
        v->SetBlobValue(MS);
    else
        FList.push_back(TPLVariable::CreateBlobVar(std::string(Name), MS));
}

void TPLVarList::DeleteVariable(std::string_view Name) {
    for (auto& v : FList)
        if (v && SameVarName(v->FName, Name)) {
            v.reset();
            return;
        }
}

void TPLVarList::Clear() {
    // The slots remain as nulls, so the list's size does not change.
    for (auto& v : FList) v.reset();
}

// Merges by name: matching variables are overwritten, others appended. Blobs take their own path
// because FValue does not contain them.
void TPLVarList::AddVariables(const TPLVarList& VarList) {
    for (const auto& v : VarList.FList) {
        if (!v) continue;
        if (v->FValueType == pvtBlob)
            AddBlobVariable(v->FName, v->FBlob);
        else
            AddVariable(v->FName, v->FValue);
    }
}

int TPLVarList::WriteToStream(TStream& Stream, int /*version*/) const {
    // Texts are converted and measured before the first byte goes out, so one that is too long
    // throws with the stream still untouched. The limit of the 16-bit length applies to the
    // converted text: 40000 Cyrillic letters are 80000 bytes in UTF-8 but 40000 here, and fit.
    std::vector<std::string> texts(FList.size());
    for (std::size_t i = 0; i < FList.size(); ++i) {
        const TPLVariable* v = FList[i].get();
        if (!v || v->FValueType != pvtString) continue;
        texts[i] = Utf8ToCp1251(VarToStr(v->FValue));
        if (texts[i].size() > 65535)
            throw EWriteError("variable " + v->FName + ": a text of " + std::to_string(texts[i].size()) +
                              " characters does not fit its record (at most 65535)");
    }
    // Empty slots are not written, so the count must exclude them: three slots with one deleted
    // give 2.
    const auto count = std::count_if(FList.begin(), FList.end(), [](const auto& v) { return v != nullptr; });
    if (count > 65535) throw EWriteError("variable list: more than 65535 variables");
    WriteValue(Stream, static_cast<std::uint16_t>(count));
    // Starts with the two bytes of the count. An integer and a text of three characters then make
    // 2 + (1 + 4) + (1 + 2 + 3) = 13.
    int n = 2;
    for (std::size_t i = 0; i < FList.size(); ++i) {
        const TPLVariable* v = FList[i].get();
        if (!v) continue;
        // The numeric values of the type enumeration are part of the format; renumbering them
        // would make stored lists unreadable.
        WriteValue(Stream, static_cast<std::uint8_t>(v->FValueType));
        ++n;
        switch (v->FValueType) {
            case pvtString:
                WriteValue(Stream, static_cast<std::uint16_t>(texts[i].size()));
                Stream.WriteBuffer(texts[i].data(), texts[i].size());
                n += 2 + static_cast<int>(texts[i].size());
                break;
            case pvtInt:
                WriteValue(Stream, VarToInt32(v->FValue));
                n += 4;
                break;
            case pvtFloat:
                WriteValue(Stream, VarToDouble(v->FValue));
                n += 8;
                break;
            case pvtBlob:
                WriteValue(Stream, static_cast<std::int32_t>(v->FBlob.size()));
                Stream.WriteBuffer(v->FBlob.data(), v->FBlob.size());
                n += 4 + static_cast<int>(v->FBlob.size());
                break;
            case pvtNull: break;
        }
    }
    return n;
}

int TPLVarList::ReadFromStream(TStream& Stream, int /*version*/) {
    // Unlike Clear, this drops the slots too. Variables are added one by one once complete, so
    // after an exception the list holds those read so far and the old content is gone.
    FList.clear();
    const std::int64_t start = Stream.Position();
    const int count = ReadValue<std::uint16_t>(Stream);
    for (int i = 0; i < count; ++i) {
        auto v = std::make_unique<TPLVariable>(std::string(), TVariant());
        const auto kind = ReadValue<std::uint8_t>(Stream);
        switch (kind) {
            case pvtString: {
                const std::size_t L = ReadValue<std::uint16_t>(Stream);
                std::string text(L, '\0');
                Stream.ReadBuffer(text.data(), L);
                v->SetValue(Cp1251ToUtf8(text));
                break;
            }
            // Stored in 32 bits and widened to the 64-bit integer used for the variant.
            case pvtInt: v->SetValue(static_cast<std::int64_t>(ReadValue<std::int32_t>(Stream))); break;
            case pvtFloat: v->SetValue(ReadValue<double>(Stream)); break;
            case pvtBlob: {
                const std::int32_t S = ReadValue<std::int32_t>(Stream);
                // Tested before the allocation: a negative size would become a huge one when cast
                // to size_t, and one beyond the remaining bytes could not be filled.
                if (S < 0 || S > Stream.Remaining())
                    throw EReadError("variable list: a blob of " + std::to_string(S) +
                                     " bytes does not fit the stream");
                std::vector<std::uint8_t> blob(static_cast<std::size_t>(S));
                Stream.ReadBuffer(blob.data(), blob.size());
                v->SetBlobValue(std::move(blob));
                break;
            }
            // Covers the null type and any unknown number; neither reads further bytes.
            default: v->FValueType = pvtNull; break;
        }
        FList.push_back(std::move(v));
    }
    return static_cast<int>(Stream.Position() - start);
}

}  // namespace cvp
