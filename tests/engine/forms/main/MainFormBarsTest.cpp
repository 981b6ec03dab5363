// The main window's bars and key-in line on a headless application object: menu items and tool
// buttons run their command lines, command buttons come from the commands' images, the status and
// shortcut hooks, snap buttons, recent files, and the key-in line's runs, recent lines and
// completion.
#include "engine/forms/main/FormMain.h"

#include "engine/app/ApplicationSupport.h"
#include "tests/engine/forms/ToolWindowsTestSupport.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/CommandPicker.h"
#include "engine/forms/main/KeyInPanel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStringListModel>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <set>

namespace cvp::test {
namespace {

QIcon Square() {
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    return QIcon(pm);
}

class BarsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        FormsTestApp();
        Form = std::make_unique<TMainform>();
        Start();
        Form->SetApplication(std::move(AppTest::App));
        // Commands of our own, with and without images.
        Form->SetCommandRegistration([this](TCADApplication& app) {
            auto arc = TCommandDef::CreateActionDef("Place Arc", "Размещение", "Дуга", false);
            arc->CP = [this](const TStringArray& p, TCommandDef& d) { Ran.push_back(Joined(d.Name, p)); };
            app.CommandManager().RegisterCommand(std::move(arc), true);
            auto line = TCommandDef::CreateActionDef("Place Line", "Размещение", "Отрезок", false);
            line->Parameters.push_back({"Режим", {"Single", "Chain"}, {"Один", "Цепочка"}});
            line->CP = [this](const TStringArray& p, TCommandDef& d) { Ran.push_back(Joined(d.Name, p)); };
            app.CommandManager().RegisterCommand(std::move(line), true);
            auto open = TCommandDef::CreateActionDef("Dialog OpenFile", "Файл", "Открыть", false);
            open->CP = [this](const TStringArray& p, TCommandDef& d) { Ran.push_back(Joined(d.Name, p)); };
            app.CommandManager().RegisterCommand(std::move(open), true);
            auto snap = TCommandDef::CreateActionDef("SNAP", "Привязки", "Привязка", false);
            snap->CP = [this](const TStringArray& p, TCommandDef& d) { Ran.push_back(Joined(d.Name, p)); };
            app.CommandManager().RegisterCommand(std::move(snap), true);
        });
        Form->CommandImage = [this](const std::string& name) { return Images.count(name) ? Square() : QIcon(); };
    }
    void TearDown() override {
        Form.reset();
        AppTest::TearDown();
    }
    static std::string Joined(const std::string& name, const TStringArray& p) {
        std::string s = name;
        for (const std::string& w : p) s += " " + w;
        return s;
    }
    TMainform& Prepared() {
        Form->PrepareForm();
        return *Form;
    }
    TCADApplication& A() { return *Form->App(); }
    TBarManager& Bars() { return Form->BarManager(); }
    std::vector<TBarItem*> ButtonsFor(const std::string& line) {
        std::vector<TBarItem*> out;
        for (const auto& i : Bars().Items())
            if (i->Description == line) out.push_back(i.get());
        return out;
    }

    std::unique_ptr<TMainform> Form;
    std::vector<std::string> Ran;
    std::set<std::string> Images;
};

TEST_F(BarsTest, MenuItemAndToolButtonRunTheirCommandLines) {
    TMainform& f = Prepared();
    // A menu entry: "Открыть файл..." in the file menu.
    QMenu* file = nullptr;
    for (QAction* a : f.menuBar()->actions())
        if (a->menu() && a->text() == QString::fromUtf8("&Файл")) file = a->menu();
    ASSERT_NE(file, nullptr);
    QAction* open = nullptr;
    for (QAction* a : file->actions())
        if (a->text() == QString::fromUtf8("Открыть файл...")) open = a;
    ASSERT_NE(open, nullptr);
    open->trigger();
    // A tool button: the keypoint snap on the bar "Привязки".
    QToolBar* snaps = Bars().BarByName("barSnaps");
    ASSERT_NE(snaps, nullptr);
    EXPECT_EQ(snaps->windowTitle(), QString::fromUtf8("Привязки"));
    TBarItem* keypoint = Bars().ItemByName("bbtnSnapKeypoint");
    ASSERT_NE(keypoint, nullptr);
    ASSERT_TRUE(snaps->actions().contains(keypoint->Action));
    keypoint->Action->trigger();
    f.OnSnapButtonClick(*keypoint, true);
    EXPECT_EQ(Ran, (std::vector<std::string>{"Dialog OpenFile", "SNAP KEYPOINT", "SNAP KEYPOINT ON"}));
    // The two cloud snaps are never shown.
    EXPECT_FALSE(Bars().ItemByName("bbtnSnapCloudPoint")->Visible());
    EXPECT_TRUE(Bars().ItemByName("bbtnSnapAxe")->Visible());
}

