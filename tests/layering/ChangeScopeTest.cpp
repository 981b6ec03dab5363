// Every writer of a drawing changes it through `TChangeScope` (engine/app/document/ChangeScope.h):
// no engine code but the scope opens an undo operation, save the document's own forwarding to
// its history.
#include "layering/CodeScan.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

TEST(ChangeScope, TheScanFindsCallsOnly) {
    const struct {
        const char* text;
        std::vector<int> lines;
    } cases[] = {
        {"const int op = f->StartUndoRedoOperation(\"x\");", {1}},
        {"f.StartUndoRedoOperation (n);\nreturn StartUndoRedoOperation(n);", {1, 2}},
        {"std::int32_t StartUndoRedoOperation(const std::string& Name);", {}},
        {"std::int32_t TPLFile::StartUndoRedoOperation(const std::string& Name) {", {}},
        {"doc.OnStartUndoRedoOperation = f;\nStartUndoRedoOperationX(1);", {}},
        {"// f->StartUndoRedoOperation(n)\ns = \"StartUndoRedoOperation(\";", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(CallLines(c.text, "StartUndoRedoOperation"), c.lines) << c.text;
}

TEST(ChangeScope, OnlyTheScopeOpensAnUndoOperation) {
    // The scope's one call, and the document's forwarding to its history.
    const std::map<std::string, std::size_t> allowed = {{"engine/app/document/ChangeScope.cpp", 1},
                                                        {"engine/app/document/PLFile.cpp", 1}};
    std::ostringstream wrong;
    for (const SourceText& f : SourcesBelow(CVP_SOURCE_DIR, "engine")) {
        const std::vector<int> calls = CallLines(f.Text, "StartUndoRedoOperation");
        const auto it = allowed.find(f.Path);
        if (calls.size() <= (it == allowed.end() ? 0 : it->second)) continue;
        for (int line : calls) wrong << "\n  " << f.Path << ":" << line;
    }
    EXPECT_EQ(wrong.str(), "") << "change the drawing through a TChangeScope";
}

}  // namespace
}  // namespace cvp::test
