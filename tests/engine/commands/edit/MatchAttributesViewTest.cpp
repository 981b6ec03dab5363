// The Qt view of the "Изменение атрибутов" panel: the colour box shows the command's colour with
// its table entry, the popup with the colour picker sets it, the box and its button follow "Цвет",
// a press on the box that closes the popup does not open it again; the modes share one row and
// each value stands beside its switch.
#include "engine/commands/edit/EditCommands.h"
#include "engine/commands/edit/EditPanelViews.h"
#include "engine/commands/edit/FormMatchAttributes.h"
#include "engine/commands/edit/MatchCommand.h"
#include "engine/commands/panel/CommandPanelView.h"
#include "engine/commands/place2d/FormFillSettings.h"
#include "engine/commands/support/CommandHarness.h"
#include "engine/commands/support/QtApplication.h"
#include "engine/forms/ColorField.h"
#include "engine/forms/PColorPicker.h"
#include "engine/views/AppChildForm.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QRadioButton>

#include <algorithm>
#include <memory>

namespace cvp::test {
namespace {

class MatchAttributesViewTest : public CommandTest {
protected:
    static void SetUpTestSuite() {
        EnsureQApplication();
        RegisterEditPanelViews();
    }
    void SetUp() override {
        CommandTest::SetUp();
        RegisterEditCommands(app().CommandManager());
        KeyIn("Change Attributes");
        Command = ActiveAs<TChangeAttributesCommand>();
        ASSERT_NE(Command, nullptr);
        FView.reset(MakeUserFormView(Command->Form(), nullptr));
        View = dynamic_cast<TCommandPanelView*>(FView.get());
        ASSERT_NE(View, nullptr);
        for (QWidget* w : View->findChildren<QWidget*>())  // TColorField has no meta-object of its own
            if (auto* f = dynamic_cast<TColorField*>(w)) Field = f;
        ASSERT_NE(Field, nullptr);
        View->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        FView.reset();
        CommandTest::TearDown();
    }
    // A press of the left button at a point of the screen, sent to w.
    static void Press(QWidget* w, const QPoint& global) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(w->mapFromGlobal(global)), QPointF(global), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
        QApplication::processEvents();
    }
    QPoint BoxCentre() const { return Field->Box()->mapToGlobal(Field->Box()->rect().center()); }
    void PressBox() { Press(Field->Box(), BoxCentre()); }
    QCheckBox* ColorCheck() const {
        for (QCheckBox* b : View->findChildren<QCheckBox*>())
            if (b->text() == QString::fromUtf8("Цвет")) return b;
        return nullptr;
    }
    TPanelColor& Color() const { return Command->Form().Color; }

