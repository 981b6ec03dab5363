/*
 * Keeps three shared tables of named constants, for classes, attributes and objects, and fills
 * them from sections of an ini file. One mutex guards which tables are current, while each table
 * has its own reader-writer lock for its contents. Loading finds the file through the host's
 * common folder, checks it, creates the tables if needed and then fills them; lookups go through
 * handles on the current tables.
 */
#include "infosystem/uQsDataScheme.h"

#include "infosystem/uQsCustomTypes.h"
#include "infosystem/uQsExceptionManager.h"
#include "infrastructure/uHelpers.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Utf8.h"

#include <mutex>

namespace cvp {

namespace {

struct TTables {
    std::mutex Lock;
    std::shared_ptr<TInvokeableConsts> Classes, Attributes, Objects;
};

TTables& Tables() {
    static TTables tables;
    return tables;
}

// The member pointer picks the table. Its shared pointer is read under the lock, so
// FreeDataSchemeTables cannot reset it halfway through.
TDataSchemeConsts Current(std::shared_ptr<TInvokeableConsts> TTables::*table) {
    auto& tables = Tables();
    std::lock_guard lock(tables.Lock);
    return TDataSchemeConsts(tables.*table);
}

}  // namespace

TInvokeableConsts::TInvokeableConsts(std::string sectionName) : fSectionName(std::move(sectionName)) {}

void TInvokeableConsts::AddConstDef(const std::string& name, const std::string& value) {
    std::unique_lock lock(fLock);
    fConstsDict[name] = value;
}

void TInvokeableConsts::LoadConstDef(const TCustomIniFile& ini) {
    std::vector<std::string> names = ini.ReadSection(fSectionName);
    std::unique_lock lock(fLock);
    // Names already present are overwritten, and names absent from the file keep their old value,
    // so a reload never removes a constant.
    for (const auto& name : names) fConstsDict[name] = ini.ReadString(fSectionName, name, "");
}

std::string TInvokeableConsts::GetProperty(const std::string& name) const {
    std::string value;
    if (!TryGetProperty(name, value))
        throw EConstKeyError(Format("Не могу найти значение для параметра %s", utf8::Upper(name)));
    return value;
}

bool TInvokeableConsts::TryGetProperty(const std::string& name, std::string& value) const {
    std::shared_lock lock(fLock);
    auto it = fConstsDict.find(name);
    if (it == fConstsDict.end()) return false;
    value = it->second;
    return true;
}

bool TInvokeableConsts::Contains(const std::string& name) const {
    std::shared_lock lock(fLock);
    return fConstsDict.find(name) != fConstsDict.end();
}

std::vector<std::string> TInvokeableConsts::ConstDefs() const {
    std::shared_lock lock(fLock);
    std::vector<std::string> values;
    for (const auto& entry : fConstsDict) values.push_back(entry.second);
    return values;
}

std::vector<std::string> TInvokeableConsts::Names() const {
    std::shared_lock lock(fLock);
    std::vector<std::string> names;
    for (const auto& entry : fConstsDict) names.push_back(entry.first);
    return names;
}

std::string TDataSchemeConsts::Get(const std::string& name) const {
    // Tells tables that were not loaded apart from a name the table lacks, for which GetProperty
    // raises EConstKeyError.
    if (!fTable) throw EVariantError(Format("Константы схемы данных не загружены (%s)", name));
    return fTable->GetProperty(name);
}

TDataSchemeConsts DataSchemeClasses() { return Current(&TTables::Classes); }
TDataSchemeConsts DataSchemeAttributes() { return Current(&TTables::Attributes); }
TDataSchemeConsts DataSchemeObjects() { return Current(&TTables::Objects); }

void CreateDataSchemeTables() {
    auto& tables = Tables();
    std::lock_guard lock(tables.Lock);
    tables.Classes = std::make_shared<TInvokeableConsts>("Classes");
    tables.Attributes = std::make_shared<TInvokeableConsts>("Attributes");
    tables.Objects = std::make_shared<TInvokeableConsts>("Objects");
}

void FreeDataSchemeTables() {
    auto& tables = Tables();
    std::lock_guard lock(tables.Lock);
    tables.Classes.reset();
    tables.Attributes.reset();
    tables.Objects.reset();
}

void LoadDataSchemeConsts() {
    std::string folder = HostValueText(QsHostValue::CommonFolder, int64_t{afSettings});
    // With nobody answering on the bus, the request comes back as the integer kind and reads as an
    // empty text. The folder is then looked up directly with the same arguments.
    if (folder.empty()) folder = GetAppDataFolder("CV_Common", afSettings);
    LoadDataSchemeConstsFrom(std::filesystem::path(folder) / QsDataScheme::kFileName);
}

void LoadDataSchemeConstsFrom(const std::filesystem::path& file) {
    std::unique_ptr<TMemIniFile> ini;
    try {
        ini = std::make_unique<TMemIniFile>(file);
    } catch (const EIniFileError&) {
        // A file that cannot be read is reported like one that lacks a section.
        ini.reset();
    }
    // The three sections are checked before any table is touched, so a bad file leaves constants
    // loaded earlier as they were.
    if (!ini || !ini->SectionExists("Classes") || !ini->SectionExists("Attributes") || !ini->SectionExists("Objects")) {
        TQsExceptionManager::GetInstance().RaiseException(QsErrorCode::IniFileWrongFormat);
        return;
    }
    // Existing tables are filled again and not replaced, so handles taken before a reload see the
    // new values.
    if (!DataSchemeClasses().IsAssigned()) CreateDataSchemeTables();
    for (const auto& table : {DataSchemeClasses(), DataSchemeAttributes(), DataSchemeObjects()})
        table.Table()->LoadConstDef(*ini);
}

}  // namespace cvp
