/*
 * Sorts elements into the filter tree, shows or hides them by its nodes and names drawing levels
 * after its values. ProcessFilterTask takes one task per call and hands it to ChangeStructure or
 * CheckElement. Kinds of node alternate: a filter node holds subitems in `items`, while the root
 * and each subitem have at most one filter node in `subNode`. An element's key is in the Keys of
 * each subitem on its path, and the root's Resting points at the path's end, so Resting must be
 * moved off a node before it is freed. Tree changes do not take FLock and rely on one thread.
 */
#include "engine/app/application/PFilters.h"

#include "engine/app/document/ChangeScope.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLElement.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace cvp {

// The file id fills the upper 32 bits and the element id is added below it: file 2, element 5
// gives 8589934597, from which the shift and the mask below get 2 and 5 back. The element id must
// not be negative, or it would borrow one from the file half.
std::int64_t FilterElementKey(std::int32_t FileId, std::int32_t EId) {
    return static_cast<std::int64_t>(FileId) * 4294967296LL + EId;
}

std::int32_t FilterKeyFile(std::int64_t key) { return static_cast<std::int32_t>(key >> 32); }
std::int32_t FilterKeyElement(std::int64_t key) { return static_cast<std::int32_t>(key & 0xFFFFFFFFLL); }

namespace {

constexpr std::size_t MaxLevelNameLength = 4096;

// The name a node's elements take: the descriptions of the values from the top down.
std::string LevelNameOf(const TPFilterNode& node) {
    // Climbs to the root, then reads the path backwards. Filter nodes and blank values add
    // nothing, so a value "Walls" below a value "Floor 1" gives "Floor 1\Walls".
    std::vector<const TPFilterNode*> path;
    for (const TPFilterNode* p = &node; p && p->NodeType != fnGlobal; p = p->parent) path.push_back(p);
    std::string name;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const TPFilterNode* p = *it;
        if (p->NodeType == fnFilter || utf8::Trim(p->Description).empty()) continue;
        name += "\\" + p->Description;
    }
    // Each part was added with a backslash in front, so the name starts with one too many.
    if (!name.empty()) name.erase(0, 1);
    if (utf8::Length(name) > MaxLevelNameLength) name = utf8::Substr(name, 0, MaxLevelNameLength);
    return name;
}

// The nodes below a node that hold elements.
std::vector<const TPFilterNode*> HoldingChildren(const TPFilterNode& node) {
    // A subitem that has lost its last key stays in the tree, hence the test for elements.
    std::vector<const TPFilterNode*> out;
    if (node.NodeType == fnFilter) {
        for (const auto& [value, sub] : node.items)
            if (!sub->GetElements().empty()) out.push_back(sub.get());
    } else if (node.subNode && !node.subNode->GetElements().empty()) {
        out.push_back(node.subNode.get());
    }
    return out;
}

}  // namespace

// A filter node keeps no keys and reads its parent's; without a parent it answers nothing. The
// result is a copy, so callers can move or erase keys in the tree while they loop over it.
std::vector<std::int64_t> TPFilterNode::GetElements() const {
    const TPFilterNode* n = NodeType == fnFilter ? parent : this;
    std::vector<std::int64_t> out;
    if (!n) return out;
    if (n->NodeType == fnGlobal) {
        for (const auto& [k, rest] : n->Resting) out.push_back(k);
    } else {
        out.assign(n->Keys.begin(), n->Keys.end());
    }
    return out;
}

// --- task lists ---------------------------------------------------------------------------------

void TTaskList::AddTask(std::unique_ptr<TTask> newTask, bool isHighPriority) {
    {
        // The lock ends with this block, before OnQueued runs, so that a handler can call getTask
        // at once; FGLock is not recursive.
        std::lock_guard lock(FGLock);
        // High-priority tasks come out last in, first out: A and then B put at the front gives B
        // before A.
        if (isHighPriority)
            FList.push_front(std::move(newTask));
        else
            FList.push_back(std::move(newTask));
    }
    if (OnQueued) OnQueued();
}

std::unique_ptr<TTask> TTaskList::getTask() {
    std::lock_guard lock(FGLock);
    if (FList.empty()) return nullptr;
    std::unique_ptr<TTask> t = std::move(FList.front());
    FList.pop_front();
    return t;
}

std::int32_t TTaskList::GetCount() const {
    std::lock_guard lock(FGLock);
    return static_cast<std::int32_t>(FList.size());
}

// --- the filter list ------------------------------------------------------------------------------

TPFilterList::TPFilterList() : FGlobal(std::make_unique<TPFilterNode>(fnGlobal)) {}

