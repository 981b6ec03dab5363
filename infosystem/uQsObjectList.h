#pragma once
// Lists of `Ostrand` objects: `TQsObjList`, whose refresh replaces its content with
// what the server returns; `TQsObjSearchList`, filled by a search definition and
// optionally arranged as a tree below a parent object; and the collection
// attributes of an object, `TQsObjCollectionLinks` (type 10) and
// `TQsObjCollectionObjects` (type 9). Lists never own their objects: the facade's
// store does, and a refresh that no longer returns an object only detaches it.
#include "infosystem/QsJson.h"
#include "infosystem/uAdditionalGenerics.h"
#include "infosystem/uQsCore.h"
#include "platform/Exception.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace cvp {

class TQsAtt;
class TQsCls;
class TQsObject;

// A response lacks the member an operation needs.
CVP_DECLARE_EXCEPTION(EInvalidJSON, Exception);

// Requests of one concurrent write failed after others had been answered: what the server took is
// applied to the client and listed here, by object GUID, beside what it did not take.
class EQsPartialWrite : public Exception {
public:
    EQsPartialWrite(const std::string& message, std::vector<std::string> written, std::vector<std::string> notWritten)
        : Exception(message), Written(std::move(written)), NotWritten(std::move(notWritten)) {}
    std::vector<std::string> Written, NotWritten;
};

class TQsObjList : public TQsObj {
public:
    explicit TQsObjList(std::string aName);
    ~TQsObjList() override;

    const std::vector<TQsObject*>& list() const { return fObjList; }
    int32_t count() const { return static_cast<int32_t>(fObjList.size()); }
    auto begin() const { return fObjList.begin(); }
    auto end() const { return fObjList.end(); }
    bool Contains(const TQsObject* object) const;

    // The base refresh takes the snapshot of the current content.
    virtual void QsRefresh();
    // Hooks: an object entered or left the list.
    virtual void AddToList(TQsObject* object);
    virtual void RemoveFromList(TQsObject* object);

    // Forgets the content without announcing it.
    void ClearList() { fObjList.clear(); }
    // Appends to the content of a plain list (one not filled by a refresh); nothing is announced.
    void Append(TQsObject* object) { fObjList.push_back(object); }
    // Reorders the content (stable); membership does not change, nothing is announced.
    template <class Less>
    void Sort(Less less) {
        std::stable_sort(fObjList.begin(), fObjList.end(), less);
    }

protected:
    // The facade builds (or reuses) the object of one JSON element; it is appended and,
    // when it was not in the snapshot, announced. Null for an element without object.
    TQsObject* AddFromSO(const TQsJson& objectSO);
    // Announces the objects of the snapshot that did not come back and detaches them.
    void ApplySnapshot();
    void RemoveObject(TQsObject* object);

    std::vector<TQsObject*> fObjList;
    std::set<TQsObject*> fPrevObjList;
};

class TQsTreeNode {
public:
    TQsTreeNode(std::string aName, std::string aGuid) : fName(std::move(aName)), fGuid(std::move(aGuid)) {}
    const std::string& name() const { return fName; }
    const std::string& guid() const { return fGuid; }
    TQsObject* qsObject() const { return fQsObject; }
    void SetQsObject(TQsObject* value) { fQsObject = value; }
    const std::vector<std::unique_ptr<TQsTreeNode>>& children() const { return fChildren; }
    TQsTreeNode* AddChild(std::string aName, std::string aGuid) {
        fChildren.push_back(std::make_unique<TQsTreeNode>(std::move(aName), std::move(aGuid)));
        return fChildren.back().get();
    }

private:
    std::string fName;
    std::vector<std::unique_ptr<TQsTreeNode>> fChildren;
    std::string fGuid;
    TQsObject* fQsObject = nullptr;
};

// How `PlaceObjectsInTree` treats the nodes it meets.
struct TQsTreePlacement {
    bool RootTakesOwnObject = false;   // an object with the root's GUID is held by the root itself
    bool ReuseNeighbourNodes = false;  // a neighbour that already has a node fills it instead of a new leaf
    // When set, every node created on a path takes the object it returns for the node's GUID.
    std::function<TQsObject*(const std::string& guid)> IntermediateObject;
};