TEST_F(BarsTest, CommandButtonsComeFromTheCommandImages) {
    Images = {"PLACE_ARC", "PLACE_ARC_B", "PLACE_LINE_CHAIN"};
    Prepared();
    // "Place Arc" with both images: one button with the large image too.
    const auto arc = ButtonsFor("Place Arc");
    ASSERT_EQ(arc.size(), 1u);
    EXPECT_EQ(arc[0]->Caption, "Дуга");
    EXPECT_EQ(arc[0]->Category, "Размещение");
    EXPECT_EQ(arc[0]->Tag, 2);
    EXPECT_FALSE(arc[0]->Glyph.isNull());
    EXPECT_FALSE(arc[0]->LargeGlyph.isNull());
    // A parameter line with only the small image; the bare line without any image gets none.
    const auto chain = ButtonsFor("Place Line Chain");
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_TRUE(chain[0]->LargeGlyph.isNull());
    EXPECT_TRUE(ButtonsFor("Place Line").empty());
    // Categories: the menu first, then the command manager's.
    ASSERT_FALSE(Bars().Categories.empty());
    EXPECT_EQ(Bars().Categories[0], "Главное меню");
    EXPECT_NE(std::find(Bars().Categories.begin(), Bars().Categories.end(), "Размещение"), Bars().Categories.end());
    // A built-in button takes the category of the first definition its line names.
    EXPECT_EQ(Bars().ItemByName("bbtnOpenFile")->Category, "Файл");
    arc[0]->Action->trigger();
    EXPECT_EQ(Ran.back(), "Place Arc");
}

TEST_F(BarsTest, ACommandLineThatIsACaptionAlreadyGetsNoSecondButton) {
    Images = {"DIALOG_OPENFILE"};
    Prepared();
    Bars().ItemByName("bbtnOpenFile")->SetCaption("Открыть");
    const std::size_t before = Bars().Items().size();
    Form->CreateCommandButtons();
    EXPECT_EQ(Bars().Items().size(), before);
}

TEST_F(BarsTest, StatusAndShortCutHooksReachTheButtons) {
    TMainform& f = Prepared();
    TBarItem* save = Bars().ItemByName("bbtnSaveFile");
    ASSERT_FALSE(save->Enabled());  // needs an open file
    ASSERT_TRUE(A().FSetBarItemStatus);
    A().FSetBarItemStatus("filesmanager save", true);
    EXPECT_TRUE(save->Enabled());
    EXPECT_TRUE(Bars().ItemByName("bbtnSaveAll")->Enabled());
    EXPECT_FALSE(Bars().ItemByName("bbtnCloseFile")->Enabled());
    // Known lines follow their definitions; unknown ones are disabled.
    A().FUpdateBarItemsStatus();
    EXPECT_TRUE(Bars().ItemByName("bbtnOpenFile")->Enabled());
    EXPECT_FALSE(save->Enabled());
    // The shortcut manager's key for a line shows on its button; a line without one loses its key.
    A().ShortCutsManager().ShortCuts = {TAppShortCut::Create(scCtrl | scShift | 'O', "Dialog OpenFile", "")};
    ASSERT_TRUE(A().ShortCutsManager().OnChangeShortCut);
    A().ShortCutsManager().OnChangeShortCut();
    EXPECT_EQ(Bars().ItemByName("bbtnOpenFile")->Action->shortcut(), QKeySequence("Ctrl+Shift+O"));
    EXPECT_TRUE(Bars().ItemByName("bbtnNewFile")->Action->shortcut().isEmpty());
    (void)f;
}

TEST_F(BarsTest, RecentFilesShowTenPathsAndDisableOpenOnes) {
    Prepared();
    const std::string open = Dir.Path("files/open.qvdr");
    WriteDrawing(open, {{0, 0, 1, 1}});
    ASSERT_GE(A().OpenFile(open, false, false, false), 0);
    A().RFiles.clear();
    for (int i = 1; i <= 11; ++i) A().RFiles.push_back("/data/plan " + std::to_string(i) + ".qvdr");
    A().RFiles[2] = open;
    ASSERT_TRUE(A().FChangeActiveFile);
    A().FChangeActiveFile();
    int shown = 0;
    for (int i = 1; i <= 10; ++i) {
        TBarItem* b = Bars().ItemByName("bbtnRecentFile" + std::to_string(i));
        ASSERT_NE(b, nullptr);
        if (!b->Visible()) continue;
        ++shown;
        EXPECT_EQ(b->Caption, A().RFiles[static_cast<std::size_t>(i - 1)]);
        EXPECT_EQ(b->Enabled(), i != 3);
    }
    EXPECT_EQ(shown, 10);
    // The click sends the path after the command line.
    auto def = TCommandDef::CreateActionDef("FilesManager Open", "Файл", "Открыть", false);
    def->CP = [this](const TStringArray& p, TCommandDef& d) { Ran.push_back(Joined(d.Name, p)); };
    A().CommandManager().RegisterCommand(std::move(def), true);
    Bars().ItemByName("bbtnRecentFile1")->Action->trigger();
    EXPECT_EQ(Ran.back(), "FilesManager Open /data/plan 1.qvdr");
}

