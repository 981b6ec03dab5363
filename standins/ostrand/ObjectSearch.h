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
#include <vector>

namespace cvp::standin {

// Every object's place in the tree, in creation order, as the store held it at one moment;
// shared by the searches until the next change.
struct ObjectTree {
    struct Node {
        std::string Id, Name, ClassId, ParentId;
    };
    std::vector<Node> Nodes;
    std::unordered_map<std::string, size_t> Index;                 // by id
    std::unordered_map<std::string, std::vector<size_t>> ByClass;  // ascending
};

class ObjectSearch {
public:
    // The store's lock must be held by the caller.
    explicit ObjectSearch(OstrandStore& store) : FStore(store) {}

    std::vector<std::string> Run(const Json& definition);

private:
    using Node = ObjectTree::Node;
    // The ids of a condition list that only names objects by GUID (joined by "or"), absent for any
    // other list.
    std::optional<std::vector<std::string>> GuidsAlone(const Json& conditions) const;
    bool Matches(const Json& conditions, const Node& node, int depth);
    bool Condition(const Json& cond, const Node& node, int depth);
    bool AttributeCondition(const Json& cond, const Node& node, int depth);
    bool BelowRoot(const Node& node, const std::string& root) const;
    const Node* Find(const std::string& id) const;

    OstrandStore& FStore;
    std::shared_ptr<const ObjectTree> FTree;
};

}  // namespace cvp::standin
