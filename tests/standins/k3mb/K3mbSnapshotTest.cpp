// Pictures without a window: sizes, where the model's pixels land, colours, and the PNG form.
#include "K3mbFixtures.h"
#include "standins/k3mb/K3mbSnapshot.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <map>
#include <numbers>

namespace cvp::test {
namespace {

constexpr std::uint32_t White = 0x00FFFFFFu;

class K3mbSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override { Model.Add(RoomFile()); }
    std::uint32_t PixelAt(const k3mb::TImage& img, const k3mb::TSnapshotSettings& s, const k3mb::TPoint3& p) {
        const auto px = k3mb::SnapshotPixelOf(Model, Model.Roots(), s, img.Width, img.Height, p);
        return img.At(static_cast<int>(px[0]), static_cast<int>(px[1]));
    }
    k3mb::TModel Model;
};

TEST_F(K3mbSnapshotTest, PlanShowsTheModelWhereItLies) {
    k3mb::TSnapshotSettings s;
    const k3mb::TImage img = k3mb::RenderSnapshot(Model, Model.Roots(), s, 400, 300);
    ASSERT_EQ(img.Width, 400);
    ASSERT_EQ(img.Height, 300);
    // the room's floor fills its fitted rectangle, the margin stays background
    EXPECT_EQ(img.At(2, 2), White);
    EXPECT_EQ(img.At(399, 299), White);
    const std::uint32_t floor = PixelAt(img, s, {3000, 1000, 0});
    const std::uint32_t pump = PixelAt(img, s, {1000, 900, 900});
    EXPECT_NE(floor, White);
    EXPECT_NE(pump, White);
    // the pump's top lies above the floor and is drawn over it in its own shade
    EXPECT_NE(pump, floor);
    // the plan keeps X to the right and Y up
    const auto left = k3mb::SnapshotPixelOf(Model, Model.Roots(), s, 400, 300, {0, 0, 0});
    const auto right = k3mb::SnapshotPixelOf(Model, Model.Roots(), s, 400, 300, {4000, 3000, 0});
    EXPECT_LT(left[0], right[0]);
    EXPECT_GT(left[1], right[1]);
    EXPECT_NEAR(right[0] - left[0], 400 * 0.9, 1.0);  // the wider side fills the picture but its margins
}

TEST_F(K3mbSnapshotTest, ColoursAndBackgroundAreTaken) {
    k3mb::TSnapshotSettings s;
    s.Background = 0x00000000u;
    s.Colors[100] = 0x007F69FFu;  // the room and all it holds
    const k3mb::TImage img = k3mb::RenderSnapshot(Model, Model.Roots(), s, 200, 150);
    EXPECT_EQ(img.At(1, 1), 0u);
    const std::uint32_t floor = PixelAt(img, s, {3000, 1000, 0});
    // red is the strongest channel of the colour and of its shades
    EXPECT_GT(floor & 0xFF, (floor >> 16) & 0xFF);
}

// A node takes its own colour, else its nearest parent's, also from parents outside the selection.
TEST_F(K3mbSnapshotTest, ColoursPassDownTheTree) {
    const struct {
        const char* Case;
        std::map<std::int32_t, std::uint32_t> Colors;
        int Strongest;  // the channel's shift
    } rows[] = {
        {"the room's colour, from outside the selection", {{100, 0x000000FFu}}, 0},
        {"the pump's own colour over the room's", {{100, 0x000000FFu}, {101, 0x00FF0000u}}, 16},
    };
    const std::vector<const k3mb::TNode*> pump = {Model.Find(101)};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        k3mb::TSnapshotSettings s;
        s.Projection = k3mb::TProjection::Isometric;
        for (const auto& [id, c] : row.Colors) s.Colors[id] = c;
        const std::uint32_t c = k3mb::RenderSnapshot(Model, pump, s, 100, 100).At(50, 50);
        for (int shift : {0, 8, 16}) {
            if (shift == row.Strongest) continue;
            EXPECT_GT((c >> row.Strongest) & 0xFF, (c >> shift) & 0xFF) << std::hex << c;
        }
    }
}