// --- key-in line ------------------------------------------------------------------------------------

TEST_F(BarsTest, KeyInLineCompletesRunsAndRemembersCommands) {
    TMainform& f = Prepared();
    TKeyInPanel& k = f.KeyIn();
    // The completion list holds every command line, parameter lines included.
    const QStringList lines = static_cast<QStringListModel*>(k.Completer->model())->stringList();
    EXPECT_TRUE(lines.contains("Place Line Chain"));
    k.Completer->setCompletionPrefix("place l");
    ASSERT_GE(k.Completer->completionCount(), 1);
    EXPECT_TRUE(k.Completer->currentCompletion().startsWith("Place Line"));

    struct Step {
        const char* typed;
        std::vector<std::string> recent;  // after the run
    };
    const Step steps[] = {
        {"Place Arc", {"Place Arc"}},
        {"place arc", {"Place Arc"}},  // equal to the newest without regard to case
        {"Place Line Chain", {"Place Line Chain", "Place Arc"}},
        {"Place Arc", {"Place Arc", "Place Line Chain", "Place Arc"}},  // an older line again
        {"   ", {"Place Arc", "Place Line Chain", "Place Arc"}},        // blank: not run
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        k.SetText(s.typed);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(k.peCommands, &enter);
        EXPECT_EQ(A().RCommands, s.recent);
        ASSERT_EQ(k.cbKeyIn->count(), static_cast<int>(s.recent.size()));
        EXPECT_EQ(k.cbKeyIn->itemText(0).toStdString(), s.recent[0]);
    }
    EXPECT_EQ(Ran, (std::vector<std::string>{"Place Arc", "Place Arc", "Place Line Chain", "Place Arc"}));
}

// Typed as a user types, the completion list opens; one Enter runs the line typed, or the line
// chosen in the list, and closes the list.
TEST_F(BarsTest, OneEnterRunsTheLineWhileTheCompletionListIsOpen) {
    TMainform& f = Prepared();
    TKeyInPanel& k = f.KeyIn();
    f.show();
    QApplication::setActiveWindow(&f);
    const struct {
        const char* typed;
        int downs;  // Down keys in the list before Enter
        const char* ran;
    } cases[] = {
        {"Place Arc", 0, "Place Arc"},
        {"place l", 1, "Place Line"},
        {"Place Line C", 1, "Place Line Chain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Ran.clear();
        k.SetText("");
        k.peCommands->setFocus();
        QTest::keyClicks(k.peCommands, c.typed);
        QWidget* list = k.Completer->popup();
        ASSERT_TRUE(list->isVisible());
        for (int i = 0; i < c.downs; ++i) QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();  // the line runs after the key
        EXPECT_EQ(Ran, std::vector<std::string>{c.ran});
        EXPECT_FALSE(list->isVisible());
    }
    f.hide();
}

TEST_F(BarsTest, UpAndDownStepThroughTheRecentLines) {
    A().RCommands = {"first", "second", "third"};
    TMainform& f = Prepared();
    TKeyInPanel& k = f.KeyIn();
    ASSERT_EQ(k.cbKeyIn->count(), 3);
    auto key = [&](int which) {
        QKeyEvent e(QEvent::KeyPress, which, Qt::NoModifier);
        QApplication::sendEvent(k.peCommands, &e);
        return k.Text();
    };
    EXPECT_EQ(key(Qt::Key_Up), "third");
    EXPECT_EQ(key(Qt::Key_Up), "second");
    EXPECT_EQ(key(Qt::Key_Down), "third");
    EXPECT_EQ(key(Qt::Key_Down), "");
    EXPECT_EQ(key(Qt::Key_Down), "first");
    EXPECT_EQ(key(Qt::Key_Up), "");
}

TEST_F(BarsTest, BrowserOpensOnTheKeyInLinesCommandAndBuildsTheLine) {
    TMainform& f = Prepared();
    f.KeyIn().SetText("Place Arc");
    f.ToggleBrowser();
    TCommandPicker* b = f.Browser();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->Category(), "Размещение");
    EXPECT_EQ(b->FocusedKey(), "Place Arc");
    // The menu's category is not offered.
    EXPECT_EQ(b->cbCategory->findText(QString::fromUtf8("Главное меню")), -1);
    ASSERT_TRUE(b->FocusCommand("Отрезок"));
    ASSERT_TRUE(b->FocusParam(1, "Цепочка"));
    EXPECT_EQ(f.KeyIn().Text(), "Place Line Chain");
    f.ToggleBrowser();
    EXPECT_FALSE(b->isVisible());
}

}  // namespace
}  // namespace cvp::test
