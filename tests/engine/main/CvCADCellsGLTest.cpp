// Cell libraries and "Place Cell" as a drafter reaches them: a library loaded through "Библиотеки
// блоков" while the cells manager shows is listed in it at once, and a cell name typed into the
// panel's "Блок" is placed when a loaded library holds it and named in a warning when none does.
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/PLCell.h"
#include "engine/commands/panel/CommandPanelView.h"
#include "engine/commands/place2d/PlaceCellCommand.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/managers/FormCellLibs.h"
#include "engine/forms/managers/FormCellsManager.h"
#include "engine/views/FormViewPort.h"
#include "support/Artefacts.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>
#include <QHeaderView>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

class CvCADCells : public CvCADOnDemoDrawing {
protected:
    // The cells placed are not kept.
    CvCADCells() { DiscardTheDrawing = true; }
    QWidget* PanelField(const char* label) { return ShownPanelField(Form(), label); }
    // The text typed over the field's and entered (Qt's test keys have no Cyrillic letters: the
    // text goes in as a keyboard's input method gives it).
    static void Enter(QLineEdit& edit, const char* text) {
        QApplication::setActiveWindow(edit.window());
        edit.setFocus(Qt::OtherFocusReason);
        edit.selectAll();
        edit.insert(QString::fromUtf8(text));
        QTest::keyClick(&edit, Qt::Key_Return);
    }
    template <class T>
    T* Shown(const char* cls) {
        auto* w = dynamic_cast<T*>(App().GetDialogForm(cls, false));
        return w && Exposed(*w) ? w : nullptr;
    }
    // The cells placed in the drawing since the ids were taken: their names.
    std::vector<std::string> CellsPlacedSince(const std::set<std::int32_t>& before) {
        std::vector<std::string> out;
        TPLFile& f = *App().ActiveFile();
        std::int32_t id = 0;
        for (bool more = f.FirstElement(id, false); more; more = f.NextElement(id, false))
            if (!before.count(id))
                if (auto* c = dynamic_cast<TPLCell*>(f.GetElement(id))) out.push_back(c->CellName());
        return out;
    }
    std::set<std::int32_t> Ids() {
        std::set<std::int32_t> ids;
        TPLFile& f = *App().ActiveFile();
        std::int32_t id = 0;
        for (bool more = f.FirstElement(id, false); more; more = f.NextElement(id, false)) ids.insert(id);
        return ids;
    }
    void ClickView(QPoint at) { ClickFirstView(App(), at); }
};

