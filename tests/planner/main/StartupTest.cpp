// The planner's start-up: one instance per user, the OpenGL check's failure path, and the two
// mouse shortcuts the planner's application object swaps.
#include "support/K3mbStandin.h"
#include "support/TempDir.h"

#include "engine/app/commands/PCommand.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "infosystem/uQsK3mb.h"
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/main/CvP.h"
#include "planner/main/CvPApplication.h"
#include "planner/main/PlannerAppUi.h"
#include "planner/main/SingleInstance.h"
#include "tests/planner/main/MainTestApp.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace cvp::test {
namespace {

TEST(SingleInstance, TheLockIsExclusiveAndGoesWithItsHolder) {
    TempDir dir;
    // The folder "run" is not made by the test, so taking the lock has to create the missing
    // folder as well.
    const auto file = dir / "run" / "CV_TALVIR_APP.lock";
    auto first = TSingleInstanceLock::TryAcquire(file);
    ASSERT_TRUE(first);
    EXPECT_FALSE(TSingleInstanceLock::TryAcquire(file)) << "a second holder in the same process";

    // Another process sees the lock too.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code: 0 if it got the lock, 3 if it was refused. _exit
    // ends it without running destructors or exit handlers copied from the test process.
    if (child == 0) _exit(TSingleInstanceLock::TryAcquire(file) ? 0 : 3);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);

    first.reset();
    EXPECT_TRUE(TSingleInstanceLock::TryAcquire(file)) << "free again once the holder is gone";
}

TEST(SingleInstance, ALockHeldByAProcessThatDiedIsFree) {
    TempDir dir;
    const auto file = dir / "CV_TALVIR_APP.lock";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = TSingleInstanceLock::TryAcquire(file);
        _exit(held ? 0 : 1);  // ends without releasing, like a crash
    }
    int status = 0;
    // Waiting for the child makes sure it has ended before the lock is tried again. Its code 0
    // proves that it really held the lock; without that check the last line could pass for a lock
    // never taken.
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(TSingleInstanceLock::TryAcquire(file));
}

TEST(SingleInstance, ASymlinkInPlaceOfTheLockFileIsRefused) {
    TempDir dir;
    // The link's target does not exist, so opening the lock file through the link would create it.
    // The refusal is an exception, unlike the empty result that stands for a lock held elsewhere.
    const auto target = dir / "elsewhere";
    const auto file = dir / "CV_TALVIR_APP.lock";
    std::filesystem::create_symlink(target, file);
    EXPECT_ANY_THROW(TSingleInstanceLock::TryAcquire(file));
    EXPECT_FALSE(std::filesystem::exists(target)) << "nothing made through the link";
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp();
        // Takes the place of the dialog window, so a start that reports a problem does not block
        // the test. The message lines are joined with nothing between them; line ends in the
        // expected texts are part of the messages. The function captures this, which is why
        // TearDown removes it.
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            Captions.push_back(d.StyledOptions().Caption);
            std::string text;
            for (const auto& line : d.StyledOptions().Messages) text += line;
            Texts.push_back(text);
            Icons.push_back(d.StyledOptions().IconType);
            return 0;
        });
    }
    void TearDown() override { SetStyledDialogRunner(nullptr); }
    int Run(const TCvPStartOptions& options) {
        // Static, so that the argument strings stay valid after the call returns, for Qt objects
        // that keep referring to them.
        static char name[] = "CvP";
        static char* argv[] = {name, nullptr};
        return RunCvP(1, argv, options);
    }
    TempDir dir;
    std::vector<std::string> Captions;
    std::vector<std::string> Texts;
    std::vector<TStyledDialogIconType> Icons;
};

TEST_F(StartupTest, ASecondInstanceSaysSoAndEnds) {
    // The test holds the lock under the same path as the options name, playing the part of the
    // running instance.
    auto running = TSingleInstanceLock::TryAcquire(dir / "lock");
    ASSERT_TRUE(running);
    bool started = false;
    TCvPStartOptions options;
    options.LockFile = dir / "lock";
    options.OnStarted = [&] { started = true; };
    EXPECT_EQ(Run(options), 1);
    EXPECT_FALSE(started);
    ASSERT_EQ(Captions.size(), 1u);
    EXPECT_EQ(Captions[0], "Уведомление");
    EXPECT_EQ(Texts[0], "Приложение \"Тальвир\" уже запущено.");
    EXPECT_EQ(Icons[0], sditDeny);
}

