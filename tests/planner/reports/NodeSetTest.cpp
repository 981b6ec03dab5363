// The document's flat set of inserted text nodes against std::unordered_set over the same random
// inserts, erases and look-ups: addresses packed as a document's nodes are, so their runs collide
// and wrap around the table's end, and erases move entries back across the holes they leave.
#include "planner/reports/docx/NodeSet.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>
#include <vector>

namespace cvp {
namespace {

TEST(NodeSet, AgreesWithAHashedSetThroughGrowthAndErases) {
    struct TCase {
        const char* Name;
        std::size_t Nodes, Steps;
        int EraseInTen;
    };
    const TCase cases[] = {
        {"few nodes, mostly erased", 40, 20000, 6},
        {"many nodes, grown several times", 50000, 300000, 3},
        {"inserted only", 20000, 40000, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<char> arena(c.Nodes * 32);  // node-sized, node-aligned addresses
        std::mt19937 rng(7);
        std::uniform_int_distribution<std::size_t> node(0, c.Nodes - 1);
        std::uniform_int_distribution<int> op(0, 9);
        TNodeSet set;
        std::unordered_set<const void*> model;
        for (std::size_t s = 0; s < c.Steps; ++s) {
            const void* p = arena.data() + 32 * node(rng);
            if (op(rng) < c.EraseInTen) {
                set.erase(p);
                model.erase(p);
            } else {
                set.insert(p);
                model.insert(p);
            }
            const void* q = arena.data() + 32 * node(rng);
            ASSERT_EQ(set.count(q), model.count(q)) << "step " << s;
        }
        ASSERT_EQ(set.size(), model.size());
        for (std::size_t i = 0; i < c.Nodes; ++i) {
            const void* p = arena.data() + 32 * i;
            ASSERT_EQ(set.count(p), model.count(p)) << "node " << i;
        }
        set.clear();
        EXPECT_TRUE(set.empty());
        EXPECT_EQ(set.count(arena.data()), 0u);
    }
}

TEST(NodeSet, NullIsNeverAMember) {
    TNodeSet set;
    set.insert(nullptr);
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.count(nullptr), 0u);
    int x = 0;
    set.insert(&x);
    set.erase(nullptr);
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(set.count(nullptr), 0u);
}

}  // namespace
}  // namespace cvp
