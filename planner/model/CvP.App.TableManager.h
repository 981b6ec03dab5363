#pragma once
// `TTableManager`: the element tables of one TK variant — which dismantled elements of the room go
// to which waste flow, one table per table section (children of the object "OIAETables") that has
// row objects, plus "Unmounted" and "Selected" (the rows the user checked). The assignment lives on
// the server as row objects of the TK variant (collection `assignOIAEElementsToWasteStream`).
//
// Shared by every manager of the process: the table sections, the column lists of "guids.ini"
// (program folder), the calculated columns, the group kind of each section and the summary
// columns. The sections and group kinds refer to server objects and are read again after each
// connection; the column lists and calculated columns live for the process.
// UI thread only.
#include "infosystem/QsVariant.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/FlowTable.h"
#include "infosystem/QsText.h"

#include <cstdint>
#include <functional>
#include <set>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TQsObject;
class TQsObjList;

// An element table of the GUI that the manager drives.
class IObjectTable {
public:
    virtual ~IObjectTable() = default;
    // True when the table had a row for the object and focused it.
    virtual bool SelectObject(TQsObject* Obj) = 0;
    // True when the table had a row for the object and checked it.
    virtual bool CheckObject(TQsObject* Obj) = 0;
};

// Sent on the bus when the user unchecks one row by hand.
struct TMBFlowRowUnchecked {
    TFlowRow* Row = nullptr;
};

using TNameValues = std::map<std::string, std::string, TQsCaseInsensitiveLess>;

// One column of an element table: what it shows (attribute GUID or name, or a calculated column's
// key), its caption and number format.
class TVisibleCol {
public:
    struct TColumnSettings {
        std::string Caption;
        std::string Format;
    };
    // The identifier is the name's value in `ANames` when that is not empty, else the name.
    TVisibleCol(const std::string& AName, const TNameValues* ANames);
    // The predefined captions and formats by column name (letter case counts).
    static const std::map<std::string, TColumnSettings>& Settings();

    std::string guid;
    std::string Caption;
    std::string Format;
};

class TVisibleCols : public std::vector<std::unique_ptr<TVisibleCol>> {
public:
    // Appends one column per item of the comma-separated list, each taken as it stands.
    void Load(const std::string& AColumns);
};

using TCalculateFunction = std::function<TQsVariant(TQsObject*)>;

class TCalculatedColumn {
public:
    TCalculatedColumn(std::string ACaption, TCalculateFunction AFunc)
        : FCaption(std::move(ACaption)), FFunc(std::move(AFunc)) {}
    const std::string& Caption() const { return FCaption; }
    TQsVariant Value(TQsObject* AObj) const { return FFunc(AObj); }

private:
    std::string FCaption;
    TCalculateFunction FFunc;
};

// Called for each row; false stops the enumeration.
using TEnumRowProcedure = std::function<bool(TFlowTable*, TFlowRow*)>;

class TTableManager {
public:
    explicit TTableManager(TCvPTKFlow* AOwner);
    ~TTableManager();
    TTableManager(const TTableManager&) = delete;
    TTableManager& operator=(const TTableManager&) = delete;

    // Reads the row objects from the server and builds every table.
    void Load();
    // Forgets the registered tables and the sections and frees every table (use counts stay).
    void Clear();

    TCvPTKFlow* Owner() const { return FOwner; }
    TQsObject* Flow() const;
    const std::string& DefaultCols() const { return FDefaultCols; }
    // Table key -> the row objects of that table, in the order of the TK variant's collection.
    const std::map<std::string, std::vector<TQsObject*>, TQsCaseInsensitiveLess>& TableSections() const {
        return FTableSections;
    }
    // Waste-flow GUID -> number of group rows that use it.
    const std::map<std::string, int32_t, TQsCaseInsensitiveLess>& UsedWasteFlows() const { return FUsedWasteFlows; }
    bool Checking() const { return FChecking; }
    // The tables in the order they were added ("Selected" first after a load).
    const std::vector<std::unique_ptr<TFlowTable>>& FlowTables() const { return FFlowTables; }

