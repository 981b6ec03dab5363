// The cursors of the placement commands: a command taken away half-way through its element gives
// back every cursor it pushed, whatever step it was at.
#include "engine/commands/place2d/Place2DSupport.h"

#include <string>
#include <vector>

namespace cvp::test {
namespace {

struct TCursorCase {
    const char* name;
    std::string keyIn;
    std::vector<TVector3D> clicks;  // the points given before the command is taken away
};

class PlaceCursors : public Place2DTest, public ::testing::WithParamInterface<TCursorCase> {};

TEST_P(PlaceCursors, ACommandTakenAwayHalfWayGivesBackEveryCursor) {
    const TCursorCase& c = GetParam();
    const std::int32_t before = app().CommandManager().GetCursor();
    KeyIn(c.keyIn);
    TPLCommand* cmd = Active();
    ASSERT_NE(cmd, nullptr);
    for (const TVector3D& p : c.clicks) DataPoint(p);
    MoveTo({7, 3, 0});
    ASSERT_EQ(Active(), cmd) << "the command is still under way";
    ASSERT_NE(app().CommandManager().GetCursor(), before);
    app().Listener().RemoveCommand(cmd->CommandId());
    EXPECT_EQ(Running(c.keyIn), nullptr);
    EXPECT_EQ(app().CommandManager().GetCursor(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceCursors,
                         ::testing::Values(TCursorCase{"Polyline", "Place Polyline", {{0, 0, 0}, {4, 0, 0}}},
                                           TCursorCase{"Rectangle", "Place Rectangle", {{0, 0, 0}}},
                                           TCursorCase{"Polygon", "Place Polygon", {{0, 0, 0}}},
                                           TCursorCase{"Ellipse", "Place Ellipse", {{0, 0, 0}}},
                                           TCursorCase{"Arc", "Place Arc", {{0, 0, 0}, {4, 0, 0}}},
                                           TCursorCase{"ComplexLine", "Place ComplexLine", {{0, 0, 0}, {4, 0, 0}}},
                                           TCursorCase{"LocalOrigin", "Place LocalOrigin", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cvp::test