TEST_F(CvCADCells, ALibraryLoadedWhileTheCellsManagerShowsIsListedAndATypedCellIsPlacedOrNamedAsMissing) {
    // The library the build ships beside the program, copied as a drafter's own.
    const std::filesystem::path shipped =
        std::filesystem::path(App().AppExeDirectory()) / "workspace" / "CvCAD-demo.qvcl";
    ASSERT_TRUE(std::filesystem::is_regular_file(shipped)) << shipped;
    const std::filesystem::path library = Dir.Path() / "Оборудование.qvcl";
    std::filesystem::copy_file(shipped, library);
    ASSERT_EQ(App().LibsCount(), 0);

    // Place Cell → "…" → the cells manager → "Библиотеки блоков" → "Загрузить…".
    KeyIn("Place Cell");
    QDockWidget* dock = Form().DockPanel(UserPanelDock);
    ASSERT_NE(dock, nullptr);
    auto* dots = dock->widget()->findChild<QToolButton*>("...");
    ASSERT_NE(dots, nullptr);
    QTest::mouseClick(dots, Qt::LeftButton);
    TCellsManagerForm* manager = nullptr;
    ASSERT_TRUE(WaitForState("the cells manager shown",
                             [&] { return (manager = Shown<TCellsManagerForm>("TCellsManagerForm")) != nullptr; }));
    EXPECT_EQ(manager->ComboLibs->count(), 0);
    QTest::mouseClick(manager->dxBarButton5, Qt::LeftButton);
    TFormCLibs* libs = nullptr;
    ASSERT_TRUE(WaitForState("the cell libraries window shown",
                             [&] { return (libs = Shown<TFormCLibs>("TFormCLibs")) != nullptr; }));
    // The dialog speaks Russian: the filter names block libraries as the windows do, sizes and kinds
    // are Russian and whole in their columns.
    QStringList filters;
    std::map<QString, std::pair<QString, QString>> rows;  // name: size, kind
    std::map<QString, bool> whole;                        // name: its size and kind fit their columns
    WhenModal<QFileDialog>([&](QFileDialog& d) {
        if (d.directory().absolutePath() != QString::fromStdString(Dir.Path().string()))
            d.setDirectory(QString::fromStdString(Dir.Path().string()));
        auto* view = d.findChild<QTreeView*>("treeView");
        if (!view || !view->model()) return false;
        const QAbstractItemModel& m = *view->model();
        const QModelIndex root = view->rootIndex();
        rows.clear();
        for (int r = 0; r < m.rowCount(root); ++r) {
            const QString name = m.index(r, 0, root).data().toString();
            const QString size = m.index(r, 1, root).data().toString(), kind = m.index(r, 2, root).data().toString();
            rows[name] = {size, kind};
            const QFontMetrics fm = view->fontMetrics();
            whole[name] = fm.horizontalAdvance(size) < view->header()->sectionSize(1) - 8 &&
                          fm.horizontalAdvance(kind) < view->header()->sectionSize(2) - 8;
        }
        if (!rows.count("Оборудование.qvcl") || !rows.count("settings")) return false;
        filters = d.nameFilters();
        ChooseFile(d, library.string());
        return true;
    });
    QTest::mouseClick(libs->cxButton4, Qt::LeftButton);
    ASSERT_TRUE(WaitForState("the library loaded", [&] { return App().LibsCount() == 1; }));
    EXPECT_EQ(filters, QStringList{"Библиотеки блоков (*.qvcl)"});
    const QString size = rows["Оборудование.qvcl"].first;
    EXPECT_TRUE(size.endsWith(" КБ") || size.endsWith(" Б")) << size.toStdString();
    EXPECT_EQ(rows["Оборудование.qvcl"].second, "Файл qvcl");
    EXPECT_EQ(rows["settings"].second, "Папка");
    EXPECT_TRUE(whole["Оборудование.qvcl"]) << "the size and kind whole in their columns";
    // The keyboard goes back to the window that asked for the file, which stays over the main window.
    // Another program on the test display may hold the display's focus meanwhile: then none of this
    // program's windows has it, and still not the main window.
    if (!WaitForState("the cell libraries window active again",
                      [&] { return QApplication::activeWindow() == libs->window(); })) {
        EXPECT_NE(QApplication::activeWindow(), Form().window()) << "the keyboard went to the main window";
    }
    EXPECT_TRUE(Owned(*manager->window())) << "the cells manager stays above the main window";
    EXPECT_TRUE(WaitForState("the cells manager lists the library and its cells",
                             [&] {
                                 return manager->ComboLibs->count() == 1 &&
                                        manager->ComboLibs->currentText() == "ОБОРУДОВАНИЕ" &&
                                        manager->CellsList->topLevelItemCount() >= 3;
                             }))
        << manager->ComboLibs->count() << " libraries listed";
    // Every cell's name whole ("Теплообменник" among them).
    for (int i = 0; i < manager->CellsList->topLevelItemCount(); ++i) {
        const QString name = manager->CellsList->topLevelItem(i)->text(0);
        const int margin =
            manager->CellsList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, manager->CellsList) + 1;
        EXPECT_LE(manager->CellsList->fontMetrics().horizontalAdvance(name) + 2 * margin,
                  manager->CellsList->columnWidth(0))
            << name.toStdString();
    }
    SaveScreenOf(*manager->window(), "cvcad/cells-manager-after-loading.png");
    libs->close();

    // A cell the library holds, typed into "Блок": it becomes the active cell and is placed.
    auto* cellField = dynamic_cast<QLineEdit*>(PanelField("Блок"));
    ASSERT_NE(cellField, nullptr);
    Enter(*cellField, "Ёмкость");
    ASSERT_TRUE(WaitForState("the typed cell taken up", [&] {
        auto* cmd = dynamic_cast<TPlaceCellCommand*>(App().Listener().ActiveCommand());
        return cmd && cmd->Preview() && cmd->Preview()->CellName() == "Ёмкость";
    }));
    const std::set<std::int32_t> before = Ids();
    ClickView({300, 240});
    EXPECT_EQ(CellsPlacedSince(before), std::vector<std::string>{"Ёмкость"});

    // A name no loaded library holds: the warning names it, nothing is placed, and the panel
    // shows the cell placed.
    std::string told;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        told = box.text().toStdString();
        box.accept();
        return true;
    });
    Enter(*cellField, "Задвижка");
    ASSERT_TRUE(WaitForState("the missing cell named", [&] { return !told.empty(); }));
    EXPECT_EQ(told, "Блок \"Задвижка\" не найден ни в одной загруженной библиотеке блоков");
    auto* cmd = dynamic_cast<TPlaceCellCommand*>(App().Listener().ActiveCommand());
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Panel().ActiveCellEdit.Text, "Ёмкость") << "the panel's cell is the one placed";
    const std::set<std::int32_t> still = Ids();
    ClickView({360, 300});
    EXPECT_EQ(CellsPlacedSince(still), std::vector<std::string>{"Ёмкость"}) << "the active cell goes on";
    App().Listener().ResetEvent();
    EXPECT_TRUE(WaitForState("the command ended", [&] { return CommandEnded(App(), "Place Cell"); }));
}

}  // namespace
}  // namespace cvp::test
