// Engine code names its tolerances after the constants of engine/foundation/Types3D.h: no bare
// floating literal with a negative exponent outside the definition of a named constant.
#include "layering/ToleranceScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace cvp::test {
namespace {

namespace fs = std::filesystem;

const fs::path TreeTop = CVP_SOURCE_DIR;

std::string Listed(const std::vector<std::string>& items) {
    std::ostringstream out;
    for (const std::string& s : items) out << "\n  " << s;
    return out.str();
}

TEST(Tolerances, TheScanFindsLiteralsInCodeOnly) {
    const struct {
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {"if (d < 1e-7) return;", {"1: 1e-7"}},
        {"x = 2.5E-3f + 1e-04;", {"1: 2.5E-3f", "1: 1e-04"}},
        {"a = .5e-9;\nb = 1e7;\nc = 1e+3;", {"1: .5e-9"}},
        {"// 1e-7 in a comment\n/* 1e-4\n 1e-5 */ y = 0;", {}},
        {"s = \"1e-7\"; c = 'e'; r = R\"x(1e-4)x\";", {}},
        {"n = 0x1e-1; id = v1e-2; m = 1'000;", {}},
        {"p = f(1e-12,\n      3e-4);", {"1: 1e-12", "2: 3e-4"}},
        {"constexpr double Slack = 1e-6;\nstatic constexpr float K = 2e-3f;\nx = Slack * 1e-6;", {"3: 1e-6"}},
    };
    for (const auto& c : cases) EXPECT_EQ(BareTolerances(c.text), c.found) << c.text;
}

TEST(Tolerances, EngineCodeNamesItsTolerances) {
    EXPECT_EQ(Listed(BareTolerancesBelow(TreeTop, "engine", {})), "")
        << "name these after the tolerances of engine/foundation/Types3D.h";
}

}  // namespace
}  // namespace cvp::test
