/*
 * Keeps lists of objects in step with the server: plain lists, search results with an optional
 * tree, and the link and object collections of an attribute. A refresh moves the current content
 * aside, refills the list from JSON through `AddFromSO`, and lets `ApplySnapshot` report what did
 * not come back, so the three steps must run in that order. The lists hold bare pointers to
 * objects that the facade's store keeps. Collections also hold a link id per item, which the
 * server needs to remove that item. Bulk writes go out concurrently, and a partly answered one
 * ends in `EQsPartialWrite`, after the answered part has been taken in.
 */
#include "infosystem/uQsObjectList.h"

#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsCustomTypes.h"
#include "infosystem/uQsObject.h"
#include "platform/Format.h"

#include <algorithm>
#include <map>

namespace cvp {

// ---- TQsObjList -----------------------------------------------------------------------------

TQsObjList::TQsObjList(std::string aName) : TQsObj(std::string(), std::move(aName)) {}

TQsObjList::~TQsObjList() = default;

// Compares pointers, which is enough because the facade keeps one instance per GUID.
bool TQsObjList::Contains(const TQsObject* object) const {
    return std::find(fObjList.begin(), fObjList.end(), object) != fObjList.end();
}

// First half of a refresh: the old content becomes the set to compare with. If the list held A and
// B and the server now sends B and C, `AddFromSO` strikes B out of the set and calls `AddToList`
// for C, and `ApplySnapshot` then calls `RemoveFromList` for A.
void TQsObjList::QsRefresh() {
    fPrevObjList.clear();
    fPrevObjList.insert(fObjList.begin(), fObjList.end());
    fObjList.clear();
}

// Called for an object that enters the list and was not in it before the refresh; the base version
// does nothing.
void TQsObjList::AddToList(TQsObject*) {}
void TQsObjList::RemoveFromList(TQsObject*) {}

TQsObject* TQsObjList::AddFromSO(const TQsJson& objectSO) {
    TOstrand& facade = Ostrand();
    TQsObject* object = facade.CreateOrUpdateQsObject(objectSO, facade.GetObjectClassFor(objectSO));
    if (!object) return nullptr;
    fObjList.push_back(object);
    // `erase` returns 0 for an object that was not in the previous content, and only then is it
    // announced as new. Outside a refresh the previous set is empty, so an object added that way
    // is announced too.
    if (!fPrevObjList.erase(object)) AddToList(object);
    return object;
}

void TQsObjList::ApplySnapshot() {
    std::set<TQsObject*> gone;
    // The set is emptied before the calls, so `RemoveFromList` already sees the list in its final
    // state and nothing is left over for the next refresh.
    gone.swap(fPrevObjList);
    for (TQsObject* object : gone) RemoveFromList(object);  // detached only: the facade's store keeps it
}

// Takes out the first occurrence and does not call `RemoveFromList`; a caller that wants the
// notification makes that call itself. An object that is not listed is ignored.
void TQsObjList::RemoveObject(TQsObject* object) {
    auto it = std::find(fObjList.begin(), fObjList.end(), object);
    if (it != fObjList.end()) fObjList.erase(it);
}

// ---- TQsObjSearchList -----------------------------------------------------------------------

TQsObjSearchList::TQsObjSearchList(const TQsSearchListArgs& args)
    : TQsObjList(std::string()), treeParentObject(args.TreeParent), fTotalOnly(args.TotalOnly) {
    // A copy of its own, because every later refresh sends the definition again and the caller's
    // JSON may be gone by then.
    if (args.SearchDefSO) fSearchDefSO = std::make_unique<TQsJson>(*args.SearchDefSO);
}

TQsObjSearchList::~TQsObjSearchList() = default;

std::unique_ptr<TQsObjSearchList> TQsObjSearchList::Create(const TQsObjSearchClass& searchClass,
                                                           const TQsJson* aSearchDefSO, bool aTotalOnly,
                                                           TQsObject* aTreeParent, bool withoutImmediateRefresh) {
    TQsSearchListArgs args{aSearchDefSO, aTotalOnly, aTreeParent};
    std::unique_ptr<TQsObjSearchList> list =
        searchClass.IsAssigned() ? searchClass.Instantiate(args) : std::make_unique<TQsObjSearchList>(args);
    // Runs on the finished instance, so a descendant's constructor is complete before any results
    // arrive.
    if (!withoutImmediateRefresh) list->QsRefresh();
    return list;
}

// Names the list and hands its ownership to the facade. On success `list` is left empty and the
// returned pointer refers to the facade's entity. If the list already has a name, the alias is
// empty or the alias is taken, nothing changes and the caller still owns the list; the same
// pointer is returned in either case, so `list` itself tells which happened.
TQsObjSearchList* TQsObjSearchList::SetAlias(std::unique_ptr<TQsObjSearchList>& list, const std::string& alias) {
    TQsObjSearchList* raw = list.get();
    if (!raw || !raw->fName.empty() || alias.empty()) return raw;
    TOstrandGuard guard;
    if (Ostrand().GetNamedSearchList(alias)) return raw;
    raw->fName = alias;
    Ostrand().AddEntity(std::move(list));
    return raw;
}

bool TQsObjSearchList::IsSearchClass(const TQsObjSearchClass& searchClass) const {
    // Matches the exact class: a list of a descendant class does not count as one of its ancestor.
    return searchClass.IsAssigned() && typeid(*this) == searchClass.Type();
}

void TQsObjSearchList::QsRefresh() {
    TOstrandGuard guard;
    TQsObjList::QsRefresh();
    // Without a search definition this empty result is taken like any other, so the list is
    // cleared, its former objects are reported as removed and the total becomes 0.
    TQsJson result = {{"Result", TQsJson::array()}, {"Total", 0}};
    if (fSearchDefSO)
        result = Ostrand().RunPagedRequest(
            ApiSearchObjects, [](int32_t skip, int32_t take) { return QsApiTail::Search(skip, take); }, fTotalOnly,
            fSearchDefSO->dump(), MakeRequestHeaders({"X-HTTP-Method-Override: GET"}, true));
    TakeResult(result);
}

// Expects `TQsObjList::QsRefresh` to have run, otherwise the results are appended to the old
// content. A missing or malformed "Result" counts as no objects.
void TQsObjSearchList::TakeResult(const TQsJson& result) {
    TOstrandGuard guard;
    auto objects = result.find("Result");
    if (objects != result.end() && objects->is_array())
        for (const auto& element : *objects) AddFromSO(element);
    ApplySnapshot();
    auto total = result.find("Total");
    // The server's own count, which can differ from the list's length; it falls back to 0 when
    // absent or not a number.
    fTotal = total != result.end() && total->is_number() ? total->get<int32_t>() : 0;
    if (treeParentObject) BuildTree();
}

// Hangs the objects below `root` at their places in the hierarchy. One path lookup serves a whole
// group of siblings: for X and Y under F, the path of X gives the parent F and the neighbours X, Y
// and Z. F gets a node, X and Y are attached to it and leave `pending`, and Z is skipped because
// it was not asked for.
void PlaceObjectsInTree(TQsTreeNode& root, TQsObject* treeParent, const std::vector<TQsObject*>& objects,
                        const TQsTreePlacement& how) {
    // Keyed by GUID, so an object given twice is placed once.
    std::map<std::string, TQsObject*> pending;
    for (TQsObject* object : objects) pending[object->guidText()] = object;
    // Shared by all passes, so an ancestor common to several objects gets a single node.
    std::map<std::string, TQsTreeNode*> nodes;
    while (!pending.empty()) {
        TQsObject* object = pending.begin()->second;
        if (how.RootTakesOwnObject && object->guidText() == root.guid()) {
            root.SetQsObject(object);
            pending.erase(pending.begin());
            continue;
        }
        std::unique_ptr<TQsObjectPath> path = object->GetPathAndNeighbors(treeParent);
        TQsTreeNode* current = &root;
        for (const auto& [guid, name] : path->parents()) {
            auto found = nodes.find(guid);
            if (found != nodes.end()) {
                // A known ancestor becomes the current node directly; the next unknown level is
                // then added below it.
                current = found->second;
                continue;
            }
            current = current->AddChild(name, guid);
            nodes[guid] = current;
            if (how.IntermediateObject) current->SetQsObject(how.IntermediateObject(guid));
        }
        for (const auto& [guid, name] : path->neighbors()) {
            auto it = pending.find(guid);
            if (it == pending.end()) continue;
            // With reuse, an object whose node was already made as an ancestor of another one gets
            // its object set there. Without it, a further child is added and later paths through
            // this GUID lead to the new node.
            auto found = how.ReuseNeighbourNodes ? nodes.find(guid) : nodes.end();
            TQsTreeNode* node = found != nodes.end() ? found->second : current->AddChild(name, guid);
            node->SetQsObject(it->second);
            nodes[guid] = node;
            pending.erase(it);
        }
        // Guarantees that each pass shrinks `pending`, even when the object is missing from its
        // own neighbours; such an object gets no node in this pass. Usually it is already gone and
        // the call does nothing.
        pending.erase(object->guidText());
    }
}

void TQsObjSearchList::BuildTree() {
    // Replaces the whole former tree, so node pointers taken from it do not survive a refresh.
    fRootTreeNode = std::make_unique<TQsTreeNode>(treeParentObject->name(), treeParentObject->guidText());
    TQsTreePlacement how;
    // Otherwise the nodes between the root and the found objects carry only a name and a GUID.
    if (fFillIntermediateNodes)
        how.IntermediateObject = [](const std::string& guid) { return Ostrand().QsGetQsObject(guid); };
    PlaceObjectsInTree(*fRootTreeNode, treeParentObject, fObjList, how);
}

// ---- collections ------------------------------------------------------------------------------

TQsObjCollection::TQsObjCollection(TQsObject* aQsObject, TQsAtt* aAtt)
    : TQsObjList(Format("%s|%s", aQsObject->guidText(), aAtt->guidText())), fQsObject(aQsObject), fAtt(aAtt) {}

std::string TQsObjCollection::LinkIdOf(const TQsObject* item) const {
    auto it = fLinks.find(item);
    return it == fLinks.end() ? std::string() : it->second;
}

void TQsObjCollection::QsRefresh() {
    TOstrandGuard guard;
    // The content is read in full before `TakeContent` touches the list, so a read that throws
    // leaves the old items and link ids in place.
    TQsJson merged = Ostrand().ParseQsAttObjectList(fQsObject->guidText(), fAtt->guidText());
    TakeContent(merged);
}

// Does the work of a refresh with an empty answer but sends no request. Objects still listed are
// reported through `RemoveFromList`, and the collection counts as read from then on.
void TQsObjCollection::SetKnownEmpty() {
    TQsObjList::QsRefresh();
    ApplySnapshot();
    fLinks.clear();
    fIsCashed = true;
}

// Asks for the first page of every collection at once. Answers are matched to collections by
// index, so `calls` must keep the order of `collections`.
void TQsObjCollection::RefreshAll(const std::vector<TQsObjCollection*>& collections) {
    TOstrandGuard guard;
    const int32_t take = TOstrand::kPageSize;
    std::vector<TOstrand::TCall> calls;
    for (TQsObjCollection* c : collections)
        calls.push_back({ApiGetCollection,
                         QsApiTail::CollectionPage(c->fQsObject->guidText(), c->fAtt->guidText(), 0, take),
                         {},
                         {}});
    std::vector<std::optional<TQsJson>> pages = Ostrand().RunRequestsConcurrently(calls);
    for (std::size_t i = 0; i < collections.size(); ++i) {
        // Collections before this one already have their new content by now; this one and the
        // later ones keep the old.
        if (!pages[i])
            throw EForceDisconnect(Format("Принудительный разрыв соединения. Коллекция \"%s\" не прочитана",
                                          collections[i]->fAtt->name()));
        TQsJson merged = {{"Result", TQsJson::array()}, {"Ids", TQsJson::array()}, {"Total", 0}};
        int64_t total = 0;
        const std::size_t taken = TOstrand::MergePage(merged, *pages[i], false, total);
        // A full page with a larger total means there is more to read, so that collection is read
        // again from the start by its own refresh. A page that is not full is taken as complete.
        if (static_cast<int64_t>(taken) < total && taken == static_cast<std::size_t>(take)) {
            collections[i]->QsRefresh();  // more than one page
            continue;
        }
        collections[i]->TakeContent(merged);
    }
}

// "Result" and "Ids" run in parallel: the link id at index i belongs to the object at index i. An
// object without one is listed but has no entry in `fLinks`.
void TQsObjCollection::TakeContent(TQsJson& merged) {
    TQsObjList::QsRefresh();
    const TQsJson& result = merged["Result"];
    const TQsJson& ids = merged["Ids"];
    std::map<const TQsObject*, std::string> links;
    for (std::size_t i = 0; i < result.size(); ++i) {
        TQsObject* item = AddFromSO(result[i]);
        std::string linkId = i < ids.size() ? QsJsonText(ids[i], "Id") : std::string();
        if (item && !linkId.empty()) links[item] = linkId;
    }
    ApplySnapshot();
    // Replaced only after `ApplySnapshot`, so while `RemoveFromList` runs, `LinkIdOf` still finds
    // the old link id of an object that is leaving.
    fLinks = std::move(links);
    fIsCashed = true;
}

void TQsObjCollection::RemoveCollectionItem(TQsObject* aCollectionItem) {
    TOstrandGuard guard;
    auto it = fLinks.find(aCollectionItem);
    // An item without a link id, or null, is ignored without a request.
    if (!aCollectionItem || it == fLinks.end()) return;
    // The server goes first: if the request throws, the item stays in the list with its link id
    // and the removal can be tried again.
    Ostrand().RunRequest(ApiRemoveCollectionLink, QsApiTail::CollectionLink(fQsObject->guidText(), it->second));
    fLinks.erase(it);
    RemoveObject(aCollectionItem);
    RemoveFromList(aCollectionItem);
}

// Holds the guard while `RemoveItems` takes it again, so guards have to nest on one thread. The
// loop walks a copy because `RemoveObject` changes `fObjList`.
void TQsObjCollection::RemoveAll() {
    TOstrandGuard guard;
    // an item without link id cannot be removed on the server
    for (TQsObject* item : std::vector<TQsObject*>(fObjList))
        if (!fLinks.count(item)) RemoveObject(item);
    RemoveItems(fObjList);
}

// Takes the vector by value on purpose: `RemoveAll` passes `fObjList` itself, which shrinks as
// answers are processed. Items without a link id are skipped.
void TQsObjCollection::RemoveItems(std::vector<TQsObject*> items) {
    TOstrandGuard guard;
    std::vector<TQsObject*> linked;
    std::vector<TOstrand::TCall> calls;
    for (TQsObject* item : items)
        if (auto link = fLinks.find(item); link != fLinks.end()) {
            linked.push_back(item);
            calls.push_back(
                {ApiRemoveCollectionLink, QsApiTail::CollectionLink(fQsObject->guidText(), link->second), {}, {}});
        }
    std::vector<std::optional<TQsJson>> answers = Ostrand().RunRequestsConcurrently(calls);
    std::vector<std::string> removed, kept;
    for (std::size_t i = 0; i < linked.size(); ++i) {
        // No answer means the item keeps its place and its link id. With 5 linked items and 2
        // unanswered requests, 3 are removed locally and the exception carries those 3 GUIDs as
        // removed and the other 2 as kept.
        if (!answers[i]) {
            kept.push_back(linked[i]->guidText());
            continue;
        }
        removed.push_back(linked[i]->guidText());
        fLinks.erase(linked[i]);
        RemoveObject(linked[i]);
        RemoveFromList(linked[i]);
    }
    if (kept.empty()) return;
    const std::string message =
        Format("Из коллекции \"%s\" удалены %d элементов из %d: на удаление остальных сервер не ответил", fAtt->name(),
               static_cast<int>(removed.size()), static_cast<int>(linked.size()));
    throw EQsPartialWrite(message, std::move(removed), std::move(kept));
}

void TQsObjCollectionLinks::AddItem(TQsObject* item) { AddItems(TITList<TQsObject*>::WithItem(item), false); }

// Adds what is not there yet, in one request. With A and B in the collection, adding B and C with
// `replace` makes C the only target, removes A and leaves B untouched. An empty or null list with
// `replace` clears the collection; without it nothing happens.
void TQsObjCollectionLinks::AddItems(const std::shared_ptr<ITList<TQsObject*>>& itemsList, bool replace) {
    TOstrandGuard guard;
    if (!itemsList || itemsList->count() == 0) {
        if (replace) RemoveAll();
        return;
    }
    std::vector<std::string> targets;
    for (TQsObject* item : itemsList->list())
        if (item && !Contains(item) && std::find(targets.begin(), targets.end(), item->guidText()) == targets.end())
            targets.push_back(item->guidText());
    if (replace) {
        // A copy, because `RemoveCollectionItem` erases from `fObjList` during the loop.
        std::vector<TQsObject*> current = fObjList;
        for (TQsObject* object : current)
            if (std::find(itemsList->list().begin(), itemsList->list().end(), object) == itemsList->list().end())
                RemoveCollectionItem(object);
    }
    if (targets.empty()) return;
    TakeLinked(Ostrand().RunRequest(ApiAddRefCollection,
                                    QsApiTail::RefCollection(fQsObject->guidText(), fAtt->guidText(), targets),
                                    std::nullopt, MakeRequestHeaders({"Content-Length: 0"}, true)));
}

// Takes the created links, each an element with "Object" and the link's "Id", and returns the
// GUIDs that really got one. `Finish` compares this set with what it asked for. An answer that is
// not an array yields an empty set.
std::set<std::string> TQsObjCollectionLinks::TakeLinked(const TQsJson& answer) {
    std::set<std::string> linked;
    if (!answer.is_array()) return linked;
    for (const auto& element : answer) {
        if (!element.is_object() || !element.contains("Object")) continue;
        TQsObject* item = AddFromSO(element["Object"]);
        std::string linkId = QsJsonText(element, "Id");
        if (!item || linkId.empty()) continue;
        fLinks[item] = linkId;
        linked.insert(item->guidText());
    }
    return linked;
}

struct TQsConcurrentLinks::TState {
    struct TPart {
        TQsObjCollectionLinks* Links;
        std::vector<std::string> Targets;
    };
    TOstrand::TConcurrentRequests Requests;
    std::vector<TPart> Parts;  // one per request, in the order added
};

TQsConcurrentLinks::TQsConcurrentLinks() : FState(std::make_unique<TState>()) {}

// Defined here because deleting `FState` needs the complete `TState`.
TQsConcurrentLinks::~TQsConcurrentLinks() = default;

// Splits the targets into requests of at most `kItemsPerRequest`; if that were 20, 45 targets
// would go out as 20, 20 and 5. Nulls, items already in the collection and repeats within this
// call are left out. The `links` pointer is kept, so the collection must live until `Finish`.
void TQsConcurrentLinks::Add(TQsObjCollectionLinks* links, const std::vector<TQsObject*>& items) {
    TOstrandGuard guard;
    std::set<std::string> seen;
    std::vector<std::string> targets;
    for (TQsObject* item : items)
        if (item && !links->Contains(item) && seen.insert(item->guidText()).second) targets.push_back(item->guidText());
    const std::size_t each = TQsObjCollectionLinks::kItemsPerRequest;
    for (std::size_t from = 0; from < targets.size(); from += each) {
        std::vector<std::string> part(targets.begin() + from, targets.begin() + std::min(targets.size(), from + each));
        FState->Requests.Add({ApiAddRefCollection,
                              QsApiTail::RefCollection(links->fQsObject->guidText(), links->fAtt->guidText(), part),
                              std::nullopt, MakeRequestHeaders({"Content-Length: 0"}, true)});
        // Follows its request directly, which keeps `Parts` and the answers at equal indexes.
        // `part` may be moved only now, after the request tail was built from it.
        FState->Parts.push_back({links, std::move(part)});
    }
}

void TQsConcurrentLinks::Finish() {
    TOstrandGuard guard;
    std::vector<std::optional<TQsJson>> answers = FState->Requests.Wait();
    std::vector<std::string> written, notWritten;
    for (std::size_t i = 0; i < FState->Parts.size(); ++i) {
        const TState::TPart& part = FState->Parts[i];
        // A missing answer gives an empty set, so all targets of that part count as not written.
        // In an answered part, a target the server returned no link for counts as not written as
        // well.
        const std::set<std::string> linked = answers[i] ? part.Links->TakeLinked(*answers[i]) : std::set<std::string>{};
        for (const std::string& target : part.Targets) (linked.count(target) ? written : notWritten).push_back(target);
    }
    // Cleared before the possible throw, so the parts are not handled twice.
    FState->Parts.clear();
    if (notWritten.empty()) return;
    const std::string message =
        Format("Связи записаны у %d объектов из %d: на запись остальных сервер не ответил",
               static_cast<int>(written.size()), static_cast<int>(written.size() + notWritten.size()));
    throw EQsPartialWrite(message, std::move(written), std::move(notWritten));
}

void TQsObjCollectionLinks::AddItemsConcurrently(const std::vector<TLinking>& linkings) {
    TQsConcurrentLinks links;
    for (const TLinking& linking : linkings) links.Add(linking.Links, linking.Items);
    links.Finish();
}

TQsObjCollectionObjects::TQsObjCollectionObjects(TQsObject* aQsObject, TQsAtt* aAtt)
    : TQsObjCollection(aQsObject, aAtt) {}

TQsObjCollectionObjects::~TQsObjCollectionObjects() = default;

// The item class comes from the attribute's constraint and is looked up at each call;
// `MakeDetachedItem` handles a null result.
TQsCls* TQsObjCollectionObjects::itemCls() const { return Ostrand().GetCls(fAtt->FirstConstraint(1)); }

// Returns the same prepared item until `CreateNewItem` succeeds, so values set on it between calls
// accumulate.
TQsObject* TQsObjCollectionObjects::newItem() {
    TOstrandGuard guard;
    if (!fNewItem) fNewItem = MakeDetachedItem();
    return fNewItem.get();
}

// The item is temporary and belongs to the caller. Changes to a temporary object are not uploaded,
// so they stay pending until `NewItemBody` gathers them.
std::unique_ptr<TQsObject> TQsObjCollectionObjects::MakeDetachedItem() const {
    TOstrandGuard guard;
    TQsCls* cls = itemCls();
    if (!cls) throw Exception(Format("Для коллекции \"%s\" не задан класс элементов.", fAtt->name()));
    return TQsObject::CreateTemp(TQsObjectClass(),
                                 TQsObjectArgs{std::string(), std::string(), cls->guidText(), nullptr, true});
}

// Sends only the attributes changed locally, keyed by attribute GUID; untouched ones are left out
// of the body.
std::string TQsObjCollectionObjects::NewItemBody(TQsObject* item) {
    TQsJson attributes = TQsJson::object();
    for (TQsAtt* att : item->PendingAtts())
        attributes[att->guidText()] = item->GetAttValue(att->guidText())->AsUploadSO();
    return MakeNewCollectionItemBody(item->cls()->guidText(), attributes).dump();
}

TQsObject* TQsObjCollectionObjects::TakeCreated(const TQsJson& answer) {
    if (!answer.is_object() || !answer.contains("Object") || !answer["Object"].is_object())
        throw EInvalidJSON(answer.dump());
    TQsObject* item = AddFromSO(answer["Object"]);
    if (!item) throw EInvalidJSON(answer.dump());
    item->SetCollectionsKnownEmpty();  // just made: nothing is in its collections yet
    std::string linkId = QsJsonText(answer, "Id");
    // Without a link id the item is listed all the same, but `RemoveCollectionItem` will pass over
    // it.
    if (!linkId.empty()) fLinks[item] = linkId;
    return item;
}

TQsObject* TQsObjCollectionObjects::CreateNewItem() {
    TOstrandGuard guard;
    // Nothing was filled in, so no request is sent and null is returned.
    if (!fNewItem || fNewItem->PendingAtts().empty()) return nullptr;
    TQsObject* item = TakeCreated(Ostrand().RunRequest(ApiAddCollectionItem,
                                                       QsApiTail::Collection(fQsObject->guidText(), fAtt->guidText()),
                                                       NewItemBody(fNewItem.get())));
    // Reached only on success: if the request or its answer throws, the prepared item keeps its
    // values for another attempt.
    fNewItem.reset();
    return item;
}

// Unlike `CreateNewItem`, sends the item even with no pending changes, leaves it to the caller and
// turns a failure into null, so one failed item need not stop a series.
TQsObject* TQsObjCollectionObjects::CreateDetachedItem(TQsObject* item) {
    TOstrandGuard guard;
    try {
        return TakeCreated(Ostrand().RunRequest(
            ApiAddCollectionItem, QsApiTail::Collection(fQsObject->guidText(), fAtt->guidText()), NewItemBody(item)));
    } catch (const Exception&) {
        return nullptr;  // the request's failure was logged and notified
    }
}

void TQsObjCollectionObjects::RemoveCollectionItem(TQsObject* aCollectionItem) {
    TQsObjCollection::RemoveCollectionItem(aCollectionItem);
}

}  // namespace cvp
