// The cell libraries window and the reference files window on a headless application.
#include "engine/app/application/StringListText.h"
#include "engine/app/document/PLFile.h"
#include "engine/forms/managers/FormCellLibs.h"
#include "engine/forms/managers/FormRefFiles.h"
#include "tests/engine/forms/managers/ManagersTestSupport.h"

#include <QDoubleSpinBox>
#include <QTreeWidget>
#include <QWidget>

namespace cvp::test {
namespace {

// Drives the two windows by calling their click handlers directly and checks both the rows shown
// and the state of App behind them. A path goes into NextFile or NextFiles before the handler that
// takes a file, and a row is made current before a handler that works on the selection. Both
// fixtures run ManagersTest::SetUp first, since it starts the application, and only then make
// their own files.
void WriteLibrary(const std::string& path, std::initializer_list<const char*> cells) {
    TPLFile lib(ftCellLibrary);
    for (const char* c : cells) {
        std::unique_ptr<TPLElement> cell = std::make_unique<NamedCell>(c);
        lib.RegisterElement(cell);
    }
    // A fatal assertion returns only from this helper, but GoogleTest records it, so a failure
    // during SetUp keeps the test body from running.
    ASSERT_TRUE(lib.SaveToFile(path));
}

class CellLibraries : public ManagersTest {
protected:
    void SetUp() override {
        ManagersTest::SetUp();
        WriteLibrary(Dir.Path("files/Pipes.qvcl"), {"Valve", "Tee"});
        WriteLibrary(Dir.Path("files/Pumps.qvcl"), {"Pump"});
    }
    TFormCLibs& Window() { return Open<TFormCLibs>("TFormCLibs"); }
    // Reads the top-level rows in display order. In the tree of loaded libraries column 0 is the
    // file name and column 1 the full path.
    static std::vector<std::string> Rows(QTreeWidget* t, int col) {
        std::vector<std::string> out;
        for (int i = 0; i < t->topLevelItemCount(); ++i) out.push_back(t->topLevelItem(i)->text(col).toStdString());
        return out;
    }
};

TEST_F(CellLibraries, LoadsUnloadsAndPicksTheActiveLibrary) {
    TFormCLibs& w = Window();
    for (const char* f : {"files/Pipes.qvcl", "files/Pumps.qvcl"}) {
        Ui.NextFile = Dir.Path(f);
        w.LoadClick();
    }
    EXPECT_EQ(Rows(w.cxTreeList1, 0), (std::vector<std::string>{"Pipes.qvcl", "Pumps.qvcl"}));
    // A file that is no library leaves the list as it was.
    Ui.NextFile = Dir.Path("files/none.qvcl");
    w.LoadClick();
    EXPECT_EQ(w.cxTreeList1->topLevelItemCount(), 2);

    // The active name is the file name in upper case without its extension. Making Pumps active by
    // hand means that unloading it must hand over to the library that remains, Pipes.
    App->ActiveLibName = "PUMPS";
    w.cxTreeList1->setCurrentItem(w.cxTreeList1->topLevelItem(1));
    w.UnloadClick();
    EXPECT_EQ(Rows(w.cxTreeList1, 0), (std::vector<std::string>{"Pipes.qvcl"}));
    EXPECT_EQ(App->ActiveLibName, "PIPES");
    ASSERT_NE(App->ActiveCell(), nullptr);
    EXPECT_EQ(App->ElementName(*App->ActiveCell()), "Tee");
    w.cxTreeList1->setCurrentItem(w.cxTreeList1->topLevelItem(0));
    w.UnloadClick();
    EXPECT_EQ(w.cxTreeList1->topLevelItemCount(), 0);
    EXPECT_TRUE(App->ActiveLibName.empty());
}

TEST_F(CellLibraries, CreatesALibrary) {
    TFormCLibs& w = Window();
    // The name is given without an extension, and the file made is New.qvcl.
    Ui.NextFile = Dir.Path("bin/workspace/New");
    w.CreateClick();
    ASSERT_EQ(Ui.SaveDialogs.size(), 1u);
    EXPECT_EQ(Ui.SaveDialogs[0].DefaultExt, "qvcl");
    const std::string made = Dir.Path("bin/workspace/New.qvcl");
    ASSERT_TRUE(std::filesystem::exists(made));
    EXPECT_EQ(Rows(w.cxTreeList1, 1), (std::vector<std::string>{made}));
    // A separate TPLFile reads the result from disk, so the check does not lean on what the window
    // holds in memory.
    TPLFile back(ftCellLibrary);
    ASSERT_TRUE(back.LoadFromFile(made, true, false));
    EXPECT_GE(back.LevelByName("Level 0"), 0);
}

TEST_F(CellLibraries, AutoloadListIsKeptInTheSettings) {
    TFormCLibs& w = Window();
    const std::string pipes = Dir.Path("files/Pipes.qvcl");
    Ui.NextFile = pipes;
    w.AddAutoClick();
    w.AddAutoClick();
    // One row, the path twice.
    EXPECT_EQ(w.cxTreeListAuto->topLevelItemCount(), 1);
    EXPECT_EQ(App->AutoLoadedLibs, (std::vector<std::string>{pipes, pipes}));
    w.cxTreeListAuto->setCurrentItem(w.cxTreeListAuto->topLevelItem(0));
    // The two lists part here: the only row goes, but just one of the two equal paths does. With
    // no row left to select, the second delete changes nothing.
    w.DeleteAutoClick();
    EXPECT_EQ(w.cxTreeListAuto->topLevelItemCount(), 0);
    EXPECT_EQ(App->AutoLoadedLibs, (std::vector<std::string>{pipes}));
    w.DeleteAutoClick();
    EXPECT_EQ(App->AutoLoadedLibs.size(), 1u);

    // A loaded library dropped on the list joins it; one of the same file name does not.
    Ui.NextFile = Dir.Path("files/Pumps.qvcl");
    w.LoadClick();
    // The Pipes path is still in AutoLoadedLibs although its row was deleted, so that row is
    // expected again next to the dropped one.
    w.FormShow();
    w.cxTreeList1->setCurrentItem(w.cxTreeList1->topLevelItem(0));
    w.DropLoadedRow();
    w.DropLoadedRow();
    EXPECT_EQ(Rows(w.cxTreeListAuto, 0), (std::vector<std::string>{"Pipes.qvcl", "Pumps.qvcl"}));
    w.SaveAutoClick();
    // The list is stored as one string with '|' between the paths.
    const std::string stored = Store.ReadString(SettingsKey, "AutoCellLibs");
    EXPECT_EQ(SplitDelimited(stored, '|'), App->AutoLoadedLibs);
    // A restart loads them.
    Start();
    EXPECT_EQ(App->AutoLoadedLibs.size(), 2u);
}

class ReferenceFiles : public ManagersTest {
protected:
    void SetUp() override {
        ManagersTest::SetUp();
        WriteDrawing(Dir.Path("files/ref.qvdr"), {{0, 0, 1, 1}, {1, 1, 2, 0}});
        // NewFile also makes the drawing active, and the window opened afterwards takes it as its
        // host.
        Host = NewFile("host.qvdr");
    }
    TFRefFiles& Window() { return Open<TFRefFiles>("TFRefFiles"); }
    std::int32_t Host = -1;
};

TEST_F(ReferenceFiles, AttachesMovesAndDetaches) {
    TFRefFiles& w = Window();
    ASSERT_EQ(w.cxListFiles->topLevelItemCount(), 1);
    EXPECT_EQ(w.HostFileId(), Host);
    Ui.NextFile = Dir.Path("files/ref.qvdr");
    w.N1Click();
    ASSERT_EQ(w.cxListLevels->topLevelItemCount(), 1);
    QTreeWidgetItem* row = w.cxListLevels->topLevelItem(0);
    EXPECT_EQ(row->text(0).toStdString(), Dir.Path("files/ref.qvdr"));
    EXPECT_EQ(row->text(1).toStdString(), "3");  // two lines and a chain
    const std::int32_t ref = row->text(2).toInt();
    // Column 2 is the file id, and -1 there marks a reference whose file is not loaded.
    ASSERT_GE(ref, 0);
    // References are not listed as hosts.
    EXPECT_EQ(w.cxListFiles->topLevelItemCount(), 1);

    w.cxListLevels->setCurrentItem(row);
    EXPECT_TRUE(w.Panel2->isEnabled());
    EXPECT_DOUBLE_EQ(w.cxCalcScale->value(), 1);
    w.cxCalcX->setValue(10);
    w.cxCalcScale->setValue(2);
    w.cxButton1Click();
    const TMatrix4x4D& m = App->FileByID(ref)->ModifyMatrix();
    EXPECT_DOUBLE_EQ(m[0], 2);
    // The offset is scaled too: 10 entered with scale 2 gives 10 * 2 = 20 in the matrix.
    EXPECT_DOUBLE_EQ(m[12], 20);
    // The matrix is kept twice, in the loaded file and in the host's reference record, and both
    // must agree.
    EXPECT_EQ(App->FileByID(Host)->RefList().ReferenceByFileId(ref)->Matrix, m);
    TPLBlock* vars = App->FileByID(Host)->Blocks().BlockByName("VARLIST");
    ASSERT_NE(vars, nullptr);
    EXPECT_TRUE(vars->NeedSave);
    // Shown again as entered, so applying what is shown changes nothing.
    w.cxListLevels->setCurrentItem(nullptr);
    // Qt reports no change when the current item is set again, so the selection is cleared first
    // to have the fields filled anew from the matrix.
    w.cxListLevels->setCurrentItem(w.cxListLevels->topLevelItem(0));
    EXPECT_DOUBLE_EQ(w.cxCalcX->value(), 10);
    EXPECT_DOUBLE_EQ(w.cxCalcScale->value(), 2);
    w.cxButton1Click();
    // If the fields showed the stored 20 instead of 20 / 2 = 10, this second apply would give 40.
    EXPECT_DOUBLE_EQ(App->FileByID(ref)->ModifyMatrix()[12], 20);

    w.cxListLevels->setCurrentItem(w.cxListLevels->topLevelItem(0));
    w.N2Click();
    EXPECT_EQ(w.cxListLevels->topLevelItemCount(), 0);
    EXPECT_EQ(App->FileByID(Host)->RefList().Count(), 0);
    // Detaching also closes the referenced file, so pointers and references into it end here.
    EXPECT_EQ(App->FileByID(ref), nullptr);
}

TEST_F(ReferenceFiles, OffsetAndScaleFitTheirNumbersInANarrowWindow) {
    TFRefFiles& w = Window();
    Ui.NextFile = Dir.Path("files/ref.qvdr");
    w.N1Click();
    w.cxListLevels->setCurrentItem(w.cxListLevels->topLevelItem(0));
    w.cxCalcY->setValue(-1250.5);
    w.resize(560, 360);
    // The resize takes effect in the layout through events, so these must run before the texts are
    // measured.
    QApplication::processEvents();
    EXPECT_EQ(ClippedTexts(w), std::vector<std::string>{});
}

TEST_F(ReferenceFiles, RemoveAllTakesReferencesThatAreNotLoaded) {
    TFRefFiles& w = Window();
    // Two files chosen at once are both attached.
    WriteDrawing(Dir.Path("files/ref2.qvdr"), {{5, 5, 6, 6}});
    Ui.NextFiles = {Dir.Path("files/ref.qvdr"), Dir.Path("files/ref2.qvdr")};
    w.N1Click();
    Ui.NextFiles.clear();
    ASSERT_EQ(w.cxListLevels->topLevelItemCount(), 2);
    EXPECT_EQ(w.cxListLevels->topLevelItem(1)->text(0).toStdString(), Dir.Path("files/ref2.qvdr"));
    w.cxListLevels->setCurrentItem(w.cxListLevels->topLevelItem(1));
    w.N2Click();
    // The record is added behind the window's back, so UpdateRefList has to be called before its
    // row appears. One loaded and one unloaded reference are then listed together.
    TReference* missing = App->FileByID(Host)->RefList().AddRef();
    missing->FileName = Dir.Path("files/gone.qvdr");
    missing->FileId = -1;
    w.UpdateRefList();
    ASSERT_EQ(w.cxListLevels->topLevelItemCount(), 2);
    EXPECT_EQ(w.cxListLevels->topLevelItem(0)->text(0).toStdString(), Dir.Path("files/ref.qvdr"));
    EXPECT_EQ(w.cxListLevels->topLevelItem(1)->text(2).toStdString(), "-1");
    w.cxListLevels->setCurrentItem(w.cxListLevels->topLevelItem(1));
    // A reference whose file is not loaded shows no offset.
    EXPECT_DOUBLE_EQ(w.cxCalcScale->value(), 0);
    w.PopupMenu1Popup();
    EXPECT_TRUE(w.N4->isEnabled());
    w.N4Click();
    // Removal has to go by the records: going by open files alone would leave the one with id -1
    // and a count of 1.
    EXPECT_EQ(App->FileByID(Host)->RefList().Count(), 0);
    EXPECT_EQ(w.cxListLevels->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace cvp::test
