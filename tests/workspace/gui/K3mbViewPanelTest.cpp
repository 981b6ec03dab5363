// A demo room's model opened through the container and shown in its Qt panel: the viewer draws
// off-screen at the panel's size, and a new size reaches the viewer and the picture.
#include "support/Artefacts.h"
#include "support/K3mbStandin.h"

#include "workspace/gui/K3mbViewPanel.h"

#include <QApplication>

namespace cvp::test {
namespace {

// The share of pixels that differ from the picture's corner (the background).
double Drawn(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    std::int64_t drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) ++drawn;
    return static_cast<double>(drawn) / (static_cast<double>(image.width()) * image.height());
}

class K3mbViewPanelTest : public K3mbStandinFixture {};

TEST_F(K3mbViewPanelTest, ARoomModelIsShownInThePanel) {
    int argc = 1;
    char name[] = "test_workspace_k3mb";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Tk3mb_drv::SetLibraryFolder({});
    const std::vector<std::string> files = {
        (std::filesystem::path(CVP_BIN_DIR) / "ostrand-demo" / "models" / "room101_001.k3mb").string()};
    TK3mbViewPanel panel;
    panel.resize(480, 360);
    panel.show();
    int told = 0;
    Tk3mb_Container container(&files, &panel, [&] { ++told; });
    ASSERT_NE(container.Api(), nullptr);
    container.WaitUntilOpened(std::chrono::seconds(10));
    EXPECT_EQ(told, 1);

    EXPECT_FALSE(panel.RenderPicture()) << "no container set yet";
    panel.SetContainer(&container);
    ASSERT_TRUE(panel.RenderPicture());
    EXPECT_EQ(panel.Picture().size(), QSize(480, 360));
    const QImage shown = panel.grab().toImage();
    EXPECT_GT(Drawn(shown), 0.02) << "the room's floor and elements are drawn";
    EXPECT_TRUE(shown.save(QString::fromStdString(ArtefactPath("workspace/k3mb-panel-room101_001.png").string())));

    // a new size: the viewer is told and draws the picture anew at that size
    panel.resize(240, 200);
    app.processEvents();
    EXPECT_EQ(Control(k3mb::StandinCtl::SysValue, 7), 240 | (200 << 16));
    EXPECT_EQ(panel.Picture().size(), QSize(240, 200));
}

}  // namespace
}  // namespace cvp::test
