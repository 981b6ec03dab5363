/*
 * Sorts the elements of row objects into group rows and keeps tables, waste flow counts and server
 * objects in step as rows change. Building runs from Build through AddGroupRow to FindGroup, which
 * reuses a fitting group or makes one. A change on a single row goes through MoveRow, which gets
 * its target from RowByWasteFlow and drops an emptied source; a change on a group row edits its
 * row object in place or merges it into another. Rows, group rows and groups refer to each other
 * by raw pointer, so the order of unlinking and freeing matters.
 */
#include "planner/model/FlowTable.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/CvP.App.TavFlowAPI.h"
#include "infosystem/uAdditionalGenerics.h"

#include <algorithm>

namespace cvp {
namespace {

const char* const kCannotClearUnmounted = "Не могу снять флаг Недемонтируемые";

// Latin letters a to z compared without regard to case, every other byte exactly.
bool SameTextLatin(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Lowering single bytes cannot harm UTF-8 text, as every byte of a multi-byte character
        // lies above 'Z'. "DN50" equals "dn50", while a Cyrillic capital and its small letter stay
        // different.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The state is read from the row object, so one answer holds for the whole set of elements under
// it.
bool RowObjectUnmounted(TQsObject* rowObject) {
    return IsModelObject(rowObject->GetQsObjectLink(ModelAttGuid("unmountElements")), "oVEHandbookYes");
}

template <class T>
std::unique_ptr<T> TakeOut(std::vector<std::unique_ptr<T>>& list, T* item) {
    auto it = std::find_if(list.begin(), list.end(), [item](const auto& p) { return p.get() == item; });
    if (it == list.end()) return nullptr;
    // The pointer is moved out before the erase, which then destroys an empty slot and not the
    // item the caller is to receive.
    std::unique_ptr<T> taken = std::move(*it);
    list.erase(it);
    return taken;
}

}  // namespace

TQsObjCollectionLinks* RowElements(TQsObject* ARowObject) {
    return ARowObject->GetLinksCollection(ModelAttGuid("elementsOrFragmentsOIAE"));
}

TQsObjCollectionLinks* RowElementsAsHeld(TQsObject* ARowObject) {
    return ARowObject->GetLinksCollectionLoaded(ModelAttGuid("elementsOrFragmentsOIAE"));
}

void ReadRowElements(const std::vector<TQsObject*>& ARowObjects) {
    TQsObject::RefreshLinksCollections(ARowObjects, ModelAttGuid("elementsOrFragmentsOIAE"));
}

std::string AttValueText(TQsObject* AObj, const std::string& AttGuid) {
    return QsVariantToText(AObj->GetValue(AttGuid));
}

std::string ObjectComment(TQsObject* AObj) {
    return AObj && HasCommentAttribute(AObj) ? AttValueText(AObj, ModelAttGuid("projectSolutionComment"))
                                             : std::string();
}

bool HasCommentAttribute(TQsObject* AObj) { return AObj && AObj->GetAtt(ModelAttGuid("projectSolutionComment")); }

// A null object ends in the exception as well, with an empty name in its text. An empty comment is
// sent as an empty variant, not as an empty string.
void SetObjectComment(TQsObject* AObj, const std::string& value) {
    auto trace = Log::TraceMethod("TFlowRow.SetComment");
    if (!HasCommentAttribute(AObj))
        throw Exception("У объекта \"" + (AObj ? AObj->name() : std::string()) + "\" нет атрибута комментария");
    // The client sends the change at once; a refusal of the server raises here.
    AObj->SetValue(ModelAttGuid("projectSolutionComment"), value.empty() ? TQsVariant() : TQsVariant(value));
}

// ---- groups ----------------------------------------------------------------------------------------

bool TFlowCustomGroup::IsAttr(const std::string& AttrGuid, std::initializer_list<const char*> keys) {
    // Both sides are GUIDs here, so a kind can list its exclusions by scheme key although
    // UseAttribute is given a GUID.
    for (const char* key : keys)
        if (utf8::SameText(AttrGuid, ModelAttGuid(key))) return true;
    return false;
}

// The attributes of a kind come in two steps: OfferedAttributes adds keys down the class chain,
// then UseAttribute strikes out those the kind does not compare. Overrides call their parent, so
// an exclusion made by a parent holds for its children too.
void TFlowCustomGroup::OfferedAttributes(std::vector<std::string>& keys) const {
    keys.insert(keys.end(), {"elementTableSectionOIAE", "Unmounted", "anMaterial", "engineerSystem"});
}

bool TFlowCustomGroup::UseAttribute(const std::string&) const { return true; }

// Create calls this after construction, because the virtual calls must reach the overrides of the
// final kind; from the base constructor they would stop at this class. The values are a snapshot
// of the sample and do not follow later changes of the element.
void TFlowCustomGroup::Init(TQsObject* ASample) {
    FName = ASample->name();
    std::vector<std::string> keys;
    OfferedAttributes(keys);
    for (const std::string& key : keys) {
        std::string att = ModelAttGuid(key);
        if (UseAttribute(att)) FValues[att] = AttValueText(ASample, att);
    }
}

std::unique_ptr<TFlowCustomGroup> TFlowCustomGroup::CreateCopy() const {
    std::unique_ptr<TFlowCustomGroup> copy = FMakeEmpty();
    copy->FName = FName;
    copy->FValues = FValues;
    copy->FUnmounted = false;
    return copy;
}

// An attribute the kind does not record cannot split a group: two elements of a TFlowPipelineGroup
// with anLength 3 and 5 share one if the rest agrees.
bool TFlowCustomGroup::MayContain(TQsObject* AObj, bool AUnmounted) const {
    if (FUnmounted != AUnmounted || AObj->name() != FName) return false;
    for (const auto& [att, text] : FValues)
        if (!SameTextLatin(AttValueText(AObj, att), text)) return false;
    return true;
}

// The unmounted state is not compared, so a mounted group equals its unmounted counterpart;
// GroupFor and RowByWasteFlow test the state themselves. Walking this group's attributes is
// enough, because groups of one kind record the same set.
bool TFlowCustomGroup::IsEqual(const TFlowCustomGroup* AGroup) const {
    if (AGroup == this) return true;
    if (!AGroup || typeid(*AGroup) != typeid(*this) || AGroup->FName != FName) return false;
    for (const auto& [att, text] : FValues) {
        auto other = AGroup->FValues.find(att);
        if (other == AGroup->FValues.end() || other->second != text) return false;
    }
    return true;
}

// Leaves three keys: elementTableSectionOIAE, Unmounted and anMaterial.
bool TFlowMetallGroup::UseAttribute(const std::string& a) const {
    return !IsAttr(a, {"engineerSystem"}) && TFlowBaseGroup::UseAttribute(a);
}

void TFlowThermalIsolationGroup::OfferedAttributes(std::vector<std::string>& keys) const {
    TFlowBaseGroup::OfferedAttributes(keys);
    keys.push_back("anThickness");
}
// Four keys remain: the three that TFlowMetallGroup records, and anThickness.
bool TFlowThermalIsolationGroup::UseAttribute(const std::string& a) const {
    return !IsAttr(a, {"engineerSystem"}) && TFlowBaseGroup::UseAttribute(a);
}

// Four inherited keys and these seven make eleven. This class strikes out none of them; its child
// kinds do.
void TFlowGroup::OfferedAttributes(std::vector<std::string>& keys) const {
    TFlowCustomGroup::OfferedAttributes(keys);
    keys.insert(keys.end(), {"anDiameterOuter", "TypeOfMedium", "anMass", "width", "height", "anLength",
                             "engineeringSupportSystemType"});
}

bool TFlowNoWeightGroup::UseAttribute(const std::string& a) const {
    return !IsAttr(a, {"anMass"}) && TFlowGroup::UseAttribute(a);
}

// Nine of the eleven keys remain. The parent refuses anMass already, so anLength is the one
// further loss.
bool TFlowDuctGroup::UseAttribute(const std::string& a) const {
    return !IsAttr(a, {"anMass", "anLength"}) && TFlowNoWeightGroup::UseAttribute(a);
}

void TFlowPipelineGroup::OfferedAttributes(std::vector<std::string>& keys) const {
    TFlowNoWeightGroup::OfferedAttributes(keys);
    keys.push_back("conditionalDiameter");
}
// Twelve keys are offered and three refused, which leaves nine. The diameter that tells elements
// apart is conditionalDiameter, not anDiameterOuter.
bool TFlowPipelineGroup::UseAttribute(const std::string& a) const {
    return !IsAttr(a, {"anMass", "anLength", "anDiameterOuter"}) && TFlowNoWeightGroup::UseAttribute(a);
}

void TFlowCableGroup::OfferedAttributes(std::vector<std::string>& keys) const {
    TFlowNoWeightGroup::OfferedAttributes(keys);
    keys.insert(keys.end(), {"cableMassMeter", "bundledCables", "averageCableDiameer"});
}
// Fourteen keys are offered and five refused. Elements that differ in anMaterial alone share a
// group, while a different cableMassMeter separates them.
bool TFlowCableGroup::UseAttribute(const std::string& a) const {
    return !IsAttr(a, {"anMass", "anLength", "anMaterial", "engineerSystem", "engineeringSupportSystemType"}) &&
           TFlowNoWeightGroup::UseAttribute(a);
}

void TFlowArmatureGroup::OfferedAttributes(std::vector<std::string>& keys) const {
    TFlowGroup::OfferedAttributes(keys);
    keys.push_back("conditionalDiameter");
}
// The parent is TFlowGroup and not TFlowNoWeightGroup, so anMass and anLength still count: like
// elements with masses 10 and 12 fall into two groups.
bool TFlowArmatureGroup::UseAttribute(const std::string& a) const {
    return !IsAttr(a, {"anDiameterOuter"}) && TFlowGroup::UseAttribute(a);
}

// Records the same keys as its parent, yet the typeid test in IsEqual keeps groups of the two
// kinds apart.
bool TFlowElementsVentilationGroup::UseAttribute(const std::string& a) const {
    return !IsAttr(a, {"anDiameterOuter"}) && TFlowArmatureGroup::UseAttribute(a);
}

// Ten keys remain with no diameter among them, as conditionalDiameter is not offered here either.
bool TFlowInstrumentationGroup::UseAttribute(const std::string& a) const {
    return !IsAttr(a, {"anDiameterOuter"}) && TFlowGroup::UseAttribute(a);
}

// ---- group rows ------------------------------------------------------------------------------------

TFlowGroupRow::TFlowGroupRow(TFlowTable* AOwner, TQsObject* AObj, TFlowCustomGroup* AGroup, bool OwnsRows)
    : TCustomFlowRow(AOwner, AObj), FGroup(AGroup), FOwnsRows(OwnsRows) {}

TFlowGroupRow::~TFlowGroupRow() = default;

const std::string& TFlowGroupRow::Name() const { return FGroup->Name(); }

TFlowRow* TFlowGroupRow::AppendRow(std::unique_ptr<TFlowRow> row) {
    TFlowRow* raw = row.get();
    // Waste flow and unmounted state are read through this back pointer, so a row appended here
    // takes on this group row's state at once.
    raw->FGroup = this;
    FRows.push_back(raw);
    // The group row has to own its rows for this call, or the row would be freed on return.
    // Mirrors are filled through AppendMirror instead.
    if (FOwnsRows) FOwned.push_back(std::move(row));
    return raw;
}

// The row still points to this group row as its parent until AppendRow of another one resets that,
// so the result should be appended elsewhere or freed.
std::unique_ptr<TFlowRow> TFlowGroupRow::TakeRow(TFlowRow* row) {
    FRows.erase(std::remove(FRows.begin(), FRows.end(), row), FRows.end());
    return TakeOut(FOwned, row);
}

std::string TFlowGroupRow::Comment() const {
    if (HasCommentAttribute(FObj)) return ObjectComment(FObj);
    for (const TFlowRow* row : FRows)
        if (std::string text = row->Comment(); !text.empty()) return text;
    return {};
}

void TFlowGroupRow::SetComment(const std::string& value) {
    if (HasCommentAttribute(FObj)) {
        SetObjectComment(FObj, value);
        return;
    }
    // An exception from one element ends the loop: those before it keep the new comment, those
    // after it the old one.
    for (TFlowRow* row : FRows) row->SetComment(value);
}

TQsObject* TFlowGroupRow::GetWasteFlow() const { return FObj->GetQsObjectLink(ModelAttGuid("wasteStream")); }

bool TFlowGroupRow::ReadUnmounted() const { return FGroup->Unmounted(); }

void TFlowGroupRow::SetUnmounted(bool Value) {
    if (!Value) throw Exception(kCannotClearUnmounted);
    FObj->SetQsObjectLink(ModelAttGuid("unmountElements"), ModelObject("oVEHandbookYes"));
    // The flow is counted down while the link can still be read; once it is cleared below,
    // GetWasteFlow no longer gives it.
    if (TQsObject* flow = GetWasteFlow()) FOwner->Owner()->UnuseWasteFlow(flow->guidText());
    FObj->SetQsObjectLink(ModelAttGuid("wasteStream"), nullptr);
    // Other group rows of the table may share the group: this one takes an unmounted group of
    // the same kind and values, so that they keep reading mounted.
    FGroup = FOwner->GroupFor(FGroup, true);
}

// Unmounted group rows are left as they are. If no like group row has the new waste flow, the link
// is changed and both counts are adjusted; otherwise this group row merges into that one. Example:
// with flow A here and flow B on a like group row, setting B counts A down once and leaves the
// count of B alone, as the surviving row object was counted before.
void TFlowGroupRow::SetWasteFlow(TQsObject* Value) {
    auto trace = Log::TraceMethod("TFlowGroupRow.SetWasteFlow");
    TQsObject* current = GetWasteFlow();
    if (FGroup->Unmounted() || current == Value) return;
    TTableManager* manager = FOwner->Owner();
    if (current) manager->UnuseWasteFlow(current->guidText());
    // With bCreate false this is a pure lookup: it gives null when nothing fits and makes no row
    // object.
    TFlowGroupRow* target = FOwner->RowByWasteFlow(Value, FGroup, false, false, nullptr);
    if (target && target != this) {
        // Merge: the elements go to the row object that has the waste flow already, on the
        // server as in the table, and this row object leaves the TK variant, so that the next
        // load shows the merge too.
        TQsObjCollectionLinks* from = RowElements(FObj);
        TQsObjCollectionLinks* to = RowElements(target->Obj());
        // Walks a copy, because TakeRow erases from FRows during the loop.
        for (TFlowRow* row : std::vector<TFlowRow*>(FRows)) {
            if (from) from->RemoveCollectionItem(row->Obj());
            if (to) to->AddItems(TITList<TQsObject*>::WithItem(row->Obj()), false);
            std::unique_ptr<TFlowRow> owned = TakeRow(row);
            if (owned) target->AppendRow(std::move(owned));
        }
        TFlowTable* table = FOwner;
        table->RemoveRowObject(this);
        if (manager->Owner()) manager->Owner()->UpdateSummary();
        // Callers must not use their pointer to this group row after a merge, so whoever sets a
        // waste flow should look the row up again.
        std::unique_ptr<TFlowGroupRow> self = table->TakeGroupRow(this);
        return;  // `self` frees this group row
    }
    FObj->SetQsObjectLink(ModelAttGuid("wasteStream"), Value);
    if (Value) manager->UseWasteFlow(Value->guidText());
    if (manager->Owner()) manager->Owner()->UpdateSummary();
}

// ---- rows ------------------------------------------------------------------------------------------

TFlowRow::TFlowRow(TFlowGroupRow* AGroup, TQsObject* AObj) : TCustomFlowRow(AGroup->Owner(), AObj), FGroup(AGroup) {}

TQsObject* TFlowRow::GetWasteFlow() const { return FGroup->GetWasteFlow(); }

bool TFlowRow::ReadUnmounted() const { return FGroup->ReadUnmounted(); }

std::string TFlowRow::Comment() const { return ObjectComment(FObj); }

void TFlowRow::SetComment(const std::string& value) { SetObjectComment(FObj, value); }

// FOwner is the table the row was made in, so a row moved from there to "Unmounted" returns to
// that table when it is given a waste flow.
void TFlowRow::SetWasteFlow(TQsObject* Value) {
    auto trace = Log::TraceMethod("TFlowRow.SetWasteFlow");
    FOwner->MoveRow(this, Value, false);
}

// The row goes to an unmounted group row without a waste flow. Clearing the state is refused here;
// SetWasteFlow is the way back.
void TFlowRow::SetUnmounted(bool Value) {
    auto trace = Log::TraceMethod("TFlowRow.SetUnmounted");
    if (!Value) throw Exception(kCannotClearUnmounted);
    FOwner->MoveRow(this, nullptr, true);
}

// While the manager reports Checking(), the flag changes but no message is sent and the mirrors
// are not rebuilt.
void TFlowRow::SetChecked(bool value) {
    if (FChecked == value) return;
    FChecked = value;
    TTableManager* manager = FOwner->Owner();
    if (manager->Checking()) return;
    if (!value) MessageBus().Send(TMBFlowRowUnchecked{this});
    manager->RebuildSelected();
}

// ---- tables ----------------------------------------------------------------------------------------

TFlowTable::TFlowTable(TTableManager* AOwner, std::string AClassID) : FOwner(AOwner), FClassID(std::move(AClassID)) {}

TFlowTable::~TFlowTable() = default;

// Group rows are appended to those already held. A section with no row objects adds nothing.
void TFlowTable::Build() {
    auto trace = Log::TraceMethod("TFlowTable.Build");
    auto found = FOwner->TableSections().find(FClassID);
    if (found == FOwner->TableSections().end()) return;
    for (TQsObject* rowObject : found->second) AddGroupRow(rowObject);
}

void TFlowTable::AddGroupRow(TQsObject* ARowObject) {
    auto trace = Log::TraceMethod("TFlowTable.AddGroupRow");
    TQsObjCollectionLinks* links = RowElementsAsHeld(ARowObject);  // the manager's build read them
    // A row object without elements gets no group row: front() below needs an element, and that
    // first one decides the group, and so the name, for the whole set.
    if (!links || links->count() == 0) return;
    TFlowCustomGroup* group = FindGroup(links->list().front(), RowObjectUnmounted(ARowObject));
    auto groupRow = std::make_unique<TFlowGroupRow>(this, ARowObject, group);
    for (TQsObject* element : *links) groupRow->AppendRow(std::make_unique<TFlowRow>(groupRow.get(), element));
    AppendGroupRow(std::move(groupRow));
}

TFlowCustomGroup* TFlowTable::FindGroup(TQsObject* AObj, bool AUnmounted) {
    auto trace = Log::TraceMethod("TFlowTable.FindGroup");
    if (auto named = FGroupsByName.find(AObj->name()); named != FGroupsByName.end())
        for (TFlowCustomGroup* group : named->second)
            if (group->MayContain(AObj, AUnmounted)) return group;
    // Create leaves the new group mounted, so the state is set before the group is listed for
    // later searches.
    std::unique_ptr<TFlowCustomGroup> group = TTableManager::GroupClassOf(FClassID)(AObj);
    group->SetUnmounted(AUnmounted);
    return AppendGroup(std::move(group));
}

TFlowGroupRow* TFlowTable::RowByWasteFlow(TQsObject* AWasteFlow, TFlowCustomGroup* AGroup, bool bCreate,
                                          bool bUnmounted, TQsObject* OIAEObj) {
    auto trace = Log::TraceMethod("TFlowTable.RowByWasteFlow");
    // The group first: it rules out almost every row without reading the row object's link.
    if (auto named = FGroupRowsByName.find(AGroup->Name()); named != FGroupRowsByName.end())
        for (TFlowGroupRow* groupRow : named->second)
            if (groupRow->Group()->IsEqual(AGroup) && groupRow->ReadUnmounted() == bUnmounted &&
                groupRow->GetWasteFlow() == AWasteFlow)
                return groupRow;
    // Unmounted rows carry no waste flow, hence the null. The call goes one level deep, since the
    // table it reaches has the class ID tested here.
    if (bUnmounted && FClassID != "Unmounted") {
        TFlowTable* unmounted = FOwner->GetFlowTable("Unmounted", false);
        if (!unmounted) throw Exception("No unmounted table");
        return unmounted->RowByWasteFlow(nullptr, AGroup, bCreate, true, nullptr);
    }
    if (!bCreate) return nullptr;

    std::shared_ptr<ITavFlow> tavFlow = TTavFlow::Create(FOwner->Flow()->guidText());
    // A deferred row object is owned here until it is handed to the manager. A direct one is begun
    // by AddRow and finished by CommitRow, so its values and links are set between these two
    // calls.
    std::unique_ptr<TQsObject> deferred = FOwner->DefersRows() ? tavFlow->MakeRow() : nullptr;
    TQsObject* rowObject = deferred ? deferred.get() : tavFlow->AddRow();
    // A mounted row without a given section takes that of the table's first group row. In an empty
    // table the link is set to null.
    if (!OIAEObj && !bUnmounted && !FGroupRows.empty())
        OIAEObj = FGroupRows.front()->Obj()->GetQsObjectLink(ModelAttGuid("elementTableSectionOIAE"));
    rowObject->SetValue(ModelAttGuid("objectModel"), std::string("Test"));
    rowObject->SetQsObjectLink(ModelAttGuid("elementTableSectionOIAE"), OIAEObj);
    rowObject->SetQsObjectLink(ModelAttGuid("wasteStream"), AWasteFlow);
    rowObject->SetQsObjectLink(ModelAttGuid("unmountElements"),
                               ModelObject(bUnmounted ? "oVEHandbookYes" : "oVEHandbookNo"));
    TQsObject* created = deferred ? deferred.get() : tavFlow->CommitRow();
    if (!created) throw Exception("The row object was not created");

    // AGroup may be a mounted group of another table; GroupFor then gives an unmounted one of this
    // table, so that the group row reads the same state as was just written to its row object.
    TFlowGroupRow* groupRow =
        AppendGroupRow(std::make_unique<TFlowGroupRow>(this, created, GroupFor(AGroup, bUnmounted)));
    if (AWasteFlow) FOwner->UseWasteFlow(AWasteFlow->guidText());
    // The group row holds a raw pointer to the object, which stays valid because moving the
    // unique_ptr does not move the object itself.
    if (deferred) FOwner->KeepDeferredRow(this, groupRow, std::move(deferred));
    return groupRow;
}

void TFlowTable::TakeCreatedRowObject(TFlowGroupRow* AGroupRow, TQsObject* ACreated) {
    if (ACreated) {
        // The group row keeps its place, group and rows; the object pointer alone is exchanged.
        AGroupRow->FObj = ACreated;
        return;
    }
    TQsObject* wasteFlow = AGroupRow->GetWasteFlow();
    // The GUID is copied first, because the result of TakeGroupRow is discarded and the group row
    // is freed with it.
    const std::string wasteFlowGuid = wasteFlow ? wasteFlow->guidText() : std::string();
    TakeGroupRow(AGroupRow);
    if (!wasteFlowGuid.empty()) FOwner->UnuseWasteFlow(wasteFlowGuid);
}

// The target is settled before the source is touched, so an exception while creating it leaves the
// row where it was. Example: moving the sole element of a group row with flow A to flow B leaves
// the first one empty, and it is dropped together with its row object.
void TFlowTable::MoveRow(TFlowRow* Row, TQsObject* AWasteFlow, bool bUnmounted) {
    auto trace = Log::TraceMethod("TFlowTable.MoveRow");
    TFlowGroupRow* source = Row->Parent();
    TFlowGroupRow* target = RowByWasteFlow(AWasteFlow, source->Group(), true, bUnmounted, nullptr);
    if (!target || target == source) return;

    if (TQsObjCollectionLinks* from = RowElements(source->Obj())) from->RemoveCollectionItem(Row->Obj());
    if (TQsObjCollectionLinks* to = RowElements(target->Obj())) {
        to->AddItems(TITList<TQsObject*>::WithItem(Row->Obj()), false);
    }
    std::unique_ptr<TFlowRow> owned = source->TakeRow(Row);
    target->AppendRow(std::move(owned));
    // The source may belong to another table than this one, as a row in "Unmounted" keeps its
    // first table as owner. Its own table has to drop it, since that is where it is listed.
    if (source->Rows().empty()) source->Owner()->DropEmptyGroupRow(source);
    FOwner->RequestSummary();
}

// The state is changed by choosing another group and not by SetUnmounted on a listed one, which
// would switch every group row that shares it.
TFlowCustomGroup* TFlowTable::GroupFor(TFlowCustomGroup* AGroup, bool AUnmounted) {
    if (AGroup->Unmounted() == AUnmounted) return AGroup;
    if (auto named = FGroupsByName.find(AGroup->Name()); named != FGroupsByName.end())
        for (TFlowCustomGroup* group : named->second)
            if (group->Unmounted() == AUnmounted && group->IsEqual(AGroup)) return group;
    std::unique_ptr<TFlowCustomGroup> copy = AGroup->CreateCopy();
    copy->SetUnmounted(AUnmounted);
    return AppendGroup(std::move(copy));
}

// Without a flow or a collection nothing is removed. The group row stays in the table; callers
// take it out themselves.
void TFlowTable::RemoveRowObject(TFlowGroupRow* AGroupRow) {
    if (TQsObject* flow = FOwner->Flow())
        if (TQsObjCollectionObjects* rows =
                flow->GetObjectsCollectionLoaded(ModelAttGuid("assignOIAEElementsToWasteStream")))
            rows->RemoveCollectionItem(AGroupRow->Obj());
}

void TFlowTable::DropEmptyGroupRow(TFlowGroupRow* AGroupRow) {
    TQsObject* wasteFlow = AGroupRow->GetWasteFlow();
    std::string wasteFlowGuid = wasteFlow ? wasteFlow->guidText() : std::string();
    // This needs the group row's object and so comes before TakeGroupRow, after which AGroupRow is
    // no longer valid.
    RemoveRowObject(AGroupRow);
    TakeGroupRow(AGroupRow);
    if (!wasteFlowGuid.empty()) FOwner->UnuseWasteFlow(wasteFlowGuid);
}

// The index is searched by the group row's own name, so this must happen while it is alive. A name
// left without group rows loses its entry. The group row is freed if the caller does not keep the
// result.
std::unique_ptr<TFlowGroupRow> TFlowTable::TakeGroupRow(TFlowGroupRow* AGroupRow) {
    if (auto named = FGroupRowsByName.find(AGroupRow->Name()); named != FGroupRowsByName.end()) {
        std::vector<TFlowGroupRow*>& rows = named->second;
        rows.erase(std::remove(rows.begin(), rows.end(), AGroupRow), rows.end());
        if (rows.empty()) FGroupRowsByName.erase(named);
    }
    return TakeOut(FGroupRows, AGroupRow);
}

TFlowGroupRow* TFlowTable::AppendGroupRow(std::unique_ptr<TFlowGroupRow> AGroupRow) {
    // Taken before the move empties AGroupRow. List and index must grow together: RowByWasteFlow
    // searches the index, while the table "Selected" is built from the list.
    TFlowGroupRow* raw = AGroupRow.get();
    FGroupRows.push_back(std::move(AGroupRow));
    FGroupRowsByName[raw->Name()].push_back(raw);
    return raw;
}

TFlowCustomGroup* TFlowTable::AppendGroup(std::unique_ptr<TFlowCustomGroup> AGroup) {
    TFlowCustomGroup* raw = AGroup.get();
    FGroups.push_back(std::move(AGroup));
    FGroupsByName[raw->Name()].push_back(raw);
    return raw;
}

// The index holds raw pointers into the list, so both are emptied together. The groups stay.
void TFlowTable::ClearGroupRows() {
    FGroupRows.clear();
    FGroupRowsByName.clear();
}

void TFlowTable::RemoveRow(TFlowRow* Row) {
    TFlowGroupRow* groupRow = Row->Parent();
    if (TQsObjCollectionLinks* links = RowElements(groupRow->Obj())) links->RemoveCollectionItem(Row->Obj());
    // `removed` keeps the row alive to the end of the method, so its check mark can be read even
    // after the group row was dropped.
    std::unique_ptr<TFlowRow> removed = groupRow->TakeRow(Row);
    if (groupRow->Rows().empty()) groupRow->Owner()->DropEmptyGroupRow(groupRow);
    if (removed && removed->Checked()) FOwner->RebuildSelected();  // the mirror must not keep it
    if (FOwner->Owner()) FOwner->Owner()->UpdateSummary();
}

// Mirrors are made anew from the check marks. A group row with three rows, two of them checked,
// gives one mirror with two pointers, and Parent() of both still gives the original group row. The
// group is borrowed too and does not enter this table's own groups.
void TSelectedFlowTable::Build() {
    auto trace = Log::TraceMethod("TSelectedFlowTable.Build");
    ClearGroupRows();
    for (const auto& table : FOwner->FlowTables()) {
        // Without this test the table would walk its own list while appending to it.
        if (table.get() == this) continue;
        for (const auto& groupRow : table->GroupRows()) {
            TFlowGroupRow* mirror = nullptr;
            for (TFlowRow* row : groupRow->Rows()) {
                if (!row->Checked()) continue;
                // Made at the first checked row, so a group row without check marks leaves no
                // empty mirror.
                if (!mirror)
                    mirror = AppendGroupRow(
                        std::make_unique<TFlowGroupRow>(this, groupRow->Obj(), groupRow->Group(), false));
                mirror->AppendMirror(row);
            }
        }
    }
}

}  // namespace cvp
