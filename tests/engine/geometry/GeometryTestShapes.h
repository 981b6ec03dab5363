#pragma once
// Small builders and checks that several geometry tests share.
#include <gtest/gtest.h>

#include <memory>

#include "engine/foundation/Types3D.h"
#include "engine/geometry/PG_Polyline.h"

namespace cvp::test {

inline TVector3D V(double x, double y, double z = 0) { return {x, y, z}; }

// The closed square of the given side with its lower left corner at (x0, y0).
inline std::unique_ptr<TPG_Polyline> Square(double x0, double y0, double side, double z = 0) {
    return TPG_Polyline::Polygon({{x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}},
                                 false);
}

inline void ExpectList(const TSingleArray& got, const TSingleArray& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "entry " << i;
}

}  // namespace cvp::test
