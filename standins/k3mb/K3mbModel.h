#pragma once
// The model the stand-in library holds: the nodes of the store files opened as one set,
// found by id, with their children, and the extents of a selection.
#include "standins/k3mb/K3mbStore.h"

#include <deque>
#include <unordered_map>
#include <vector>

namespace cvp::k3mb {

class TModel {
public:
    void Clear();
    // Adds the nodes of one file; a node id already held raises `EK3mbStoreError` and adds nothing.
    void Add(TStoreFile file);
    const TNode* Find(std::int32_t id) const;
    // The nodes without a parent, in file order.
    const std::vector<const TNode*>& Roots() const { return FRoots; }
    const std::vector<const TNode*>& Children(std::int32_t id) const;
    std::size_t Size() const { return FNodes.size(); }
    // The parent chain's first colour of a node (0x00BBGGRR) from `colors`, else `fallback`.
    template <class TColors>
    std::uint32_t ColorOf(const TNode& n, const TColors& colors, std::uint32_t fallback) const {
        for (const TNode* p = &n; p; p = p->Parent ? Find(p->Parent) : nullptr)
            if (auto it = colors.find(p->Id); it != colors.end()) return it->second;
        return fallback;
    }

private:
    std::deque<TNode> FNodes;
    std::unordered_map<std::int32_t, const TNode*> FById;
    std::unordered_map<std::int32_t, std::vector<const TNode*>> FChildren;
    std::vector<const TNode*> FRoots;
};

struct TExtents {
    TPoint3 Min{}, Max{};
    bool Empty = true;
    void Add(const TPoint3& p);
};

// The extents of the nodes and everything below them: mesh vertices, polygon points, axes.
TExtents ExtentsOf(const TModel& model, const std::vector<const TNode*>& nodes);
// Calls visit(node) for each node and everything below it, parents first.
template <class F>
void VisitTree(const TModel& model, const std::vector<const TNode*>& nodes, F&& visit) {
    std::vector<const TNode*> stack(nodes.rbegin(), nodes.rend());
    while (!stack.empty()) {
        const TNode* n = stack.back();
        stack.pop_back();
        visit(*n);
        const auto& kids = model.Children(n->Id);
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
}

}  // namespace cvp::k3mb
