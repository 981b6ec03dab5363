// The about box, the new-file dialog, the log viewer and indicator, the active commands window and
// the snapshot rules, on a headless application object.
#include "engine/forms/main/CustomizeWindows.h"
#include "engine/forms/main/FormAbout.h"
#include "engine/forms/main/FormActCommands.h"
#include "engine/forms/main/FormLogging.h"
#include "engine/forms/main/FormNewFile.h"
#include "engine/forms/main/FormSnapshot.h"

#include "engine/app/ApplicationSupport.h"
#include "tests/engine/forms/ToolWindowsTestSupport.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

TEST(AboutBox, ShowsTheValuesSetLastAndNoPlaceholders) {
    FormsTestApp();
    TAboutLForm box;
    struct TCase {
        const char *name, *copyright, *mail;
    };
    for (const TCase& c :
         {TCase{"CvCAD (version v0.1.0 build 0)", "Все права защищены.", "a@b"}, TCase{"Другое", "", ""}}) {
        box.SetAppName(c.name);
        box.SetCopyRight(c.copyright);
        box.SetMail(c.mail);
        box.show();
        // Lets the events queued by show() run first, so the labels are read as they stand once
        // the box is on screen.
        QApplication::processEvents();
        EXPECT_EQ(box.AppNameLab->text().toStdString(), c.name);
        EXPECT_EQ(box.CopyRightLab->text().toStdString(), c.copyright);
        EXPECT_EQ(box.mailLab->text().toStdString(), c.mail);
        // Nobody set an author or a site: empty lines, not the labels' names.
        EXPECT_TRUE(box.authorLab->text().isEmpty());
        EXPECT_TRUE(box.siteLab->text().isEmpty());
        box.hide();
    }
}

class NewFileTest : public AppTest {
protected:
    // The form is built last because its arguments are read from App, Store and Dir, which the
    // base fixture and Start() have to set up first.
    void SetUp() override {
        AppTest::SetUp();
        FormsTestApp();
        Start();
        Form = std::make_unique<TNewFileForm>(Ui, Store, App->AppSettingsRegistryKey(), Dir.Path("bin"));
    }
    // The same key the form was constructed with, so a test reads back exactly what the form
    // stored.
    std::string Key() const { return App->AppSettingsRegistryKey(); }
    std::unique_ptr<TNewFileForm> Form;
};

// Follows the file choice from nothing chosen, through a cancelled dialog, to a picked path, with
// the accept button enabled only at the last stage.
TEST_F(NewFileTest, FirstShowDefaultsAndAcceptNeedsAFile) {
    Form->show();
    // Appending an empty component leaves a trailing separator, so the expected text is the folder
    // "bin/workspace/" and not a file named "workspace".
    const std::string seed = (std::filesystem::path(Dir.Path("bin")) / "workspace" / "").string();
    EXPECT_EQ(Form->LabeledEdit2->text().toStdString(), seed);
    // The value name is in lower case here and "LastSeed" in the next test, so both expectations
    // hold only while the lookup ignores case. "LASTFILEDIR" and "LastFileDir" below work the same
    // way.
    EXPECT_EQ(Store.ReadString(Key(), "lastseed"), seed);
    EXPECT_FALSE(Form->cxButton2->isEnabled());
    // The initial kind is neither 2D nor from a template, which is why Is2D() is false and
    // TemplatePath() is empty at the end of this test.
    EXPECT_TRUE(Form->RadioButton2->isChecked());
    EXPECT_FALSE(Form->LabeledEdit2->isEnabled());

    // A cancelled save dialog chooses nothing; the last folder is remembered once it opened.
    Ui.NextFile.reset();
    Form->ChooseFile();
    EXPECT_FALSE(Form->cxButton2->isEnabled());
    EXPECT_EQ(Store.ReadString(Key(), "LASTFILEDIR"), Dir.Path("bin"));

    // The path has no extension: the dialog's default "qvdr" turns "files/new" into
    // "files/new.qvdr", which FilePath() then returns.
    Ui.NextFile = Dir.Path("files/new");
    Form->ChooseFile();
    // Has to be fatal, since back() on an empty list is undefined behaviour.
    ASSERT_FALSE(Ui.SaveDialogs.empty());
    EXPECT_EQ(Ui.SaveDialogs.back().DefaultExt, "qvdr");
    EXPECT_TRUE(Form->cxButton2->isEnabled());
    EXPECT_EQ(Form->FilePath(), Dir.Path("files/new.qvdr"));
    Form->AcceptClick();
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    // Choosing the file moved the remembered folder from "bin" to "files", the folder of the
    // picked file.
    EXPECT_EQ(Store.ReadString(Key(), "LastFileDir"), Dir.Path("files"));
    EXPECT_FALSE(Form->Is2D());
    EXPECT_FALSE(Form->TemplatePath().has_value());
}