// A node's own colour (its attribute "COLOR", RRGGBB) passes down like the caller's; a colour the
// caller gives a node or a node above it wins; a malformed one is no colour.
TEST_F(K3mbSnapshotTest, TheModelsOwnColoursShowUnlessTheCallerColours) {
    const struct {
        const char* Case;
        const char* RoomColor;
        const char* PumpColor;
        std::map<std::int32_t, std::uint32_t> Colors;
        std::uint32_t Expected;  // the unshaded colour of the pump's picture, 0x00BBGGRR
    } rows[] = {
        {"the pump's own colour", "", "FF0000", {}, 0x000000FFu},
        {"the room's colour passed down", "00FF00", "", {}, 0x0000FF00u},
        {"the pump's own over the room's", "00FF00", "0000FF", {}, 0x00FF0000u},
        {"the caller's colour of the room over the pump's own", "", "FF0000", {{100, 0x00FF0000u}}, 0x00FF0000u},
        {"malformed: six digits or none", "", "FF00", {}, k3mb::DefaultElementColor},
        {"malformed: not hexadecimal", "", "GG0000", {}, k3mb::DefaultElementColor},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        k3mb::TStoreFile file = RoomFile();
        if (*row.RoomColor) file.Nodes[0].Attributes.push_back({"COLOR", row.RoomColor});
        if (*row.PumpColor) file.Nodes[1].Attributes.push_back({"COLOR", row.PumpColor});
        k3mb::TModel model;
        model.Add(file);
        k3mb::TSnapshotSettings s;
        s.Projection = k3mb::TProjection::Isometric;
        for (const auto& [id, c] : row.Colors) s.Colors[id] = c;
        const std::uint32_t c = k3mb::RenderSnapshot(model, {model.Find(101)}, s, 100, 100).At(50, 50);
        // shading scales every channel alike: the channels that are 0 stay 0, the others stay equal
        for (int shift : {0, 8, 16}) {
            const std::uint32_t want = (row.Expected >> shift) & 0xFF, got = (c >> shift) & 0xFF;
            if (want == 0)
                EXPECT_EQ(got, 0u) << std::hex << c;
            else
                EXPECT_GT(got, 0u) << std::hex << c;
        }
        if (row.Expected == k3mb::DefaultElementColor) {
            EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
            EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);
        }
    }
}

TEST_F(K3mbSnapshotTest, IsometricViewShowsTheSelection) {
    k3mb::TSnapshotSettings s;
    s.Projection = k3mb::TProjection::Isometric;
    const std::vector<const k3mb::TNode*> pump = {Model.Find(101)};
    const k3mb::TImage img = k3mb::RenderSnapshot(Model, pump, s, 300, 300);
    std::size_t drawn = 0;
    for (std::uint32_t c : img.Pixels) drawn += c != White;
    // the box fills a good part of the picture fitted to it, and not all of it
    EXPECT_GT(drawn, img.Pixels.size() / 5);
    EXPECT_LT(drawn, img.Pixels.size() * 9 / 10);
    EXPECT_EQ(img.At(150, 150) == White, false);
}

// The camera of a floor plan: over the middle of the model's box, looking down with a field of view
// of 45 degrees that spans the box's shorter side at the height of the box's middle.
k3mb::TCamera PlanCamera(double x0, double y0, double z0, double x1, double y1, double z1) {
    const double size = std::min(x1 - x0, y1 - y0), d = size / 2 / std::tan(std::numbers::pi / 8);
    return {{(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2 + d}, 90, -90, d, 45};
}

TEST_F(K3mbSnapshotTest, ACameraPlacesThePicture) {
    // the room is 4000 x 3000, the pump's top at 900; a picture in the box's proportions
    k3mb::TSnapshotSettings s;
    s.Camera = PlanCamera(0, 0, 0, 4000, 3000, 900);
    const int w = 160, h = 120;
    auto at = [&](const k3mb::TPoint3& p) { return k3mb::SnapshotPixelOf(Model, Model.Roots(), s, w, h, p); };
    // the box's corners at the height of its middle span the picture, X to the right and Y up
    const auto lowLeft = at({0, 0, 450}), highRight = at({4000, 3000, 450}), middle = at({2000, 1500, 450});
    EXPECT_NEAR(lowLeft[0], 0, 1e-9);
    EXPECT_NEAR(lowLeft[1], h, 1e-9);
    EXPECT_NEAR(highRight[0], w, 1e-9);
    EXPECT_NEAR(highRight[1], 0, 1e-9);
    EXPECT_NEAR(middle[0], w / 2.0, 1e-9);
    EXPECT_NEAR(middle[1], h / 2.0, 1e-9);
    // in perspective the floor, farther away, looks smaller than the box's middle
    const auto floorCorner = at({0, 0, 0});
    EXPECT_GT(floorCorner[0], 1);
    EXPECT_LT(floorCorner[1], h - 1);

    const k3mb::TImage img = k3mb::RenderSnapshot(Model, Model.Roots(), s, w, h);
    EXPECT_NE(PixelAt(img, s, {3000, 1000, 0}), White) << "the floor";
    EXPECT_NE(PixelAt(img, s, {1000, 900, 900}), PixelAt(img, s, {3000, 1000, 0})) << "the pump over the floor";
    EXPECT_EQ(img.At(0, 0), White) << "the floor's corner lies inside the picture's";

    // a camera moved over the pump and closer: the pump's top in the middle in its plan shade, the
    // floor where the camera puts it, nothing beyond the room's side
    const k3mb::TSnapshotSettings fitted;
    const k3mb::TImage plan = k3mb::RenderSnapshot(Model, Model.Roots(), fitted, w, h);
    const std::uint32_t pump = PixelAt(plan, fitted, {1000, 900, 900}), floor = PixelAt(plan, fitted, {3000, 1000, 0});
    s.Camera = k3mb::TCamera{{1000, 900, 2900}, 90, -90, 2000, 45};
    const k3mb::TImage close = k3mb::RenderSnapshot(Model, Model.Roots(), s, w, h);
    EXPECT_EQ(close.At(w / 2, h / 2), pump);
    EXPECT_EQ(PixelAt(close, s, {2000, 1800, 0}), floor);
    EXPECT_EQ(PixelAt(close, s, {-500, 900, 0}), White);
    EXPECT_NE(close.Pixels, img.Pixels);

    // looking up from above the model shows nothing: it lies behind the camera
    s.Camera = k3mb::TCamera{{2000, 1500, 5000}, 0, 90, 1000, 45};
    EXPECT_EQ(k3mb::RenderSnapshot(Model, Model.Roots(), s, w, h).Pixels,
              std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), White));
}