    // The table of a key; a new empty table when missing and `bCreate`, else null.
    TFlowTable* GetFlowTable(const std::string& AClassID, bool bCreate);
    // The elements of every row whose group row has this waste flow (all tables but "Selected").
    std::vector<TQsObject*> ObjectsByWasteFlow(TQsObject* WasteFlow) const;
    void UseWasteFlow(const std::string& WasteFlowID);
    void UnuseWasteFlow(const std::string& WasteFlowID);
    // A batch of waste-flow changes ends in one summary update of the TK variant.
    void BeginUpdateWasteFlows() { ++FWasteFlowsUpdateCount; }
    void EndUpdateWasteFlows();
    // The TK variant's summary update, outside a waste-flow batch only.
    void RequestSummary();
    // From now on a new group row gets a local row object, created on the server by
    // CommitDeferredRows with the others.
    void DeferRowCreation() { FDeferRows = true; }
    bool DefersRows() const { return FDeferRows; }
    void KeepDeferredRow(TFlowTable* ATable, TFlowGroupRow* AGroupRow, std::unique_ptr<TQsObject> ARowObject);
    // Creates the deferred row objects on the server in the order they were made (the TK
    // variant's rows keep the tables' order), puts each in its group row, calls ACreated with
    // the group row right after, and ends the deferral. The group rows whose object was not
    // created leave their tables; their names are in the `EQsPartialWrite` that follows.
    // Before each creation but the first, AGoOn (when given) says whether to go on: false leaves
    // the rest uncreated (their group rows leave the tables) and the result is false.
    bool CommitDeferredRows(const std::function<void(TFlowGroupRow*)>& ACreated = {},
                            const std::function<bool()>& AGoOn = {});
    // Ends the deferral creating nothing: the group rows made meanwhile leave their tables.
    void DiscardDeferredRows();
    // Row objects whose elements the client holds as the server does (it created them and had
    // every link it sent acknowledged): the next build takes their elements as held, unread.
    void NoteRowsHeld(const std::vector<TQsObject*>& ARows) { FHeldRows.insert(ARows.begin(), ARows.end()); }
    // Every row of every table but "Selected"; stops when the callback returns false.
    void EnumRows(const TEnumRowProcedure& AEnum) const;

    void RegisterObjectTable(IObjectTable* ATable) { FObjectTables.push_back(ATable); }
    void ClearObjectTables() { FObjectTables.clear(); }
    void SelectObject(TQsObject* Obj);
    void SelectObjects(const std::vector<TQsObject*>& AObjs);
    void ClearSelected();
    // Removes the later-created of two rows that hold the same element.
    void PutInOrderDuplicates(TFlowRow* ARow1, TFlowRow* ARow2);
    // Rebuilds the table "Selected".
    void RebuildSelected();

    static TCalculatedColumn* GetCalculatedColumn(const std::string& AAttr);
    static void RegisterCalculated(const std::string& AAttr, std::unique_ptr<TCalculatedColumn> ACol);
    // Attribute GUID -> 0: the columns whose totals the table builder shows.
    static const std::map<std::string, int32_t, TQsCaseInsensitiveLess>& SummaryColumns();
    // Column lists by table class ID; the table builder adds lists at run time.
    static std::map<std::string, TVisibleCols, TQsCaseInsensitiveLess>& ColumnLists();
    // The table sections of the process (children of "OIAETables").
    static const std::vector<TQsObject*>& Sections();
    // The group kind of a table section (`TFlowGroup` for a section without one).
    static TFlowGroupClass GroupClassOf(const std::string& ASectionGuid);

private:
    class TCheckingBatch;
    void Build();

    TCvPTKFlow* FOwner;
    std::map<std::string, std::vector<TQsObject*>, TQsCaseInsensitiveLess> FTableSections;
    std::vector<IObjectTable*> FObjectTables;
    std::map<std::string, int32_t, TQsCaseInsensitiveLess> FUsedWasteFlows;
    bool FChecking = false;
    int32_t FWasteFlowsUpdateCount = 0;
    std::vector<std::unique_ptr<TFlowTable>> FFlowTables;
    std::string FDefaultCols;
    struct TDeferredRow {
        TFlowTable* Table;
        TFlowGroupRow* GroupRow;
        std::unique_ptr<TQsObject> RowObject;  // local until created
    };
    bool FDeferRows = false;
    std::vector<TDeferredRow> FDeferredRows;
    // Ends the deferral, handing over the rows kept meanwhile.
    std::vector<TDeferredRow> EndDeferral();
    std::set<TQsObject*> FHeldRows;  // until the next build
};

// The names of the list's objects in list order, each in double quotes when `Quoted`, with the
// separator between two names.
std::string NamesText(const TQsObjList& AList, const std::string& Separator, bool Quoted);

// Registers the calculated columns "DuctSize", "LengthSummary" and "UnitWeight" (idempotent).
void RegisterTableCalculatedColumns();

}  // namespace cvp
