/*
 * Keeps tree nodes, loaded drawing elements and counters in step with the results of searches. A
 * refresh calls `AddToList` and `RemoveFromList`, which load or unload the object, make or delete
 * its node, and store node and object in each other. `NodeOf` reads that link, so code that
 * deletes a node must also clear the object's entry, or a later call would follow a dangling
 * pointer. `Init` must supply the documents and trees before objects can be bound to them. Tree
 * changes run inside `InUpdate`, which pairs the tree's update calls even when an error passes
 * through.
 */
#include "workspace/uCvSearchClasses.h"

#include "engine/annotation/PLText.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/KM3TCell.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsCore.h"
#include "infosystem/uEntities.h"
#include "workspace/uCvConstants.h"
#include "workspace/uMeasurePoint.h"
#include "workspace/uWorkspaceObject.h"

#include <algorithm>
#include <charconv>

namespace cvp {

namespace {

const char* const NodeKey = "Node";

// Runs body between BeginUpdate and EndUpdate of the tree (EndUpdate also when it raises).
template <class F>
void InUpdate(ITreeList* tree, F&& body) {
    // Without a tree the body does not run at all, so work that must happen regardless of a tree
    // has to stay outside it.
    if (!tree) return;
    tree->BeginUpdate();
    try {
        body();
    } catch (...) {
        // The update is closed before the error travels on, since a tree left between the two
        // calls would stay in its updating state.
        tree->EndUpdate();
        throw;
    }
    tree->EndUpdate();
}

// Focus and selection are taken off while the node still exists. The caller must drop its own
// pointers to the node afterwards: the object's "Node" entry or the category map's entry.
void DeleteNode(ITreeListNode* node) {
    node->SetFocused(false);
    node->SetSelected(false);
    node->Delete();
}

}  // namespace

// The entry is an untyped pointer, and the cast holds only because the code here stores nothing
// but an `ITreeListNode*` or null under this key.
ITreeListNode* NodeOf(const TQsObject* object) {
    return object ? static_cast<ITreeListNode*>(object->GetData(NodeKey)) : nullptr;
}

void TSearchElements::Init(TPLFile* aOwner, TPLFile* aFragmentsOwner, ITreeList* aTree) {
    TTraceRec trace = Log::TraceMethod("TSearchElements.Init");
    FOwner = aOwner;
    FFragmentsOwner = aFragmentsOwner;
    // `FTree` still holds the earlier tree here, so a first `Init` skips this step; it matters
    // after `Deinit`, which hides the nodes but keeps them and the tree.
    if (FTree && aTree)
        InUpdate(aTree, [&] {
            for (TQsObject* o : fObjList)
                if (ITreeListNode* node = NodeOf(o)) node->SetVisible(true);
        });
    FTree = aTree;
    // Cleared before the test for a null owner, so that a list without a document keeps no
    // pointers to cells of the previous model.
    FElemByModelID.clear();
    if (!FOwner) return;
    for (TPLElement* e : FOwner->GetElementsByLevel(FacilityLevelName)) {
        // Elements of other types may share the level; only plant cells carry a model id and enter
        // the index.
        auto* cell = dynamic_cast<TKM3TCell*>(e);
        if (!cell) continue;
        if (!FElemByModelID.emplace(cell->ModelID, cell).second)
            Log::Warning("TSearchElements.Init", "a second cell with model id " + std::to_string(cell->ModelID));
    }
}

void TSearchElements::Deinit() {
    TTraceRec trace = Log::TraceMethod("TSearchElements.Deinit");
    InUpdate(FTree, [&] {
        for (TQsObject* o : fObjList)
            if (ITreeListNode* node = NodeOf(o)) node->SetVisible(false);
    });
}

void TSearchElements::AddToList(TQsObject* object) {
    auto* element = dynamic_cast<IFacilityElementLink*>(object);
    if (!element) {
        // Bound to a model, the list keeps facility elements only; before that (the project
        // model reads the room's elements without a model) it keeps what the class filter found.
        if (FOwner) RemoveObject(object);
        return;
    }
    std::vector<TKM3TCell*> cells;
    const std::shared_ptr<ITList<int64_t>> links = object->model3DLinks();
    // The walk goes over the index, so the cells come out in ascending id order and links without
    // a cell drop out. With links {7, 3, 99} and cells for ids 3, 7 and 12, the element gets the
    // cells of 3 and 7.
    for (const auto& [id, cell] : FElemByModelID) {
        // A missing link list counts as no link. The 32-bit id is widened for the comparison, so a
        // link beyond that range matches no cell.
        const bool linked =
            links && std::any_of(links->begin(), links->end(), [id = id](int64_t link) { return link == id; });
        if (linked) cells.push_back(cell);
    }
    // Called with an empty vector too, when no cell of the model matches.
    element->LoadCells(FOwner, FFragmentsOwner, cells);
}

void TSearchFragments::Init(TPLFile* aOwner, ITreeListNode* aParentNode) {
    FOwner = aOwner;
    // The first parent node stays for the life of the list; later calls can change only the
    // document.
    if (aParentNode && !FParentNode) {
        FParentNode = aParentNode;
        FTree = &aParentNode->TreeList();
    }
}

void TSearchFragments::QsRefresh() {
    // `AddToList` raises this flag during the search when it takes a placeholder out of its
    // collection. The second run then sees the changed collection, and there is no third run even
    // if the flag is raised again.
    FMustRefresh = false;
    TQsObjSearchList::QsRefresh();
    if (FMustRefresh) TQsObjSearchList::QsRefresh();
    // Reset after both runs, so the permission to load a placeholder covers a single refresh.
    FFragmentCreated = false;
}

void TSearchFragments::QsRefresh(bool aFragmentCreated) {
    FFragmentCreated = aFragmentCreated;
    QsRefresh();
}

void TSearchFragments::AddToList(TQsObject* object) {
    // Without a document, objects are neither loaded nor removed from the list.
    if (!FOwner) return;
    auto* fragment = dynamic_cast<IFacilityFragmentLink*>(object);
    auto* workspaceObject = dynamic_cast<TWorkspaceObject*>(object);
    if (!fragment || !workspaceObject) {
        RemoveObject(object);
        return;
    }
    // Outside the refresh that follows a creation, an object with the placeholder name is left
    // over from a creation that did not finish.
    if (!FFragmentCreated && fragment->FragmentName() == FragmentBeingCreatedName) {
        if (TWorkspaceObject* parent = fragment->ParentObj()) {
            // The parent may hold its fragments as links or as owned objects, and each kind of
            // collection has its own accessor. The attribute's type decides which one is asked.
            TQsAtt* att = parent->GetAtt("anFacilityFragments");
            if (att && att->attType() == QsAttType::LinkCollection) {
                if (TQsObjCollectionLinks* links = parent->GetLinksCollection("anFacilityFragments"))
                    links->RemoveCollectionItem(object);
            } else if (TQsObjCollectionObjects* objects = parent->GetObjectsCollection("anFacilityFragments")) {
                objects->RemoveCollectionItem(object);
            }
        }
        // The placeholder is neither loaded nor given a node; the repeated search is what settles
        // the list.
        FMustRefresh = true;
        return;
    }
    // Loaded whether or not there is a parent node; the node is only the display of it.
    workspaceObject->Load(FOwner);
    // `FTree` was set together with `FParentNode`, so it is not null here.
    if (FParentNode)
        InUpdate(FTree, [&] {
            ITreeListNode* node = FParentNode->AddChild();
            node->SetText(fragment->FragmentName());
            node->SetData(object);
            node->SetHeight(23);
            object->SetData(NodeKey, node);
        });
}

void TSearchFragments::RemoveFromList(TQsObject* object) {
    // An object without a node, such as a skipped placeholder, needs no work.
    ITreeListNode* node = NodeOf(object);
    if (!node) return;
    // The node's own tree is used, so the removal does not depend on the list's fields.
    InUpdate(&node->TreeList(), [&] { DeleteNode(node); });
    // The node is gone now; with the entry cleared, `NodeOf` answers null and a repeated removal
    // does nothing.
    object->SetData(NodeKey, nullptr);
}

TWorkspaceObjSearchList::TWorkspaceObjSearchList(const TQsSearchListArgs& args) : TQsObjSearchList(args) {
    TTraceRec trace = Log::TraceMethod("TWorkspaceObjSearchList.Create");
}

TWorkspaceObjSearchList::~TWorkspaceObjSearchList() {
    TTraceRec trace = Log::TraceMethod("TWorkspaceObjSearchList.Destroy");
}

// Without a parent, `FTree` must be set. The link is recorded in both directions: the node leads
// to the object and the object to its node.
ITreeListNode* TWorkspaceObjSearchList::AddNode(TQsObject* object, ITreeListNode* parent) {
    ITreeListNode* node = parent ? parent->AddChild() : FTree->AddTopNode();
    node->SetText(object->name());
    node->SetData(object);
    object->SetData(NodeKey, node);
    return node;
}

void TWorkspaceObjSearchList::SetTree(ITreeList* value) {
    TTraceRec trace = Log::TraceMethod("TWorkspaceObjSearchList.SetTreeList");
    // Decided before `FTree` is overwritten. The first tree only gets stored, and objects already
    // listed receive no nodes from this call.
    const bool fill = FTree && value;
    FTree = value;
    if (fill)
        InUpdate(FTree, [&] {
            for (TQsObject* o : fObjList) AddNode(o, nullptr);
        });
}

void TWorkspaceObjSearchList::SetRootNode(ITreeListNode* value) {
    TTraceRec trace = Log::TraceMethod("TWorkspaceObjSearchList.SetRootNode");
    const bool fill = FRootNode && value;
    FRootNode = value;
    // A null root node leaves the tree list as it was.
    if (value) FTree = &value->TreeList();
    if (fill)
        InUpdate(FTree, [&] {
            for (TQsObject* o : fObjList) AddNode(o, FRootNode);
        });
}

// Reads "12-A" as 12 and "+7-B" as 7. "12" has no dash, "-5" has nothing before it and "3a-1" is
// not a number up to the dash, so all three are passed over.
std::int32_t TWorkspaceObjSearchList::GetMaxNum() const {
    TTraceRec trace = Log::TraceMethod("TWorkspaceObjSearchList.GetMaxNum");
    std::int32_t max = 0;
    for (const TQsObject* o : fObjList) {
        const std::string& name = o->name();
        const std::size_t dash = name.find('-');
        if (dash == std::string::npos || dash == 0) continue;
        std::int32_t n = 0;
        const char* first = name.data();
        const char* last = first + dash;
        // `from_chars` does not accept a leading plus sign, so it is stepped over first.
        if (*first == '+') ++first;
        const auto [end, ec] = std::from_chars(first, last, n);
        // The number must reach exactly to the dash. A value too large for 32 bits sets an error
        // code and is skipped too.
        if (ec == std::errc() && end == last && n > max) max = n;
    }
    return max;
}

}  // namespace cvp