TEST_F(K3mbSnapshotTest, ValuesThatPlaceNoCameraLeaveThePictureFitted) {
    const k3mb::TSnapshotSettings fitted;
    const k3mb::TImage plan = k3mb::RenderSnapshot(Model, Model.Roots(), fitted, 80, 60);
    const k3mb::TCamera good{{2000, 1500, 5000}, 90, -90, 5000, 45};
    EXPECT_TRUE(k3mb::CameraIsUsable(good));
    struct Row {
        const char* name;
        k3mb::TCamera camera;
    } rows[] = {
        {"no distance", {good.Eye, 90, -90, 0, 45}},
        {"a negative distance", {good.Eye, 90, -90, -5, 45}},
        {"no field of view", {good.Eye, 90, -90, 5000, 0}},
        {"a field of view of 180 degrees", {good.Eye, 90, -90, 5000, 180}},
        {"an eye that is not finite", {{NAN, 0, 0}, 90, -90, 5000, 45}},
        {"an angle that is not finite", {good.Eye, INFINITY, -90, 5000, 45}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(k3mb::CameraIsUsable(r.camera));
        k3mb::TSnapshotSettings s;
        s.Camera = r.camera;
        EXPECT_EQ(k3mb::RenderSnapshot(Model, Model.Roots(), s, 80, 60).Pixels, plan.Pixels);
    }
}

TEST_F(K3mbSnapshotTest, SizesOutsideTheLimitsAreRefused) {
    k3mb::TSnapshotSettings s;
    for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {k3mb::MaxSnapshotSide + 1, 10}}) {
        SCOPED_TRACE(w);
        EXPECT_THROW(k3mb::RenderSnapshot(Model, Model.Roots(), s, w, h), k3mb::EK3mbStoreError);
    }
    // coordinates at the ends of what doubles hold give a picture, not a fault
    k3mb::TModel far;
    k3mb::TStoreFile f;
    k3mb::TNode n;
    n.Id = 1;
    n.Meshes.push_back(k3mb::BoxMesh({-1e308, -1e308, -1e308}, {1e308, 1e308, 1e308}));
    n.Axes.push_back({{-1e308, 0, 0}, {1e308, 1e308, 0}});
    f.Nodes = {n};
    far.Add(f);
    for (auto pr : {k3mb::TProjection::Plan, k3mb::TProjection::Isometric}) {
        s.Projection = pr;
        EXPECT_EQ(k3mb::RenderSnapshot(far, far.Roots(), s, 16, 8).Pixels.size(), 128u);
    }
    s.Projection = k3mb::TProjection::Plan;
    // an empty model gives a picture of the background
    k3mb::TModel empty;
    const k3mb::TImage img = k3mb::RenderSnapshot(empty, empty.Roots(), s, 8, 4);
    EXPECT_EQ(img.Pixels, std::vector<std::uint32_t>(32, White));
}

std::uint32_t BigEndian(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint8_t(b[at + 3]);
}

TEST_F(K3mbSnapshotTest, PngFileCarriesThePixels) {
    TempDir dir;
    k3mb::TSnapshotSettings s;
    const k3mb::TImage img = k3mb::RenderSnapshot(Model, Model.Roots(), s, 64, 48);
    ASSERT_TRUE(k3mb::WritePng(img, dir / "plan.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "plan.png.tmp"));
    const std::string b = ReadFileText(dir / "plan.png");
    ASSERT_GT(b.size(), 33u);
    EXPECT_EQ(b.substr(1, 3), "PNG");
    EXPECT_EQ(b.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian(b, 16), 64u);
    EXPECT_EQ(BigEndian(b, 20), 48u);
    // the pixel rows inflate back to the picture
    const std::uint32_t idatLen = BigEndian(b, 33);
    ASSERT_EQ(b.substr(37, 4), "IDAT");
    std::vector<std::uint8_t> raw(48 * (1 + 3 * 64));
    uLongf rawLen = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawLen, reinterpret_cast<const Bytef*>(b.data() + 41), idatLen), Z_OK);
    ASSERT_EQ(rawLen, raw.size());
    for (int y : {0, 24, 47})
        for (int x : {0, 32, 63}) {
            SCOPED_TRACE(x * 100 + y);
            const std::uint8_t* p = raw.data() + y * (1 + 3 * 64) + 1 + 3 * x;
            EXPECT_EQ(p[0] | (p[1] << 8) | (p[2] << 16), static_cast<int>(img.At(x, y)));
        }
    EXPECT_FALSE(k3mb::WritePng(img, dir / "missing" / "plan.png"));
}

}  // namespace
}  // namespace cvp::test
