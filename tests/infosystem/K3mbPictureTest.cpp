// Pictures through the library's interfaces, as the report's image export asks for them: a demo
// room's model opened by its path, a plan and a 3D picture of the working set written without a
// window, and read back from the PNG files.
#include "support/K3mbStandin.h"

#include "platform/Utf8.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace cvp::test {
namespace {

constexpr std::uint32_t White = 0x00FFFFFFu;

struct TPicture {
    std::uint32_t Width = 0, Height = 0;
    std::vector<std::uint8_t> Rows;  // filter byte and RGB per row
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p = Rows.data() + y * (1 + 3 * Width) + 1 + 3 * x;
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
};

std::uint32_t BigEndian(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint8_t(b[at + 3]);
}

// The pixels of a PNG of one IDAT chunk, 8-bit RGB, no filters (what the stand-in writes).
TPicture ReadPicture(const std::filesystem::path& file) {
    const std::string b = ReadFileText(file);
    TPicture p;
    if (b.size() < 45 || b.substr(1, 3) != "PNG" || b.substr(37, 4) != "IDAT") {
        ADD_FAILURE() << file << " is not a picture of the expected form";
        return p;
    }
    p.Width = BigEndian(b, 16);
    p.Height = BigEndian(b, 20);
    p.Rows.resize(static_cast<std::size_t>(p.Height) * (1 + 3 * p.Width));
    uLongf n = p.Rows.size();
    EXPECT_EQ(uncompress(p.Rows.data(), &n, reinterpret_cast<const Bytef*>(b.data() + 41), BigEndian(b, 33)), Z_OK);
    EXPECT_EQ(n, p.Rows.size());
    return p;
}

class K3mbPictureTest : public K3mbStandinFixture {
protected:
    void SetUp() override {
        K3mbStandinFixture::SetUp();
        ASSERT_TRUE(Drv.LoadLibraryFrom(StandinFolder()));
        Drv.Create(0, 6, 3, 0);
        ASSERT_EQ(Drv.state, 0u);
        ASSERT_TRUE(Drv.get_api());
        Api = Drv.api.get();
        ASSERT_GT(Api->GetSys(Sys.put()), 0);
    }
    TIplPtr<Ipl_Obj> Text(const std::string& text) {
        Ipl_Obj* raw = nullptr;
        EXPECT_GT(Api->GetObject(Npl_IID_STR, &raw), 0);
        TIplPtr<Ipl_StrObj> s = IplAs<Ipl_StrObj>(raw);
        const std::u16string wide = utf8::ToU16(text);
        EXPECT_EQ(s->ApiObjectSetText(wide.data(), static_cast<std::int32_t>(wide.size())), s.get());
        return TIplPtr<Ipl_Obj>(s.detach());
    }
    template <class T>
    TIplPtr<T> Set(std::int32_t number) {
        Ipl_Obj* raw = nullptr;
        EXPECT_GT(Api->GetSet(number, &raw), 0);
        return IplAs<T>(raw);
    }
    TIplPtr<Ipl_View> View() {
        Ipl_Obj* raw = nullptr;
        EXPECT_GT(Api->GetView(&raw), 0);
        return IplAs<Ipl_View>(raw);
    }