// Places `objects` below `root` along their paths below `treeParent`, creating the path nodes once;
// objects are taken in the order of their GUID texts.
void PlaceObjectsInTree(TQsTreeNode& root, TQsObject* treeParent, const std::vector<TQsObject*>& objects,
                        const TQsTreePlacement& how);

class TQsObjSearchList;

struct TQsSearchListArgs {
    const TQsJson* SearchDefSO = nullptr;
    bool TotalOnly = false;
    TQsObject* TreeParent = nullptr;
};

// A search-list class reference; descendants have a constructor taking `const TQsSearchListArgs&`.
class TQsObjSearchClass {
public:
    using TCreate = std::unique_ptr<TQsObjSearchList> (*)(const TQsSearchListArgs&);
    TQsObjSearchClass() = default;
    TQsObjSearchClass(const std::type_info* type, TCreate create) : fType(type), fCreate(create) {}
    template <class T>
    static TQsObjSearchClass Of() {
        return TQsObjSearchClass(&typeid(T), [](const TQsSearchListArgs& args) -> std::unique_ptr<TQsObjSearchList> {
            return std::make_unique<T>(args);
        });
    }
    bool IsAssigned() const { return fType != nullptr; }
    const std::type_info& Type() const { return *fType; }
    std::unique_ptr<TQsObjSearchList> Instantiate(const TQsSearchListArgs& args) const { return fCreate(args); }

private:
    const std::type_info* fType = nullptr;
    TCreate fCreate = nullptr;
};

class TQsObjSearchList : public TQsObjList {
public:
    explicit TQsObjSearchList(const TQsSearchListArgs& args);
    ~TQsObjSearchList() override;

    // An instance of the class (plain `TQsObjSearchList` when unassigned), refreshed at
    // once unless `withoutImmediateRefresh`.
    static std::unique_ptr<TQsObjSearchList> Create(const TQsObjSearchClass& searchClass, const TQsJson* aSearchDefSO,
                                                    bool aTotalOnly, TQsObject* aTreeParent,
                                                    bool withoutImmediateRefresh);

    TQsObject* first() const { return fObjList.empty() ? nullptr : fObjList.front(); }
    const std::string& alias() const { return fName; }
    // Names the list and hands it to the facade's store of named lists, unless it
    // has a name already or the store holds a list of that name. `list` is empty
    // afterwards when the store took it; the result is the list in either case.
    static TQsObjSearchList* SetAlias(std::unique_ptr<TQsObjSearchList>& list, const std::string& alias);
    int32_t total() const { return fTotal; }
    TQsTreeNode* rootTreeNode() const { return fRootTreeNode.get(); }
    bool FillIntermediateNodes() const { return fFillIntermediateNodes; }
    void SetFillIntermediateNodes(bool value) { fFillIntermediateNodes = value; }
    TQsObject* treeParent() const { return treeParentObject; }
    const TQsJson* searchDefSO() const { return fSearchDefSO.get(); }

    void QsRefresh() override;
    bool IsSearchClass(const TQsObjSearchClass& searchClass) const;

protected:
    // Fills the list from the merged answer of the search (`TOstrand::RunPagedRequest`), after
    // the snapshot of the base refresh.
    void TakeResult(const TQsJson& result);
    void BuildTree();

    int32_t fTotal = 0;
    bool fFillIntermediateNodes = false;
    std::unique_ptr<TQsJson> fSearchDefSO;
    std::unique_ptr<TQsTreeNode> fRootTreeNode;
    TQsObject* treeParentObject = nullptr;
    bool fTotalOnly = false;
};

class TQsObjCollection : public TQsObjList {
public:
    TQsObjCollection(TQsObject* aQsObject, TQsAtt* aAtt);

