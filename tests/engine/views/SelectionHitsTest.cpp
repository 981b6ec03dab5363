#include "engine/views/ViewRenderer.h"

#include <gtest/gtest.h>

#include <iterator>

namespace cvp {
namespace {

TEST(SelectionHits, RecordsAreReadByTheirCounts) {
    // Element a (depth 900), a record with one name (not an element), element b (depth 300).
    const GLuint buf[] = {2, 900, 950, 0, 7, 1, 100, 120, 55, 2, 300, 400, 1, 2};
    const TSelectionBuffer all = ParseSelectionHits(buf, std::size(buf), 3, 10, false);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].EAddr, 7u);
    EXPECT_EQ(all[1].EAddr, (std::uintptr_t{1} << 32) | 2);
    const TSelectionBuffer nearest = ParseSelectionHits(buf, std::size(buf), 3, 10, true);
    ASSERT_EQ(nearest.size(), 1u);
    EXPECT_EQ(nearest[0].EAddr, (std::uintptr_t{1} << 32) | 2);
    // A count that runs past the buffer ends the reading.
    const GLuint broken[] = {2, 5, 6, 0, 9, 40, 1, 1};
    EXPECT_EQ(ParseSelectionHits(broken, std::size(broken), 2, 10, false).size(), 1u);
    EXPECT_TRUE(ParseSelectionHits(buf, std::size(buf), -1, 10, false).empty());
}

}  // namespace
}  // namespace cvp
