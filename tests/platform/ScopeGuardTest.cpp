#include "platform/ScopeGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace cvp {
namespace {

TEST(ScopeGuard, ExitRunsOnEveryWayOutFailOnlyOnAnException) {
    std::string log;
    auto step = [&](bool fail) {
        ScopeExit always([&] { log += "exit "; });
        ScopeFail undo([&] { log += "undo "; });
        if (fail) throw std::runtime_error("step failed");
        log += "done ";
    };
    step(false);
    EXPECT_EQ(log, "done exit ");
    log.clear();
    EXPECT_THROW(step(true), std::runtime_error);
    EXPECT_EQ(log, "undo exit ");  // in reverse order of construction
}

TEST(ScopeGuard, DismissedGuardsDoNothing) {
    int calls = 0;
    try {
        ScopeExit always([&] { ++calls; });
        ScopeFail undo([&] { ++calls; });
        always.Dismiss();
        undo.Dismiss();
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(calls, 0);
}

// A rollback guard made while another exception unwinds the stack fires only for a failure
// of its own scope.
struct CleansUpOnUnwind {
    int& Rollbacks;
    ~CleansUpOnUnwind() {
        ScopeFail undo([&] { ++Rollbacks; });
    }
};

TEST(ScopeGuard, FailCountsOnlyItsOwnException) {
    int rollbacks = 0;
    try {
        CleansUpOnUnwind c{rollbacks};
        throw std::runtime_error("outer");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(rollbacks, 0);
}

}  // namespace
}  // namespace cvp
