// The video-memory query through the memory-information extensions a context offers.
#include "engine/views/ViewRenderer.h"

#include "platform/gl/GLRecorder.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

TEST(GpuMemory, EachExtensionIsAskedItsOwnWayAndNoneGivesUnknown) {
    struct Row {
        const char* name;
        bool ati, nvx;
        std::int32_t free, total;
    };
    // The first row offers both extensions, so it also fixes the precedence: the answer is 300,
    // the first of the four ATI values, and not 200.
    const Row rows[] = {{"ATI", true, true, 300, 0}, {"NVX", false, true, 200, 900}, {"neither", false, false, -1, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GLRecorder gl;
        gl.SetInteger(0x87FB, {300, 10, 20, 30});
        gl.SetInteger(0x9048, {900});
        gl.SetInteger(0x9049, {200});
        // No row expects -5, so a query that leaves the total unwritten fails even where 0 is
        // expected.
        std::int32_t total = -5;
        EXPECT_EQ(QueryGPUFreeMemory(gl, r.ati, r.nvx, total), r.free);
        EXPECT_EQ(total, r.total);
        if (!r.ati && !r.nvx) {
            EXPECT_EQ(gl.Count("GetIntegerv"), 0);
        }
    }
}

}  // namespace
}  // namespace cvp