TEST_F(NewFileTest, TemplateChoiceAndKinds) {
    Form->show();
    // Kept before anything changes, as the reference for both the unpicked and the cancelled case.
    const std::string shown = Form->LabeledEdit2->text().toStdString();
    Form->RadioButton3->setChecked(true);
    EXPECT_TRUE(Form->LabeledEdit2->isEnabled());
    EXPECT_TRUE(Form->cxButton4->isEnabled());
    // Without a pick the path as shown goes to the creation.
    ASSERT_TRUE(Form->TemplatePath().has_value());
    EXPECT_EQ(*Form->TemplatePath(), shown);
    // A cancelled template dialog changes nothing.
    Ui.NextFile.reset();
    Form->ChooseTemplate();
    EXPECT_EQ(Form->LabeledEdit2->text().toStdString(), shown);
    EXPECT_EQ(Store.ReadString(Key(), "LastSeed"), shown);
    Ui.NextFile = Dir.Path("files/seed.qvdr");
    Form->ChooseTemplate();
    EXPECT_EQ(*Form->TemplatePath(), Dir.Path("files/seed.qvdr"));
    EXPECT_EQ(Store.ReadString(Key(), "LastSeed"), Dir.Path("files/seed.qvdr"));
    // The template path keeps its text while another kind is chosen.
    Form->RadioButton1->setChecked(true);
    // The 2D kind is set by RadioButton1, and switching to it locks the template field without
    // emptying it.
    EXPECT_TRUE(Form->Is2D());
    EXPECT_FALSE(Form->LabeledEdit2->isEnabled());
    EXPECT_EQ(Form->LabeledEdit2->text().toStdString(), Dir.Path("files/seed.qvdr"));
    // Accepting without a file cancels.
    Form->AcceptClick();
    EXPECT_EQ(Form->result(), QDialog::Rejected);
    // The next show takes the remembered template.
    Form->hide();
    // The form was hidden first because show() on a visible widget sends no new show event, and
    // the remembered value is taken on showing.
    Form->show();
    EXPECT_EQ(Form->LabeledEdit2->text().toStdString(), Dir.Path("files/seed.qvdr"));
}

// NextLogImage depends on its three arguments alone, so the blinking can be checked without a
// timer: 1 stands for errors, 2 for updates and 0 for the dark phase.
TEST(LogIndicator, NextImageBlinks) {
    struct TCase {
        std::int32_t current;
        bool errors, updates;
        std::int32_t next;
    };
    // A lit image goes dark whatever the flags are, so {2, true, true} gives 0 and not 1. From 0
    // errors win over updates: {0, true, true} gives 1, and 2 comes up only without errors.
    const TCase cases[] = {{0, true, false, 1}, {1, true, false, 0}, {2, true, true, 0},   {0, true, true, 1},
                           {0, false, true, 2}, {2, false, true, 0}, {1, false, false, 0}, {0, false, false, 0}};
    for (const TCase& c : cases)
        EXPECT_EQ(NextLogImage(c.current, c.errors, c.updates), c.next) << c.current << c.errors << c.updates;
}

class LogTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        FormsTestApp();
        Start();
        Panel = std::make_unique<QLabel>();
        // Not deleted here: the panel owns the indicator, so resetting Panel in TearDown destroys
        // it, and deleting it as well would free it twice.
        Indicator = new TLogIndicator(*App, *Panel);
    }
    // The viewer is reached through a static accessor and is null when the test never opened one.
    // It is hidden while the application still exists, then the panel takes the indicator with it
    // before the application goes.
    void TearDown() override {
        if (TFormELog* v = TLogIndicator::Viewer()) v->hide();
        Panel.reset();
        AppTest::TearDown();
    }
    // A newer program in the update folder: the application finds it and logs a line.
    void NewVersion() {
        // The update must carry the file name the application reports for itself, so the name is
        // taken from AppFileName() and only the folder differs.
        const std::filesystem::path exe = Dir.Root / "bin" / "cvp", upd = Dir.Root / "upd";
        std::filesystem::create_directories(upd);
        std::ofstream(exe) << "old";
        std::ofstream(upd / std::filesystem::path(App->AppFileName()).filename()) << "new";
        // Two files written one after the other can get the same time stamp. Moving the installed
        // program back an hour makes the update strictly newer.
        std::filesystem::last_write_time(exe, std::filesystem::last_write_time(exe) - std::chrono::hours(1));
        Store.WriteString(App->AppRegistryKey(), "UpdatePath", upd.string());
        App->CheckForUpdates();
        // A fatal assertion leaves only this helper, so a caller has to wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(App->UpdatesExist());
    }
    // The event goes to the panel, not to the indicator, and sendEvent delivers it before
    // returning, so the viewer can be examined straight after.
    void DoubleClick() {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(Panel.get(), &e);
    }
    std::unique_ptr<QLabel> Panel;
    TLogIndicator* Indicator = nullptr;  // owned by the panel
};

TEST_F(LogTest, NewLinesBlinkAndOpeningShowsTheSystemLog) {
    // The timer's handler is called directly, which makes each blink one step of the test. With
    // nothing logged as new the image stays 0.
    Indicator->tmrAppLogTimer();
    EXPECT_EQ(Indicator->ImageIndex(), 0);
    ASSERT_NO_FATAL_FAILURE(NewVersion());
    std::vector<std::int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        Indicator->tmrAppLogTimer();
        seen.push_back(Indicator->ImageIndex());
    }
    // With updates and no errors the image alternates at each tick: 0 to 2, back to 0, and again.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{2, 0, 2, 0}));
    EXPECT_EQ(Indicator->Text(), "!");
    DoubleClick();
    TFormELog* viewer = TLogIndicator::Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->ErrorPageShown());
    EXPECT_NE(viewer->MemoLog->toPlainText().toStdString().find(App->SystemLog().front()), std::string::npos);
    // Opening the viewer clears the "!" on the indicator, though the updates flag itself stays
    // set.
    EXPECT_EQ(Indicator->Text(), "");
    // The flag stays until an error is shown.
    EXPECT_TRUE(App->UpdatesExist());

    // Lines logged while the viewer is open reach it at the next tick.
    App->ToLog("вторая строка");
    Indicator->tmrAppLogTimer();
    // Equal counts show that the tick appended the missing line once and did not repeat those
    // already displayed.
    EXPECT_EQ(viewer->SystemLineCount(), App->SystemLog().size());
    EXPECT_NE(viewer->MemoLog->toPlainText().toStdString().find("вторая строка"), std::string::npos);
}

// Covers both ways to the error page: opening the viewer while errors wait, and an error arriving
// while it is open. Showing that page is what resets ErrorsExist().
TEST_F(LogTest, ErrorsBlinkAndSwitchAnOpenViewerToTheErrorPage) {
    App->ToErrorLog("сбой 1");
    Indicator->tmrAppLogTimer();
    EXPECT_EQ(Indicator->ImageIndex(), 1);
    Indicator->tmrAppLogTimer();
    EXPECT_EQ(Indicator->ImageIndex(), 0);
    DoubleClick();
    TFormELog* viewer = TLogIndicator::Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->ErrorPageShown());
    EXPECT_FALSE(App->ErrorsExist());
    EXPECT_NE(viewer->MemoElog->toPlainText().toStdString().find("сбой 1"), std::string::npos);

    // Back on the system page; a new error switches the open viewer to the error page.
    viewer->ShowSystemPage();
    App->ToErrorLog("сбой 2");
    // ToErrorLog only records the line; the tick is what brings the open viewer to the error page.
    Indicator->tmrAppLogTimer();
    EXPECT_TRUE(viewer->ErrorPageShown());
    EXPECT_NE(viewer->MemoElog->toPlainText().toStdString().find("сбой 2"), std::string::npos);
    EXPECT_FALSE(App->ErrorsExist());
    // Hidden again, the quiet indicator stops blinking.
    viewer->hide();
    Indicator->tmrAppLogTimer();
    Indicator->tmrAppLogTimer();
    EXPECT_EQ(Indicator->ImageIndex(), 0);
}

