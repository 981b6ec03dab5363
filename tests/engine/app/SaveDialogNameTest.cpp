// The name a save dialog answers for the name typed: its default extension added to a name without
// one (or put in place of another when forced), so that the name the dialog asked about is the one
// written.
#include "engine/app/seams/AppUi.h"

#include <string>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

TEST(SaveDialogName, TheDefaultExtensionIsAddedToANameWithoutOne) {
    struct TCase {
        const char* typed;
        const char* ext;
        TDefaultExtension rule;
        const char* answered;
    };
    constexpr TDefaultExtension add = TDefaultExtension::AddWhenMissing, force = TDefaultExtension::Force;
    const TCase cases[] = {
        {"/tmp/plan2", "qvdr", add, "/tmp/plan2.qvdr"},
        {"/tmp/plan2.qvdr", "qvdr", add, "/tmp/plan2.qvdr"},
        {"/tmp/plan2.QVDR", "qvdr", add, "/tmp/plan2.QVDR"},
        {"/tmp/keep2", "ps", add, "/tmp/keep2.ps"},
        {"/tmp/keep.pdf", "ps", add, "/tmp/keep.pdf"},
        {"/tmp/keep4.ps", "pdf", add, "/tmp/keep4.ps"},
        {"/tmp/plan.", "qvdr", add, "/tmp/plan.qvdr"},
        {"/tmp/папка.1/лист", "pdf", add, "/tmp/папка.1/лист.pdf"},
        {"/tmp/.qvdr", "qvdr", add, "/tmp/.qvdr"},
        {"/tmp/plan", "", add, "/tmp/plan"},
        {"/tmp/mine", "xlsx", force, "/tmp/mine.xlsx"},
        {"/tmp/mine3.xls", "xlsx", force, "/tmp/mine3.xlsx"},
        {"/tmp/mine3.XLSX", "xlsx", force, "/tmp/mine3.XLSX"},
        {"/tmp/отчет.v2", "xlsx", force, "/tmp/отчет.xlsx"},
        {"/tmp/папка.1/лист", "xlsx", force, "/tmp/папка.1/лист.xlsx"},
    };
    for (const TCase& c : cases) EXPECT_EQ(WithDefaultExtension(c.typed, c.ext, c.rule), c.answered) << c.typed;
}

}  // namespace
}  // namespace cvp::test
