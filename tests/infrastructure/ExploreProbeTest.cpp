#include "infrastructure/ExploreProbe.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace cvp {
namespace {

std::string Read(const std::filesystem::path& file) { return test::ReadFileText(file); }

// Runs the event loop until the condition holds (false after five seconds).
bool Until(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The probe shows the main window with its menu titles, buttons and docks, and a message box with its
// text; the journal says each window once, when it comes; without the variable nothing is installed.
TEST(ExploreProbeTest, TheSnapshotShowsTheWindowsTheirMenusButtonsAndTextsAndTheJournalEachShownWindow) {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    unsetenv("CVP_EXPLORE_PROBE");
    EXPECT_FALSE(InstallExploreProbe());

    test::TempDir dir;
    const std::filesystem::path file = dir / "probe.txt";
    setenv("CVP_EXPLORE_PROBE", file.c_str(), 1);
    ASSERT_TRUE(InstallExploreProbe());

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Главное"));
    main.menuBar()->addMenu(QStringLiteral("Файл"))->addAction(QStringLiteral("Открыть"));
    main.setCentralWidget(new QPushButton(QStringLiteral("&Нажми")));
    auto* dock = new QDockWidget(QStringLiteral("Панель"), &main);
    dock->setObjectName(QStringLiteral("DockPanelWork"));
    main.addDockWidget(Qt::LeftDockWidgetArea, dock);
    main.resize(600, 400);
    main.show();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ошибка"), QStringLiteral("Файл не найден:\nx.qvdr"),
                    QMessageBox::Ok, &main);
    box.show();

    ASSERT_TRUE(Until([&] { return Read(file).find("\tmessage\n") != std::string::npos; })) << Read(file);
    const std::string snapshot = Read(file);
    EXPECT_EQ(snapshot.rfind("seq\t", 0), 0u) << snapshot;
    EXPECT_NE(snapshot.find("\tГлавное\tmain\n"), std::string::npos) << snapshot;
    EXPECT_NE(snapshot.find("\tОшибка\tmessage\n"), std::string::npos) << snapshot;
    for (const char* row : {"title\t", "button\t", "dock\t", "text\t"})
        EXPECT_NE(snapshot.find(std::string("\n") + row), std::string::npos) << row << "\n" << snapshot;
    EXPECT_NE(snapshot.find("\tФайл\t1\n"), std::string::npos) << snapshot;
    EXPECT_NE(snapshot.find("\tНажми\t1\n"), std::string::npos) << snapshot;
    EXPECT_NE(snapshot.find("\tDockPanelWork\t"), std::string::npos) << snapshot;
    EXPECT_NE(snapshot.find("\tФайл не найден: / x.qvdr\n"), std::string::npos) << snapshot;

    // A file dialog says whether it saves, its filters (the chosen one first) and its file name.
    QFileDialog save(&main, QStringLiteral("Сохранить как"));
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.setNameFilters({QStringLiteral("Все (*)"), QStringLiteral("Чертежи (*.qvdr)")});
    save.selectNameFilter(QStringLiteral("Чертежи (*.qvdr)"));
    save.show();
    ASSERT_TRUE(Until([&] { return Read(file).find("\tСохранить как\tsave\n") != std::string::npos; })) << Read(file);
    const std::string withDialog = Read(file);
    EXPECT_NE(withDialog.find("\tЧертежи (*.qvdr)\nfilter\t"), std::string::npos) << withDialog;
    EXPECT_NE(withDialog.find("\nedit\t"), std::string::npos) << withDialog;
    save.hide();

    // A combo box's drop-down list gives its rows as items.
    auto* combo = new QComboBox(dock);
    combo->addItems({QStringLiteral("Проект А"), QStringLiteral("Проект Б")});
    dock->setWidget(combo);
    combo->showPopup();
    ASSERT_TRUE(Until([&] { return Read(file).find("\tПроект Б\t1\t0\n") != std::string::npos; })) << Read(file);
    combo->hidePopup();

    // The box goes: the snapshot follows with a later sequence number; the journal named it once.
    box.hide();
    ASSERT_TRUE(Until([&] { return Read(file).find("\tmessage\n") == std::string::npos; })) << Read(file);
    EXPECT_GT(std::stol(Read(file).substr(4)), std::stol(snapshot.substr(4)));
    const std::string journal = Read(dir / "probe.txt.log");
    EXPECT_NE(journal.find("shown\tQMessageBox\tmessage\tОшибка\tФайл не найден: / x.qvdr"), std::string::npos)
        << journal;
    EXPECT_EQ(journal.find("shown\tQMessageBox"), journal.rfind("shown\tQMessageBox")) << journal;
    unsetenv("CVP_EXPLORE_PROBE");
}

}  // namespace
}  // namespace cvp
