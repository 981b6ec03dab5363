// TPLVarList: named command variables (TPLVariable), each a variant value or a binary blob,
// as the command manager keeps its commands' settings. Names compare ignoring the case of
// the Latin letters a to z only. Deleting leaves an empty place (Count counts places). The
// list's record form stores the values in order without their names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/Stream.h"
#include "engine/foundation/Variant.h"

namespace cvp {

enum TPLVariableType : std::uint8_t { pvtString, pvtInt, pvtFloat, pvtNull, pvtBlob };

class TPLVariable {
public:
    TPLVariable(std::string Name, const TVariant& Value);
    // A blob variable holding a copy of Blob.
    static std::unique_ptr<TPLVariable> CreateBlobVar(std::string Name, std::vector<std::uint8_t> Blob);

    const std::string& Name() const { return FName; }
    void SetName(std::string v) { FName = std::move(v); }
    const TVariant& Value() const { return FValue; }
    // Stores the value; the kind follows its variant kind (dates and texts are strings).
    void SetValue(const TVariant& v);
    TPLVariableType ValueType() const { return FValueType; }
    const std::vector<std::uint8_t>& BlobData() const { return FBlob; }
    void SetBlobValue(std::vector<std::uint8_t> MS);

private:
    friend class TPLVarList;
    std::string FName;
    TVariant FValue;
    TPLVariableType FValueType = pvtNull;
    std::vector<std::uint8_t> FBlob;
};

class TPLVarList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    // The variable at place i; null for an empty place.
    TPLVariable* Variable(int i) const { return FList.at(static_cast<std::size_t>(i)).get(); }
    bool IsVarExists(std::string_view Name) const { return VarByName(Name) != nullptr; }
    TPLVariable* VarByName(std::string_view Name) const;
    void AddVariable(std::string_view Name, const TVariant& value);
    void AddBlobVariable(std::string_view Name, const std::vector<std::uint8_t>& MS);
    void DeleteVariable(std::string_view Name);
    void Clear();
    void AddVariables(const TPLVarList& VarList);
    // The record form; each answers the bytes moved. A text longer than 65535 characters is
    // refused (EWriteError) before anything is written; a record cut short raises EReadError
    // with the variables read so far kept.
    int WriteToStream(TStream& Stream, int version) const;
    int ReadFromStream(TStream& Stream, int version);

private:
    std::vector<std::unique_ptr<TPLVariable>> FList;
};

// Names equal but for the case of a..z.
bool SameVarName(std::string_view a, std::string_view b);

}  // namespace cvp
