#pragma once
// Element filters: a tree of criteria over the elements of every open document. The first
// filter splits the elements by a value (file, level, colour, ...), each value (subitem) can be
// split by a further filter, and each node can be shown or hidden, which shows or hides its
// elements. An element is known by its key (file id * 2^32 + element id); the root remembers
// where each key came to rest. The tree changes only through tasks: element tasks (an element to
// place again) and structure tasks (filters attached, removed, nodes shown or hidden), queued in
// two task lists and applied on the UI thread one at a time by `ProcessFilterTask`.
#include "engine/foundation/Types3D.h"
#include "engine/foundation/Variant.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace cvp {

class TPLElement;
class TPLFile;

std::int64_t FilterElementKey(std::int32_t FileId, std::int32_t EId);
// The file id and the element id of a key.
std::int32_t FilterKeyFile(std::int64_t key);
std::int32_t FilterKeyElement(std::int64_t key);

class TPFilter {
public:
    virtual ~TPFilter() = default;
    // The element's value for this filter and its display text; false when it does not apply.
    virtual bool FilterValue(TPLElement& e, TVariant& value, std::string& desc) = 0;
    virtual bool TestElement(TPLElement& e, const TVariant& value) = 0;

    std::string AppCode;
    std::int32_t ID = -1;  // index in the filter list
    std::string Name, Description, Category;
};

enum TPFilterNodeType : std::uint8_t { fnGlobal, fnFilter, fnSubitem };

struct TVariantLess {
    bool operator()(const TVariant& a, const TVariant& b) const { return VarCompare(a, b) < 0; }
};

class TPFilterNode {
public:
    explicit TPFilterNode(TPFilterNodeType NType) : NodeType(NType) {}
    TPFilterNode(const TPFilterNode&) = delete;
    TPFilterNode& operator=(const TPFilterNode&) = delete;

    // The keys of the node's elements: a filter node answers its parent's.
    std::vector<std::int64_t> GetElements() const;

    bool Visible = true;
    bool Expanded = true;
    std::map<TVariant, std::unique_ptr<TPFilterNode>, TVariantLess> items;  // filter node: value -> subitem
    std::map<std::int64_t, TPFilterNode*> Resting;                          // root: key -> where it rests
    std::set<std::int64_t> Keys;                                            // subitem: its elements
    TPFilterNode* parent = nullptr;
    std::unique_ptr<TPFilterNode> subNode;
    TPFilterNodeType NodeType;
    std::int32_t Id = 0;
    std::int32_t Filter = -1;
    std::int32_t subFilter = -1;
    TVariant Value;
    std::string Description;
};

class TTask {
public:
    virtual ~TTask() = default;
};

class TElemTask final : public TTask {
public:
    TElemTask(std::int32_t fileId, std::int32_t eid, TPLElement* elem = nullptr)
        : FileId(fileId), EId(eid), Elem(elem) {}
    std::int32_t FileId, EId;
    TPLElement* Elem;  // carried, not used
};

enum TStructTaskOpType : std::uint8_t {
    opAddFilter,
    opDeleteFilter,
    opDeleteSubFilter,
    opSetActive,
    opSetInactive,
    opCheckFilters,
    opSetVisible,
    opSetVisibleAll,
    opSetInVisibleAll,
    opSetVisibleLevel,
    opSetInVisibleLevel,
    opCheckVisibleNode
};

class TStructTask final : public TTask {
public:
    TStructTask(TStructTaskOpType op, std::int32_t filter = -1, TPFilterNode* node = nullptr, bool clearFlag = true)
        : Operation(op), ClearFlag(clearFlag), Filter(filter), Node(node) {}
    TStructTaskOpType Operation;
    bool ClearFlag;
    bool MultiFlag = true;
    std::int32_t Filter;
    TPFilterNode* Node;
};

class TTaskList {
public:
    // A high-priority task goes to the front, any other to the end; then OnQueued.
    void AddTask(std::unique_ptr<TTask> newTask, bool isHighPriority);
    // The first task, taken out; null when empty.
    std::unique_ptr<TTask> getTask();
    std::int32_t GetCount() const;
    std::function<void()> OnQueued;

private:
    mutable std::mutex FGLock;
    std::deque<std::unique_ptr<TTask>> FList;
};

