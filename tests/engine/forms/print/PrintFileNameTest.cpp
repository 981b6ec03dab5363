// The file a printed page goes to: the name given takes the chosen format's extension.
#include "engine/forms/print/FormPrint.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// Finds a format by its extension, which has to be one listed in GraphicsFileFormats(), and
// compares the output names built for it with a table.
const TGraphicsFileFormat& Format(const std::string& ext) {
    return *std::find_if(GraphicsFileFormats().begin(), GraphicsFileFormats().end(),
                         [&ext](const TGraphicsFileFormat& f) { return ext == f.Extension; });
}

TEST(GraphicsFileName, TheNameTakesTheFormatsExtension) {
    struct TCase {
        const char* format;
        const char* given;
        const char* written;
    };
    // An ending that belongs to another format is replaced, while an unknown one such as .v2 is
    // kept and added to. A matching ending keeps its case, and a dot in a folder name does not
    // count.
    const TCase cases[] = {
        {"ps", "/tmp/plan.ps", "/tmp/plan.ps"},
        {"eps", "/tmp/plan.EPS", "/tmp/plan.EPS"},
        {"ps", "/tmp/plan.pdf", "/tmp/plan.ps"},
        {"pdf", "/tmp/план.svg", "/tmp/план.pdf"},
        {"svg", "/tmp/plan", "/tmp/plan.svg"},
        {"eps", "/tmp/plan.v2", "/tmp/plan.v2.eps"},
        {"pdf", "/tmp/папка.1/лист", "/tmp/папка.1/лист.pdf"},
    };
    for (const TCase& c : cases) EXPECT_EQ(GraphicsFileName(c.given, Format(c.format)), c.written) << c.given;
}

}  // namespace
}  // namespace cvp::test
