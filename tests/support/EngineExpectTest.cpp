/*
 * Checks the printers and the near-comparison against exact texts, then the failures they lead to.
 * The failing checks run inside EXPECT_NONFATAL_FAILURE, which catches the expected failure so
 * that the test itself passes.
 */
#include "tests/support/EngineExpect.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>

namespace cvp::test {
namespace {

TEST(EngineExpect, ValuesPrintInFull) {
    EXPECT_EQ(Printed(TVector3D{1, 0.1, -2.5}), "TVector3D(1, 0.1, -2.5)");
    // The exponent has at least two digits, hence 1e-07.
    EXPECT_EQ(Printed(TVector2D{1e-7, 3}), "TVector2D(1e-07, 3)");
    EXPECT_EQ(Printed(TVector3F{0.5f, 0, 1}), "TVector3F(0.5, 0, 1)");
    EXPECT_EQ(Printed(TPlane{0, 0, 1, -2}), "TPlane(0, 0, 1, -2)");
    EXPECT_EQ(Printed(TRange2D{0, 1, 2, 3}), "TRange2D(0, 1, 2, 3)");
    EXPECT_EQ(Printed(TVector3B{255, 0, 7}), "TVector3B(255, 0, 7)");
    TMatrix4x4D m = IdentityMatrix;
    m[12] = 5;  // the translation, printed in the last column
    EXPECT_EQ(Printed(m), "TMatrix4x4D[1 0 0 5; 0 1 0 0; 0 0 1 0; 0 0 0 1]");
}

TEST(EngineExpect, NearNamesTheWorstComponentAndNaNIsNeverNear) {
    EXPECT_TRUE(Near(TVector3D{1, 2, 3}, TVector3D{1, 2, 3 + 1e-10}, 1e-9));
    // The differences are 0, 0.5 and about 0.1: the message must name component 1, not the last
    // one beyond the tolerance.
    const ::testing::AssertionResult r = Near(TVector3D{1, 2, 3}, TVector3D{1, 2.5, 3.1}, 1e-3);
    ASSERT_FALSE(r);
    EXPECT_STREQ(r.message(),
                 "TVector3D(1, 2, 3) and TVector3D(1, 2.5, 3.1) differ by 0.5 in component 1 (tolerance 0.001)");
    // NaN fails even against NaN, and in the next check also after a component that matches.
    EXPECT_FALSE(Near(TVector2D{NAN, 0}, TVector2D{NAN, 0}, 1));
    EXPECT_FALSE(Near(TVector2D{0, NAN}, TVector2D{0, 0}, 1));
}

// The values a failing check reports (the statements may use no local variable).
const TVector3D Origin{0, 0, 0}, Up{0, 0, 1};
const TVector2D P12{1, 2}, P13{1, 3};

TEST(EngineExpect, FailuresShowBothValues) {
    // The expected text need only be part of the message, so the component and the default
    // tolerance are left out.
    EXPECT_NONFATAL_FAILURE(ExpectNear(Origin, Up), "TVector3D(0, 0, 0) and TVector3D(0, 0, 1) differ by 1");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(P12, P13), "TVector2D(1, 3)");
}

}  // namespace
}  // namespace cvp::test
