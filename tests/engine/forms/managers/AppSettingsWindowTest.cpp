// The application settings dialog on a headless application: what it shows, what "Применить"
// stores, the variables list and its rules.
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/Clock.h"
#include "engine/forms/managers/FormAppSettings.h"
#include "tests/engine/forms/managers/ManagersTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

namespace cvp::test {
namespace {

// Drives the settings dialog through its own widgets and click handlers on a headless application,
// then checks what reached the application. Edits stay in the dialog until ApplySettingsBtnClick,
// which writes them to the settings, the render settings, the variables and the autosave timer,
// and hides the window. A variable takes one step more: ApplyVarBtnClick puts the edited text into
// its row first. Tests call Dialog() again after applying to see the stored state.
class AppSettingsWindow : public ManagersTest {
protected:
    TForm_settings& Dialog() { return Open<TForm_settings>("TForm_settings"); }
};

TEST_F(AppSettingsWindow, SettingsAppliedAreKeptAfterARestart) {
    TForm_settings& d = Dialog();
    EXPECT_TRUE(d.isVisible());
    d.AutoSaveChB->setChecked(true);
    d.AS_IntervalSE->setValue(12);
    d.BackupChB->setChecked(true);
    d.CheckBox11->setChecked(true);
    d.ceGridSize->setValue(2.5);
    d.chbxDynamicGrid->setChecked(false);
    d.cbxGridOrientation->setCurrentIndex(2);
    d.SelColor->SetColor(QColor(10, 20, 30));
    // setChecked does not emit clicked(), so the click handler is called by hand after it.
    d.DynamicLODChB->setChecked(false);
    d.DynamicLODChBClick();
    d.ceTolerance->setValue(0.75);
    d.NewVarBtnClick();
    d.VarValueMemo->setPlainText("C:/data");
    d.ApplyVarBtnClick();
    d.ApplySettingsBtnClick();
    EXPECT_FALSE(d.isVisible());
    ASSERT_TRUE(App->AutoSaveTimer());
    EXPECT_TRUE(App->AutoSaveTimer()->Enabled());
    // The interval is entered in minutes and the timer counts milliseconds: 12 gives 720000.
    EXPECT_EQ(App->AutoSaveTimer()->Interval(), 12u * 60000u);

    // Starting again makes the checks below read what was stored, not what the first run held in
    // memory.
    Start();
    EXPECT_TRUE(App->AppSettings.AutoSave);
    EXPECT_DOUBLE_EQ(App->AppSettings.BackupPeriod, 12);
    EXPECT_TRUE(App->AppSettings.BackupFiles);
    EXPECT_TRUE(App->AppSettings.Opengl11);
    EXPECT_DOUBLE_EQ(App->AppSettings.GridSize, 2.5);
    EXPECT_FALSE(App->AppSettings.DynamicGridSize);
    EXPECT_EQ(App->AppSettings.GridOrientation, goRight);
    // Red sits in the lowest byte: 10 + 20 * 256 + 30 * 65536 = 1971210.
    EXPECT_EQ(Vector4FToColor(App->RenderSettings.SelectionColor, false), 10 | (20 << 8) | (30 << 16));
    EXPECT_EQ(App->RenderSettings.DrawType, dtViewing);
    EXPECT_FLOAT_EQ(App->RenderSettings.GeometryTolerance, 0.75f);
    EXPECT_EQ(App->GetVar("New_Var1"), "C:/data");

    // The dialog shows what was kept.
    TForm_settings& again = Dialog();
    EXPECT_TRUE(again.AutoSaveChB->isChecked());
    EXPECT_EQ(again.AS_IntervalSE->value(), 12);
    EXPECT_FALSE(again.DynamicLODChB->isChecked());
    EXPECT_EQ(again.lblUnits->text().toStdString(), "мм");
    EXPECT_DOUBLE_EQ(again.ceTolerance->value(), 0.75);
}

TEST_F(AppSettingsWindow, AutoSaveOffDisablesItsControlsAndStopsTheTimer) {
    // Both the setting and the timer are on beforehand, so finding them off at the end is the
    // dialog's doing.
    App->AppSettings.AutoSave = true;
    App->AutoSaveTimer()->SetEnabled(true);
    TForm_settings& d = Dialog();
    EXPECT_TRUE(d.AS_IntervalSE->isEnabled());
    d.AutoSaveChB->setChecked(false);
    EXPECT_FALSE(d.AS_IntervalSE->isEnabled());
    EXPECT_FALSE(d.BackupChB->isEnabled());
    d.ApplySettingsBtnClick();
    EXPECT_FALSE(App->AutoSaveTimer()->Enabled());
    EXPECT_FALSE(App->AppSettings.AutoSave);
}

TEST_F(AppSettingsWindow, MillimetreToleranceRegeneratesTheDisplayListsOnlyWhenChanged) {
    const std::int32_t id = NewFile("a.qvdr");
    auto e = Line(0, 0, 1, 1);
    App->FileByID(id)->RegisterElement(e);
    TPLGraphicList& list = *App->FileByID(id)->GraphicList();
    // A mark the stored record does not carry: a regenerated object comes without it.
    const auto mark = [&] {
        ASSERT_NE(list.GetElement(0), nullptr);
        list.GetElement(0)->SetIsModified(true);
    };
    // The element is fetched anew on each call, so a replaced object is seen; a missing one does
    // not count as regenerated.
    const auto regenerated = [&] { return list.GetElement(0) && !list.GetElement(0)->IsModified(); };
    ASSERT_EQ(App->RenderSettings.DrawType, dtModeling);

    mark();
    TForm_settings& d = Dialog();
    EXPECT_EQ(d.lblUnits->text().toStdString(), "пикс");
    d.DynamicLODChB->setChecked(false);
    d.DynamicLODChBClick();
    EXPECT_EQ(d.lblUnits->text().toStdString(), "мм");
    // Entered after the unit has switched to "мм", so the 3 is in millimetres.
    d.ceTolerance->setValue(3);
    d.ApplySettingsBtnClick();
    EXPECT_TRUE(regenerated());
    EXPECT_EQ(App->RenderSettings.DrawType, dtViewing);
    EXPECT_FLOAT_EQ(App->RenderSettings.GeometryTolerance, 3.0f);

    // The second pass applies the same 3 mm: the mark must survive, as nothing changed.
    mark();
    Dialog().ApplySettingsBtnClick();
    EXPECT_FALSE(regenerated());
}

TEST_F(AppSettingsWindow, VariableRules) {
    App->AddVar("Project", "", "Alpha");
    App->AddVar("new_var1", "", "");
    TForm_settings& d = Dialog();
    // Gives the row index or -1. The comparison is case-sensitive, so "New_Var1" does not find
    // "new_var1".
    const auto row = [&](const std::string& name) {
        for (int r = 0; r < d.VarCount(); ++r)
            if (d.VarRow(r).Name == name) return r;
        return -1;
    };
    // The built-in variables are read-only and cannot be deleted.
    const int appPath = row("AppPath");
    // Stops here on -1, for which topLevelItem would return null and no row would be selected.
    ASSERT_GE(appPath, 0);
    d.cxListVars->setCurrentItem(d.cxListVars->topLevelItem(appPath));
    EXPECT_FALSE(d.VarNameTE->isEnabled());
    EXPECT_FALSE(d.DeleteVarBtn->isEnabled());

    const int project = row("Project");
    d.cxListVars->setCurrentItem(d.cxListVars->topLevelItem(project));
    EXPECT_TRUE(d.VarNameTE->isEnabled());
    EXPECT_TRUE(d.DeleteVarBtn->isEnabled());
    struct TCase {
        const char* value;
        bool enabled;
    };
    // A value that differs from "Alpha" only in case is no change. "Beta" comes last because the
    // click after the loop applies what the editor then holds.
    for (const TCase c : {TCase{"ALPHA", false}, TCase{"alpha", false}, TCase{"Beta", true}}) {
        d.cxListVarsFocusedNodeChanged();
        d.VarValueMemo->setPlainText(QString::fromUtf8(c.value));
        EXPECT_EQ(d.ApplyVarBtn->isEnabled(), c.enabled) << c.value;
    }
    d.ApplyVarBtnClick();
    EXPECT_EQ(d.VarRow(project).Def, "Beta");

    // "new_var1" counts as taken whatever its case.
    d.NewVarBtnClick();
    // With number 1 taken, the two clicks yield New_Var2 and New_Var3; the deletion below removes
    // the later one.
    d.NewVarBtnClick();
    EXPECT_GE(row("New_Var2"), 0);
    EXPECT_GE(row("New_Var3"), 0);
    EXPECT_EQ(row("New_Var1"), -1);
    d.DeleteVarBtnClick();
    EXPECT_EQ(row("New_Var3"), -1);

    // Read before applying, to prove that writing the list back leaves a built-in variable's value
    // as it was.
    const std::string exe = App->GetVar("AppName");
    d.ApplySettingsBtnClick();
    EXPECT_EQ(App->GetVar("Project"), "Beta");
    bool found = false;
    // The list is searched directly because the flags are checked too, not just the value; found
    // keeps the test from passing when no entry matches.
    for (const TCFGVar& v : App->Variables)
        if (v.Name == "AppName") {
            found = true;
            EXPECT_EQ(v.Def, exe);
            EXPECT_TRUE(v.ReadOnly);
            EXPECT_TRUE(v.notDeletable);
            EXPECT_TRUE(v.AppName.empty());
        }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace cvp::test
