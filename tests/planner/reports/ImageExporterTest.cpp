// The model image exporter: the fit of a snapshot, the plan snapshot's size, the post-processing
// to JPEG, and the plan and 3D pictures of a demo room rendered by the model-store stand-in.
#include "planner/reports/docx/DocxDocument.h"
#include "planner/reports/K3MBImageExporter.h"
#include "support/Artefacts.h"
#include "support/K3mbStandin.h"
#include "workspace/Uk3mb_drv.h"

#include <QGuiApplication>
#include <QImage>
#include <QRect>

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

namespace cvp {
namespace {

void EnsureApp() {
    // Qt keeps references to argc and argv for the life of the application, so they must not be
    // locals of one call.
    static int argc = 1;
    static char name[] = "test_planner_reports_images";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* const app = new QGuiApplication(argc, argv);
    (void)app;
}

TEST(ImageExporterTest, SnapshotsAreFittedAndCentred) {
    struct Case {
        int w, h, W, H;
        TFitRect Fit;
    };
    // The scale is the smaller of the two ratios and the rest is split evenly. 3000 x 1500 into
    // 982 x 347: 347 / 1500 gives a width of 694 and a left edge of (982 - 694) / 2 = 144. An odd
    // rest drops its half: 4000 x 400 becomes 98 high, and (519 - 98) / 2 = 210.5 gives 210. Sizes
    // go to the nearest pixel, 34.7 to 35, though 736.5 gives 736.
    const std::vector<Case> cases = {
        {3000, 1500, 982, 347, {144, 0, 694, 347}}, {1964, 694, 982, 347, {0, 0, 982, 347}},
        {100, 1000, 982, 347, {473, 0, 35, 347}},   {2946, 2076, 982, 519, {123, 0, 736, 519}},
        {4000, 400, 982, 519, {0, 210, 982, 98}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitSnapshot(c.w, c.h, c.W, c.H), c.Fit) << c.w << "x" << c.h << " into " << c.W << "x" << c.H;
}

TEST(ImageExporterTest, PlanSnapshotsStayWithinOneToFourTimesTheTarget) {
    // The cases agree with eight pixels for each 300 units, held between one and four times the
    // target: 120000 / 300 = 400, times 8 = 3200, which lies between 982 and 3928.
    const std::vector<std::pair<double, int>> cases = {
        {30000, 982},    // 800 pixels: raised to the target
        {120000, 3200},  // 8 × 400
        {3.0e6, 3928},   // 3 km: 80 000 pixels, cut to 4 × 982
        {100, 982},      // below 150 units: 0 pixels by the formula
        {NAN, 982},     {-5000, 982},
    };
    // NaN compares false with any number, so it slips through plain range checks; it and a
    // negative extent must end at the target size.
    for (const auto& [extent, side] : cases) EXPECT_EQ(PlanSnapshotSide(extent, 982), side) << extent;
    // 3600 / 300 * 8 = 96 pixels, raised to 347: the lower bound follows the target passed in.
    EXPECT_EQ(PlanSnapshotSide(3600, 347), 347);
}

TEST(ImageExporterTest, PostProcessingWhitensTheCornersAndFitsTheSnapshot) {
    EnsureApp();
    test::TempDir dir;
    // The same size as the first case of the fit test, so the picture must cover x from 144 to 838
    // and the full height. The dark fill sets it off from the white margins and corners.
    QImage snap(3000, 1500, QImage::Format_RGB32);
    snap.fill(QColor(20, 20, 20));
    std::filesystem::path file = dir / "snap.jpg";  // a PNG under the name the report gives it
    ASSERT_TRUE(snap.save(QString::fromStdString(file.string()), "PNG"));
    PostProcessSnapshot(file, 982, 347, 90);
    std::optional<TJpegInfo> info = ReadJpegInfo(test::ReadFileText(file));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Width, 982);
    EXPECT_EQ(info->Height, 347);
    QImage out(QString::fromStdString(file.string()));
    auto grey = [&](int x, int y) { return qGray(out.pixel(x, y)); };
    EXPECT_GT(grey(100, 170), 240);  // left of the fitted picture (it starts at 144)
    EXPECT_GT(grey(880, 170), 240);  // right of it (it ends at 838)
    EXPECT_LT(grey(500, 200), 40);   // the snapshot itself
    // The scale is 347 / 1500, about 0.23, so x = 148 lies about 17 snapshot pixels inside the
    // left edge. The dark check at x = 200 lies about 242 pixels in, beyond the whitened corner.
    // The limits leave room for JPEG loss.
    EXPECT_GT(grey(148, 4), 230);    // the whitened top-left corner, scaled with it
    EXPECT_GT(grey(834, 4), 230);    // and the top-right one
    EXPECT_LT(grey(200, 4), 40);
    test::WriteFileText(dir / "bad.jpg", "not a picture");
    EXPECT_THROW(PostProcessSnapshot(dir / "bad.jpg", 982, 347, 90), EImageExportError);
}

// Gives the tests the model store and an offscreen panel to render on. Message boxes are swapped
// for a function that does nothing, so that a failing export cannot stop the run to wait for a
// user.
class ImageExporterStoreTest : public test::K3mbStandinFixture {
protected:
    void SetUp() override {
        K3mbStandinFixture::SetUp();
        EnsureApp();
        Tk3mb_drv::SetLibraryFolder({});
        Tk3mb_Container::SetMessageBox([](const std::string&) {});
    }
    // The handler is static and outlasts the fixture, so it is reset for the tests that follow.
    void TearDown() override { Tk3mb_Container::SetMessageBox(nullptr); }
    // The id of the room node (the first top-level node) and of its first element.
    std::pair<int32_t, int32_t> Ids(const std::string& file) {
        std::vector<std::string> files{file};
        // The container is given a pointer to files, so files is declared first and outlives it.
        // The interface pointers below are declared later and so are released before the container
        // is destroyed.
        Tk3mb_Container c(&files, &Panel, nullptr);
        c.WaitUntilOpened(std::chrono::seconds(20));
        TIplPtr<Ipl_Obj> root, node, attrs, child, childAttrs;
        EXPECT_GT(c.Api()->GetSet(K3mbSet::Root, root.put()), 0);
        auto* set = static_cast<Ipl_Set*>(root.get());
        EXPECT_GT(set->Item(0, node.put()), 0);
        auto* n = static_cast<Ipl_Node*>(node.get());
        n->Attributes(attrs.put());
        int32_t room = static_cast<Ipl_NodeAttrs*>(attrs.get())->ModelId();
        // A store with one top-level node gives the room's id twice.
        int32_t element = room;
        if (set->Count() > 1 && set->Item(1, child.put()) > 0) {
            static_cast<Ipl_Node*>(child.get())->Attributes(childAttrs.put());
            element = static_cast<Ipl_NodeAttrs*>(childAttrs.get())->ModelId();
        }
        return {room, element};
    }
    TOffscreenK3mbPanel Panel{640, 480};
};

TEST_F(ImageExporterStoreTest, PlanAndModelPicturesOfADemoRoom) {
    // A room whose model holds no construction axes: the second root is one of its elements.
    const std::string store =
        (std::filesystem::path(CVP_BIN_DIR) / "ostrand-demo" / "models" / "room101_002.k3mb").string();
    ASSERT_TRUE(std::filesystem::exists(store));
    auto [room, element] = Ids(store);
    TK3MBImageExporter exporter(&Panel);
    std::filesystem::path plan = test::ArtefactPath("reports/exporter/plan.jpg");
    std::filesystem::path model = test::ArtefactPath("reports/exporter/model.jpg");
    // The mark colour keeps red in the low byte: 0x007F69FF is red 0xFF = 255, green 0x69 = 105,
    // blue 0x7F = 127, the values the pixel test below looks for.
    exporter.ExportMark2DPlanFile(store, {room}, plan, 982, 347, 0x007F69FF);
    exporter.ExportRoom3DImageFile(store, {element}, model, 982, 519);
    for (const auto& [file, h] : {std::pair{plan, 347}, std::pair{model, 519}}) {
        std::optional<TJpegInfo> info = ReadJpegInfo(test::ReadFileText(file));
        ASSERT_TRUE(info) << file;
        EXPECT_EQ(info->Width, 982);
        EXPECT_EQ(info->Height, h);
        QImage img(QString::fromStdString(file.string()));
        std::filesystem::path png = file;
        img.save(QString::fromStdString(png.replace_extension(".png").string()));  // for viewers without JPEG
        int dark = 0, marked = 0;
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3) {
                QColor c = img.pixelColor(x, y);
                if (qGray(c.rgb()) < 200) ++dark;
                // JPEG shifts colours a little, so a channel may be up to 39 off.
                if (std::abs(c.red() - 255) < 40 && std::abs(c.green() - 105) < 40 && std::abs(c.blue() - 127) < 40)
                    ++marked;
            }
        EXPECT_GT(dark, 50) << file << ": nothing drawn";
        if (file == plan) {
            EXPECT_GT(marked, 50) << "the room is not marked";
        }
    }
    // A missing store and an empty id list must both throw rather than pass for an export.
    EXPECT_THROW(exporter.ExportMark2DPlanFile(store + ".missing", {room}, plan, 982, 347, 0x007F69FF), Exception);
    EXPECT_THROW(exporter.ExportRoom3DImageFile(store, {}, model, 982, 519), Exception) << "nothing to show";
}

// The pump room of the furnished demo facility: the plan of its floor mark shows it marked among its
// neighbours (their floors grey, the walls dark), the 3D picture its equipment.
TEST_F(ImageExporterStoreTest, ThePumpRoomOfTheFacilityAmongItsNeighboursAndItsEquipment) {
    const std::filesystem::path demo = std::filesystem::path(CVP_BIN_DIR) / "ostrand-facility";
    const nlohmann::json models = nlohmann::json::parse(test::ReadFileText(demo / "models.json")).at("Models");
    std::string planFile, modelFile;
    std::vector<int32_t> planIds, roomIds;
    for (const nlohmann::json& m : models) {
        // The check also guards the look-up two lines on: operator[] on a const json object must
        // not be given a missing key.
        if (!m.at("Objects").contains("room101_001")) continue;
        (m.at("ContentType") == 2 ? planFile : modelFile) = (demo / m.at("Files")[0].get<std::string>()).string();
        (m.at("ContentType") == 2 ? planIds : roomIds) = m["Objects"]["room101_001"].get<std::vector<int32_t>>();
    }
    ASSERT_FALSE(planFile.empty());
    ASSERT_FALSE(modelFile.empty());
    TK3MBImageExporter exporter(&Panel);
    const std::filesystem::path plan = test::ArtefactPath("reports/facility/plan-001.jpg");
    const std::filesystem::path model = test::ArtefactPath("reports/facility/model-001.jpg");
    exporter.ExportMark2DPlanFile(planFile, planIds, plan, 982, 347, 0x007F69FF);
    exporter.ExportRoom3DImageFile(modelFile, roomIds, model, 982, 519);
    struct TCount {
        int Marked = 0, Grey = 0, Dark = 0, Shades = 0, Blue = 0, Green = 0;
        // A QRect starts null, and uniting a null rectangle with a pixel gives that pixel, so the
        // boxes grow around the pixels found.
        QRect MarkedBox, GreyBox, Drawn;
    };
    auto count = [](const std::filesystem::path& file) {
        QImage img(QString::fromStdString(file.string()));
        std::filesystem::path png = file;
        img.save(QString::fromStdString(png.replace_extension(".png").string()));
        TCount c;
        std::set<int> shades;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) {
                const QColor p = img.pixelColor(x, y);
                const int g = qGray(p.rgb());
                // Marked, grey and dark exclude one another, in this order; Blue, Green and Drawn
                // are judged apart and may count the same pixel again.
                if (std::abs(p.red() - 255) < 40 && std::abs(p.green() - 105) < 40 && std::abs(p.blue() - 127) < 40) {
                    ++c.Marked;
                    c.MarkedBox |= QRect(x, y, 1, 1);
                } else if (g > 195 && g < 235 && std::abs(p.red() - p.blue()) < 12) {
                    ++c.Grey;
                    c.GreyBox |= QRect(x, y, 1, 1);
                } else if (g < 100) {
                    ++c.Dark;
                }
                if (p.blue() > p.red() + 50 && p.blue() > p.green()) ++c.Blue;
                if (p.green() > p.red() + 40 && p.green() > p.blue()) ++c.Green;
                if (g < 245) c.Drawn |= QRect(x, y, 1, 1);
                // The 256 grey levels fall into 32 steps of 8, so slight noise adds few shades.
                shades.insert(g / 8);
            }
        c.Shades = static_cast<int>(shades.size());
        return c;
    };
    const TCount p = count(plan);
    EXPECT_GT(p.Marked, 2000) << "the room is marked";
    EXPECT_GT(p.Grey, 2000) << "its neighbours' floors";
    EXPECT_GT(p.Dark, 500) << "the walls and the room numbers";
    // Holds for the boxes as a whole: one stray grey sample left of the room's right edge would
    // fail it.
    EXPECT_LT(p.MarkedBox.right(), p.GreyBox.left()) << "room 002 beside it";
    EXPECT_GT(p.GreyBox.width(), p.MarkedBox.width() / 2);
    const TCount m = count(model);
    EXPECT_GT(m.Shades, 12) << "walls, slabs, equipment and pipes in their shades";
    EXPECT_GT(m.Dark + m.Grey, 5000);
    EXPECT_GT(m.Blue, 500) << "the pipe runs";
    EXPECT_GT(m.Green, 50) << "the pumps";
    EXPECT_GT(m.Drawn.width(), 982 / 3) << "the room fitted into the picture";
    EXPECT_GT(m.Drawn.height(), 519 / 2);
}

}  // namespace
}  // namespace cvp