TPFilterList::~TPFilterList() = default;

// The ID is the filter's slot in Filters. Slots are emptied but not erased, so the other IDs stay
// valid and an ID is not given out twice.
std::int32_t TPFilterList::AddFilter(std::unique_ptr<TPFilter> f) {
    std::lock_guard lock(FLock);
    f->ID = static_cast<std::int32_t>(Filters.size());
    // emplace keeps an entry that is already there: a second filter of the same category and name
    // gets its own ID, but the category goes on naming the first.
    Cats[f->Category].emplace(f->Name, f->ID);
    Filters.push_back(std::move(f));
    return Filters.back()->ID;
}

void TPFilterList::RemoveFromCategory(const TPFilter& f) {
    auto c = Cats.find(f.Category);
    if (c == Cats.end()) return;
    auto n = c->second.find(f.Name);
    // The ID is compared because a filter whose name was already taken has no entry here; removing
    // it must leave the other filter's entry alone.
    if (n != c->second.end() && n->second == f.ID) c->second.erase(n);
    if (c->second.empty()) Cats.erase(c);
}

// Tree nodes keep the ID of a removed filter. FilterByID then answers null for it, and an
// opCheckFilters task takes those nodes out.
void TPFilterList::RemoveFilter(std::int32_t id) {
    std::lock_guard lock(FLock);
    if (id < 0 || id >= static_cast<std::int32_t>(Filters.size()) || !Filters[static_cast<std::size_t>(id)]) return;
    RemoveFromCategory(*Filters[static_cast<std::size_t>(id)]);
    Filters[static_cast<std::size_t>(id)].reset();
}

void TPFilterList::RemoveFilterByAppCode(const std::string& appCode) {
    std::lock_guard lock(FLock);
    for (auto& f : Filters)
        if (f && f->AppCode == appCode && Cats.contains(f->Category)) {
            // The entry is found through the filter's own category and name, so it goes before the
            // filter is freed.
            RemoveFromCategory(*f);
            f.reset();
        }
}

TPFilter* TPFilterList::FilterByID(std::int32_t id) const {
    std::lock_guard lock(FLock);
    if (id < 0 || id >= static_cast<std::int32_t>(Filters.size())) return nullptr;
    return Filters[static_cast<std::size_t>(id)].get();
}

void TPFilterList::UpdateFilters() {
    if (OnChangeFiltersList) OnChangeFiltersList(*this);
}

// A look-up that throws counts as a missing element, so one failure does not break off a loop over
// many keys. Callers test for null.
TPLElement* TPFilterList::TryReceiveElement(std::int32_t FileId, std::int32_t EId) const {
    if (!FindElement) return nullptr;
    try {
        return FindElement(FileId, EId);
    } catch (...) {
        return nullptr;
    }
}

std::vector<std::int64_t> TPFilterList::KeysOf(const TPFilterNode& n) const { return n.GetElements(); }

// Also false when the element or the node's filter is gone, which makes UpdateNode drop the key.
bool TPFilterList::TestElement(const TPFilterNode& node, std::int64_t key) const {
    TPLElement* e = TryReceiveElement(FilterKeyFile(key), FilterKeyElement(key));
    if (!e) return false;
    if (node.NodeType == fnGlobal) return true;
    TPFilter* f = FilterByID(node.Filter);
    return f && f->TestElement(*e, node.Value);
}

// Takes the element down from n and returns the node where it comes to rest, for the caller to
// store in Resting. That is a subitem or root with nothing below it, or a filter node whose filter
// is missing or has no value for the element. Each subitem entered on the way takes the key.
TPFilterNode* TPFilterList::PlaceFilterElement(TPLElement& e, std::int64_t key, TPFilterNode* n) {
    while (true) {
        if (n->NodeType != fnFilter) {
            if (!n->subNode) return n;
            n = n->subNode.get();
            continue;
        }
        // A filter node's flag can hide the element on its way down but not show it: one already
        // hidden stays hidden.
        e.SetIsVisible(e.IsVisible() && n->Visible);
        if (n->parent && n->parent->NodeType == fnSubitem) n->parent->Keys.insert(key);
        TPFilter* f = FilterByID(n->Filter);
        TVariant value;
        std::string desc;
        if (!f || !f->FilterValue(e, value, desc)) return n;
        // Values that VarCompare finds equal share one subitem; the first element with a new value
        // makes it.
        auto it = n->items.find(value);
        if (it == n->items.end()) {
            auto sub = std::make_unique<TPFilterNode>(fnSubitem);
            sub->Value = value;
            sub->Description = desc;
            sub->Filter = n->Filter;
            sub->Keys.insert(key);
            sub->parent = n;
            TPFilterNode* s = sub.get();
            n->items.emplace(value, std::move(sub));
            TPFilter* sf = FilterByID(n->subFilter);
            if (!sf) return s;
            s->subNode = std::make_unique<TPFilterNode>(fnFilter);
            s->subNode->Filter = n->subFilter;
            s->subNode->Description = sf->Name;
            s->subNode->parent = s;
            n = s->subNode.get();
            continue;
        }
        TPFilterNode* s = it->second.get();
        s->Keys.insert(key);
        if (!s->subNode) return s;
        n = s->subNode.get();
    }
}

