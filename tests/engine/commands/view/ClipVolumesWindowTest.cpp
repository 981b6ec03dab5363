// The clip volume window over its panel model: the controls show the model, user actions reach it.
#include "engine/commands/support/CommandHarness.h"
#include "engine/commands/support/QtApplication.h"
#include "engine/commands/view/ClipVolumeCommands.h"
#include "engine/commands/view/ClipVolumesWindow.h"
#include "engine/commands/view/FormClipVolumes.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

class ClipVolumesWindowTest : public CommandTest {
protected:
    static void SetUpTestSuite() { EnsureQApplication(); }
    void SetUp() override {
        CommandTest::SetUp();
        RegisterClipVolumeCommands(app().CommandManager());
        KeyIn("ClipVolumeManager");
        ASSERT_NE(ClipVolumesForm(), nullptr);
        Window = std::make_unique<TClipVolumesWindow>();
        Window->Bind(ClipVolumesForm());
    }
    void TearDown() override {
        Window.reset();
        CommandTest::TearDown();
    }
    std::unique_ptr<TClipVolumesWindow> Window;
};

TEST_F(ClipVolumesWindowTest, ControlsFollowTheModelAndDriveIt) {
    App->ClipVolume.SetDataFromRange({0, 0, 0, 4, 2, 2}, true);
    EXPECT_DOUBLE_EQ(Window->Edit(TClipVolumesForm::pLength)->value(), 4);
    EXPECT_DOUBLE_EQ(Window->Edit(TClipVolumesForm::pCx)->value(), 2);

    Window->ClipModelBox()->setChecked(true);
    EXPECT_TRUE(App->ClipVolume.ClipElements);
    Window->Edit(TClipVolumesForm::pAngleZ)->setValue(370);
    EXPECT_NEAR(App->ClipVolume.Data().az, 10, 1e-9);
    EXPECT_DOUBLE_EQ(Window->Edit(TClipVolumesForm::pAngleZ)->value(), 10) << "the edit shows the correction";

    Window->NameBox()->setEditText("Зал");
    EXPECT_TRUE(Window->NewButton()->isEnabled());
    Window->NewButton()->click();
    EXPECT_TRUE(Store.KeyExists(std::string(AppKey) + "\\ClipPlanes\\Зал"));
    EXPECT_EQ(Window->NameBox()->count(), 1);

    Window->ActiveBox()->setChecked(false);
    EXPECT_FALSE(App->ClipVolume.Active);
    EXPECT_FALSE(Window->Edit(TClipVolumesForm::pCx)->isEnabled()) << "no numbers while inactive";

    Window->resize(260, 420);
    Window->show();
    QApplication::processEvents();
    EXPECT_TRUE(Window->grab().save(QString::fromStdString(ArtefactPath("commands/clip-volumes.png").string())));
}

}  // namespace
}  // namespace cvp::test
