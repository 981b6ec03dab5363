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
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// Places a real Qt window over the panel model and checks both directions: changes of the clip
// volume appear in the controls, and actions on the controls reach App->ClipVolume and Store. The
// QApplication must exist before a widget is built, so it is ensured once for the suite. SetUp
// keys in the manager before building the window, because Bind needs the form that this key-in
// provides.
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
        // The window is bound to the form, so it is destroyed before the base class takes down the
        // application state behind it.
        Window.reset();
        CommandTest::TearDown();
    }
    std::unique_ptr<TClipVolumesWindow> Window;
};

TEST_F(ClipVolumesWindowTest, ControlsFollowTheModelAndDriveIt) {
    // The range is set on the clip volume after Bind, so the values in the edits prove that the
    // window follows later changes and not just its starting state.
    App->ClipVolume.SetDataFromRange({0, 0, 0, 4, 2, 2}, true);
    EXPECT_DOUBLE_EQ(Window->Edit(TClipVolumesForm::pLength)->value(), 4);
    EXPECT_DOUBLE_EQ(Window->Edit(TClipVolumesForm::pCx)->value(), 2);

    Window->ClipModelBox()->setChecked(true);
    EXPECT_TRUE(App->ClipVolume.ClipElements);
    // The spin box must let 370 through for the model to correct it: 370 - 360 = 10 is stored and
    // then written back. An edit limited to 360 would end at 0 instead.
    Window->Edit(TClipVolumesForm::pAngleZ)->setValue(370);
    EXPECT_NEAR(App->ClipVolume.Data().az, 10, 1e-9);
    EXPECT_DOUBLE_EQ(Window->Edit(TClipVolumesForm::pAngleZ)->value(), 10) << "the edit shows the correction";

    // Sets the text without confirming it, so the button has to react to the text change alone.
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

// A damaged box is refused with one message, whether it is chosen from the name list or typed
// and confirmed with Enter, and the edit leaving the focus afterwards chooses nothing again.
TEST_F(ClipVolumesWindowTest, ADamagedBoxIsRefusedOnceHoweverItIsChosen) {
    App->ClipVolume.SetDataFromRange({0, 0, 0, 4, 2, 2}, true);
    for (const char* name : {"Зал", "Склад", "Холл"}) {
        Window->NameBox()->setEditText(QString::fromUtf8(name));
        Window->NewButton()->click();
    }
    Store.WriteBinary(std::string(AppKey) + "\\ClipPlanes\\Склад", "l", {1, 2, 3, 4});
    ASSERT_EQ(Window->NameBox()->count(), 3);
    Window->show();
    Window->activateWindow();
    // Qt delivers focus changes only within an active window. Without this wait the setFocus calls
    // below would not make the name edit lose its focus, and the repeated choice would go
    // untested.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // Messages are not cleared between the two calls in a block, so a second refusal after the
    // focus change would raise the count to 2 and fail.
    const auto refusedOnce = [this] {
        ASSERT_EQ(Ui.Messages.size(), 1u);
        EXPECT_EQ(Ui.Messages[0].Kind, TMessageKind::Error);
        EXPECT_NE(Ui.Messages[0].Text.find("\"Склад\""), std::string::npos) << Ui.Messages[0].Text;
        EXPECT_NE(Ui.Messages[0].Text.find("\"l\" занимает 4 байта вместо 8"), std::string::npos)
            << Ui.Messages[0].Text;
    };
    {
        SCOPED_TRACE("chosen from the list");
        Ui.Messages.clear();
        QComboBox& box = *Window->NameBox();
        box.showPopup();
        QAbstractItemView& list = *box.view();
        const int row = box.findText(QString::fromUtf8("Склад"));
        ASSERT_GE(row, 0);
        const QRect item = list.visualRect(box.model()->index(row, 0));
        // A real click makes the combo box report a choice by the user, which setting the current
        // index from code would not. The rectangle is in viewport coordinates, so the viewport
        // gets the click.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, item.center());
        QApplication::processEvents();
        refusedOnce();
        Window->Edit(TClipVolumesForm::pCx)->setFocus();
        QApplication::processEvents();
        refusedOnce();
    }
    {
        SCOPED_TRACE("typed with Enter");
        Ui.Messages.clear();
        QLineEdit& edit = *Window->NameBox()->lineEdit();
        edit.setFocus();
        // With the old text selected, the insertion replaces it instead of adding to it.
        edit.selectAll();
        edit.insert(QString::fromUtf8("Склад"));  // as typed: the keys of the test tool are Latin only
        // Enter makes a line edit emit both returnPressed and editingFinished, and losing the
        // focus can bring another editingFinished; together they must load the box once.
        QTest::keyClick(&edit, Qt::Key_Return);
        QApplication::processEvents();
        Window->Edit(TClipVolumesForm::pCx)->setFocus();
        QApplication::processEvents();
        refusedOnce();
    }
    EXPECT_NEAR(App->ClipVolume.Data().FLength, 4, 1e-12) << "the volume keeps what it had";
}

}  // namespace
}  // namespace cvp::test
