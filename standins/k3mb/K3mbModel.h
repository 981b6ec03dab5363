#pragma once
// The model the stand-in library holds: the nodes of the store files opened as one set,
// found by id, with their children, and the extents of a selection.
#include "standins/k3mb/K3mbStore.h"

#include <deque>
#include <unordered_map>
#include <vector>

namespace cvp::k3mb {

// A node's own colour, its attribute "COLOR" as six hexadecimal digits RRGGBB, as 0x00BBGGRR;
// else the fallback.
std::uint32_t OwnColor(const TNode& n, std::uint32_t fallback);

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
    // Walks up the node's parents: for start nodes only; a walk down the tree passes the colour on
    // (VisitTreeDown), so a chain of nodes costs its length, not its length squared.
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

// The same walk, with a value each node hands to its children: start gives a start node's value,
// down a child's value from its parent's.
template <class T, class Start, class Down, class F>
void VisitTreeDown(const TModel& model, const std::vector<const TNode*>& nodes, Start&& start, Down&& down, F&& visit) {
    std::vector<std::pair<const TNode*, T>> stack;
    stack.reserve(nodes.size());
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) stack.emplace_back(*it, start(**it));
    while (!stack.empty()) {
        auto [n, value] = std::move(stack.back());
        stack.pop_back();
        visit(*n, value);
        const auto& kids = model.Children(n->Id);
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.emplace_back(*k, down(**k, value));
    }
}

}  // namespace cvp::k3mb
