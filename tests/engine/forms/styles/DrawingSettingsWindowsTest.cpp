// The colour table, line styles and design units windows: edits that live in the window or the
// picker until applied, what reaches the drawing or the application's settings, and reading it
// back.
#include "StyleWindowsSupport.h"

#include "engine/forms/PColorPicker.h"
#include "engine/forms/styles/FormColorTable.h"
#include "engine/forms/styles/FormDesignUnits.h"
#include "engine/forms/styles/FormLineStyles.h"
#include "engine/forms/styles/StyleControls.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <QTimer>

#include <fstream>

namespace cvp::test {
namespace {

// --- colour table -------------------------------------------------------------------------

class ColorTableWindowTest : public StyleWindowsTest {
protected:
    void SetUp() override {
        StyleWindowsTest::SetUp();
        picker = std::make_unique<TPColorPicker>();
        picker->SetColorTable(sm().ColorTable);
        form = std::make_unique<TFormCT>(Ui);
        form->InitForm(*picker);
        form->OnChangeColorTable = [this](const TColorTable& t) { file().ChangeColorTable(t); };
        form->FormShow();
    }
    void TearDown() override {
        form.reset();
        picker.reset();
        StyleWindowsTest::TearDown();
    }
    // The user picks entry i in the picker.
    void Pick(int i) { picker->MouseDown(2 + (i % 16) * 15 + 7, 2 + (i / 16) * 15 + 7); }
    std::unique_ptr<TPColorPicker> picker;
    std::unique_ptr<TFormCT> form;
};

TEST_F(ColorTableWindowTest, AnAppliedColourReachesTheDrawingWhenSavedAndIsReadBack) {
    EXPECT_FALSE(form->ActiveColorGB->isEnabled());
    for (QSpinBox* s : form->Spins) EXPECT_EQ(s->value(), 0);
    Pick(5);
    ASSERT_EQ(picker->ActInd(), 5);
    EXPECT_TRUE(form->ActiveColorGB->isEnabled());
    const TVector4F before = sm().ColorTable[5];
    EXPECT_EQ(form->Spins[0]->value(), std::lround(before.x * 255));
    form->Tracks[1]->setValue(200);
    EXPECT_EQ(form->Spins[1]->value(), 200);
    form->Spins[0]->setValue(10);
    form->Spins[2]->setValue(30);
    EXPECT_EQ(form->ShapeColor(), QColor(10, 200, 30));
    form->ApplyImgClick();
    EXPECT_EQ(form->windowTitle().toStdString(), "Таблица цветов (изменена)");
    EXPECT_NEAR(picker->ColorTable()[5].y, 200 / 255.0, 1e-6);
    // Only the picker has it until the table is saved.
    EXPECT_EQ(sm().ColorTable[5].y, before.y);
    Ui.NextFile = Dir.Path("files/colours");
    form->SaveAsBtnClick();
    ASSERT_EQ(Ui.SaveDialogs.size(), 1u);
    EXPECT_EQ(Ui.SaveDialogs[0].DefaultExt, "tbl");
    EXPECT_EQ(form->windowTitle().toStdString(), "Таблица цветов");
    EXPECT_NEAR(sm().ColorTable[5].y, 200 / 255.0, 1e-6);
    // The file: 256 triples, entry 255 first.
    const std::vector<std::uint8_t> bytes = FileBytes(Dir.Path("files/colours.tbl"));
    ASSERT_EQ(bytes.size(), 768u);
    EXPECT_EQ(bytes[3 * 6 + 0], 10);
    EXPECT_EQ(bytes[3 * 6 + 1], 200);
    EXPECT_EQ(bytes[3 * 6 + 2], 30);
    // Saved with the drawing and read back.
    ASSERT_TRUE(file().Save());
    const std::string path = file().FileName();
    App->CloseFile(FileId, false, true, true);
    const std::int32_t again = App->OpenFile(path, false, false, false);
    ASSERT_GE(again, 0);
    App->SetActiveFile(again);
    EXPECT_NEAR(App->AppStyles.StylesManager->ColorTable[5].y, 200 / 255.0, 1e-6);
    EXPECT_NEAR(App->AppStyles.StylesManager->ColorTable[5].x, 10 / 255.0, 1e-6);
}

TEST_F(ColorTableWindowTest, OutOfRangeSpinsAndMissingFiles) {
    Pick(7);
    const int track = form->Tracks[0]->value();
    form->Spins[0]->setValue(256);
    EXPECT_EQ(form->Tracks[0]->value(), track);
    // A file that is not there leaves the table as it was and still applies it.
    TColorTable changed = picker->ColorTable();
    changed[9] = {0.5f, 0.5f, 0.5f, 1};
    picker->SetColorTable(changed);
    Ui.NextFile = Dir.Path("files/none.tbl");
    form->AttachCTBtnClick();
    EXPECT_EQ(picker->ActInd(), -1);
    EXPECT_FALSE(form->ActiveColorGB->isEnabled());
    EXPECT_EQ(sm().ColorTable[9].x, 0.5f);
    // A file that cannot be made is told and nothing is applied.
    changed[9] = {0.25f, 0.25f, 0.25f, 1};
    picker->SetColorTable(changed);
    Ui.NextFile = Dir.Path("no-such-folder/x.tbl");
    form->SaveAsBtnClick();
    EXPECT_EQ(sm().ColorTable[9].x, 0.5f);
    ASSERT_FALSE(Ui.Messages.empty());
    EXPECT_EQ(Ui.Messages.back().Kind, TMessageKind::Error);
    // told in Russian, the file and the reason
    EXPECT_EQ(Ui.Messages.back().Text, "Не удалось записать файл \"" + Dir.Path("no-such-folder/x.tbl") +
                                           "\": файл или папка не найдены (No such file or directory)");
}

// --- line styles -------------------------------------------------------------------------

TEST_F(StyleWindowsTest, LineStylesAreMadeEditedSavedToTheSettingsAndReadBack) {
    auto& w = Open<TLineStylesForm>("TLineStylesForm");
    ASSERT_EQ(App->AppStyles.LineStyles.size(), 8u);
    EXPECT_EQ(w.RowCount(), 0);
    EXPECT_TRUE(w.NewBtn->isEnabled());
    EXPECT_FALSE(w.DeleteBtn->isEnabled() || w.SaveBtn->isEnabled() || w.StyleNameTE->isEnabled());
    w.NewBtnClick();
    w.NewBtnClick();
    ASSERT_EQ(w.RowCount(), 2);
    EXPECT_EQ(w.Rows().Row(1).Name, "Style2");
    EXPECT_EQ(w.Rows().Row(1).Description, "Стиль2");
    // The list shows the descriptions.
    ASSERT_EQ(w.StylesTL->topLevelItemCount(), 2);
    EXPECT_EQ(w.StylesTL->topLevelItem(1)->text(2).toStdString(), "Стиль2");
    // In the application's list at once.
    ASSERT_EQ(App->AppStyles.LineStyles.size(), 10u);
    EXPECT_EQ(App->AppStyles.LineStyles[9].Pattern, 0xFFFF);
    // Cell 0 toggles the lowest step; the pixel past the last cell only enables Save.
    w.StylesTLFocusedNodeChanged(0);
    w.PatternPBMouseDown(5);
    EXPECT_EQ(w.Rows().Edited().Pattern, 0xFFFE);
    w.PatternPBMouseDown(256);
    EXPECT_EQ(w.Rows().Edited().Pattern, 0xFFFE);
    EXPECT_TRUE(w.SaveBtn->isEnabled());
    w.PatternPBMouseDown(16 * 15 + 3);
    w.StyleNameTE->setText("Редкий пунктир");
    w.StyleNameTEChanged("Редкий пунктир");
    w.SaveBtnClick();
    EXPECT_FALSE(w.SaveBtn->isEnabled());
    EXPECT_EQ(App->AppStyles.LineStyles[8].Pattern, 0x7FFE);
    EXPECT_EQ(w.StylesTL->topLevelItem(0)->text(2).toStdString(), "Редкий пунктир");
    // Away and back shows what was saved.
    w.StylesTLFocusedNodeChanged(1);
    w.StylesTLFocusedNodeChanged(0);
    EXPECT_EQ(w.Rows().Edited().Pattern, 0x7FFE);
    // Save stored the list in the settings: read back from them.
    App->AppStyles.LineStyles.clear();
    App->ReadAppSettings();
    ASSERT_EQ(App->AppStyles.LineStyles.size(), 10u);
    EXPECT_EQ(App->AppStyles.LineStyles[8].Name, "Style1");
    EXPECT_EQ(App->AppStyles.LineStyles[8].Description, "Редкий пунктир");
    EXPECT_EQ(App->AppStyles.LineStyles[8].Pattern, 0x7FFE);
    // Deleting both leaves the editor disabled and empty.
    w.DeleteBtnClick();
    w.DeleteBtnClick();
    EXPECT_EQ(w.RowCount(), 0);
    EXPECT_EQ(App->AppStyles.LineStyles.size(), 8u);
    EXPECT_FALSE(w.StyleNameTE->isEnabled());
    EXPECT_TRUE(w.StyleNameTE->text().isEmpty());
}

// --- design units ------------------------------------------------------------------------

class DesignUnitsWindowTest : public StyleWindowsTest {
protected:
    TDesignUnitsForm& Window() { return Open<TDesignUnitsForm>("TDesignUnitsForm"); }
    static std::vector<std::string> Items(QComboBox* c) {
        std::vector<std::string> v;
        for (int i = 0; i < c->count(); ++i) v.push_back(c->itemText(i).toStdString());
        return v;
    }
};

TEST_F(DesignUnitsWindowTest, SubUnitsAreNeverLargerThanTheMaster) {
    auto& w = Window();
    w.ComboMUCloseUp(2);
    EXPECT_EQ(Items(w.ComboSU), (std::vector<std::string>{"Миллиметры", "Сантиметры", "Метры"}));
    w.ComboSUCloseUp("Миллиметры");
    EXPECT_EQ(w.RatioLbl->text().toStdString(), "1000");
    w.ComboSUCloseUp("Метры");
    // A master smaller than the sub unit makes the sub unit the master.
    w.ComboMUCloseUp(1);
    EXPECT_EQ(w.Rows().Sub().Name, "Сантиметры");
    EXPECT_EQ(w.SU_SNameLbl->text().toStdString(), "см");
    EXPECT_EQ(DesignUnitsRatioText(1, 1000000), "0.0000010");
    EXPECT_EQ(DesignUnitsRatioText(1000, 10), "100");
}

TEST_F(DesignUnitsWindowTest, UserUnitsNeedAPositiveSizeAndAreAppliedToDrawingAndApplication) {
    auto& w = Window();
    w.NewUnitBtnClick();
    ASSERT_EQ(w.RowCount(), 1);
    EXPECT_EQ(w.Rows().Row(0).Name, "ЕдиницаИзмерения1");
    ASSERT_EQ(w.CustomUnitsTL->topLevelItemCount(), 1);
    EXPECT_EQ(w.CustomUnitsTL->topLevelItem(0)->text(0).toStdString(), "ЕдиницаИзмерения1");
    EXPECT_EQ(w.CU_SNameTE->text().toStdString(), "еи1");
    EXPECT_EQ(w.CU_ValueCE->value(), 1);
    EXPECT_EQ(w.ComboMU->count(), 5);
    // A size of 0 cannot be stored, not even after a change of the short name.
    w.CU_ValueCE->setValue(0);
    EXPECT_FALSE(w.ApplyUnitBtn->isEnabled());
    w.CU_SNameTE->setText("дюйм");
    w.CU_SNameTEChanged();
    EXPECT_FALSE(w.ApplyUnitBtn->isEnabled());
    w.ApplyUnitBtnClick();
    w.ApplySettingsBtnClick();
    ASSERT_EQ(App->AppStyles.DesignUnits.size(), 5u);
    EXPECT_EQ(App->AppStyles.DesignUnits[4].KWU, 1);
    // A taken name is told and refused.
    w.NewUnitBtnClick();
    w.CU_NameTEChanged("ЕдиницаИзмерения1");
    EXPECT_TRUE(w.existLbl->isVisibleTo(&w));
    EXPECT_FALSE(w.ApplyUnitBtn->isEnabled());
    // Inches: stored, chosen as master, applied.
    w.CustomUnitsTLFocusedNodeChanged(0);
    w.CU_NameTE->setText("Дюймы");
    w.CU_SNameTE->setText("in");
    w.CU_ValueCE->setValue(25.4);
    ASSERT_TRUE(w.ApplyUnitBtn->isEnabled());
    w.ApplyUnitBtnClick();
    EXPECT_EQ(w.CustomUnitsTL->topLevelItem(0)->text(0).toStdString(), "Дюймы");
    w.ComboMUCloseUp(4);
    w.ComboSUCloseUp("Миллиметры");
    EXPECT_EQ(w.RatioLbl->text().toStdString(), "25.4");
    w.ApplySettingsBtnClick();
    EXPECT_EQ(sm().Units.Master.Name, "Дюймы");
    EXPECT_EQ(sm().Units.Master.KWU, 25.4);
    EXPECT_EQ(sm().Units.Sub.Name, "Миллиметры");
    ASSERT_EQ(App->AppStyles.DesignUnits.size(), 6u);
    EXPECT_EQ(App->AppStyles.DesignUnits[4].Name, "Дюймы");
    // Deleted and applied: gone from the application, the drawing keeps its copy.
    w.UpdateForm();
    w.CustomUnitsTLFocusedNodeChanged(0);
    w.DeleteUnitBtnClick();
    w.ApplySettingsBtnClick();
    EXPECT_EQ(App->AppStyles.DesignUnits.size(), 5u);
    EXPECT_EQ(sm().Units.Master.Name, "Дюймы");
}

}  // namespace
}  // namespace cvp::test

namespace cvp::test {
namespace {

TEST_F(StyleWindowsTest, TheColourTableKeyInClassOpensTheDialogOnTheActiveDrawing) {
    IToolWindow* w = App->GetDialogForm("TFormCT", true);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->IsKindOf("TFormCT"));
    EXPECT_EQ(App->GetDialogForm("TFormCT", false), w);
    TColorTable t = sm().ColorTable;
    t[3] = {0.2f, 0.4f, 0.6f, 1};
    sm().ColorTable = t;
    // The dialog runs modally: look at it and close it from the event loop.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        TFormCT* d = ColorTableDialog();
        ASSERT_TRUE(d && d->isVisible() && d->CPicker);
        seen = true;
        EXPECT_NEAR(d->CPicker->ColorTable()[3].y, 0.4f, 1e-6);
        EXPECT_FALSE(d->ActiveColorGB->isEnabled());
        d->reject();
    });
    w->Show();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(w->IsVisible());
}

}  // namespace
}  // namespace cvp::test