    TChangeAttributesCommand* Command = nullptr;
    std::unique_ptr<QWidget> FView;
    TCommandPanelView* View = nullptr;
    TColorField* Field = nullptr;
};

TEST_F(MatchAttributesViewTest, APickInThePopupSetsTheCommandsColourAndTheBoxShowsIt) {
    const TColorTable& table = TFillSettingsForm::ColorTable();
    EXPECT_EQ(Field->Index(), Command->att.Color);
    EXPECT_EQ(Field->Swatch(), TableColor(table[Command->att.Color]));
    PressBox();
    ASSERT_TRUE(Field->PickerOpen()) << "a press on the box opens the popup";
    TPColorPicker& picker = SharedColorPicker();
    EXPECT_EQ(picker.ActInd(), Command->att.Color) << "the picker starts with the command's colour";
    EXPECT_EQ(picker.ColorTable(), table);
    picker.MouseDown(17, 32);  // cell 33
    QApplication::processEvents();
    EXPECT_FALSE(Field->PickerOpen()) << "a pick closes the popup";
    EXPECT_EQ(Command->att.Color, 33);
    EXPECT_EQ(Field->Index(), 33);
    EXPECT_EQ(Field->Swatch(), TableColor(table[33]));
    EXPECT_EQ(Color().Tag, 0);
    View->grab().save(QString::fromStdString(ArtefactPath("cvcad/change-attributes.png").string()));

    // The button opens the popup as well; picking the colour held changes nothing.
    Field->Button()->click();
    ASSERT_TRUE(Field->PickerOpen());
    picker.MouseDown(17, 32);
    EXPECT_EQ(Command->att.Color, 33);
    EXPECT_FALSE(Field->PickerOpen());
    Command->Form().PickVLColor(-1);  // no cell
    EXPECT_EQ(Command->att.Color, 33);
    EXPECT_EQ(Field->Index(), 33);
}

TEST_F(MatchAttributesViewTest, TheColourBoxAndItsButtonFollowTheColourSwitch) {
    QCheckBox* check = ColorCheck();
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->isChecked()) << "the colour takes part by default";
    EXPECT_TRUE(Field->isEnabled());
    check->click();
    EXPECT_FALSE(Command->ColorFlag);
    EXPECT_FALSE(Field->isEnabled());
    EXPECT_FALSE(Field->Box()->isEnabled());
    EXPECT_FALSE(Field->Button()->isEnabled());
    check->click();
    EXPECT_TRUE(Command->ColorFlag);
    EXPECT_TRUE(Field->isEnabled());
    EXPECT_TRUE(Field->Button()->isEnabled());
}

TEST_F(MatchAttributesViewTest, APressOnTheBoxThatClosesThePopupDoesNotOpenItAgain) {
    PressBox();
    ASSERT_TRUE(Field->PickerOpen());
    EXPECT_EQ(Color().Tag, 1);
    // The press lands on the box outside the popup: the popup closes and stays closed.
    Press(Field->Popup(), BoxCentre());
    EXPECT_FALSE(Field->PickerOpen());
    EXPECT_EQ(Color().Tag, 0);
    // The next press opens it.
    PressBox();
    ASSERT_TRUE(Field->PickerOpen());
    // A press away from the box closes it; the next press on the box opens it again.
    Press(Field->Popup(), View->mapToGlobal(QPoint(1, 1)));
    EXPECT_FALSE(Field->PickerOpen());
    EXPECT_EQ(Color().Tag, 0);
    PressBox();
    EXPECT_TRUE(Field->PickerOpen());
    Field->Popup()->hide();
    EXPECT_EQ(Command->att.Color, Command->Form().Color.Index) << "nothing picked";
}

TEST_F(MatchAttributesViewTest, ChangeAttributesShowsEachValueBesideItsSwitch) {
    const std::vector<QWidget*>& w = View->ControlWidgets();
    ASSERT_EQ(w.size(), 11u);
    const QList<QRadioButton*> modes = w[0]->findChildren<QRadioButton*>();
    ASSERT_EQ(modes.size(), 2);
    EXPECT_EQ(modes[1]->geometry().top(), modes[0]->geometry().top());
    EXPECT_GT(modes[1]->geometry().left(), modes[0]->geometry().right());
    int lastBottom = w[0]->geometry().bottom();
    for (std::size_t k = 1; k + 1 < w.size(); k += 2) {
        auto* check = qobject_cast<QCheckBox*>(w[k]);
        ASSERT_NE(check, nullptr) << k;
        const QRect c = check->geometry(), value = w[k + 1]->geometry();
        EXPECT_EQ(value.top(), c.top()) << check->text().toStdString();
        EXPECT_GT(value.left(), c.right()) << check->text().toStdString();
        EXPECT_GT(c.top(), lastBottom) << check->text().toStdString() << " opens a row below the one before";
        lastBottom = std::max(c.bottom(), value.bottom());
    }
    EXPECT_TRUE(View->grab().save(QString::fromStdString(ArtefactPath("cvcad/change-attributes-panel.png").string())));
}

}  // namespace
}  // namespace cvp::test
