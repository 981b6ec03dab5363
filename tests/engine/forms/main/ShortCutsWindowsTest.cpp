// The keyboard shortcuts window and the mouse buttons window on a headless application object:
// bindings and button roles changed in the window reach the shortcut manager, the settings store
// and the next key press or click.
#include "engine/forms/main/FormMButtons.h"
#include "engine/forms/main/FormShortCuts.h"

#include "engine/app/ApplicationSupport.h"
#include "tests/engine/forms/ToolWindowsTestSupport.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/commands/uShortCutsManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// Records what reaches it: the data point and the lines run through the command manager.
class TProbeCommand : public TPLCommand {
public:
    TProbeCommand() {
        Events().OnDataMBDown = [](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D&, bool&) {
            ++DataPoints;
        };
    }
    static inline int DataPoints = 0;
};

class ShortCutsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        FormsTestApp();
        Start();
        TCommandManager& cm = App->CommandManager();
        cm.RegisterCommand(
            TCommandDef::CreateCommandDef(CommandClassOf<TProbeCommand>(), "Place Line", "Создание", "Отрезок", false),
            true);
        auto save = TCommandDef::CreateActionDef("FilesManager SaveActive", "Файл", "Сохранить", false);
        save->CP = [this](const TStringArray&, TCommandDef&) { ++Saves; };
        cm.RegisterCommand(std::move(save), true);
        Sm().ShortCuts = {TAppShortCut::Create(0x4000 | 'S', "FilesManager SaveActive", "Сохранить")};
        Sm().SetDefaultMouseShortCuts();
        TProbeCommand::DataPoints = 0;
    }
    void TearDown() override {
        Keys.reset();
        Mouse.reset();
        AppTest::TearDown();
    }
    TShortCutsManager& Sm() { return App->ShortCutsManager(); }
    // The manager as the next start reads it from the settings store.
    TShortCutsManager Stored() {
        TShortCutsManager m(Store, App->AppSettingsRegistryKey());
        m.LoadFromRegistry();
        return m;
    }
    void Compose(TShortCutsForm& f, bool ctrl, bool shift, bool alt, int entry) {
        f.chbxCtrl->setChecked(ctrl);
        f.chbxShift->setChecked(shift);
        f.chbxAlt->setChecked(alt);
        f.cbKey->setCurrentIndex(entry);
        f.OnShortCutChange();
    }
    std::vector<std::string> MouseRows() const {
        std::vector<std::string> out;
        for (int i = 0; i < Mouse->tlMShortCuts->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = Mouse->tlMShortCuts->topLevelItem(i);
            out.push_back(it->text(0).toStdString() + " " + it->text(1).toStdString());
        }
        return out;
    }
    std::unique_ptr<TShortCutsForm> Keys;
    std::unique_ptr<TMButtonsForm> Mouse;
    int Saves = 0;
};

TEST(ShortCutTexts, NamesAndKeyEntries) {
    struct TCase {
        std::uint16_t value;
        const char* text;
    };
    const TCase cases[] = {{0x4000 | 'S', "Ctrl+S"},
                           {0x2000 | 0x4000 | 0x8000 | 116, "Shift+Ctrl+Alt+F5"},
                           {0x4000 | 192, "`"},
                           {192, "`"},
                           {34, "PgDn"},
                           {0x2000 | 45, "Shift+Ins"},
                           {0, ""}};
    for (const TCase& c : cases) EXPECT_EQ(ShortCutText(c.value), c.text) << c.value;
    struct TEntry {
        int index;
        std::uint16_t key;
    };
    for (const TEntry& e : {TEntry{0, 112}, TEntry{11, 123}, TEntry{12, 'A'}, TEntry{37, 'Z'}, TEntry{38, 32},
                            TEntry{42, 36}, TEntry{44, 46}, TEntry{45, 192}, TEntry{-1, 0}}) {
        EXPECT_EQ(ShortCutKeyOfEntry(e.index), e.key) << e.index;
        if (e.index >= 0) {
            EXPECT_EQ(ShortCutEntryOfKey(e.key), e.index) << e.key;
        }
    }
}

