// The cells manager on a headless application: the cell list of the active library, a cell made
// from the fence, renaming, deleting, importing and exporting element files.
#include "engine/app/document/PLCellList.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/PLCell.h"
#include "engine/cells/PLPort.h"
#include "engine/forms/managers/FormCellsManager.h"
#include "platform/AtomicFile.h"
#include "tests/engine/forms/managers/ManagersTestSupport.h"

#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace cvp::test {
namespace {

// Checks how the insertion point of a new cell is chosen, then drives the cells manager window
// through a fixture. SetUp writes a library with the cells Pump and Valve to disk and opens a
// drawing; a test that needs the cells loads the library itself before it opens the window.
// Questions are answered in advance through Ui.Answers and file dialogs through Ui.NextFile, so
// both have to be set before the click that asks. Results are read back from the library, the
// widgets and the recorded messages.
std::unique_ptr<TPLElement> Port(TPLPortType type, const TVector3D& at) {
    std::unique_ptr<TPLPort> p = TPLPort::Create2("P", at, {1, 0, 0}, 1);
    p->PortType = type;
    return p;
}

// An origin that is set wins over both kinds of port and gives 7, 8. Without it the point port at
// 3 wins, although a vector port stands before it in the list. With vector ports alone the first
// one in the list gives 1, and a lone line gives no point at all.
TEST(CellInsertionPoint, LocalOriginThenPointPortThenVectorPort) {
    auto v1 = Port(ptVector, {1, 0, 0});
    auto v2 = Port(ptVector, {2, 0, 0});
    auto pt = Port(ptPoint, {3, 0, 0});
    auto line = Line(0, 0, 1, 1);
    const TOrigin off{false, {}};
    const TOrigin on{true, {7, 8, 9}};
    struct TCase {
        // The pointers do not own anything: the elements belong to the unique_ptrs above, which
        // have to outlive the table.
        std::vector<TPLElement*> elements;
        TOrigin origin;
        std::optional<TVector3D> expected;
    };
    const TCase cases[] = {
        {{pt.get(), v1.get()}, on, TVector3D{7, 8, 9}},
        {{v1.get(), pt.get()}, off, TVector3D{3, 0, 0}},
        {{v1.get(), v2.get()}, off, TVector3D{1, 0, 0}},
        {{line.get()}, off, std::nullopt},
    };
    for (const TCase& c : cases) {
        const std::optional<TVector3D> got = CellInsertionPoint(c.elements, c.origin);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            // Only x and y are compared, so the z of 9 in the first case is not checked.
            EXPECT_DOUBLE_EQ(got->x, c.expected->x);
            EXPECT_DOUBLE_EQ(got->y, c.expected->y);
        }
    }
}

class CellsManager : public ManagersTest {
protected:
    void SetUp() override {
        ManagersTest::SetUp();
        SetCellNameReader(nullptr);
        RegisterCellElementKinds(false);
        LibPath = Dir.Path("files/Std.qvcl");
        TPLFile lib(ftCellLibrary);
        // Each cell starts with exactly one line. A later test relies on this to tell the original
        // Pump, with a count of 1, from its replacement, with a count of 2.
        for (const char* n : {"Pump", "Valve"}) {
            auto c = std::make_unique<TPLCell>(n, TVector3D{});
            c->AddSubElement(Line(0, 0, 1, 0), true);
            // The line is added while the pointer is still typed as a cell. After that the cell is
            // moved into a pointer to the base type, which is what RegisterElement is given.
            std::unique_ptr<TPLElement> e = std::move(c);
            lib.RegisterElement(e);
        }
        ASSERT_TRUE(lib.SaveToFile(LibPath));
        Drawing = NewFile("d.qvdr");
    }
    void TearDown() override {
        ManagersTest::TearDown();
        RegisterNamedCell();
    }
    TCellsManagerForm& Window() { return Open<TCellsManagerForm>("TCellsManagerForm"); }
    std::vector<std::string> Names(TCellsManagerForm& w) {
        std::vector<std::string> out;
        for (int i = 0; i < w.CellsList->topLevelItemCount(); ++i)
            out.push_back(w.CellsList->topLevelItem(i)->text(0).toStdString());
        return out;
    }
    // Fills in the fence by hand, as no mouse takes part. The first point has to be the lower left
    // corner, because the size is a plain difference: 0, 0, 10, 10 gives 10 by 10, while swapped
    // corners would give a negative width and height.
    void Fence(double x0, double y0, double x1, double y1) {
        TFence& f = App->CommandManager().Fence;
        f.Active = true;
        f.LeftBottom = {x0, y0, 0};
        f.RightBottom = {x1, y0, 0};
        f.LeftTop = {x0, y1, 0};
        f.RightTop = {x1, y1, 0};
        f.Width = x1 - x0;
        f.Height = y1 - y0;
    }
    std::string LibPath;
    std::int32_t Drawing = -1;
};