    const std::filesystem::path Model = std::filesystem::path(CVP_BIN_DIR) / "ostrand-demo/models/room101_001.k3mb";
    // A room whose model holds no construction axes: its root set is the room alone.
    const std::filesystem::path PlanModel = std::filesystem::path(CVP_BIN_DIR) / "ostrand-demo/models/room101_002.k3mb";
    k3mb_drv Drv;
    Ipl_API* Api = nullptr;
    TIplPtr<Ipl_Sys> Sys;
};

TEST_F(K3mbPictureTest, PlanOfTheRoomHasItsSizeAndTheFloorInTheMiddle) {
    // the driver supplies no stream, so the library opens the name as a path
    ASSERT_GT(Api->Open(Text(PlanModel.string()).get(), 0), 0);
    TIplPtr<Ipl_Set> root = Set<Ipl_Set>(K3mbSet::Root);
    ASSERT_EQ(root->Count(), 1);
    double e[6] = {};
    ASSERT_GT(root->Extents(&e[0], &e[1], &e[2], &e[3], &e[4], &e[5]), 0);
    EXPECT_GT(e[3] - e[0], 1000);
    Ipl_Obj* raw = nullptr;
    ASSERT_GT(root->Item(0, &raw), 0);
    TIplPtr<Ipl_Node> room = IplAs<Ipl_Node>(raw);
    EXPECT_EQ(room->ChildCount(), 3);
    EXPECT_GT(room->SetColor(1, 0x007F69FFu), 0);
    EXPECT_GT(Sys->SetValue(2, 8, 0), 0);
    EXPECT_GT(Sys->SetValue(2, 7, 320 | (200 << 16)), 0);
    TIplPtr<Ipl_View> view = View();
    view->SetValue(1, 0);
    view->SetValue(30, 0xFFFFFF);
    // values that place no camera are refused
    EXPECT_LE(view->Camera(0, 0, 1000, 90.0, -90.0, 0, 45.0), 0);
    // the floor plan's camera: over the box's middle, the 45 degrees spanning its shorter side there
    const double size = std::min(e[3] - e[0], e[4] - e[1]), d = size / 2 / std::tan(std::numbers::pi / 8);
    EXPECT_GT(view->Camera((e[0] + e[3]) / 2, (e[1] + e[4]) / 2, (e[2] + e[5]) / 2 + d, 90.0, -90.0, d, 45.0), 0);
    const std::filesystem::path png = Home / "plan.png";
    ASSERT_GT(Sys->Render(Text(png.string()).get(), 320, 200), 0);
    const TPicture p = ReadPicture(png);
    ASSERT_EQ(p.Width, 320u);
    ASSERT_EQ(p.Height, 200u);
    // the floor lies below the box's middle, so it keeps off the picture's corners
    EXPECT_EQ(p.At(0, 0), White);
    EXPECT_EQ(p.At(319, 199), White);
    const std::uint32_t middle = p.At(160, 100);
    EXPECT_NE(middle, White);
    EXPECT_GT(middle & 0xFF, (middle >> 16) & 0xFF) << "the room's colour, red the strongest";
    // from half the distance the floor reaches past the corners
    EXPECT_GT(view->Camera((e[0] + e[3]) / 2, (e[1] + e[4]) / 2, e[2] + d / 2, 90.0, -90.0, d / 2, 45.0), 0);
    ASSERT_GT(Sys->Render(Text(png.string()).get(), 320, 200), 0);
    const TPicture near = ReadPicture(png);
    EXPECT_NE(near.At(2, 2), White);
    EXPECT_NE(near.At(317, 197), White);
    // sizes outside what a picture can have are refused
    EXPECT_LE(Sys->Render(Text((Home / "none.png").string()).get(), 0, 200), 0);
    EXPECT_FALSE(std::filesystem::exists(Home / "none.png"));
}

TEST_F(K3mbPictureTest, APictureOfTheWorkingSetShowsTheSelectedElement) {
    ASSERT_GT(Api->Open(Text(Model.string()).get(), 0), 0);
    TIplPtr<Ipl_Set> work = Set<Ipl_Set>(K3mbSet::Picture);
    work->Clear();
    Ipl_Obj* raw = nullptr;
    ASSERT_GT(Api->GetFinder(&raw), 0);
    TIplPtr<Ipl_Finder> finder = IplAs<Ipl_Finder>(raw);
    finder->SetTarget(K3mbSet::Picture);
    ASSERT_GT(Api->GetObject(Npl_IID_INTARR, &raw), 0);
    TIplPtr<Ipl_IntArr> ids = IplAs<Ipl_IntArr>(raw);
    ASSERT_GT(ids->Resize(0, 2), 0);
    ids->Data()[0] = 1004;  // the pump of the demo room
    ids->Data()[1] = 777;   // no such element
    EXPECT_EQ(finder->SelectIds(ids.get()), 1);
    EXPECT_EQ(work->Count(), 1);
    Set<Ipl_Set>(K3mbSet::Root)->SetMode(4, 0);
    work->Prepare();
    TIplPtr<Ipl_View> view = View();
    view->SetValue(31, 0xFFFFFF);
    view->Iso();
    view->Fit();
    const std::filesystem::path png = Home / "pump.png";
    ASSERT_GT(Sys->Render(Text(png.string()).get(), 3 * 90, 3 * 60), 0);
    const TPicture p = ReadPicture(png);
    ASSERT_EQ(p.Width, 270u);
    ASSERT_EQ(p.Height, 180u);
    // the element alone, fitted: it covers the middle and leaves the corners
    EXPECT_NE(p.At(135, 90), White);
    EXPECT_EQ(p.At(0, 0), White);
    EXPECT_EQ(p.At(269, 179), White);
}

TEST_F(K3mbPictureTest, AFileThatIsNoStoreFileIsNotOpened) {
    WriteFileText(Home / "bad.k3mb", "not a model");
    EXPECT_LE(Api->Open(Text((Home / "bad.k3mb").string()).get(), 0), 0);
    EXPECT_LE(Api->Open(Text((Home / "missing.k3mb").string()).get(), 0), 0);
    EXPECT_EQ(Set<Ipl_Set>(K3mbSet::Root)->Count(), 0);
}

}  // namespace
}  // namespace cvp::test
