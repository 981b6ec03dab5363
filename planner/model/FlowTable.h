#pragma once
// The element tables of a TK variant, owned by its table manager (CvP.App.TableManager.h).
// A table (`TFlowTable`) holds group rows; a group row (`TFlowGroupRow`) stands for one row object
// on the server (a set of elements assigned to one waste flow) and holds one row (`TFlowRow`) per
// element of the set. Like elements are recognised by a group (`TFlowCustomGroup` and its kinds):
// the element's name and the values of a few key attributes chosen per table section.
// Moving rows between waste flows or into the table "Unmounted" creates and removes row objects
// on the server as it goes. UI thread only.
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace cvp {

class TQsObject;
class TQsObjCollectionLinks;
class TTableManager;
class TFlowTable;
class TFlowGroupRow;
class TFlowRow;

// The elements a row object holds (its `elementsOrFragmentsOIAE` links, read afresh).
TQsObjCollectionLinks* RowElements(TQsObject* ARowObject);
// The same as the client holds them: read only when they were never read.
TQsObjCollectionLinks* RowElementsAsHeld(TQsObject* ARowObject);
// Reads the elements of all the row objects afresh, concurrently.
void ReadRowElements(const std::vector<TQsObject*>& ARowObjects);
// An attribute's value as text: a link gives the linked object's GUID, no value the empty text.
std::string AttValueText(TQsObject* AObj, const std::string& AttGuid);
// The comment of an element or a row object (`projectSolutionComment`), and whether its class has one.
std::string ObjectComment(TQsObject* AObj);
bool HasCommentAttribute(TQsObject* AObj);
// Stores the comment on the object at the server (raises without the attribute).
void SetObjectComment(TQsObject* AObj, const std::string& value);

// ---- groups ----------------------------------------------------------------------------------------

class TFlowCustomGroup;
// Makes a group of one kind from a sample element.
using TFlowGroupClass = std::unique_ptr<TFlowCustomGroup> (*)(TQsObject* ASample);

class TFlowCustomGroup {
public:
    virtual ~TFlowCustomGroup() = default;

    // A group of kind T made from the sample: its name and the values of the key attributes the
    // kind accepts.
    template <class T>
    static std::unique_ptr<TFlowCustomGroup> Create(TQsObject* ASample) {
        std::unique_ptr<TFlowCustomGroup> group(new T());
        group->FMakeEmpty = [] { return std::unique_ptr<TFlowCustomGroup>(new T()); };
        group->Init(ASample);
        return group;
    }
    template <class T>
    static TFlowGroupClass ClassOf() {
        return &Create<T>;
    }
    // Same name and values, not unmounted (the caller sets it).
    std::unique_ptr<TFlowCustomGroup> CreateCopy() const;

    // The data-scheme keys of the attributes this kind offers, parents' first.
    virtual void OfferedAttributes(std::vector<std::string>& keys) const;
    // Whether the kind records the attribute (a GUID).
    virtual bool UseAttribute(const std::string& AttrGuid) const;
    // Same unmounted state, same name (letter case counts) and every recorded value equal
    // (Latin letters compared without regard to case, every other character exactly).
    bool MayContain(TQsObject* AObj, bool AUnmounted) const;
    // Same kind, same name and the same texts for this group's attributes (letter case counts).
    bool IsEqual(const TFlowCustomGroup* AGroup) const;

    const std::string& Name() const { return FName; }
    const std::map<std::string, std::string>& Values() const { return FValues; }
    bool Unmounted() const { return FUnmounted; }
    void SetUnmounted(bool value) { FUnmounted = value; }

protected:
    TFlowCustomGroup() = default;
    // True when the attribute is the attribute of one of the keys.
    static bool IsAttr(const std::string& AttrGuid, std::initializer_list<const char*> keys);

private:
    void Init(TQsObject* ASample);

    std::unique_ptr<TFlowCustomGroup> (*FMakeEmpty)() = nullptr;  // a group of the same kind
    std::map<std::string, std::string> FValues;                   // attribute GUID -> value as text
    bool FUnmounted = false;
    std::string FName;
};

class TFlowBaseGroup : public TFlowCustomGroup {};

class TFlowMetallGroup : public TFlowBaseGroup {
public:
    bool UseAttribute(const std::string& AttrGuid) const override;
};

class TFlowThermalIsolationGroup : public TFlowBaseGroup {
public:
    void OfferedAttributes(std::vector<std::string>& keys) const override;
    bool UseAttribute(const std::string& AttrGuid) const override;
};

class TFlowGroup : public TFlowCustomGroup {
public:
    void OfferedAttributes(std::vector<std::string>& keys) const override;
};

class TFlowNoWeightGroup : public TFlowGroup {
public:
    bool UseAttribute(const std::string& AttrGuid) const override;
};

class TFlowDuctGroup : public TFlowNoWeightGroup {
public:
    bool UseAttribute(const std::string& AttrGuid) const override;
};

class TFlowPipelineGroup : public TFlowNoWeightGroup {
public:
    void OfferedAttributes(std::vector<std::string>& keys) const override;
    bool UseAttribute(const std::string& AttrGuid) const override;
};

class TFlowCableGroup : public TFlowNoWeightGroup {
public:
    void OfferedAttributes(std::vector<std::string>& keys) const override;
    bool UseAttribute(const std::string& AttrGuid) const override;
};

class TFlowArmatureGroup : public TFlowGroup {
public:
    void OfferedAttributes(std::vector<std::string>& keys) const override;
    bool UseAttribute(const std::string& AttrGuid) const override;
};

class TFlowElementsVentilationGroup : public TFlowArmatureGroup {
public:
    bool UseAttribute(const std::string& AttrGuid) const override;
};

class TFlowInstrumentationGroup : public TFlowGroup {
public:
    bool UseAttribute(const std::string& AttrGuid) const override;
};

// ---- rows ------------------------------------------------------------------------------------------

class TCustomFlowRow {
public:
    TCustomFlowRow(TFlowTable* AOwner, TQsObject* AObj) : FObj(AObj), FOwner(AOwner) {}
    virtual ~TCustomFlowRow() = default;
    TCustomFlowRow(const TCustomFlowRow&) = delete;
    TCustomFlowRow& operator=(const TCustomFlowRow&) = delete;

    // The row object for a group row, the element for a row.
    TQsObject* Obj() const { return FObj; }
    // The table the row was made in; it stays when the row moves to another table.
    TFlowTable* Owner() const { return FOwner; }
    TQsObject* WasteFlow() const { return GetWasteFlow(); }
    bool Unmounted() const { return ReadUnmounted(); }

    virtual void SetWasteFlow(TQsObject* Value) = 0;
    virtual bool ReadUnmounted() const = 0;
    virtual void SetUnmounted(bool Value) = 0;
    virtual TQsObject* GetWasteFlow() const = 0;

protected:
    TQsObject* FObj;
    TFlowTable* FOwner;
};

class TFlowGroupRow : public TCustomFlowRow {
public:
    // `OwnsRows` false makes a mirror of the table "Selected", whose rows belong to other group rows.
    TFlowGroupRow(TFlowTable* AOwner, TQsObject* AObj, TFlowCustomGroup* AGroup, bool OwnsRows = true);
    ~TFlowGroupRow() override;

    TFlowCustomGroup* Group() const { return FGroup; }
    const std::vector<TFlowRow*>& Rows() const { return FRows; }
    const std::string& Name() const;
    // The comment the group shows: its row object's own when that has the comment attribute,
    // else the first element's that is not empty.
    std::string Comment() const;
    // Stores the comment on the row object when it has the comment attribute, else on every
    // element of the group; raises as `TFlowRow::SetComment` does.
    void SetComment(const std::string& value);

    void SetWasteFlow(TQsObject* Value) override;
    bool ReadUnmounted() const override;
    void SetUnmounted(bool Value) override;
    TQsObject* GetWasteFlow() const override;

private:
    friend class TFlowTable;
    friend class TSelectedFlowTable;
    TFlowRow* AppendRow(std::unique_ptr<TFlowRow> row);
    void AppendMirror(TFlowRow* row) { FRows.push_back(row); }
    // Takes the row out of the list; the caller gets its ownership (null for a mirror).
    std::unique_ptr<TFlowRow> TakeRow(TFlowRow* row);

    TFlowCustomGroup* FGroup;  // belongs to the table's groups
    bool FOwnsRows;
    std::vector<TFlowRow*> FRows;
    std::vector<std::unique_ptr<TFlowRow>> FOwned;
};

class TFlowRow : public TCustomFlowRow {
public:
    TFlowRow(TFlowGroupRow* AGroup, TQsObject* AObj);

    TFlowGroupRow* Parent() const { return FGroup; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    // The element's comment (`projectSolutionComment`, the tables' comment column).
    std::string Comment() const;
    // Stores the comment on the element's object at the server; raises when the element's class
    // has no comment attribute or the server refuses the change.
    void SetComment(const std::string& value);

    void SetWasteFlow(TQsObject* Value) override;
    bool ReadUnmounted() const override;
    void SetUnmounted(bool Value) override;
    TQsObject* GetWasteFlow() const override;

private:
    friend class TFlowGroupRow;
    friend class TFlowTable;
    TFlowGroupRow* FGroup;
    bool FChecked = false;
};

// ---- tables ----------------------------------------------------------------------------------------

class TFlowTable {
public:
    TFlowTable(TTableManager* AOwner, std::string AClassID);
    virtual ~TFlowTable();
    TFlowTable(const TFlowTable&) = delete;
    TFlowTable& operator=(const TFlowTable&) = delete;

    const std::string& ClassID() const { return FClassID; }
    TTableManager* Owner() const { return FOwner; }
    const std::vector<std::unique_ptr<TFlowGroupRow>>& GroupRows() const { return FGroupRows; }
    const std::vector<std::unique_ptr<TFlowCustomGroup>>& Groups() const { return FGroups; }

    // Fills the table from the manager's row objects of its section.
    virtual void Build();
    // The first group that may hold the element, or a new one of the section's kind.
    TFlowCustomGroup* FindGroup(TQsObject* AObj, bool AUnmounted);
    // The group row for a waste flow (null for none) and group: found, or made (with a new row
    // object on the server) when `bCreate`; null otherwise.
    TFlowGroupRow* RowByWasteFlow(TQsObject* AWasteFlow, TFlowCustomGroup* AGroup, bool bCreate, bool bUnmounted,
                                  TQsObject* OIAEObj);
    // Moves one element's row to the group row of the waste flow (or to "Unmounted").
    void MoveRow(TFlowRow* Row, TQsObject* AWasteFlow, bool bUnmounted);
    // Removes one element's row, on the server too.
    void RemoveRow(TFlowRow* Row);
    // A deferred group row gets its row object as created on the server; without one (its
    // creation failed) it leaves the table and its waste flow is counted down.
    void TakeCreatedRowObject(TFlowGroupRow* AGroupRow, TQsObject* ACreated);

protected:
    friend class TFlowGroupRow;
    void AddGroupRow(TQsObject* ARowObject);
    // The group for rows of AGroup's kind and values in that unmounted state: AGroup itself when
    // its state is that, else an equal group of the table in that state, else a new copy.
    TFlowCustomGroup* GroupFor(TFlowCustomGroup* AGroup, bool AUnmounted);
    // The group row's row object leaves the TK variant on the server.
    void RemoveRowObject(TFlowGroupRow* AGroupRow);
    // Drops a group row left without rows: its row object leaves the TK variant, its waste flow
    // is counted down.
    void DropEmptyGroupRow(TFlowGroupRow* AGroupRow);
    std::unique_ptr<TFlowGroupRow> TakeGroupRow(TFlowGroupRow* AGroupRow);
    // Appends to the lists and their indexes.
    TFlowGroupRow* AppendGroupRow(std::unique_ptr<TFlowGroupRow> AGroupRow);
    TFlowCustomGroup* AppendGroup(std::unique_ptr<TFlowCustomGroup> AGroup);
    void ClearGroupRows();

    TTableManager* FOwner;
    std::string FClassID;
    std::vector<std::unique_ptr<TFlowGroupRow>> FGroupRows;
    std::vector<std::unique_ptr<TFlowCustomGroup>> FGroups;

private:
    // Groups and group rows by group name, each in list order: only a group of the element's name
    // may hold it, and a group equals only one of its own name (a group row keeps its group's name).
    std::unordered_map<std::string, std::vector<TFlowCustomGroup*>> FGroupsByName;
    std::unordered_map<std::string, std::vector<TFlowGroupRow*>> FGroupRowsByName;
};

// Mirrors the checked rows of every other table, one mirror group row per group row.
class TSelectedFlowTable : public TFlowTable {
public:
    using TFlowTable::TFlowTable;
    void Build() override;
};

}  // namespace cvp
