#pragma once
// Evaluation of a search definition against the store: filters (4 below a root,
// 5 of a class; several of one type are a union), then the conditions joined by their
// "Logic" (1 or, 2 and), including nested conditions on linked objects (operator 12).
// The result is in creation order, so pages of one search are stable.
#include "standins/ostrand/OstrandStore.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace cvp::standin {

// Every object's place in the tree, in creation order, as the store held it at one moment;
// shared by the searches until the next change.
struct ObjectTree {
    struct Node {
        std::string Id, Name;
        const std::string* ClassId;   // in Ids
        const std::string* ParentId;  // in Ids; "" at the top level
    };
    std::vector<Node> Nodes;
    std::unordered_map<std::string, size_t> Index;                 // by id
    std::unordered_map<std::string, std::vector<size_t>> ByClass;  // ascending
    // One copy of each class and parent id the nodes name (most are named by many), shared with
    // the tree's copies: it only grows, under the store's write lock, and its texts stay in place.
    std::shared_ptr<std::unordered_set<std::string>> Ids = std::make_shared<std::unordered_set<std::string>>();
    const std::string* Kept(const std::string& id) { return &*Ids->insert(id).first; }
    void Add(std::string id, std::string name, const std::string& classId, const std::string& parentId) {
        const std::string* cls = Kept(classId);
        Index.emplace(id, Nodes.size());
        ByClass[*cls].push_back(Nodes.size());
        Nodes.push_back({std::move(id), std::move(name), cls, Kept(parentId)});
    }
};

// What a search finds: how many objects, and the ids of one page of them.
struct SearchResult {
    size_t Total = 0;
    std::vector<std::string> Page;
};

class ObjectSearch {
public:
    // The store's lock must be held by the caller.
    explicit ObjectSearch(OstrandStore& store) : FStore(store) {}

    // Only the page's ids are kept. Filters by class alone, or a list of GUIDs, cost the page's
    // length whatever the store's size; conditions and roots test every candidate once.
    SearchResult Run(const Json& definition, const Page& page);

private:
    using Node = ObjectTree::Node;
    // The objects of a condition list that only names objects by GUID (joined by "or"), in
    // creation order; absent for any other list.
    std::optional<std::vector<size_t>> GuidsAlone(const Json& conditions) const;
    // Calls fn with the index of each object of the classes (all objects for none) in creation
    // order, until fn returns false.
    template <class Fn>
    void ForEachCandidate(const std::vector<const std::vector<size_t>*>& classes, bool all, Fn&& fn) const;
    bool Matches(const Json& conditions, const Node& node, int depth);
    bool Condition(const Json& cond, const Node& node, int depth);
    bool AttributeCondition(const Json& cond, const Node& node, int depth);
    bool BelowRoot(const Node& node, const std::string& root) const;
    const Node* Find(const std::string& id) const;

    OstrandStore& FStore;
    std::shared_ptr<const ObjectTree> FTree;
};

}  // namespace cvp::standin
