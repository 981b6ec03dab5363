// The code of the engine, the workspace and the planner names its tolerances after the constants
// of engine/foundation/Types3D.h or as named constants of its files: no bare floating literal with
// a negative exponent or below a thousandth outside the definition of a named constant.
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
        {"if (d < 0.0000001) return;\nx = 0.0001f + .00005;", {"1: 0.0000001", "2: 0.0001f", "2: .00005"}},
        {"a = 0.001; b = 0.5; c = 10.0001; d = 1.00001; e = 0.0000; f = 0x0.0001p0;", {}},
        {"constexpr double Slack = 1e-6; const bool near = d < 1e-9;", {"1: 1e-9"}},
        {"inline constexpr double Tiny = 0.0000001 * 0.0001;", {"1: 0.0001"}},
    };
    for (const auto& c : cases) EXPECT_EQ(BareTolerances(c.text), c.found) << c.text;
}

TEST(Tolerances, EngineCodeNamesItsTolerances) {
    EXPECT_EQ(Listed(BareTolerancesBelow(TreeTop, "engine", {})), "")
        << "name these after the tolerances of engine/foundation/Types3D.h";
}

TEST(Tolerances, WorkspaceAndPlannerNameTheirTolerances) {
    for (const char* folder : {"workspace", "planner"})
        EXPECT_EQ(Listed(BareTolerancesBelow(TreeTop, folder, {})), "")
            << folder << ": name these after the tolerances of engine/foundation/Types3D.h or as constants";
}

}  // namespace
}  // namespace cvp::test