    bool isCashed() const { return fIsCashed; }
    // Takes the collection as read and empty: it belongs to an object just created on the server.
    void SetKnownEmpty();
    // Refreshes the collections, the first page of each read concurrently (the rest, when there
    // is more, one after the other); raises `EForceDisconnect` when a read got no answer.
    static void RefreshAll(const std::vector<TQsObjCollection*>& collections);
    TQsObject* qsObject() const { return fQsObject; }
    TQsAtt* att() const { return fAtt; }
    // The item's link id within the collection on the server; empty when unknown.
    std::string LinkIdOf(const TQsObject* item) const;

    void QsRefresh() override;
    // Removes the item's link on the server; the item stays in the facade's store.
    virtual void RemoveCollectionItem(TQsObject* aCollectionItem);
    // One request per item, sent concurrently; the items whose request failed stay, and
    // `EQsPartialWrite` names them beside the removed ones.
    void RemoveAll();
    // The same for those items of the collection (an item it does not hold is passed over).
    void RemoveItems(std::vector<TQsObject*> items);

protected:
    // Takes the merged answer of a read of the collection.
    void TakeContent(TQsJson& merged);

    bool fIsCashed = false;
    TQsObject* fQsObject;
    TQsAtt* fAtt;
    std::map<const TQsObject*, std::string> fLinks;
};

class TQsObjCollectionLinks : public TQsObjCollection {
public:
    using TQsObjCollection::TQsObjCollection;
    void AddItem(TQsObject* item);
    // Links the items not held yet in one request; with `replace` first unlinks
    // every item the list lacks (one request each).
    void AddItems(const std::shared_ptr<ITList<TQsObject*>>& itemsList, bool replace);

    // Items for one collection.
    struct TLinking {
        TQsObjCollectionLinks* Links;
        std::vector<TQsObject*> Items;
    };
    // At most this many items go in one request.
    static constexpr std::size_t kItemsPerRequest = 100;
    // Links the items not held yet, each collection's in requests of at most kItemsPerRequest
    // items in their order, all the requests sent concurrently. When some fail, the answered
    // ones are applied and `EQsPartialWrite` lists the items linked and the ones not linked.
    static void AddItemsConcurrently(const std::vector<TLinking>& linkings);

private:
    friend class TQsConcurrentLinks;
    // Takes the answer of a link request; the GUIDs of the objects it gave a link.
    std::set<std::string> TakeLinked(const TQsJson& answer);
};

// Links items into link collections while the caller goes on: each `Add` sends the items not
// held yet in requests of at most kItemsPerRequest items (in their order), concurrently over the
// client's bounded pool. `Finish` waits, applies the answers and checks that every item sent got
// its link; when some did not, `EQsPartialWrite` lists the items linked and those not.
class TQsConcurrentLinks {
public:
    TQsConcurrentLinks();  // raises `EForceDisconnect` when not connected
    ~TQsConcurrentLinks();
    void Add(TQsObjCollectionLinks* links, const std::vector<TQsObject*>& items);
    void Finish();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

class TQsObjCollectionObjects : public TQsObjCollection {
public:
    TQsObjCollectionObjects(TQsObject* aQsObject, TQsAtt* aAtt);
    ~TQsObjCollectionObjects() override;

    // The item class: the first class constraint of the attribute; null when it has none.
    TQsCls* itemCls() const;
    // The temporary new item, made on first use; the caller fills it with values.
    TQsObject* newItem();
    // Creates the new item on the server from its pending values; null (and nothing
    // sent) when there is no new item or it holds no changes.
    TQsObject* CreateNewItem();
    // A temporary new item of the item class that the caller owns and fills, for
    // CreateDetachedItem.
    std::unique_ptr<TQsObject> MakeDetachedItem() const;
    // Creates such a filled item on the server, after the collection's items (items created one
    // after the other keep their order); the created object, null when the request failed.
    TQsObject* CreateDetachedItem(TQsObject* item);
    void RemoveCollectionItem(TQsObject* aCollectionItem) override;

private:
    // The request body of a filled new item.
    static std::string NewItemBody(TQsObject* item);
    // Takes the answer of a created item; raises `EInvalidJSON` when it lacks the object.
    TQsObject* TakeCreated(const TQsJson& answer);

    std::unique_ptr<TQsObject> fNewItem;
};

}  // namespace cvp