class TPFilterList {
public:
    TPFilterList();
    ~TPFilterList();
    TPFilterList(const TPFilterList&) = delete;
    TPFilterList& operator=(const TPFilterList&) = delete;

    // Takes the filter and answers its ID.
    std::int32_t AddFilter(std::unique_ptr<TPFilter> f);
    void RemoveFilter(std::int32_t id);
    void RemoveFilterByAppCode(const std::string& appCode);
    // Null for an id without a filter.
    TPFilter* FilterByID(std::int32_t id) const;
    // Category name -> filter name -> ID.
    const std::map<std::string, std::map<std::string, std::int32_t>>& Categories() const { return Cats; }
    std::recursive_mutex& FiltersLock() { return FLock; }
    void UpdateFilters();
    void Start() { FPause = false; }
    void Stop() { FPause = true; }

    void ChangeStructure(TStructTask& str);
    void CheckElement(const TElemTask& elm);
    // Removes the key from StartNode and each node above it up to and including LastNode.
    void DeleteElement(std::int64_t key, TPFilterNode* StartNode, TPFilterNode* LastNode);
    TPLElement* TryReceiveElement(std::int32_t FileId, std::int32_t EId) const;
    // The leaf subitems under and including Node, depth first.
    std::vector<TPFilterNode*> ChildNodes(TPFilterNode* Node) const;
    void UpdateNode(TPFilterNode* Node);
    void DeleteNode(TPFilterNode* Node, bool updateGlobal);
    bool TestElement(const TPFilterNode& node, std::int64_t key) const;

    // The level names after the tree: each end of the tree holding elements (a value no further
    // filter splits, or a filter none of its elements has a value for), depth first, with the
    // name its elements take, the descriptions of the values on its path joined by "\" (at most
    // 4096 characters; empty values left out).
    struct TLevelName {
        const TPFilterNode* Node;
        std::string Name;
    };
    std::vector<TLevelName> LevelNames() const;
    // The elements of the drawing under each end take the level of its name (added to the
    // drawing's table when missing), as one undo operation "Назначение слоя".
    void AssignLevelNames(TPLFile& file) const;

    // Visibility of the tree's nodes, as its window switches them: a node is shown when it and
    // every node above it are; switching a node under a shown path hides its elements, or shows
    // them again as each node's own flag below it says.
    static bool AllAboveVisible(const TPFilterNode& node);
    void SwitchNodeVisible(TPFilterNode& node);
    // The elements of the node (and the nodes below it) shown or hidden in the drawings.
    void ShowElements(const TPFilterNode& n, bool visible);

    TPFilterNode& GlobalNode() { return *FGlobal; }
    bool isActive() const { return FActive; }
    bool iSbusy() const { return isWork; }
    bool isWork = false;
    std::function<void(TPFilterList&)> OnChangeFiltersList;
    // How the tree reaches the elements: the display-list object of an element of an open
    // document (null when missing), and whether a file id is open.
    std::function<TPLElement*(std::int32_t FileId, std::int32_t EId)> FindElement;
    std::function<bool(std::int32_t FileId)> FileOpen;

private:
    TPFilterNode* PlaceFilterElement(TPLElement& e, std::int64_t key, TPFilterNode* n);
    void AttachFilter(TPFilterNode* p, std::int32_t f);
    std::vector<std::int64_t> KeysOf(const TPFilterNode& n) const;
    void SetVisibleNode(TPFilterNode* n, bool visible);
    void SetNodeVisible(TPFilterNode* n, bool apply, bool visible);
    void CheckVisibleNode(TPFilterNode* n);
    void CheckNode(TPFilterNode* n);
    void DeleteSubLevel(TPFilterNode* n);
    void RemoveFromCategory(const TPFilter& f);

    std::unique_ptr<TPFilterNode> FGlobal;
    bool FPause = false;
    bool FActive = false;
    mutable std::recursive_mutex FLock;
    std::vector<std::unique_ptr<TPFilter>> Filters;
    std::map<std::string, std::map<std::string, std::int32_t>> Cats;
};

// One drain step: a structure task if there is one, else an element task; a failing task is
// logged. True when both lists are empty afterwards.
bool ProcessFilterTask(TTaskList& structs, TTaskList& elems, TPFilterList& filters,
                       const std::function<void(const std::string&)>& errorLog);

}  // namespace cvp
