// Where a picked plane-position grip takes the pointer's point: onto its origin, along the view
// onto its plane, or by the perpendicular construction when the view runs along the plane.
#include "engine/views/ContentManager.h"

#include "engine/elements/PLHandle.h"
#include "support/EngineExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cvp {
namespace {

TEST(PlanePositionGrip, PointIsBroughtOntoTheGrip) {
    const double s = std::sqrt(0.5);
    struct Row {
        const char* name;
        TVector3D origin, axis, view, cp, expected;
    };
    const Row rows[] = {
        {"on the axis", {1, 2, 3}, {0, 0, 1}, {0, -s, s}, {1, 2, -5}, {1, 2, 3}},
        {"on the axis within the tolerance", {1, 2, 3}, {0, 0, 1}, {0, -s, s}, {1.0005, 2, 7}, {1, 2, 3}},
        {"off the axis, along the view", {1, 2, 3}, {0, 0, 1}, {0, -s, s}, {4, 5, 10}, {4, 12, 3}},
        {"just off the axis, seen along it", {1, 2, 3}, {0, 0, 1}, {0, 0, 1}, {1.01, 2, 7}, {1.01, 2, 3}},
        {"tilted grip, along the view", {0, 0, 0}, {1, 0, 0}, {s, 0, s}, {3, 1, 2}, {0, 1, -1}},
        {"view in the grip's plane", {1, 2, 3}, {0, 0, 1}, {1, 0, 0}, {9, 6, -2}, {1, 6, 3}},
        {"view in a side grip's plane", {60, 0, 0}, {1, 0, 0}, {0, 0, 1}, {62, 3, 0}, {60, 3, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TPLHandle h(htPlanePosition, hsVector3D, "Плоскость", "", r.origin, r.origin, {0, 1, 0}, {0, 0, 1},
                          r.axis, nullptr, 1);
        EXPECT_TRUE(test::Near(PlanePositionPoint(h, r.view, r.cp), r.expected, 1e-9));
    }
}

}  // namespace
}  // namespace cvp
