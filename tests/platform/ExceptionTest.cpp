/*
 * Throws a two-level derived exception from a named function and catches it by its base type, so
 * the message, the most derived class name and the stack recorded at the throw are checked on one
 * object.
 */
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace cvp {
CVP_DECLARE_EXCEPTION(ETestError, Exception);
CVP_DECLARE_EXCEPTION(ETestSubError, ETestError);
}

// External linkage, so the frame carries the function's name.
[[gnu::noinline]] void ThrowFromHere() { throw cvp::ETestSubError("boom"); }

namespace {

TEST(Exception, CarriesMessageClassNameAndTheStackOfItsOrigin) {
    try {
        ThrowFromHere();
        FAIL() << "no exception";
    } catch (const cvp::ETestError& e) {
        EXPECT_EQ(e.Message(), "boom");
        EXPECT_STREQ(e.what(), "boom");
        EXPECT_STREQ(e.ClassName(), "ETestSubError");
        EXPECT_NE(e.StackTrace().find("ThrowFromHere"), std::string::npos) << e.StackTrace();
    }
}

}  // namespace