// The check's outcomes that end the program, with the text each shows.
TEST_F(StartupTest, AnUnusableOpenGLEndsTheProgramWithItsMessage) {
    struct TCase {
        bool ok;
        bool multiSample;
        const char* err;
        const char* shown;
    };
    // Either a failed check or missing multisampling ends the start. The check's own text comes
    // before the closing sentence; if it is empty, the line break remains and the message begins
    // with "\r\n". The third case passes the check and fails on multiSample alone.
    const TCase cases[] = {
        {false, false, "Ошибка создания контекста рендеринга.",
         "Ошибка создания контекста рендеринга.\r\nДальнейшая работа программы невозможна."},
        {false, false, "", "\r\nДальнейшая работа программы невозможна."},
        {true, false, "", "Не найден формат пикселей с мультисэмплингом.\r\nДальнейшая работа программы невозможна."},
    };
    for (const TCase& c : cases) {
        // The lists grow with each dialog, so they are emptied for each case; the checks then see
        // one caption and find it at index 0.
        Captions.clear();
        Texts.clear();
        bool started = false;
        TCvPStartOptions options;
        options.LockFile = dir / "lock";
        options.CheckOpenGL = [&](bool& ms, std::string& err) {
            ms = c.multiSample;
            err = c.err;
            return c.ok;
        };
        options.OnStarted = [&] { started = true; };
        EXPECT_EQ(Run(options), 1) << c.shown;
        EXPECT_FALSE(started);
        ASSERT_EQ(Captions.size(), 1u) << c.shown;
        EXPECT_EQ(Captions[0], "Ошибка");
        EXPECT_EQ(Texts[0], c.shown);
        EXPECT_EQ(CADApplication(), nullptr) << "no application object was made";
        // The lock went with the failed start.
        EXPECT_TRUE(TSingleInstanceLock::TryAcquire(dir / "lock"));
    }
}

// A process that used the model store ends as CvP's main ends it: the binding's driver shuts down
// while the store's library is whole, not in the exit handlers, after the library's own objects
// are gone (that wrote into freed memory and crashed the end of the process).
TEST(CvPEnd, TheModelStoresDriverShutsDownBeforeTheProcessExits) {
    // A separate process is needed because the end of a process is what is tested; a crash there
    // becomes a status the parent can read.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        K3mbStandin library;  // the one the binding loads: a library is loaded once per process
        // Emptied first, so an entry found later was written by this run.
        library.Control(k3mb::StandinCtl::ClearLog, 0);
        if (TQsK3mb::GetInstance().InitState() != isOk) std::_Exit(3);
        EndCvPProcess();
        const std::vector<std::string> log = library.Log();
        const bool shutDown = std::find(log.begin(), log.end(), "3,32") != log.end();
        // std::exit runs the exit handlers, which _Exit would skip. A crash in them ends the child
        // by a signal, and WIFEXITED in the parent then fails even though the log entry was found.
        std::exit(shutDown ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the model store's library was not loaded; 4: its driver was not shut down";
}

TEST(CvPApplication, SwapsTheSelectionMouseShortcutsWhateverTheRegistryHeld) {
    EnsureApp();
    TMemorySettingsStore store;
    TPlannerAppUi ui;
    TSystemClock clock;
    // The services hold bare pointers to the three locals above. These are declared before app and
    // so are destroyed after it.
    TAppServices services;
    services.Store = &store;
    services.Ui = &ui;
    services.Clock = &clock;
    TCvPApplication app(services, "qvdr", "\\Software\\Tavrel\\RuZovovez");
    app.StartApplication({"/tmp/some.qvdr", "-Embedding"});
    EXPECT_EQ(app.ActiveFile(), nullptr) << "no file opened or made from the command line";
    auto& list = app.ShortCutsManager().MouseShortCuts;
    // Compares the command exactly, letter case included. The pointer leads into the list, so it
    // is looked up again after each change and not kept.
    auto find = [&](const std::string& command) -> TAppShortCut* {
        for (auto& sc : list)
            if (sc.Command == command) return &sc;
        return nullptr;
    };
    ASSERT_TRUE(find("Add Selection"));
    ASSERT_TRUE(find("Invert Selection"));
    const auto before = list.size();
    app.CorrectShortCut();
    EXPECT_EQ(find("Add Selection")->MouseShortCut().Mask, 10);
    EXPECT_EQ(find("Invert Selection")->MouseShortCut().Mask, 12);
    // The correction changes the masks of existing entries; it neither adds nor removes any.
    EXPECT_EQ(list.size(), before);

    // An entry that is missing is left alone; one that differs only in letter case is not matched.
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& sc) { return sc.Command == "Add Selection"; }),
               list.end());
    find("Invert Selection")->Command = "invert selection";
    // Mask 9 is neither 10 nor 12, the values the correction sets, so a match that ignored letter
    // case would show up as a changed mask.
    find("invert selection")->SetMouseShortCut(TShiftState::FromMask(9));
    app.CorrectShortCut();
    EXPECT_EQ(find("Add Selection"), nullptr);
    EXPECT_EQ(find("invert selection")->MouseShortCut().Mask, 9);
}

}  // namespace
}  // namespace cvp::test
