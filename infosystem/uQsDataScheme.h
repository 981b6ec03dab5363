#pragma once
// Data-scheme constants: the names through which the client addresses the classes,
// attributes and objects of one `Ostrand` server. The server's "DataScheme.ini"
// (sections "Classes", "Attributes", "Objects", lines name=GUID) is loaded at every
// connection into three read-only tables; a member read by name (without regard to
// case) gives the GUID text, which may list "|"-separated alternatives.
//
//   std::string roomClass = DataSchemeClasses()["Room"];
#include "platform/Exception.h"
#include "platform/VariantError.h"

#include "infosystem/QsText.h"

#include <filesystem>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

namespace cvp {

class TCustomIniFile;

// A name that the table lacks.
CVP_DECLARE_EXCEPTION(EConstKeyError, Exception);
// A read from a table that is not loaded raises `EVariantError`.

// The fixed identifiers of the data scheme itself, the only GUIDs compiled in.
namespace QsDataScheme {
constexpr const char* kClassGuid = "8f3b834c-b924-eb11-80d7-bc647091e19f";
constexpr const char* kClassName = "#Схема данных";
constexpr const char* kFileAttributeGuid = "d1b39072-b924-eb11-80d7-bc647091e19f";
constexpr const char* kFileAttributeName = "#ini-файл";
constexpr const char* kObjectGuid = "c15988a3-b924-eb11-80d7-bc647091e19f";
constexpr const char* kObjectName = "#Схема данных";
constexpr const char* kFileName = "DataScheme.ini";
constexpr const char* kRootGuid = "00000000-0000-0000-0000-000000000000";
}  // namespace QsDataScheme

class TInvokeableConsts {
public:
    explicit TInvokeableConsts(std::string sectionName);

    const std::string& SectionName() const { return fSectionName; }
    // Adds or replaces an entry.
    void AddConstDef(const std::string& name, const std::string& value);
    // Adds or replaces the entries of the table's section; earlier entries stay.
    void LoadConstDef(const TCustomIniFile& ini);
    // The value of a name; raises `EConstKeyError` for a missing name.
    std::string GetProperty(const std::string& name) const;
    bool TryGetProperty(const std::string& name, std::string& value) const;
    bool Contains(const std::string& name) const;
    // Every value, in name order.
    std::vector<std::string> ConstDefs() const;
    std::vector<std::string> Names() const;

private:
    std::string fSectionName;
    mutable std::shared_mutex fLock;
    std::map<std::string, std::string, TQsCaseInsensitiveLess> fConstsDict;
};

// One table as a value; reads on a table that is not loaded raise `EVariantError`.
class TDataSchemeConsts {
public:
    TDataSchemeConsts() = default;
    explicit TDataSchemeConsts(std::shared_ptr<TInvokeableConsts> table) : fTable(std::move(table)) {}

    std::string operator[](const std::string& name) const { return Get(name); }
    std::string Get(const std::string& name) const;
    bool IsAssigned() const { return fTable != nullptr; }
    TInvokeableConsts* Table() const { return fTable.get(); }

private:
    std::shared_ptr<TInvokeableConsts> fTable;
};

TDataSchemeConsts DataSchemeClasses();
TDataSchemeConsts DataSchemeAttributes();
TDataSchemeConsts DataSchemeObjects();

// Creates the three tables anew and makes them current.
void CreateDataSchemeTables();
// Loads "DataScheme.ini" of the settings folder (host value 1, kind 4) into the
// tables; a file without the three sections raises code 7.
void LoadDataSchemeConsts();
void LoadDataSchemeConstsFrom(const std::filesystem::path& file);
// Leaves the tables absent.
void FreeDataSchemeTables();

}  // namespace cvp
