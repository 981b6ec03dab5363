// The layering of the tree: every quoted #include of every source and header is checked
// against the table of allowed includes in docs/architecture.md, and every library
// against what it links (the library table the build writes).
#include "layering/IncludeScan.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace cvp::test {
namespace {

namespace fs = std::filesystem;

const fs::path Top = CVP_SOURCE_DIR;

const LayerTable& Table() {
    static const LayerTable table = ReadLayerTable(Top / "docs" / "architecture.md");
    return table;
}

const std::vector<SourceFile>& Files() {
    static const std::vector<SourceFile> files = ScanTree(Top);
    return files;
}

std::string Lines(const std::vector<std::string>& items) {
    std::ostringstream out;
    for (const std::string& s : items) out << "\n  " << s;
    return out.str();
}

TEST(Layering, TableIsReadAndAcyclic) {
    const LayerTable& t = Table();
    ASSERT_GE(t.Direct.size(), 10u) << "no table of allowed includes in docs/architecture.md";
    for (const char* folder : {"platform", "infrastructure", "infosystem", "engine/foundation", "planner/model"})
        EXPECT_TRUE(t.Direct.count(folder)) << folder << " is missing from the table";
    EXPECT_EQ(Lines(LayerCycles(t)), "");
}

TEST(Layering, EverySourceFolderIsInTheTable) {
    std::vector<std::string> unknown;
    for (const SourceFile& f : Files())
        if (FolderOf(Table(), f.Path).empty()) unknown.push_back(f.Path);
    ASSERT_FALSE(Files().empty());
    EXPECT_EQ(Lines(unknown), "") << "put the folder into docs/architecture.md's table";
}

TEST(Layering, EveryIncludeRunsDownTheTable) {
    const std::vector<std::string> wrong = IncludeViolations(Table(), Top, Files());
    EXPECT_EQ(Lines(wrong), "");
}

TEST(Layering, LibrariesIncludeOnlyWhatTheyLink) {
    const std::vector<Library> libs = ReadLibraryTable(CVP_LIBRARY_TABLE, Top);
    ASSERT_GE(libs.size(), 5u) << "the build wrote no library table at " << CVP_LIBRARY_TABLE;
    const std::vector<std::string> wrong = LinkViolations(libs, Top, Files());
    EXPECT_EQ(Lines(wrong), "");
}

// The libraries below the widgets link no Qt Widgets, through nothing they link: the log server's
// share (no Qt at all), the client, the engine's model, the workspace, the project model (no Qt
// DBus either: the file manager is reached through platform) and the .docx layer.
TEST(Layering, LibrariesBelowTheWidgetsLinkNoWidgets) {
    const std::vector<Library> libs = ReadLibraryTable(CVP_LIBRARY_TABLE, Top);
    struct Row {
        const char* Library;
        const char* Forbidden;  // a link name prefix
    };
    const Row rows[] = {{"cvp_platform", "Qt6::"},
                        {"cvp_infrastructure", "Qt6::"},
                        {"cvp_infosystem", "Qt6::"},
                        {"cvp_engine_app", "Qt6::Widgets"},
                        {"cvp_workspace", "Qt6::Widgets"},
                        {"cvp_planner_kit_core", "Qt6::Widgets"},
                        {"cvp_planner_model", "Qt6::Widgets"},
                        {"cvp_planner_model", "Qt6::DBus"},
                        {"cvp_reports_docx", "Qt6::"}};
    for (const Row& r : rows) {
        const std::set<std::string> linked = LinkClosure(libs, r.Library);
        ASSERT_GT(linked.size(), 1u) << r.Library << " is not in the library table";
        for (const std::string& l : linked) EXPECT_FALSE(l.starts_with(r.Forbidden)) << r.Library << " links " << l;
    }
}

// The checks themselves, on a small table: a wrong include is reported with its file and
// line, a right one is not.
TEST(Layering, CheckReportsAnUpwardInclude) {
    LayerTable t;
    t.Direct = {{"low", {}}, {"mid", {"low"}}, {"high", {"mid"}}, {"tests/support", {"low"}}};
    const fs::path top = fs::temp_directory_path() / ("cvp_layering_" + std::to_string(::getpid()));
    fs::create_directories(top / "low");
    fs::create_directories(top / "mid");
    fs::create_directories(top / "high");
    auto write = [&](const char* path, const char* text) { std::ofstream(top / path) << text; };
    write("low/A.h", "#pragma once\n#include \"mid/B.h\"\n");
    write("mid/B.h", "#pragma once\n#include \"low/A.h\"\n#include <vector>\n");
    write("high/C.cpp", "// #include \"nothing/Here.h\"\n#include \"low/A.h\"\n#include \"C.h\"\n");
    write("high/C.h", "#pragma once\n");
    const std::vector<std::string> wrong = IncludeViolations(t, top, ScanTree(top));
    fs::remove_all(top);
    ASSERT_EQ(wrong.size(), 1u) << Lines(wrong);
    EXPECT_NE(wrong[0].find("low/A.h:2"), std::string::npos) << wrong[0];
    EXPECT_NE(wrong[0].find("mid/B.h"), std::string::npos) << wrong[0];
    EXPECT_EQ(Lines(LayerCycles(t)), "");
    t.Direct["low"].insert("high");
    EXPECT_NE(Lines(LayerCycles(t)), "");
}

}  // namespace
}  // namespace cvp::test
