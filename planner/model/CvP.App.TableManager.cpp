/*
 * Sorts the elements assigned to one TK variant into flow tables and serves selection, waste-flow
 * use counts and summary requests over them. Load groups the objects by table section, and Build
 * turns the groups into tables whose rows the other methods walk. Section lists, column lists and
 * group classes are shared between managers through Defs(): the constructor fills what is not
 * loaded, and a disconnection or new connection drops what refers to the server. Rows whose
 * creation was deferred are later either committed to the server or discarded, and in both cases
 * their tables are told the outcome.
 */
#include "planner/model/CvP.App.TableManager.h"

#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/CvP.App.Constant.h"
#include "planner/model/CvP.App.TavFlowAPI.h"
#include "platform/Format.h"
#include "planner/kit/CvP.Util.Common.h"
#include "platform/IniFile.h"

#include <mutex>

namespace cvp {
namespace {

// The items of a comma-separated list; empty items count.
std::vector<std::string> SplitCommas(const std::string& text) {
    // "a,,b" gives "a", "" and "b", and an empty text gives one empty item, so the result is never
    // an empty vector.
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        items.push_back(text.substr(start, comma - start));
    items.push_back(text.substr(start));
    return items;
}

// What the process's managers share.
struct TTableDefinitions {
    bool SectionsLoaded = false;
    std::vector<TQsObject*> Sections;
    bool GroupsLoaded = false;
    std::map<std::string, TFlowGroupClass, TQsCaseInsensitiveLess> GroupClasses;
    bool ColumnsLoaded = false;
    std::map<std::string, TVisibleCols, TQsCaseInsensitiveLess> Columns;
    std::string DefaultCols;
    std::map<std::string, std::unique_ptr<TCalculatedColumn>> Calculated;
    std::map<std::string, int32_t, TQsCaseInsensitiveLess> Summary;
    bool SummaryLoaded = false;
};

// Drops what refers to server objects at every disconnection and new connection.
class TDefinitionsHolder {
public:
    TDefinitionsHolder() {
        MessageBus().Subscribe<TQsAuthDisconnectNotify>(this, &TDefinitionsHolder::OnDisconnect);
        MessageBus().Subscribe<TOstrandConstInitNotify>(this, &TDefinitionsHolder::OnConstInit);
    }
    ~TDefinitionsHolder() { MessageBus().Unsubscribe(this); }
    TTableDefinitions& Get() { return fDefs; }

private:
    // The flags fall together with the data, so the next manager constructed loads sections and
    // group classes again. Column lists, the default columns and the registered calculated columns
    // stay for the life of the process.
    void Drop() {
        fDefs.SectionsLoaded = false;
        fDefs.Sections.clear();
        fDefs.GroupsLoaded = false;
        fDefs.GroupClasses.clear();
        fDefs.SummaryLoaded = false;
        fDefs.Summary.clear();
    }
    void OnDisconnect(TMessageBus2&, const TQsAuthDisconnectNotify&) { Drop(); }
    void OnConstInit(TMessageBus2&, const TOstrandConstInitNotify&) { Drop(); }

