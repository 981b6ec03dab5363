#pragma once
// The search lists of the room workspace. A search list reruns its search on `QsRefresh` and
// announces each object new in the result (`AddToList`) and each one that left it
// (`RemoveFromList`):
// - `TSearchElements`: a room's facility elements, each bound to the plant cells of the room's
//   model (on the level "Элементы ОИАЭ") that carry its model ids; once bound to a model, other
//   objects leave the list;
// - `TSearchFragments`: the fragments of one facility element, each loaded into its document and
//   shown below its element's tree node; a stale placeholder of a fragment being created is taken
//   out of its element's collection and the search runs again;
// - `TWorkspaceObjSearchList`: a list of workspace objects shown as tree nodes, with the largest
//   leading number of their names;
// - `TSearchPoints`: measurement points, each loaded into its document and shown below the tree
//   node of its measure kind (made for the first point of a kind, deleted with the last).
//
// Tree lists are reached through `ITreeList`/`ITreeListNode`, which the user interface implements.
// An object shown in a tree keeps its node in its named data under "Node"; the node's data is the
// object.
#include "infosystem/uQsObjectList.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cvp {

class TKM3TCell;
class TMeasurePoint;
class TPLFile;

class ITreeList;

class ITreeListNode {
public:
    virtual ~ITreeListNode() = default;
    virtual ITreeList& TreeList() = 0;
    virtual ITreeListNode* AddChild() = 0;
    virtual void SetText(const std::string& text) = 0;  // column 0
    virtual void SetHeight(int height) = 0;
    virtual void SetData(void* data) = 0;
    virtual void* Data() const = 0;
    virtual void SetFocused(bool focused) = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual int VisibleChildCount() const = 0;
    virtual bool HasChildren() const = 0;
    // Deletes the node (and its children); the pointer is dangling afterwards.
    virtual void Delete() = 0;
};

class ITreeList {
public:
    virtual ~ITreeList() = default;
    virtual ITreeListNode* AddTopNode() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

// The node an object shows in a tree, or null.
ITreeListNode* NodeOf(const TQsObject* object);

class TSearchElements : public TQsObjSearchList {
public:
    explicit TSearchElements(const TQsSearchListArgs& args) : TQsObjSearchList(args) {}

    // Takes the documents and indexes the model's cells on the facility level by model id; of two
    // cells with one id the first is kept (the second is logged). A tree list given after an earlier
    // one shows the list's nodes again.
    void Init(TPLFile* aOwner, TPLFile* aFragmentsOwner, ITreeList* aTree = nullptr);
    // Hides the list's nodes.
    void Deinit();
    ITreeList* Tree() const { return FTree; }
    TPLFile* Owner() const { return FOwner; }
    TPLFile* FragmentsOwner() const { return FFragmentsOwner; }
    const std::map<std::int32_t, TKM3TCell*>& ElemByModelID() const { return FElemByModelID; }

    void AddToList(TQsObject* object) override;

private:
    TPLFile* FOwner = nullptr;
    TPLFile* FFragmentsOwner = nullptr;
    ITreeList* FTree = nullptr;
    std::map<std::int32_t, TKM3TCell*> FElemByModelID;
};

// The name of a fragment whose creation has not finished.
inline constexpr const char* FragmentBeingCreatedName = "<В процессе создания>";

class TSearchFragments : public TQsObjSearchList {
public:
    explicit TSearchFragments(const TQsSearchListArgs& args) : TQsObjSearchList(args) {}

    // Takes the document; a parent node is taken only when none is set yet, with its tree list.
    void Init(TPLFile* aOwner, ITreeListNode* aParentNode = nullptr);
    // Runs the search, and once more when a stale placeholder was removed.
    void QsRefresh() override;
    // The same after the creation of a fragment (its placeholder then stays and is loaded).
    void QsRefresh(bool aFragmentCreated);
    void AddToList(TQsObject* object) override;
    void RemoveFromList(TQsObject* object) override;

    TPLFile* Owner() const { return FOwner; }
    ITreeListNode* ParentNode() const { return FParentNode; }

private:
    TPLFile* FOwner = nullptr;
    ITreeList* FTree = nullptr;
    ITreeListNode* FParentNode = nullptr;
    bool FMustRefresh = false;
    bool FFragmentCreated = false;
};

class TWorkspaceObjSearchList : public TQsObjSearchList {
public:
    explicit TWorkspaceObjSearchList(const TQsSearchListArgs& args);
    ~TWorkspaceObjSearchList() override;

    // The largest integer that a listed object's name holds before its first "-"; 0 when none.
    std::int32_t GetMaxNum() const;
    ITreeList* Tree() const { return FTree; }
    // A tree list set after an earlier one gets a top-level node per listed object.
    void SetTree(ITreeList* value);
    ITreeListNode* RootNode() const { return FRootNode; }
    // A root node set after an earlier one gets a child per listed object; a root node supplies
    // the tree list.
    void SetRootNode(ITreeListNode* value);

protected:
    // Adds a node for the object below parent (a top-level node without one) and records it.
    ITreeListNode* AddNode(TQsObject* object, ITreeListNode* parent);

    ITreeList* FTree = nullptr;
    ITreeListNode* FRootNode = nullptr;
    std::map<std::string, ITreeListNode*> FCategoryNodes;
};

// The suffix of a point without a Z value in the tree.
inline constexpr const char* PointWithoutZSuffix = " (Без Z)";

class TSearchPoints : public TWorkspaceObjSearchList {
public:
    explicit TSearchPoints(const TQsSearchListArgs& args);

    // Takes the document and the tree list; a tree list given after an earlier one shows the
    // list's nodes again.
    void Init(TPLFile* aOwner, ITreeList* aTree);
    // Hides the list's nodes.
    void Deinit();
    void AddToList(TQsObject* object) override;
    void RemoveFromList(TQsObject* object) override;
    // Every loaded point on level N, or on its own levels with -1.
    void SetLayers(int N);
    // Gives the point another kind and moves its node below that kind's node; nothing when the
    // kind is the point's already. Announces the point (also when the conversion failed, whose
    // error follows).
    void ConvertPoint(TMeasurePoint* aPoint, TQsObject* aNewMeasureKindObj);

    const std::vector<TMeasurePoint*>& MeasurePointsList() const { return FMeasurePointsList; }
    // The points without a kind of planned measurement.
    std::int32_t WMPointsCount() const { return FWMPointsCount; }
    TPLFile* Owner() const { return FOwner; }
    // The node of a measure kind; null when none is shown.
    ITreeListNode* CategoryNode(const std::string& kind) const;

private:
    void AddPointNode(TMeasurePoint* point);
    void DropCategoryIfEmpty(const std::string& kind);

    std::vector<TMeasurePoint*> FMeasurePointsList;
    std::int32_t FWMPointsCount = 0;
    TPLFile* FOwner = nullptr;
};

}  // namespace cvp