TEST_F(ShortCutsTest, ABoundCombinationShowsItsBindingAndANewOneIsUsedByTheNextKey) {
    Keys = std::make_unique<TShortCutsForm>();
    Keys->show();
    ASSERT_EQ(Keys->tlShortCuts->topLevelItemCount(), 1);
    EXPECT_EQ(Keys->tlShortCuts->topLevelItem(0)->text(0).toStdString(), "Ctrl+S");
    Keys->tlShortCuts->setCurrentItem(nullptr);
    // Ctrl and S: the row of Ctrl+S with its command; no second binding.
    Compose(*Keys, true, false, false, ShortCutEntryOfKey('S'));
    EXPECT_EQ(Keys->tlShortCuts->currentItem(), Keys->tlShortCuts->topLevelItem(0));
    EXPECT_EQ(Keys->peCommand->text().toStdString(), "FilesManager SaveActive");
    EXPECT_FALSE(Keys->btnNew->isEnabled());
    EXPECT_TRUE(Keys->btnDelete->isEnabled());

    // Ctrl+K for "Place Line", added.
    Keys->tlShortCuts->setCurrentItem(nullptr);
    Keys->peCommand->setText("Place Line");
    Keys->peCommandChange();
    EXPECT_EQ(Keys->teDescription->text().toStdString(), "Отрезок");
    Compose(*Keys, true, false, false, ShortCutEntryOfKey('K'));
    ASSERT_TRUE(Keys->btnNew->isEnabled());
    Keys->btnNewClick();
    ASSERT_EQ(Sm().ShortCuts.size(), 2u);
    EXPECT_EQ(Sm().ShortCuts[1].Command, "Place Line");
    EXPECT_EQ(Stored().ShortCuts.size(), 2u);
    std::uint16_t key = 'K';
    App->Listener().KeyDownEvent(key, TShiftState{ssCtrl});
    ASSERT_NE(App->Listener().ActiveCommand(), nullptr);
    EXPECT_EQ(App->Listener().ActiveCommand()->Name(), "Place Line");

    // Stored on another key: Ctrl+S's row moved to Ctrl+Alt+S now runs the save.
    Keys->tlShortCuts->setCurrentItem(Keys->tlShortCuts->topLevelItem(0));
    Compose(*Keys, true, false, true, ShortCutEntryOfKey('S'));
    ASSERT_TRUE(Keys->btnSave->isEnabled());
    Keys->btnSaveClick();
    EXPECT_EQ(Keys->tlShortCuts->topLevelItem(0)->text(0).toStdString(), "Ctrl+Alt+S");
    key = 'S';
    App->Listener().KeyDownEvent(key, TShiftState{ssCtrl, ssAlt});
    EXPECT_EQ(Saves, 1);
    int ind = -1;
    EXPECT_FALSE(Stored().IsShortCutExist(0x4000 | 'S', ind));
    EXPECT_TRUE(Stored().IsShortCutExist(0x4000 | 0x8000 | 'S', ind));
}

TEST_F(ShortCutsTest, DeleteTakesTheComposedOrTheRememberedCommandsBinding) {
    Sm().ShortCuts.push_back(TAppShortCut::Create(0x4000 | 'L', "Place Line", "Отрезок"));
    Keys = std::make_unique<TShortCutsForm>();
    Keys->show();
    // Not bound: Ctrl+Q; the remembered command "place line" (any case) loses its binding, and its
    // own row goes, not the focused one.
    Keys->tlShortCuts->setCurrentItem(Keys->tlShortCuts->topLevelItem(0));
    Keys->peCommand->setText("place line");
    Keys->peCommandChange();
    Compose(*Keys, true, false, false, ShortCutEntryOfKey('Q'));
    Keys->btnDeleteClick();
    ASSERT_EQ(Sm().ShortCuts.size(), 1u);
    EXPECT_EQ(Sm().ShortCuts[0].Command, "FilesManager SaveActive");
    ASSERT_EQ(Keys->tlShortCuts->topLevelItemCount(), 1);
    EXPECT_EQ(Keys->tlShortCuts->topLevelItem(0)->text(1).toStdString(), "FilesManager SaveActive");
    // Nothing matches: nothing goes, the store is still written.
    Keys->peCommand->setText("Zoom");
    Keys->peCommandChange();
    Compose(*Keys, true, false, false, ShortCutEntryOfKey('Q'));
    Keys->btnDeleteClick();
    EXPECT_EQ(Sm().ShortCuts.size(), 1u);
    EXPECT_EQ(Stored().ShortCuts.size(), 1u);
    // "No" to the defaults changes nothing.
    Ui.Answers = {TMessageAnswer::No};
    Keys->btnDefaultClick();
    EXPECT_EQ(Sm().ShortCuts.size(), 1u);
}