// Commands of each priority; "Selection Elements" is the default command that a normal one gives
// way to.
class TDefaultCommand : public TPLCommand {};
// Keeps the inherited priority, which the list shows as "Normal Priority". Commands are registered
// by class, so each registered name here has a type of its own.
class TNormalCommand : public TPLCommand {};
class TOtherNormalCommand : public TPLCommand {};
class TLowCommand : public TPLCommand {
public:
    TLowCommand() { FPriority = cpLow; }
};
// Resident and of the highest priority: it keeps running and is counted by the listener, but gets
// no row in the window.
class TResidentCommand : public TPLCommand {
public:
    TResidentCommand() {
        FPriority = cpHighest;
        FResident = true;
    }
};

class ActiveCommandsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        FormsTestApp();
        Start();
        // All four commands are registered before any runs, because Execute finds them by name.
        // "Selection Elements" is registered but not started, so it can appear only as the
        // replacement for an ended normal command.
        TCommandManager& cm = App->CommandManager();
        cm.RegisterCommand(TCommandDef::CreateCommandDef(CommandClassOf<TDefaultCommand>(), "Selection Elements",
                                                         "Выбор", "Выбор элементов", false),
                           true);
        cm.RegisterCommand(
            TCommandDef::CreateCommandDef(CommandClassOf<TNormalCommand>(), "Place Line", "Создание", "Отрезок", false),
            true);
        cm.RegisterCommand(
            TCommandDef::CreateCommandDef(CommandClassOf<TLowCommand>(), "Snap Grid", "Привязки", "Сетка", false),
            true);
        cm.RegisterCommand(
            TCommandDef::CreateCommandDef(CommandClassOf<TResidentCommand>(), "Aid", "Служебные", "Помощник", false),
            true);
        for (const char* line : {"Aid", "Snap Grid", "Place Line"}) cm.Execute(line);
        Form = std::make_unique<TForm_cm>();
    }
    void TearDown() override {
        // The window goes before the application, whose listener can hold the window's callback.
        Form.reset();
        AppTest::TearDown();
    }
    // Turns each row into one string of name and priority (columns 0 and 3) with a mark for the
    // active one, as in "Place Line|Normal Priority|active".
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (int i = 0; i < Form->cxTreeListCmd->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = Form->cxTreeListCmd->topLevelItem(i);
            out.push_back(it->text(0).toStdString() + "|" + it->text(3).toStdString() +
                          (Form->RowIsActive(i) ? "|active" : ""));
        }
        return out;
    }
    void Select(const char* name) {
        const auto found = Form->cxTreeListCmd->findItems(name, Qt::MatchExactly, 0);
        // Fails at the missing or doubled name, before front() is taken from the result.
        ASSERT_EQ(found.size(), 1) << name;
        Form->cxTreeListCmd->setCurrentItem(found.front());
    }
    std::unique_ptr<TForm_cm> Form;
};

TEST_F(ActiveCommandsTest, ListsFollowsAndEndsCommands) {
    Form->show();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Place Line|Normal Priority|active", "Snap Grid|Low Priority"}));
    // Ending the normal command starts the default one in its place; the list follows.
    Select("Place Line");
    Form->N1Click();
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"Selection Elements|Normal Priority|active", "Snap Grid|Low Priority"}));
    // The low one is freed and removed.
    Select("Snap Grid");
    Form->N1Click();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Selection Elements|Normal Priority|active"}));
    // Without a focused row nothing ends.
    Form->cxTreeListCmd->setCurrentItem(nullptr);
    Form->N1Click();
    // The list shows one row but two commands run: "Selection Elements" and the resident "Aid".
    EXPECT_EQ(App->Listener().CommandsCount(), 2);
    // Closed, it no longer follows.
    Form->close();
    // Starting this command would replace the row of the default one if the closed window still
    // listened.
    App->CommandManager().Execute("Place Line");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Selection Elements|Normal Priority|active"}));
    EXPECT_FALSE(App->Listener().FOnChangeCommandsList);
}

