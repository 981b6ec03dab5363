#pragma once
// Evaluation of a search definition against the store: filters (4 below a root,
// 5 of a class; several of one type are a union), then the conditions joined by their
// "Logic" (1 or, 2 and), including nested conditions on linked objects (operator 12).
// The result is in creation order, so pages of one search are stable.
#include "standins/ostrand/OstrandStore.h"

#include <map>
#include <string>
#include <vector>

namespace cvp::standin {

class ObjectSearch {
public:
    // The store's lock must be held by the caller.
    explicit ObjectSearch(OstrandStore& store) : FStore(store) {}

    std::vector<std::string> Run(const Json& definition);

private:
    struct Node {
        std::string Id, Name, ClassId, ParentId;
    };
    bool Matches(const Json& conditions, const Node& node, int depth);
    bool Condition(const Json& cond, const Node& node, int depth);
    bool AttributeCondition(const Json& cond, const Node& node, int depth);
    bool BelowRoot(const Node& node, const std::string& root) const;
    const Node* Find(const std::string& id) const;

    OstrandStore& FStore;
    std::vector<Node> FNodes;
    std::map<std::string, size_t> FIndex;
};

}  // namespace cvp::standin