TEST(MouseShortCutNames, UnderTheRoles) {
    struct TCase {
        std::uint8_t value;
        TMouseButton data, tentative, reset;
        const char* text;
    };
    const TCase cases[] = {
        {12, mbLeft, mbMiddle, mbRight, "Ctrl+Указание"}, {21, mbLeft, mbMiddle, mbRight, "Shift+Ctrl+Сброс"},
        {32, mbLeft, mbMiddle, mbRight, "Проба"},         {18, mbLeft, mbMiddle, mbRight, "Alt+Сброс"},
        {20, mbRight, mbMiddle, mbLeft, "Ctrl+Указание"}, {3, mbLeft, mbMiddle, mbRight, "Shift+Alt"},
        {8 | 16, mbLeft, mbMiddle, mbRight, "Указание"}};
    for (const TCase& c : cases)
        EXPECT_EQ(GetMShortCutName(c.value, c.data, c.tentative, c.reset), c.text) << int(c.value);
}

TEST_F(ShortCutsTest, MouseWindowShowsTheDefaultsAndSwapsButtonsKeepingRoles) {
    Mouse = std::make_unique<TMButtonsForm>();
    Mouse->show();
    EXPECT_EQ(MouseRows(),
              (std::vector<std::string>{"Ctrl+Указание Add Selection", "Shift+Указание Subtract Selection",
                                        "Alt+Указание Invert Selection", "Ctrl+Сброс Rotating", "Проба Moving",
                                        "Shift+Сброс Sliding", "Shift+Ctrl+Сброс Elevation", "Shift+Проба Zooming",
                                        "Ctrl+Проба View SetCenter", "Alt+Сброс ViewWindow ShowMenu"}));
    EXPECT_EQ(Mouse->btnData->text().toStdString(), "Левая кнопка");
    EXPECT_EQ(Mouse->btnTentative->text().toStdString(), "Средняя кнопка");
    EXPECT_EQ(Mouse->btnReset->text().toStdString(), "Правая кнопка");
    EXPECT_FALSE(Mouse->Pending());

    // The same button again changes nothing.
    Mouse->btnsMouseDown(1, mbLeft);
    EXPECT_FALSE(Mouse->Pending());
    // The right button on "УКАЗАНИЕ": data right, reset left; the rows keep their roles.
    const std::vector<std::string> rows = MouseRows();
    Mouse->btnsMouseDown(1, mbRight);
    EXPECT_EQ(Mouse->DataMB, mbRight);
    EXPECT_EQ(Mouse->ResetMB, mbLeft);
    EXPECT_EQ(Mouse->btnData->text().toStdString(), "Правая кнопка");
    EXPECT_EQ(Mouse->MouseShortCuts[0].SCData, 20);  // Ctrl+Указание
    EXPECT_EQ(Mouse->MouseShortCuts[3].SCData, 12);  // Ctrl+Сброс
    EXPECT_EQ(MouseRows(), rows);
    EXPECT_TRUE(Mouse->Pending());
    // Not applied yet: the manager still has the left button for data.
    EXPECT_EQ(Sm().DataMB, mbLeft);
    Mouse->btnApplyClick();
    EXPECT_EQ(Sm().DataMB, mbRight);
    EXPECT_EQ(Stored().DataMB, mbRight);

    // The next click of the right button is a data point for the running command.
    App->CommandManager().Execute("Place Line");
    App->Listener().MouseDownEvent(nullptr, mbRight, TShiftState{}, 5, 5, 0, 0, 0);
    EXPECT_EQ(TProbeCommand::DataPoints, 1);
    App->Listener().MouseDownEvent(nullptr, mbLeft, TShiftState{}, 5, 5, 0, 0, 0);
    EXPECT_EQ(TProbeCommand::DataPoints, 1);
}