TEST_F(ActiveCommandsTest, EachColumnShowsItsTextsWhole) {
    App->CommandManager().RegisterCommand(
        TCommandDef::CreateCommandDef(CommandClassOf<TOtherNormalCommand>(), "Measure Distance Points",
                                      "Операции с видом", "Область вида по рамке", false),
        true);
    App->CommandManager().Execute("Measure Distance Points");
    Form->show();
    QTreeWidget* list = Form->cxTreeListCmd;
    ASSERT_EQ(list->findItems("Measure Distance Points", Qt::MatchExactly, 0).size(), 1);
    // Qt's item delegate leaves this margin on both sides of a text, so the section width less
    // margins is the room the text really has.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int col = 0; col < 4; ++col) {
        const int width = list->header()->sectionSize(col);
        EXPECT_GE(width, (std::array{120, 200, 60, 60})[col]) << "the least width of column " << col;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = list->topLevelItem(i);
            const QString text = it->text(col);
            // elidedText returns the text unchanged when it fits, so any difference means that the
            // cell is cut.
            EXPECT_EQ(QFontMetrics(it->font(col)).elidedText(text, Qt::ElideRight, width - margins), text)
                << "cut in column " << col;
        }
        const QString caption = list->headerItem()->text(col);
        EXPECT_LE(list->header()->sectionSizeHint(col), width) << caption.toStdString();
    }
    // The window opens wide enough for all four: the last one's texts end inside the list.
    QApplication::processEvents();
    // QTreeView declares sizeHintForColumn protected while the base class has it public, hence the
    // call through a base pointer.
    const QAbstractItemView* view = list;
    // The last column needs the wider of its cells and its caption; its section may be stretched,
    // so its own width would not tell.
    const int lastNeeds = std::max(view->sizeHintForColumn(3), list->header()->sectionSizeHint(3));
    EXPECT_LE(list->header()->sectionViewportPosition(3) + lastNeeds, list->viewport()->width());
    // A maximum of 0 means that there is nothing to scroll to sideways.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(Form->width(), 511);
}

TEST(Snapshot, SizeRoundingQualityNameAndAlpha) {
    FormsTestApp();
    struct TRound {
        double v;
        std::int32_t px;
    };
    // Halves go to the even neighbour: 400.5 gives 400 and 401.5 gives 402. Rounding halves away
    // from zero would give 401 for the first.
    for (const TRound& c : {TRound{400.5, 400}, TRound{401.5, 402}, TRound{399.4, 399}, TRound{0.6, 1}})
        EXPECT_EQ(RoundPixels(c.v), c.px) << c.v;
    EXPECT_EQ(RoundPixels(801 / 2.0), 400);
    for (const auto& [index, quality] : {std::pair{0, 100}, {1, 75}, {2, 50}, {3, 25}})
        EXPECT_EQ(SnapshotJpegQuality(index), quality);
    // The extension is replaced wherever it stands in the name, so "a.qvdr.qvdr" becomes
    // "a.jpg.jpg", and a name without it stays as it is, with nothing appended.
    EXPECT_EQ(SnapshotFileName("plan.qvdr", "png"), "plan.png");
    EXPECT_EQ(SnapshotFileName("a.qvdr.qvdr", "jpg"), "a.jpg.jpg");
    EXPECT_EQ(SnapshotFileName("plan", "bmp"), "plan");

    struct TPixel {
        int r, g, b, alpha;
    };
    // White becomes transparent, and so does 255, 255, 254, one step off in blue. One step more,
    // 255, 254, 254, stays opaque.
    const TPixel pixels[] = {
        {255, 255, 255, 0}, {255, 255, 254, 0}, {255, 254, 254, 255}, {0, 0, 0, 255}, {255, 0, 0, 255}};
    QImage img(static_cast<int>(std::size(pixels)), 1, QImage::Format_RGBA8888);
    // The colours are written fully opaque, so each zero alpha in the result was put there by
    // WithSnapshotAlpha.
    for (int i = 0; i < img.width(); ++i) img.setPixelColor(i, 0, QColor(pixels[i].r, pixels[i].g, pixels[i].b));
    const QImage out = WithSnapshotAlpha(img);
    for (int i = 0; i < img.width(); ++i) {
        const QColor c = out.pixelColor(i, 0);
        EXPECT_EQ(c.alpha(), pixels[i].alpha) << i;
        // Colour has to survive under zero alpha too; a premultiplied image format would turn the
        // transparent pixels black.
        EXPECT_EQ(c.red(), pixels[i].r) << i;
    }
}

}  // namespace
}  // namespace cvp::test