    TTableDefinitions fDefs;
};

TTableDefinitions& Defs() {
    // The holder is built at the first call, and its bus subscriptions start there.
    static TDefinitionsHolder holder;
    return holder.Get();
}

void LoadTables(TTableDefinitions& defs) {
    auto trace = Log::TraceMethod("TTableManager.LoadTables");
    defs.Sections.clear();
    if (TQsObject* root = ModelObject("OIAETables")) defs.Sections = root->childrens();
    // Set even when the root object was not found: the section list then stays empty and is not
    // asked for again until Drop.
    defs.SectionsLoaded = true;
}

void CreateCols(TTableDefinitions& defs) {
    auto trace = Log::TraceMethod("TTableManager.CreateCols");
    defs.Columns.clear();
    TMemIniFile ini(GetApplicationFolder() + "guids.ini");
    TNameValues names;
    for (const std::string& line : ini.ReadSectionValues("columns.names")) {
        size_t eq = line.find('=');
        // The split is at the first '=', so a value may itself contain one; lines without it are
        // skipped.
        if (eq != std::string::npos) names.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    for (const std::string& key : ini.ReadSection("columns")) {
        TVisibleCols& cols = defs.Columns[key];
        cols.clear();
        // The name table is local to this function, which works because the TVisibleCol
        // constructor looks names up at once and does not keep the pointer.
        for (const std::string& item : SplitCommas(ini.ReadString("columns", key, "")))
            cols.push_back(std::make_unique<TVisibleCol>(item, &names));
    }
    std::string defaults;
    for (const char* name : {"Length", "Width", "Height", "Flow", "Comments"}) {
        auto found = names.find(name);
        // A name missing from the ini file still adds its comma, so the list keeps five positions:
        // without "Width" it reads "a,,c,d,e". The comma after the last item is removed below.
        defaults += (found == names.end() ? std::string() : found->second) + ",";
    }
    defaults.pop_back();
    defs.DefaultCols = defaults;
    defs.ColumnsLoaded = true;
}

// Maps section guids, resolved from model constants, to the group class that builds their rows.
// Sections may share a class, and a constant that is not found costs a warning: GroupClassOf then
// falls back to TFlowGroup for that section.
void LoadGroupClasses(TTableDefinitions& defs) {
    static const std::pair<const char*, TFlowGroupClass> table[] = {
        {"oiaeDuct", TFlowCustomGroup::ClassOf<TFlowDuctGroup>()},
        {"oiaePipeline", TFlowCustomGroup::ClassOf<TFlowPipelineGroup>()},
        {"oiaeArmature", TFlowCustomGroup::ClassOf<TFlowArmatureGroup>()},
        {"oiaeCables", TFlowCustomGroup::ClassOf<TFlowCableGroup>()},
        {"oiaeMetal", TFlowCustomGroup::ClassOf<TFlowMetallGroup>()},
        {"oiaeMetalBio", TFlowCustomGroup::ClassOf<TFlowBaseGroup>()},
        {"oiaePlasticat", TFlowCustomGroup::ClassOf<TFlowBaseGroup>()},
        {"oiaeInstrumentation", TFlowCustomGroup::ClassOf<TFlowInstrumentationGroup>()},
        {"oiaeElementsVentilation", TFlowCustomGroup::ClassOf<TFlowElementsVentilationGroup>()},
        {"oiaePipelineArmature", TFlowCustomGroup::ClassOf<TFlowArmatureGroup>()},
        {"oiaeThermalIsolation", TFlowCustomGroup::ClassOf<TFlowThermalIsolationGroup>()},
        {"oiaeLining", TFlowCustomGroup::ClassOf<TFlowMetallGroup>()},
        {"oiaeArchitecture", TFlowCustomGroup::ClassOf<TFlowMetallGroup>()},
    };
    defs.GroupClasses.clear();
    for (const auto& [constName, groupClass] : table) {
        if (TQsObject* section = ModelObject(constName))
            defs.GroupClasses.emplace(section->guidText(), groupClass);
        else
            Log::Warning("TTableManager.Create", std::string("Раздел таблиц \"") + constName + "\" не найден");
    }
    defs.GroupsLoaded = true;
}

bool IsSet(TQsObject* obj) { return IsModelClass(obj, "streamObjectsSet"); }

TQsObject* FirstElement(TQsObject* set) {
    TQsObjCollectionLinks* links = RowElements(set);
    return links && links->count() > 0 ? links->list().front() : nullptr;
}

std::string FormatNumber(double value) { return NumberText(",0.0", value); }

// The size of a set is read from its first element, which stands for the whole set. An outer
// diameter wins; otherwise width 400 and height 200 give "400x200". Objects that are not sets, and
// empty sets, give an empty text.
TQsVariant DuctSize(TQsObject* obj) {
    if (!IsSet(obj)) return std::string();
    TQsObject* element = FirstElement(obj);
    if (!element) return std::string();
    std::string diameter = AttValueText(element, ModelAttGuid("anDiameterOuter"));
    if (!diameter.empty()) return diameter;
    std::string width = AttValueText(element, ModelAttGuid("width"));
    std::string height = AttValueText(element, ModelAttGuid("height"));
    if (!width.empty() || !height.empty()) return width + "x" + height;
    return std::string();
}

// Lengths are added in millimetres and shown in metres: elements of 1500 and 2500 make 4000, shown
// as 4. Elements without a numeric length are passed over, so a set with none shows zero, while a
// single object without one gives an empty value.
TQsVariant LengthSummary(TQsObject* obj) {
    const std::string att = ModelAttGuid("anLength");
    double number = 0;
    if (IsSet(obj)) {
        double sum = 0;
        if (TQsObjCollectionLinks* links = RowElements(obj))
            for (TQsObject* element : *links)
                if (QsVariantNumber(element->GetValue(att), number)) sum += number;
        return FormatNumber(sum / 1000);
    }
    if (!QsVariantNumber(obj->GetValue(att), number)) return {};
    return FormatNumber(number / 1000);
}

// Unlike LengthSummary this does not add up: a set shows the mass of its first element, a single
// object its own.
TQsVariant UnitWeight(TQsObject* obj) {
    const std::string att = ModelAttGuid("anMass");
    double number = 0;
    if (IsSet(obj)) {
        TQsObject* element = FirstElement(obj);
        if (!element || !QsVariantNumber(element->GetValue(att), number)) return std::string();
        return FormatNumber(number);
    }
    if (!QsVariantNumber(obj->GetValue(att), number)) return {};
    return FormatNumber(number);
}

}  // namespace

// ---- columns ---------------------------------------------------------------------------------------

const std::map<std::string, TVisibleCol::TColumnSettings>& TVisibleCol::Settings() {
    static const std::map<std::string, TColumnSettings> settings = {
        {"Weight", {"Масса суммарная, кг", ",0.0"}},
        {"AreaSummary", {"Площадь поверхности, м²", ",0.00"}},
        {"DiameterCable", {"Сечение кабеля, мм", ",0.##"}},
        {"WeightMeter", {"Масса п.м. кабеля, кг", ",0.0"}},
        {"conditionalDiameter", {"Ду, мм", ",0"}},
        {"UnitWeight", {"Масса 1 ед., кг", ",0.0"}},
        {"OccupiedVolume", {"Объем до фрагментации, м³", ",0.00"}},
        {"anLength", {"Длина, мм", ",0"}},
        {"Width", {"Ширина, мм", ",0"}},
        {"Height", {"Высота, мм", ",0"}},
        {"ExternalDiameter", {"Дн, мм", ",0"}},
        {"CablesInABundle", {"Количество кабелей в пучке, шт", ",0"}},
        {"anMass", {"Масса, кг", ",0.0"}},
    };
    return settings;
}

// AName is first replaced by the guid the name table gives for it; without a non-empty entry it is
// itself used as the guid. The caption then comes from Settings, else from the attribute, else it
// is AName as it stands. Settings is searched by AName, not by the guid, so a renamed column keeps
// its predefined caption.
TVisibleCol::TVisibleCol(const std::string& AName, const TNameValues* ANames) {
    guid = AName;
    if (ANames) {
        auto found = ANames->find(AName);
        if (found != ANames->end() && !found->second.empty()) guid = found->second;
    }
    TQsAtt* att = guid.empty() ? nullptr : Ostrand().GetAtt(guid);
    auto predefined = Settings().find(AName);
    if (predefined != Settings().end()) {
        Caption = predefined->second.Caption;
        Format = predefined->second.Format;
    } else if (att) {
        Caption = att->name();
        // The unit is appended to the name, as in "Длина, мм", when the attribute's type supports
        // units and a unit is set.
        if (att->attTypeObj() && att->attTypeObj()->supportsUnits() && att->attUnitMeasureObj())
            Caption += ", " + att->attUnitMeasureObj()->name();
        Format = ",0.00##";
    } else {
        Caption = AName;
    }
}

void TVisibleCols::Load(const std::string& AColumns) {
    for (const std::string& item : SplitCommas(AColumns)) push_back(std::make_unique<TVisibleCol>(item, nullptr));
}

// ---- manager ---------------------------------------------------------------------------------------

TTableManager::TTableManager(TCvPTKFlow* AOwner) : FOwner(AOwner) {
    TTableDefinitions& defs = Defs();
    if (!defs.SectionsLoaded) {
        // Sections are reloaded after each Drop, but the column lists are read once per process,
        // since ColumnsLoaded is never reset.
        LoadTables(defs);
        if (!defs.ColumnsLoaded) CreateCols(defs);
    }
    FDefaultCols = defs.DefaultCols;
    if (!defs.GroupsLoaded) LoadGroupClasses(defs);
}

TTableManager::~TTableManager() = default;

TQsObject* TTableManager::Flow() const { return FOwner ? FOwner->Obj() : nullptr; }

void TTableManager::Clear() {
    FObjectTables.clear();
    FTableSections.clear();
    FFlowTables.clear();
}

// Takes ownership of the row object until the deferral ends; the table and the group row are plain
// pointers and must still exist at that time.
void TTableManager::KeepDeferredRow(TFlowTable* ATable, TFlowGroupRow* AGroupRow,
                                    std::unique_ptr<TQsObject> ARowObject) {
    FDeferredRows.push_back({ATable, AGroupRow, std::move(ARowObject)});
}

// Deferral is switched off and the member list emptied before the caller handles the rows, so that
// work starts from a clean state. The caller becomes the owner of the row objects.
std::vector<TTableManager::TDeferredRow> TTableManager::EndDeferral() {
    FDeferRows = false;
    std::vector<TDeferredRow> deferred = std::move(FDeferredRows);
    FDeferredRows.clear();
    return deferred;
}

// Writes the deferred rows to the server in order and hands each table its created object. Returns
// true when everything was written and false when AGoOn stopped the work; a row the server did not
// create ends the loop and raises EQsPartialWrite. With 5 rows and a failure at the third, the
// exception carries 2 written guids and 3 failed names. Flow() must not be null once there are
// rows to write.
bool TTableManager::CommitDeferredRows(const std::function<void(TFlowGroupRow*)>& ACreated,
                                       const std::function<bool()>& AGoOn) {
    std::vector<TDeferredRow> deferred = EndDeferral();
    if (deferred.empty()) return true;
    const std::shared_ptr<ITavFlow> flow = TTavFlow::Create(Flow()->guidText());
    std::vector<std::string> written, failed;
    std::size_t i = 0;
    bool stopped = false;
    for (; i < deferred.size(); ++i) {
        // The question is asked between rows, never before the first, so a stop leaves at least
        // one row written.
        if (i > 0 && AGoOn && !AGoOn()) {
            stopped = true;
            break;
        }
        TQsObject* created = flow->CommitMadeRow(deferred[i].RowObject.get());
        if (!created) break;
        written.push_back(created->guidText());
        deferred[i].Table->TakeCreatedRowObject(deferred[i].GroupRow, created);
        if (ACreated) ACreated(deferred[i].GroupRow);
    }
    // The rows from the break onwards get a null object, so no table goes on waiting for one.
    // Their names count as failed only if the server broke the run off, not if the caller stopped
    // it.
    for (std::size_t rest = i; rest < deferred.size(); ++rest) {
        if (!stopped) failed.push_back(deferred[rest].GroupRow->Name());
        deferred[rest].Table->TakeCreatedRowObject(deferred[rest].GroupRow, nullptr);
    }
    if (failed.empty()) return !stopped;
    // The text is built before the vectors are moved into the exception, because it needs the size
    // of `written`.
    const std::string message = Format("Созданы %d строк таблиц из %d: на создание остальных сервер не ответил",
                                       static_cast<int>(written.size()), static_cast<int>(deferred.size()));
    throw EQsPartialWrite(message, std::move(written), std::move(failed));
}

void TTableManager::DiscardDeferredRows() {
    for (TDeferredRow& row : EndDeferral()) row.Table->TakeCreatedRowObject(row.GroupRow, nullptr);
}

void TTableManager::Load() {
    auto trace = Log::TraceMethod("TTableManager.Load");
    // The old tables go before the flow is checked, so a variant without an object leaves the
    // manager empty as well as raising the exception.
    Clear();
    TQsObject* flow = Flow();
    if (!flow) throw Exception("The TK variant has no object");
    TQsObjCollectionObjects* items = flow->GetObjectsCollection(ModelAttGuid("assignOIAEElementsToWasteStream"));
    const std::string unmountAtt = ModelAttGuid("unmountElements");
    const std::string sectionAtt = ModelAttGuid("elementTableSectionOIAE");
    const std::string wasteAtt = ModelAttGuid("wasteStream");
    if (items) {
        for (TQsObject* listed : *items) {
            TQsObject* item = Ostrand().GetQsObject(listed->guidText());
            if (!item) continue;
            std::string key;
            // The unmounted mark is tested first and wins over the section: such an element goes
            // to "Unmounted" even if it has one. An element with neither is left out of the
            // tables, and its waste flow is not counted.
            if (IsModelObject(item->GetQsObjectLink(unmountAtt), "oVEHandbookYes")) {
                key = "Unmounted";
            } else if (TQsObject* section = item->GetQsObjectLink(sectionAtt)) {
                key = section->guidText();
            } else {
                continue;
            }
            FTableSections[key].push_back(item);
            UseWasteFlow(QsVariantToText(item->GetValue(wasteAtt)));
        }
    }
    // Indexing creates the entry, so the section exists even when no element is unmounted.
    FTableSections["Unmounted"];
    Build();
}

// Rebuilds the tables from FTableSections without reading the variant's element list again.
void TTableManager::Build() {
    auto trace = Log::TraceMethod("TTableManager.Build");
    FFlowTables.clear();
    std::vector<TQsObject*> rows;
    for (const auto& [key, section] : FTableSections)
        for (TQsObject* row : section)
            if (!FHeldRows.count(row)) rows.push_back(row);
    FHeldRows.clear();
    ReadRowElements(rows);
    auto selected = std::make_unique<TSelectedFlowTable>(this, "Selected");
    // The table stands first in FFlowTables but is built last, when the others are in place. The
    // plain pointer stays valid because moving the unique_ptr does not move the table.
    TFlowTable* selectedTable = selected.get();
    FFlowTables.push_back(std::move(selected));
    auto add = [this](const std::string& key) {
        auto table = std::make_unique<TFlowTable>(this, key);
        table->Build();
        FFlowTables.push_back(std::move(table));
    };
    // Tables follow the order of Sections(), not that of the map keys, and a section without
    // elements gets none. "Unmounted" comes after them and is present even when empty.
    for (TQsObject* section : Sections())
        if (FTableSections.count(section->guidText())) add(section->guidText());
    add("Unmounted");
    selectedTable->Build();
}

TFlowTable* TTableManager::GetFlowTable(const std::string& AClassID, bool bCreate) {
    for (const auto& table : FFlowTables)
        if (table->ClassID() == AClassID) return table.get();
    if (!bCreate) return nullptr;
    // A table made here is empty: Build is left to the caller.
    FFlowTables.push_back(std::make_unique<TFlowTable>(this, AClassID));
    return FFlowTables.back().get();
}

// Flows are compared by pointer, so a null WasteFlow collects the rows of groups that have no
// flow.
std::vector<TQsObject*> TTableManager::ObjectsByWasteFlow(TQsObject* WasteFlow) const {
    std::vector<TQsObject*> result;
    for (const auto& table : FFlowTables) {
        // The selected table is skipped so that a row shown there too is not returned twice.
        if (table->ClassID() == "Selected") continue;
        for (const auto& groupRow : table->GroupRows())
            if (groupRow->WasteFlow() == WasteFlow)
                for (TFlowRow* row : groupRow->Rows()) result.push_back(row->Obj());
    }
    return result;
}

// Counts uses per flow id: after two uses and one UnuseWasteFlow the id remains with 1, and the
// next UnuseWasteFlow removes it. An empty id means no flow and is not counted.
void TTableManager::UseWasteFlow(const std::string& WasteFlowID) {
    auto trace = Log::TraceMethod("TTableManager.UseWasteFlow");
    if (WasteFlowID.empty()) return;
    ++FUsedWasteFlows[WasteFlowID];
}

void TTableManager::UnuseWasteFlow(const std::string& WasteFlowID) {
    auto trace = Log::TraceMethod("TTableManager.UnuseWasteFlow");
    auto found = FUsedWasteFlows.find(WasteFlowID);
    if (found == FUsedWasteFlows.end()) return;
    if (--found->second <= 0) FUsedWasteFlows.erase(found);
}

void TTableManager::EndUpdateWasteFlows() {
    // An End without its Begin changes nothing: the counter never goes below 0, so the next
    // bracket still ends in its summary.
    if (FWasteFlowsUpdateCount <= 0) {
        FWasteFlowsUpdateCount = 0;
        return;
    }
    // Brackets may nest: from 2 the first End goes to 1 and stays silent, the second reaches 0 and
    // asks for one summary.
    if (--FWasteFlowsUpdateCount == 0) RequestSummary();
}

void TTableManager::RequestSummary() {
    // Inside an open bracket the request is dropped, as the closing End makes it anyway.
    if (FWasteFlowsUpdateCount == 0 && FOwner) FOwner->UpdateSummary();
}

// A false from the callback ends the whole walk, not just the current table. The callback must not
// add or remove tables, since the loops run over the live list.
void TTableManager::EnumRows(const TEnumRowProcedure& AEnum) const {
    for (const auto& table : FFlowTables) {
        if (table->ClassID() == "Selected") continue;
        for (const auto& groupRow : table->GroupRows())
            for (TFlowRow* row : groupRow->Rows())
                if (!AEnum(table.get(), row)) return;
    }
}

// Tables are asked in order, and the first one that accepts the object ends the search.
void TTableManager::SelectObject(TQsObject* Obj) {
    for (IObjectTable* table : FObjectTables)
        if (table->SelectObject(Obj)) return;
}

void TTableManager::RebuildSelected() {
    if (TFlowTable* selected = GetFlowTable("Selected", false)) selected->Build();
}

// A batch of check changes: rows neither notify nor rebuild until it ends, also by an error.
class TTableManager::TCheckingBatch {
public:
    // FChecking is a flag and not a counter, so batches must not be nested: the inner one would
    // end the quiet period of the outer.
    explicit TCheckingBatch(TTableManager& manager) : fManager(manager) { fManager.FChecking = true; }
    ~TCheckingBatch() {
        fManager.FChecking = false;
        fManager.RebuildSelected();
    }

private:
    TTableManager& fManager;
};

void TTableManager::SelectObjects(const std::vector<TQsObject*>& AObjs) {
    // Must be declared before the loop: its destructor rebuilds the selected table once, after the
    // last check.
    TCheckingBatch batch(*this);
    for (TQsObject* obj : AObjs)
        for (IObjectTable* table : FObjectTables)
            if (table->CheckObject(obj)) break;
}

void TTableManager::ClearSelected() {
    TCheckingBatch batch(*this);
    EnumRows([](TFlowTable*, TFlowRow* row) {
        row->SetChecked(false);
        return true;
    });
}

// The row whose object was created later is removed, so the older one stays; with equal dates
// ARow2 goes.
void TTableManager::PutInOrderDuplicates(TFlowRow* ARow1, TFlowRow* ARow2) {
    TFlowRow* removed = ARow1->Obj()->CreateDate() > ARow2->Obj()->CreateDate() ? ARow1 : ARow2;
    removed->Owner()->RemoveRow(removed);
}

// Null when nothing is registered under the name. The lookup respects case, unlike the guid-keyed
// maps.
TCalculatedColumn* TTableManager::GetCalculatedColumn(const std::string& AAttr) {
    auto& calculated = Defs().Calculated;
    auto found = calculated.find(AAttr);
    return found == calculated.end() ? nullptr : found->second.get();
}

void TTableManager::RegisterCalculated(const std::string& AAttr, std::unique_ptr<TCalculatedColumn> ACol) {
    // Registering a name again destroys the earlier column, so pointers got from
    // GetCalculatedColumn for it must no longer be used.
    Defs().Calculated[AAttr] = std::move(ACol);
}

// Filled at the first call and again after a Drop, because the keys are attribute guids taken from
// the model.
const std::map<std::string, int32_t, TQsCaseInsensitiveLess>& TTableManager::SummaryColumns() {
    TTableDefinitions& defs = Defs();
    if (!defs.SummaryLoaded) {
        defs.Summary.clear();
        // "Масса суммарная" is the group's total too, not its first element's mass.
        for (const char* key : {"anSquare", "anVolume", "anMass"}) defs.Summary.emplace(ModelAttGuid(key), 0);
        defs.SummaryLoaded = true;
    }
    return defs.Summary;
}

// This is the shared map itself: a change made through it is seen by every manager.
std::map<std::string, TVisibleCols, TQsCaseInsensitiveLess>& TTableManager::ColumnLists() { return Defs().Columns; }

const std::vector<TQsObject*>& TTableManager::Sections() { return Defs().Sections; }

TFlowGroupClass TTableManager::GroupClassOf(const std::string& ASectionGuid) {
    auto& classes = Defs().GroupClasses;
    auto found = classes.find(ASectionGuid);
    return found == classes.end() ? TFlowCustomGroup::ClassOf<TFlowGroup>() : found->second;
}

// One call per process is enough, since registered columns survive a disconnection; until then
// GetCalculatedColumn returns null for these names.
void RegisterTableCalculatedColumns() {
    TTableManager::RegisterCalculated("DuctSize", std::make_unique<TCalculatedColumn>("Диаметр, мм/ШxВ, мм", DuctSize));
    TTableManager::RegisterCalculated("LengthSummary",
                                      std::make_unique<TCalculatedColumn>("Длина суммарная, м", LengthSummary));
    TTableManager::RegisterCalculated("UnitWeight", std::make_unique<TCalculatedColumn>("Масса 1 ед., кг", UnitWeight));
}

std::string NamesText(const TQsObjList& AList, const std::string& Separator, bool Quoted) {
    std::string text;
    // A flag is used instead of testing the text for emptiness, because the first name may be
    // empty and the separator must still follow it.
    bool first = true;
    for (TQsObject* obj : AList) {
        if (!first) text += Separator;
        first = false;
        text += Quoted ? "\"" + obj->name() + "\"" : obj->name();
    }
    return text;
}

}  // namespace cvp