TEST_F(CellsManager, WithoutALibraryEverythingIsEmptyAndDisabled) {
    TCellsManagerForm& w = Window();
    EXPECT_EQ(w.CellsList->topLevelItemCount(), 0);
    for (QWidget* b :
         std::initializer_list<QWidget*>{w.PlaceOriginButton, w.CreateCellButton, w.EditCellButton, w.DeleteCellButton})
        EXPECT_FALSE(b->isEnabled());
}

TEST_F(CellsManager, ListsTheCellsAndMakesTheFocusedOneActive) {
    ASSERT_TRUE(App->LoadCellsLibrary(LibPath, false));
    TCellsManagerForm& w = Window();
    // The library was saved as Std.qvcl. The application knows it by the name without the
    // extension in capitals, and that is the key given to CellsCount and GetCell.
    EXPECT_EQ(App->ActiveLibName, "STD");
    EXPECT_EQ(Names(w), (std::vector<std::string>{"Pump", "Valve"}));
    EXPECT_TRUE(w.CreateCellButton->isEnabled());
    // Moving the focus is the only step needed. The window reacts to the new current row by making
    // its cell active and filling the name edit.
    w.CellsList->setCurrentItem(w.CellsList->topLevelItem(1));
    ASSERT_NE(App->ActiveCell(), nullptr);
    EXPECT_EQ(CellNameOf(*App->ActiveCell()), "Valve");
    EXPECT_EQ(w.CellNameEdit->text().toStdString(), "Valve");
}

TEST_F(CellsManager, MakesACellFromTheFence) {
    ASSERT_TRUE(App->LoadCellsLibrary(LibPath, false));
    TPLFile& d = *App->FileByID(Drawing);
    auto inside = Line(2, 2, 3, 3);
    d.RegisterElement(inside);
    // Lies beyond the fence from 0 to 10 used later, so a count of 2 in the new cell shows that
    // this line was left out.
    auto outside = Line(50, 50, 60, 60);
    d.RegisterElement(outside);
    // Stands on the lower left end of the inside line. With the port as insertion point the line
    // moves from 2..3 to 0..1, which is why the range of the finished cell starts at 0.
    std::unique_ptr<TPLElement> port = Port(ptPoint, {2, 2, 0});
    d.RegisterElement(port);
    TCellsManagerForm& w = Window();

    Ui.Messages.clear();
    // No fence has been set yet, so the click stops at its first check.
    w.CreateCellButtonClick();
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings().front(), "Область выделения не задана");
    Ui.Messages.clear();
    // An active fence passes the first check, but this one encloses none of the elements, so
    // nothing supplies an insertion point and the second warning appears.
    Fence(100, 100, 110, 110);
    w.CreateCellButtonClick();
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings().front(), "Точка вставки блока или порт не заданы");

    Fence(0, 0, 10, 10);
    Ui.Messages.clear();
    w.CellNameEdit->setText("Pump");
    w.DescriptionEdit->setText("насос");
    // Named like a cell in the library: No keeps it and makes nothing.
    Ui.Answers = {TMessageAnswer::No};
    w.CreateCellButtonClick();
    EXPECT_EQ(App->CellsCount("STD"), 2);
    const auto* pump = dynamic_cast<const TPLCell*>(App->GetCell("STD", "Pump", false, false));
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(pump->Count(), 1);
    // Yes replaces it: the line and the port inside the fence, placed from the port.
    Ui.Answers = {TMessageAnswer::Yes};
    w.CreateCellButtonClick();
    EXPECT_EQ(App->CellsCount("STD"), 2);
    // Looked up again, since the click may have replaced the object that the earlier pointer
    // referred to.
    pump = dynamic_cast<const TPLCell*>(App->GetCell("STD", "Pump", false, false));
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(pump->Count(), 2);
    EXPECT_EQ(pump->CellDesc(), "насос");
    EXPECT_NEAR(pump->Range().Xmin, 0, 1e-9);
    EXPECT_NEAR(pump->Range().Ymin, 0, 1e-9);
    // The elements themselves stay.
    EXPECT_EQ(d.Count(), 3);
}