// Assigning subNode frees any branch already below p, so Resting must not point into one. An
// element that cannot be received keeps the Resting entry it had.
void TPFilterList::AttachFilter(TPFilterNode* p, std::int32_t f) {
    auto node = std::make_unique<TPFilterNode>(fnFilter);
    node->Filter = f;
    if (TPFilter* flt = FilterByID(f)) node->Description = flt->Description;
    node->parent = p;
    p->subNode = std::move(node);
    TPFilterNode* start = p->subNode.get();
    for (std::int64_t k : KeysOf(*p)) {
        TPLElement* e = TryReceiveElement(FilterKeyFile(k), FilterKeyElement(k));
        if (!e) continue;
        FGlobal->Resting[k] = PlaceFilterElement(*e, k, start);
    }
}

// Filter nodes hold no keys and are passed over. When LastNode is below the root, the Resting
// entry stays and the caller has to set it anew.
void TPFilterList::DeleteElement(std::int64_t key, TPFilterNode* StartNode, TPFilterNode* LastNode) {
    for (TPFilterNode* n = StartNode; n; n = n->parent) {
        if (n->NodeType == fnGlobal)
            n->Resting.erase(key);
        else if (n->NodeType == fnSubitem)
            n->Keys.erase(key);
        if (n == LastNode) break;
    }
}

// A key not seen before is placed from the root, or ignored if its element cannot be received. A
// known one is forgotten when its element or document is gone, else checked along its path.
void TPFilterList::CheckElement(const TElemTask& elm) {
    const std::int64_t k = FilterElementKey(elm.FileId, elm.EId);
    auto known = FGlobal->Resting.find(k);
    if (known == FGlobal->Resting.end()) {
        if (TPLElement* e = TryReceiveElement(elm.FileId, elm.EId))
            FGlobal->Resting[k] = PlaceFilterElement(*e, k, FGlobal.get());
        return;
    }
    TPFilterNode* r = known->second;
    TPLElement* e = TryReceiveElement(elm.FileId, elm.EId);
    // Without a FileOpen handler, only a missing element counts as gone.
    if (!e || (FileOpen && !FileOpen(elm.FileId))) {
        DeleteElement(k, r, FGlobal.get());
        return;
    }
    std::vector<TPFilterNode*> path;
    for (TPFilterNode* n = r; n; n = n->parent) path.push_back(n);
    std::reverse(path.begin(), path.end());
    // Goes from the top down to the first subitem whose value no longer fits. With a file filter
    // above a colour filter, a red element turned blue keeps its file subitem, leaves the red one
    // and everything below it, and is placed again from the colour filter node.
    for (TPFilterNode* n : path) {
        if (n->NodeType != fnSubitem) continue;
        TPFilter* f = FilterByID(n->Filter);
        if (f && f->TestElement(*e, n->Value)) continue;
        TPFilterNode* filterNode = n->parent;
        DeleteElement(k, r, n);
        FGlobal->Resting[k] = PlaceFilterElement(*e, k, filterNode);
        return;
    }
}

// A subitem with a filter node below it is not a leaf, even if that filter node has no subitems.
std::vector<TPFilterNode*> TPFilterList::ChildNodes(TPFilterNode* Node) const {
    std::vector<TPFilterNode*> out;
    if (!Node) return out;
    if (Node->NodeType == fnFilter) {
        for (auto& [v, sub] : Node->items) {
            const std::vector<TPFilterNode*> below = ChildNodes(sub.get());
            out.insert(out.end(), below.begin(), below.end());
        }
    } else if (Node->subNode) {
        out = ChildNodes(Node->subNode.get());
    } else if (Node->NodeType == fnSubitem) {
        out.push_back(Node);
    }
    return out;
}

