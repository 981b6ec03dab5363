/*
 * Reads and changes the row objects of a TK variant, and finds or creates TK variants below a
 * room. Row operations all go through `Rows`: `RowObjects` has the collection read anew, while the
 * others work on the loaded one. A row is made in two steps, either `AddRow` and then `CommitRow`,
 * or `MakeRow` and then `CommitMadeRow` with the object that `MakeRow` returned. The room side
 * walks the object tree with an explicit stack instead of recursion.
 */
#include "planner/model/CvP.App.TavFlowAPI.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/CvLogs.h"
#include "planner/model/CvP.APP.h"

namespace cvp {
namespace {

// The constructors store whatever the lookup gave, so a null for an unknown GUID first turns into
// an exception here.
TQsObject* Required(TQsObject* obj) {
    if (!obj) throw Exception("The wrapped information-system object does not exist");
    return obj;
}

// The TK variant's rows, read anew from the server, or (loaded) as the client holds them: read once,
// then kept current by the rows the client adds and removes itself.
TQsObjCollectionObjects& Rows(TQsObject* flow, bool loaded = false) {
    const std::string att = ModelAttGuid("assignOIAEElementsToWasteStream");
    TQsObjCollectionObjects* rows =
        loaded ? Required(flow)->GetObjectsCollectionLoaded(att) : Required(flow)->GetObjectsCollection(att);
    if (!rows) throw Exception("The TK variant has no row collection");
    return *rows;
}

}  // namespace

// ---- TTavFlow --------------------------------------------------------------------------------------

TTavFlow::TTavFlow(const std::string& AID) : FFlow(Ostrand().GetQsObject(AID)) {}

// The climb starts at the parent and ends at the root or at an object without a class. The first
// room solution decides: if its `site` link is empty the result is null, and nothing higher is
// tried.
TQsObject* TTavFlow::FindRoom() {
    TQsObject* current = Required(FFlow)->parent();
    while (current && current->cls()) {
        if (IsModelClass(current, "roomDesignSolutions")) return current->GetQsObjectLink(ModelAttGuid("site"));
        current = current->parent();
    }
    return nullptr;
}

std::vector<TQsObject*> TTavFlow::RowObjects() { return Rows(FFlow).list(); }

// An empty list returns before `Rows` is reached, so it neither loads the collection nor throws
// for a missing variant.
void TTavFlow::DeleteRows(const std::vector<TQsObject*>& ARows) {
    if (!ARows.empty()) Rows(FFlow, true).RemoveItems(ARows);
}

// A new row needs no fresh read of the others: a flow fill adds one row after the other, and
// reading the whole collection at each made the fill quadratic in its rows.
TQsObject* TTavFlow::AddRow() { return Rows(FFlow, true).newItem(); }

TQsObject* TTavFlow::CommitRow() { return Rows(FFlow, true).CreateNewItem(); }

std::unique_ptr<TQsObject> TTavFlow::MakeRow() { return Rows(FFlow, true).MakeDetachedItem(); }

// The row travels as a plain pointer, so the caller's `unique_ptr` must outlive the call.
TQsObject* TTavFlow::CommitMadeRow(TQsObject* ARow) { return Rows(FFlow, true).CreateDetachedItem(ARow); }

// ---- TTavRoom --------------------------------------------------------------------------------------

TTavRoom::TTavRoom(const std::string& AID) : FRoom(Ostrand().GetQsObject(AID)) {}

const std::map<std::string, TQsObject*>& TTavRoom::GetFlows() {
    if (FFlows) return *FFlows;
    // Filled locally and stored only at the end, so an exception during the walk leaves the cache
    // unset and the next call starts over.
    auto flows = std::make_unique<std::map<std::string, TQsObject*>>();
    const std::vector<TQsObject*> children = Required(FRoom)->childrens();
    // Pushed in reverse so that popping follows tree order: children A, B, C are stacked as C, B,
    // A, and A comes off first, followed by everything below it.
    std::vector<TQsObject*> stack(children.rbegin(), children.rend());
    while (!stack.empty()) {
        TQsObject* child = stack.back();
        stack.pop_back();
        const std::vector<TQsObject*>& below = child->childrens();
        if (!below.empty()) {
            stack.insert(stack.end(), below.rbegin(), below.rend());
        } else if (IsModelClass(child, "sectionTKWasteStreamPVariant")) {
            // `emplace` keeps the first variant of a name in tree order; a later one with that
            // name is only logged.
            if (!flows->emplace(child->name(), child).second)
                Log::Warning("TTavRoom.GetFlows", "Два варианта ТК с именем \"" + child->name() + "\"");
        }
    }
    FFlows = std::move(flows);
    return *FFlows;
}

TQsObject* TTavRoom::AddFlow(const TTavFlowProperties& AProperties) {
    TQsObject* stage = ModelObject("oVEHandbookTKStagePWasteStream");
    const std::string stageAtt = ModelAttGuid("SectionTKPAtt");
    TQsObject* folder = nullptr;
    const std::vector<TQsObject*> children = Required(FRoom)->childrens();
    std::vector<TQsObject*> stack(children.rbegin(), children.rend());
    while (!stack.empty() && !folder) {
        TQsObject* child = stack.back();
        stack.pop_back();
        // Without the test of `stage`, a missing stage object would equal the empty link of an
        // unrelated folder, and that folder would be taken.
        if (IsModelClass(child, "folderTK") && stage && child->GetQsObjectLink(stageAtt) == stage) {
            folder = child;
        } else {
            const std::vector<TQsObject*>& below = child->childrens();
            stack.insert(stack.end(), below.rbegin(), below.rend());
        }
    }
    if (!folder) {
        TQsObject* common = nullptr;
        // Only direct children of the room are searched for the common folder, unlike the stage
        // folder above, which may lie at any depth.
        for (TQsObject* child : FRoom->childrens())
            if (IsModelClass(child, "folderTKCommon")) {
                common = child;
                break;
            }
        if (!common) common = MakeModelObject("Разделы тех. паспорта", "folderTKCommon", FRoom);
        if (!common) return nullptr;
        folder = MakeModelObject(stage ? stage->name() : std::string(), "FolderTK", common);
        if (!folder) return nullptr;
        // This link, not the folder's name, is what the search above recognises, so the next call
        // reuses the folder.
        folder->SetQsObjectLink(stageAtt, stage);
    }
    TQsObject* flow = MakeModelObject(AProperties.Name(), "sectionTKWasteStreamPVariant", folder);
    if (!flow) return nullptr;
    flow->SetQsObjectLink(ModelAttGuid("attChapterReady"), ModelObject("oVEHandbookNo"));
    return flow;
}

}  // namespace cvp