TEST_F(ShortCutsTest, MouseWindowComposesWithinTheRowsRole) {
    Mouse = std::make_unique<TMButtonsForm>();
    Mouse->show();
    // A data-role row: tentative and reset cannot be chosen.
    Mouse->tlMShortCuts->setCurrentItem(Mouse->tlMShortCuts->topLevelItem(0));
    EXPECT_TRUE(Mouse->rbDataMB->isChecked());
    EXPECT_FALSE(Mouse->rbTentative->isEnabled());
    EXPECT_FALSE(Mouse->rbReset->isEnabled());
    EXPECT_TRUE(Mouse->chbxCtrl->isChecked());
    // A tentative row: data cannot be chosen.
    Mouse->tlMShortCuts->setCurrentItem(Mouse->tlMShortCuts->topLevelItem(4));
    EXPECT_TRUE(Mouse->rbTentative->isChecked());
    EXPECT_FALSE(Mouse->rbDataMB->isEnabled());
    EXPECT_TRUE(Mouse->rbReset->isEnabled());

    // Shift on "Проба" is another row's combination: that row is focused and no value changes.
    const auto before = Mouse->MouseShortCuts;
    Mouse->chbxShift->setChecked(true);
    Mouse->OnShortCutChange();
    EXPECT_EQ(Mouse->tlMShortCuts->currentItem(), Mouse->tlMShortCuts->topLevelItem(7));
    EXPECT_FALSE(Mouse->Pending());
    // Alt+Проба is free: the focused row takes it.
    Mouse->chbxShift->setChecked(false);
    Mouse->chbxAlt->setChecked(true);
    Mouse->OnShortCutChange();
    EXPECT_EQ(Mouse->MouseShortCuts[7].SCData, 2 | 32);
    EXPECT_EQ(Mouse->tlMShortCuts->topLevelItem(7)->text(0).toStdString(), "Alt+Проба");
    EXPECT_TRUE(Mouse->Pending());

    // Closing with pending changes: Cancel keeps the window, No drops the changes.
    Ui.Answers = {TMessageAnswer::Cancel, TMessageAnswer::No};
    Mouse->close();
    EXPECT_TRUE(Mouse->isVisible());
    Mouse->close();
    EXPECT_FALSE(Mouse->isVisible());
    EXPECT_EQ(Sm().MouseShortCuts[7].SCData, 1 | 32);

    // Without a focused row a free combination changes nothing.
    Mouse->show();
    Mouse->tlMShortCuts->setCurrentItem(nullptr);
    Mouse->chbxCtrl->setChecked(true);
    Mouse->chbxAlt->setChecked(true);
    Mouse->rbReset->setChecked(true);
    Mouse->OnShortCutChange();
    EXPECT_FALSE(Mouse->Pending());
}

TEST_F(ShortCutsTest, MouseWindowWheelAndEscapeApplied) {
    Mouse = std::make_unique<TMButtonsForm>();
    Mouse->show();
    Mouse->ceWheelZoomKoeff->setValue(1.5);
    Mouse->chbxEscapeAsReset->click();
    EXPECT_TRUE(Mouse->Pending());
    Mouse->btnApplyClick();
    EXPECT_DOUBLE_EQ(Stored().Wheel_k, 1.5);
    EXPECT_TRUE(Stored().UseEscapeAsReset);
    Mouse->close();
    Mouse->show();
    EXPECT_DOUBLE_EQ(Mouse->ceWheelZoomKoeff->value(), 1.5);
    EXPECT_TRUE(Mouse->chbxEscapeAsReset->isChecked());
    // The defaults come back at once on "Yes".
    Ui.Answers = {TMessageAnswer::Yes};
    Mouse->btnDefaultClick();
    EXPECT_DOUBLE_EQ(Stored().Wheel_k, 1.2);
    EXPECT_DOUBLE_EQ(Mouse->ceWheelZoomKoeff->value(), 1.2);
}

TEST_F(ShortCutsTest, EveryTextOfBothWindowsFits) {
    // Bindings as long as the program's own; the mouse list holds its defaults.
    Sm().ShortCuts.push_back(TAppShortCut::Create(0x2000 | 0x4000 | 0x8000 | 116, "DrawAssistant DefineOrigin",
                                                  "Задать систему координат по трём точкам"));
    Sm().ShortCuts.push_back(
        TAppShortCut::Create('Q', "DrawAssistant LockDistance", "Фиксация дистанции от точки отсчёта"));
    Keys = std::make_unique<TShortCutsForm>();
    Mouse = std::make_unique<TMButtonsForm>();
    for (QWidget* w : {static_cast<QWidget*>(Keys.get()), static_cast<QWidget*>(Mouse.get())}) {
        w->show();
        QApplication::processEvents();
        EXPECT_EQ(ClippedTexts(*w), std::vector<std::string>{}) << w->windowTitle().toStdString();
    }
}

}  // namespace
}  // namespace cvp::test