void TPFilterList::UpdateNode(TPFilterNode* Node) {
    if (!Node) return;
    if (Node->NodeType == fnSubitem) std::erase_if(Node->Keys, [&](std::int64_t k) { return !TestElement(*Node, k); });
    if (Node->NodeType == fnFilter)
        for (auto& [v, sub] : Node->items) UpdateNode(sub.get());
    else
        UpdateNode(Node->subNode.get());
}

// With updateGlobal the branch's elements first come to rest at the root or at the filter node's
// parent, which stay; otherwise Resting would point at freed nodes. The recursion passes false
// because the outer call has already done this for the whole branch.
void TPFilterList::DeleteNode(TPFilterNode* Node, bool updateGlobal) {
    if (!Node) return;
    switch (Node->NodeType) {
        case fnGlobal:
            if (updateGlobal)
                for (auto& [k, rest] : Node->Resting) rest = Node;
            DeleteNode(Node->subNode.get(), false);
            break;
        case fnFilter: {
            TPFilterNode* p = Node->parent;
            if (updateGlobal && p)
                for (std::int64_t k : KeysOf(*p)) FGlobal->Resting[k] = p;
            for (auto& [v, sub] : Node->items) DeleteNode(sub.get(), false);
            Node->items.clear();
            // This frees Node itself, so nothing may use it afterwards.
            if (p && p->subNode.get() == Node) p->subNode.reset();
            break;
        }
        case fnSubitem: {
            DeleteNode(Node->subNode.get(), false);
            // Subitems are freed by the filter node that holds them.
            break;
        }
    }
}

// Keeps n and removes the next filter down: for a filter node the one under each of its subitems,
// otherwise n's own.
void TPFilterList::DeleteSubLevel(TPFilterNode* n) {
    if (!n) return;
    if (n->NodeType == fnFilter) {
        for (auto& [v, sub] : n->items) DeleteNode(sub->subNode.get(), true);
    } else {
        DeleteNode(n->subNode.get(), true);
    }
}

void TPFilterList::ShowElements(const TPFilterNode& n, bool visible) {
    for (std::int64_t k : KeysOf(n))
        if (TPLElement* e = TryReceiveElement(FilterKeyFile(k), FilterKeyElement(k))) e->SetIsVisible(visible);
}

// Sets flags only; the elements do not change until the flags are applied through SetNodeVisible.
void TPFilterList::SetVisibleNode(TPFilterNode* n, bool visible) {
    if (!n) return;
    // The root's flag is left alone: it stands above every other node, so false there would make
    // AllAboveVisible fail for the whole tree.
    if (n->NodeType != fnGlobal) n->Visible = visible;
    if (n->NodeType == fnFilter)
        for (auto& [v, sub] : n->items) SetVisibleNode(sub.get(), visible);
    else
        SetVisibleNode(n->subNode.get(), visible);
}

// `apply` tells that every node above is shown; without it only the flag is recorded. Hiding takes
// all the node's elements at once and leaves the flags below untouched, so that showing can follow
// them: a colour hidden under a file is still hidden after the file is switched off and on.
void TPFilterList::SetNodeVisible(TPFilterNode* n, bool apply, bool visible) {
    if (apply) {
        if (!visible) {
            ShowElements(*n, false);
        } else if (n->NodeType == fnFilter) {
            for (auto& [v, sub] : n->items) SetNodeVisible(sub.get(), true, sub->Visible);
        } else if (n->subNode) {
            SetNodeVisible(n->subNode.get(), true, n->subNode->Visible);
        } else {
            ShowElements(*n, true);
        }
    }
    n->Visible = visible;
}

bool TPFilterList::AllAboveVisible(const TPFilterNode& node) {
    for (const TPFilterNode* p = node.parent; p; p = p->parent)
        if (!p->Visible) return false;
    return true;
}

void TPFilterList::SwitchNodeVisible(TPFilterNode& node) {
    SetNodeVisible(&node, AllAboveVisible(node), !node.Visible);
}

// Applies the flags as they stand, without switching any. For a node under a hidden one, the
// elements are left alone.
void TPFilterList::CheckVisibleNode(TPFilterNode* n) {
    if (!n) return;
    if (n->NodeType == fnGlobal) {
        SetNodeVisible(n, true, true);
        return;
    }
    SetNodeVisible(n, AllAboveVisible(*n), n->Visible);
}

void TPFilterList::CheckNode(TPFilterNode* n) {
    if (!n) return;
    if (n->NodeType == fnFilter) {
        if (!FilterByID(n->Filter)) {
            // The elements come to rest at the parent. n is freed here, hence the return.
            DeleteNode(n, true);
            return;
        }
        for (auto& [v, sub] : n->items) CheckNode(sub.get());
    } else {
        CheckNode(n->subNode.get());
    }
}

