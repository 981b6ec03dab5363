// The active level and whether a level is drawn have one owner, the drawing's level table, and one
// way to change them (engine/app/document/LevelDisplay.h, through the drawing's SetActiveLevel,
// ShowLevels and SetLevelSwitches, which announce each change): no code of engine/, workspace/ or
// planner/ but that home and the reader of the table writes those fields, and the application's
// copy of the active level in the attributes new elements take has one writer.
#include "layering/CodeScan.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

TEST(LevelFields, TheScanFindsWritesOnly) {
    const struct {
        const char* text;
        const char* member;
        std::vector<int> lines;
    } cases[] = {
        {"info.GlobalDisplay = aState;\nl->GlobalDisplay=true;", "GlobalDisplay", {1, 2}},
        {"info.ViewVisible[i] = aState;\ninfo.ViewVisible.fill(aState);\nv.ViewVisible [ a[1] ] |= x;",
         "ViewVisible",
         {1, 2, 3}},
        {"li.ActiveLevel++;\n--li.ActiveLevel;\nli.ActiveLevel += 1;", "ActiveLevel", {1, 2, 3}},
        {"app.GAttributes.Level = 3;\nGAttributes.Level = l;\nFApp->GAttributes.Level=0;",
         "GAttributes.Level",
         {1, 2, 3}},
        // reads, comparisons, declarations, comments and literals
        {"if (li.ActiveLevel == n) f(li.ActiveLevel);\nstd::uint16_t ActiveLevel = 0;", "ActiveLevel", {}},
        {"bool GlobalDisplay = false;\nx = l.GlobalDisplay != y;\n// l.GlobalDisplay = 1;\ns = \"l.GlobalDisplay = "
         "1\";",
         "GlobalDisplay",
         {}},
        {"a = l.ViewVisible[0];\nif (l.ViewVisible != w.ViewVisible) g();", "ViewVisible", {}},
        {"ga.Level = 2;\nx = app.GAttributes.Level;", "GAttributes.Level", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(WriteLines(c.text, c.member), c.lines) << c.text;
}

TEST(LevelFields, OnlyTheirHomeWritesThem) {
    // The table's operations, the reader of a stored table, and the application's copy.
    const std::map<std::string, std::set<std::string>> allowed = {
        {"ActiveLevel", {"engine/app/document/LevelDisplay.cpp", "engine/app/document/PLFileBlocks.cpp"}},
        {"GlobalDisplay", {"engine/app/document/LevelDisplay.cpp", "engine/app/document/PLFileBlocks.cpp"}},
        {"ViewVisible", {"engine/app/document/LevelDisplay.cpp", "engine/app/document/PLFileBlocks.cpp"}},
        {"GAttributes.Level", {"engine/app/application/uApplicationObjects.Views.cpp"}},
    };
    std::ostringstream wrong;
    std::size_t scanned = 0;
    for (const char* folder : {"engine", "workspace", "planner"})
        for (const SourceText& f : SourcesBelow(CVP_SOURCE_DIR, folder)) {
            ++scanned;
            for (const auto& [member, homes] : allowed) {
                if (homes.count(f.Path)) continue;
                for (int line : WriteLines(f.Text, member)) wrong << "\n  " << f.Path << ":" << line << " " << member;
            }
        }
    EXPECT_GT(scanned, 100u) << "no sources found below " << CVP_SOURCE_DIR;
    EXPECT_EQ(wrong.str(), "") << "change the active level and the levels' display through the drawing "
                                  "(TPLFile::SetActiveLevel, ShowLevels, SetLevelSwitches)";
}

TEST(LevelFields, TheScanFindsFreeCallsOnly) {
    const struct {
        const char* text;
        std::vector<int> lines;
    } cases[] = {
        {"return SetActiveLevel(*FLevels, n);\nok = cvp::SetActiveLevel(li, 2);\nif (SetActiveLevel(t, 1)) f();\nok = "
         "a && SetActiveLevel(t, 2);",
         {1, 2, 3, 4}},
        {"f->SetActiveLevel(2);\nfile.SetActiveLevel(3);\nbool TPLFile::SetActiveLevel(int n) {", {}},
        {"bool SetActiveLevel(TLevelsInfo& levels, int number);\n// SetActiveLevel(t, 1)", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FreeCallLines(c.text, "SetActiveLevel"), c.lines) << c.text;
}

// The operations on a bare level table are the drawing's: a caller elsewhere would change the table
// without the drawing's announcement.
TEST(LevelFields, OnlyTheDrawingChangesItsTableThroughTheTableOperations) {
    const std::set<std::string> drawing = {"engine/app/document/LevelDisplay.cpp", "engine/app/document/PLFile.cpp",
                                           "engine/app/document/PLFileBlocks.cpp", "engine/app/document/PLFileIO.cpp"};
    std::ostringstream wrong;
    for (const char* folder : {"engine", "workspace", "planner"})
        for (const SourceText& f : SourcesBelow(CVP_SOURCE_DIR, folder)) {
            if (drawing.count(f.Path)) continue;
            // (A level's own ShowLevel and SetLevelSwitch share their names with members of windows.)
            for (const char* op : {"SetActiveLevel", "ShowLevels", "SetLevelSwitches", "KeepActiveLevelExisting",
                                   "UpdateLevelDisplay", "RepairLevelTable"})
                for (int line : FreeCallLines(f.Text, op)) wrong << "\n  " << f.Path << ":" << line << " " << op;
        }
    EXPECT_EQ(wrong.str(), "") << "ask the drawing (TPLFile::SetActiveLevel, ShowLevels, SetLevelSwitches)";
}

TEST(LevelFields, TheApplicationsCopyHasOneWriter) {
    std::size_t writes = 0;
    for (const SourceText& f : SourcesBelow(CVP_SOURCE_DIR, "engine"))
        writes += WriteLines(f.Text, "GAttributes.Level").size();
    EXPECT_EQ(writes, 1u) << "GAttributes.Level follows the active drawing's active level in one place";
}

}  // namespace
}  // namespace cvp::test
