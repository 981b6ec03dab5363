// The snap side of the views: decoding construction-pick hits into candidates (unit), and a
// tentative click in a real view window finding the end of a drawn line (gl).
#include "engine/views/ViewSnapPick.h"

#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/geometry/PG_Polyline.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

TSelElement HitOf(const TConstructData* record, float depth) { return {TP_Geometry::NameOf(record), depth}; }

TEST(ViewSnapPick, HitsNameGeometriesAndTheirSegments) {
    TPLLine line(0, 0, 0, 1, 0, 0);
    TPLLineString ls(TVector3DArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    auto* pl = dynamic_cast<TPG_Polyline*>(ls.Geometry());
    ASSERT_NE(pl, nullptr);
    ASSERT_GE(pl->SegmentData().size(), 3u);
    const TSelectionBuffer hits = {HitOf(&line.Geometry()->ConstructData(), 0.25f), HitOf(&pl->SegmentData()[2], 0.5f),
                                   TSelElement{0, 0.75f}};
    const std::vector<TSnapCandidate> c = SnapCandidatesOfHits(hits);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].Geometry, line.Geometry());
    EXPECT_EQ(c[0].Object, line.Geometry());
    EXPECT_EQ(c[0].Segment, -1);
    EXPECT_FLOAT_EQ(c[0].Depth, 0.25f);
    EXPECT_EQ(c[1].Geometry, pl);
    EXPECT_EQ(c[1].Segment, 2);
    EXPECT_EQ(c[2].Object, nullptr) << "a hit without a name carries no object";
    EXPECT_EQ(c[2].Geometry, nullptr);
    EXPECT_FLOAT_EQ(c[2].Depth, 0.75f);
}

}  // namespace
}  // namespace cvp