// str.Node is used as given, so the node must still be in the tree when its task runs.
void TPFilterList::ChangeStructure(TStructTask& str) {
    TPFilterNode* N = str.Node;
    switch (str.Operation) {
        case opAddFilter:
            if (!str.ClearFlag) break;
            if (!N) {
                // The root keeps its keys in Resting, so the new filter gets the elements known so
                // far.
                DeleteNode(FGlobal.get(), true);
                AttachFilter(FGlobal.get(), str.Filter);
            } else if (N->NodeType == fnFilter) {
                // The leaves are listed before the loop, so subitems made by attaching are not
                // visited and split again.
                for (TPFilterNode* leaf : ChildNodes(N)) {
                    AttachFilter(leaf, str.Filter);
                    leaf->subFilter = str.Filter;
                }
            } else {
                DeleteNode(N->subNode.get(), true);
                AttachFilter(N, str.Filter);
            }
            break;
        case opDeleteFilter:
            if (N && N->NodeType == fnFilter) DeleteNode(N, true);
            break;
        case opDeleteSubFilter: DeleteSubLevel(N); break;
        case opSetActive: FActive = true; break;
        case opSetInactive: FActive = false; break;
        case opCheckFilters: CheckNode(FGlobal.get()); break;
        case opSetVisible:
            // A node counts as shown only when those above it are, so the flags are set all the
            // way up.
            for (TPFilterNode* n = N; n; n = n->parent) n->Visible = true;
            break;
        case opSetVisibleAll: SetVisibleNode(FGlobal.get(), true); break;
        case opSetInVisibleAll: SetVisibleNode(FGlobal.get(), false); break;
        case opSetVisibleLevel: SetVisibleNode(N, true); break;
        case opSetInVisibleLevel: SetVisibleNode(N, false); break;
        case opCheckVisibleNode: CheckVisibleNode(N); break;
    }
}

// The Node pointers in the answer hold only until a structure task frees those nodes.
std::vector<TPFilterList::TLevelName> TPFilterList::LevelNames() const {
    std::lock_guard<std::recursive_mutex> g(FLock);
    std::vector<TLevelName> out;
    std::function<void(const TPFilterNode&)> walk = [&](const TPFilterNode& n) {
        if (n.GetElements().empty()) return;
        const std::vector<const TPFilterNode*> below = HoldingChildren(n);
        if (below.empty()) out.push_back({&n, LevelNameOf(n)});
        for (const TPFilterNode* c : below) walk(*c);
    };
    if (FGlobal->subNode) walk(*FGlobal->subNode);
    return out;
}

void TPFilterList::AssignLevelNames(TPLFile& file) const {
    TChangeScope change(file, "Назначение слоя");
    for (const TLevelName& l : LevelNames())
        for (std::int64_t k : l.Node->GetElements()) {
            // The tree spans the open documents, so keys of other files are skipped.
            if (FilterKeyFile(k) != file.FileId()) continue;
            TPLElement* e = file.GetElement(FilterKeyElement(k));
            if (!e) continue;
            change.Modify(FilterKeyElement(k), otModEHeader, [&] {
                // AddLevel runs for an element, not for a name, so a name whose elements are all
                // in other drawings adds no level here.
                e->SetLevel(static_cast<std::uint16_t>(file.AddLevel(l.Name)));
                file.SaveElement(*e, true);
            });
        }
    change.Commit();
}

// A waiting structure task holds back the element tasks, so elements are placed in the tree as
// already changed.
bool ProcessFilterTask(TTaskList& structs, TTaskList& elems, TPFilterList& filters,
                       const std::function<void(const std::string&)>& errorLog) {
    // The task leaves its list before it runs, so one that throws is not tried again.
    if (std::unique_ptr<TTask> t = structs.getTask()) {
        try {
            if (auto* st = dynamic_cast<TStructTask*>(t.get())) filters.ChangeStructure(*st);
        } catch (...) {
            if (errorLog) errorLog("Error in TFilterProducerThread(ChangeStructure)");
        }
    } else if (std::unique_ptr<TTask> e = elems.getTask()) {
        if (const auto* task = dynamic_cast<const TElemTask*>(e.get())) {
            try {
                filters.CheckElement(*task);
            } catch (...) {
                if (errorLog)
                    errorLog("Error in TFilterProducerThread, FileId:" + std::to_string(task->FileId) +
                             ", EId:" + std::to_string(task->EId));
            }
        }
    }
    return structs.GetCount() == 0 && elems.GetCount() == 0;
}

}  // namespace cvp
