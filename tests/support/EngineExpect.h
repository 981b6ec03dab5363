#pragma once
// Component-wise comparisons of the engine's vector types for GoogleTest.
#include "engine/foundation/Types3D.h"

#include <gtest/gtest.h>

namespace cvp::test {

inline void ExpectNear(const TVector3D& a, const TVector3D& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline void ExpectNear(const TVector2D& a, const TVector2D& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

inline void ExpectNear(const TVector3F& a, const TVector3F& b, double tol = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace cvp::test