TEST_F(CellsManager, RenamesAndDeletes) {
    ASSERT_TRUE(App->LoadCellsLibrary(LibPath, false));
    TCellsManagerForm& w = Window();
    w.CellsList->setCurrentItem(w.CellsList->topLevelItem(0));
    // Onto the name of the other cell: Yes deletes that one first.
    w.CellNameEdit->setText("Valve");
    w.DescriptionEdit->setText("клапан");
    Ui.Answers = {TMessageAnswer::Yes};
    // Row 0 is Pump, so this click gives Pump the name that Valve holds, together with the new
    // description. One row is left afterwards, not two.
    w.EditCellButtonClick();
    EXPECT_EQ(Names(w), (std::vector<std::string>{"Valve"}));
    EXPECT_EQ(w.CellsList->topLevelItem(0)->text(1).toStdString(), "клапан");
    // Deleting the only cell empties the edits.
    w.DeleteCellButtonClick();
    EXPECT_EQ(w.CellsList->topLevelItemCount(), 0);
    EXPECT_TRUE(w.CellNameEdit->text().isEmpty());
}

TEST_F(CellsManager, ExportsAndImportsElementFiles) {
    ASSERT_TRUE(App->LoadCellsLibrary(LibPath, false));
    TCellsManagerForm& w = Window();
    w.CellsList->setCurrentItem(w.CellsList->topLevelItem(1));
    const std::string file = Dir.Path("files/valve.qvel");
    {
        // The block closes the stream before the export, so the three bytes are on disk by then. A
        // size above 3 later shows that the export replaced them.
        std::ofstream old(file);
        old << "old";
    }
    // a file of the user's that has the name of a temporary written beside the file of old
    std::ofstream(file + ".part") << "the user's";
    Ui.NextFile = file;
    w.ExportClick();
    ASSERT_EQ(Ui.SaveDialogs.size(), 1u);
    EXPECT_EQ(Ui.SaveDialogs[0].DefaultExt, "qvel");
    EXPECT_GT(std::filesystem::file_size(file), 3u);
    std::string kept;
    std::getline(std::ifstream(file + ".part"), kept);
    EXPECT_EQ(kept, "the user's");
    // No name in the folder may be that of a marked temporary of valve.qvel. The user's .part file
    // lies in the same folder, so the loop also shows that this plain suffix does not count as a
    // mark.
    for (const auto& e : std::filesystem::directory_iterator(Dir.Path("files")))
        EXPECT_FALSE(IsMarkedTemporaryOf(file, e.path().filename().string())) << e.path();
    // Imported again under its name: No keeps the library as it is, Yes replaces the cell.
    Ui.Answers = {TMessageAnswer::No};
    // Ui.NextFile still holds the exported file, so the import dialog is answered with it as well.
    w.ImportClick();
    EXPECT_EQ(App->CellsCount("STD"), 2);
    Ui.Answers = {TMessageAnswer::Yes};
    w.ImportClick();
    // The count stays at 2 after Yes too, because the imported Valve takes the place of the old
    // one instead of joining it.
    EXPECT_EQ(App->CellsCount("STD"), 2);
    EXPECT_NE(App->GetCell("STD", "Valve", false, false), nullptr);
    // A file that holds no cell changes nothing.
    const std::string junk = Dir.Path("files/junk.qvel");
    {
        std::ofstream j(junk, std::ios::binary);
        j << "not an element";
    }
    Ui.NextFile = junk;
    w.ImportClick();
    EXPECT_EQ(App->CellsCount("STD"), 2);
}

}  // namespace
}  // namespace cvp::test
