#pragma once
// The two small lists a drawing document stores as blocks of its file: the file variables
// ("VARLIST", version 1) and the reference files ("REFLIST", version 1).
//   VARLIST: i32 count of variables; each: i32 name length, name, u8 type, then the value:
//            vtInt i32, vtFloat f64, vtString i32 length and text, vtNull nothing
//   REFLIST: u16 count; each: u8 enabled, u16 name length, file name, 16 f64 placement matrix
// Texts are Windows-1251 with their length in characters. A variable list keeps empty slots where
// variables were deleted or cleared; searches skip them.
#include "engine/foundation/Stream.h"
#include "engine/foundation/Types3D.h"
#include "engine/foundation/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cvp {

CVP_DECLARE_EXCEPTION(EFileVariableError, EStreamError);

enum TPLFileVariableType : std::uint8_t { vtString, vtInt, vtFloat, vtNull };

class TPLFileVariable {
public:
    TPLFileVariable() = default;
    TPLFileVariable(std::string Name, const TVariant& Value);

    const std::string& Name() const { return FName; }
    void SetName(std::string value) { FName = std::move(value); }
    const TVariant& Value() const { return FValue; }
    // Integers are vtInt, reals vtFloat, texts and dates vtString, null vtNull.
    void SetValue(const TVariant& value);
    TPLFileVariableType ValueType() const { return FValueType; }

private:
    friend class TPLFileVarList;
    std::string FName;
    TVariant FValue;
    TPLFileVariableType FValueType = vtNull;
};

class TPLFileVarList {
public:
    // Slots, empty ones included.
    int Count() const { return static_cast<int>(FList.size()); }
    bool IsVarExists(const std::string& Name) const { return VarByName(Name) != nullptr; }
    // The first variable whose name equals Name without regard to case; null when none.
    TPLFileVariable* VarByName(const std::string& Name) const;
    // Null outside the list or for an empty slot.
    TPLFileVariable* GetVariable(int ind) const;
    // Appends a variable with an empty name and a null value.
    TPLFileVariable* Add();
    void AddVariable(const std::string& Name, const TVariant& Value);
    void AddVariables(const TPLFileVarList& VarList);
    // Frees the first variable of the name and leaves its slot empty.
    void DeleteVariable(const std::string& Name);
    // Frees every variable; the slots stay.
    void Clear();

    // Returns the bytes written, the leading count included. An integer outside 32 bits raises
    // `EFileVariableError`.
    std::int32_t WriteToStream(TStream& Stream) const;
    // Clears, then appends what the stream holds; returns the bytes read after the count. A stream
    // too short for what it announces raises `EReadError`.
    std::int32_t ReadFromStream(TStream& Stream);

private:
    std::vector<std::unique_ptr<TPLFileVariable>> FList;
};

// Project-name fragments and the model database each one stands for (site configuration).
using TModelDbTable = std::vector<std::pair<std::string, std::string>>;
// When "KM3T_MODELDBNAME" exists, the first entry whose fragment occurs in its text (case
// matters) replaces its value with the entry's path.
void FixModelDbName(TPLFileVarList& vars, const TModelDbTable& table);

struct TReference {
    bool isEnable = false;
    std::string FileName;   // full path
    std::string ShortName;  // without folder; not stored
    std::int32_t FileId = 0;
    TMatrix4x4D Matrix{};
};

class TReferenceList {
public:
    int Count() const { return static_cast<int>(FRList.size()); }
    TReference* AddRef();
    void DeleteRef(std::int32_t FileId);
    TReference* getItem(int index) const;
    TReference* ReferenceByFileId(std::int32_t FileId) const;

    // Returns the bytes written. More than 65535 references or a name longer than 65535
    // characters raise `EWriteError`.
    std::int32_t WriteToStream(TStream& Stream) const;
    // Appends to the list; returns the bytes read. `EReadError` for a stream too short.
    std::int32_t ReadFromStream(TStream& Stream);

private:
    std::vector<std::unique_ptr<TReference>> FRList;
};

}  // namespace cvp