// ---- measurement points -------------------------------------------------------------------------

namespace cvp {

TSearchPoints::TSearchPoints(const TQsSearchListArgs& args) : TWorkspaceObjSearchList(args) {
    TTraceRec trace = Log::TraceMethod("TSearchPoints.Create");
}

// Uses `find`, because indexing the map would insert a null node for an unknown kind.
ITreeListNode* TSearchPoints::CategoryNode(const std::string& kind) const {
    const auto it = FCategoryNodes.find(kind);
    return it == FCategoryNodes.end() ? nullptr : it->second;
}

void TSearchPoints::Init(TPLFile* aOwner, ITreeList* aTree) {
    TTraceRec trace = Log::TraceMethod("TSearchPoints.Init");
    if (FTree && aTree)
        InUpdate(aTree, [&] {
            // The category nodes are shown along with the point nodes, as `Deinit` hides both.
            for (auto& [kind, node] : FCategoryNodes) node->SetVisible(true);
            for (TMeasurePoint* p : FMeasurePointsList)
                if (ITreeListNode* node = NodeOf(p)) node->SetVisible(true);
        });
    FTree = aTree;
    FOwner = aOwner;
}

void TSearchPoints::Deinit() {
    TTraceRec trace = Log::TraceMethod("TSearchPoints.Deinit");
    // Nodes, points and counters are kept; only the visibility changes, which a later `Init` with
    // a tree reverses.
    InUpdate(FTree, [&] {
        for (TMeasurePoint* p : FMeasurePointsList)
            if (ITreeListNode* node = NodeOf(p)) node->SetVisible(false);
        for (auto& [kind, node] : FCategoryNodes) node->SetVisible(false);
    });
}

void TSearchPoints::AddPointNode(TMeasurePoint* point) {
    if (!FTree) return;
    const std::string kind = point->MeasuresKind();
    // A reference into the map: a new kind gets a null entry here, and the assignment below fills
    // that same entry.
    ITreeListNode*& category = FCategoryNodes[kind];
    if (!category) {
        category = FTree->AddTopNode();
        category->SetText(kind);
    }
    ITreeListNode* node = category->AddChild();
    node->SetText(point->name() + (point->ZExists() ? std::string() : std::string(PointWithoutZSuffix)));
    node->SetData(point);
    point->SetData(NodeKey, node);
}

void TSearchPoints::AddToList(TQsObject* object) {
    auto* point = dynamic_cast<TMeasurePoint*>(object);
    if (!point) {
        RemoveObject(object);
        return;
    }
    // Loading comes first, because the levels and the colour below are set on the drawing elements
    // of the point.
    point->Load(FOwner);
    point->SetLayers();
    if (!point->ZExists() && point->Cell()) point->Cell()->SetColorValue(NoZPointColor);
    InUpdate(FTree, [&] { AddPointNode(point); });
    FMeasurePointsList.push_back(point);
    // Counted under the kind the point has now; `RemoveFromList` and `ConvertPoint` must keep this
    // count matching.
    if (point->MeasuresKind() == MeasureKinds[0]) ++FWMPointsCount;
}

void TSearchPoints::DropCategoryIfEmpty(const std::string& kind) {
    const auto it = FCategoryNodes.find(kind);
    if (it == FCategoryNodes.end() || it->second->VisibleChildCount() > 0) return;
    // The node and its map entry go together, so `AddPointNode` makes a fresh node when the kind
    // appears again.
    DeleteNode(it->second);
    FCategoryNodes.erase(it);
}

void TSearchPoints::RemoveFromList(TQsObject* object) {
    auto* point = dynamic_cast<TMeasurePoint*>(object);
    if (!point) return;
    point->RemoveFromFile();
    const std::string kind = point->MeasuresKind();
    InUpdate(FTree, [&] {
        // The point's node goes before the category is tested, otherwise the last point would
        // still count as a child and keep the category alive.
        if (ITreeListNode* node = NodeOf(point)) DeleteNode(node);
        point->SetData(NodeKey, nullptr);
        DropCategoryIfEmpty(kind);
    });
    // The count and the list are updated outside the tree update, so they stay right for a list
    // without a tree.
    if (kind == MeasureKinds[0]) --FWMPointsCount;
    std::erase(FMeasurePointsList, point);
}

void TSearchPoints::SetLayers(int N) {
    TTraceRec trace = Log::TraceMethod("TSearchPoints.SetLayers(" + std::to_string(N) + ")");
    for (TMeasurePoint* p : FMeasurePointsList) {
        if (!p->Loaded()) continue;
        if (N == -1) {
            p->SetLayers();
            continue;
        }
        if (p->Cell()) p->Cell()->SetLevel(static_cast<std::uint16_t>(N));
        if (p->TextObj()) p->TextObj()->SetLevel(static_cast<std::uint16_t>(N));
    }
}

void TSearchPoints::ConvertPoint(TMeasurePoint* aPoint, TQsObject* aNewMeasureKindObj) {
    if (!aPoint || !aNewMeasureKindObj) return;
    // A copy, since the conversion changes the kind that the point reports while the old name is
    // still needed.
    const std::string old = aPoint->MeasuresKind();
    if (aNewMeasureKindObj->name() == old) return;
    // An error of the conversion is held here, so that the point gets its node back and is
    // announced before the caller sees the error.
    std::exception_ptr failure;
    InUpdate(FTree, [&] {
        if (ITreeListNode* node = NodeOf(aPoint)) {
            DeleteNode(node);
            aPoint->SetData(NodeKey, nullptr);
        }
        DropCategoryIfEmpty(old);
        try {
            aPoint->Convert(aNewMeasureKindObj);
            // Reached only after a successful conversion. The two kinds differ, so at most one of
            // the two adjustments applies.
            if (old == MeasureKinds[0]) --FWMPointsCount;
            if (aNewMeasureKindObj->name() == MeasureKinds[0]) ++FWMPointsCount;
        } catch (...) {
            failure = std::current_exception();
        }
        // the converted point is shown again at once, with the symbol of its new kind
        if (FOwner && !failure) {
            aPoint->Load(FOwner);
            aPoint->SetLayers();
        }
        // The category comes from the kind the point reports now, so the node is placed correctly
        // after a failed conversion as well.
        AddPointNode(aPoint);
        if (!aPoint->ZExists() && aPoint->Cell()) aPoint->Cell()->SetColorValue(NoZPointColor);
    });
    MessageBus().Send<TMeasurePoint>(*aPoint);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace cvp
