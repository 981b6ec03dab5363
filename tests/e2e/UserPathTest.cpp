// The planner as a user meets it: the real CvP program on an X server of its own (Xvfb),
// against the local Ostrand stand-in, driven with xdotool. Each step keeps a screenshot under
// <build>/artefacts/e2e/.
#include "support/Artefacts.h"
#include "support/OstrandStandin.h"
#include "support/TempDir.h"

#include "platform/IniFile.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cvp::test {
namespace {

const std::string kBin = CVP_BIN_DIR;

// Runs a helper program; its standard output, trimmed ("" when it failed).
std::string RunTool(const std::string& program, const std::vector<std::string>& args, int* code = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    int error = 0;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    TSpawnOptions options;
    options.SearchPath = true;
    options.StdOut = fds[1];
    const pid_t pid = SpawnProcess(program, argv, error, options);
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; pid > 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    const int rc = pid > 0 ? WaitChild(pid, 30000) : -1;
    if (code) *code = rc;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string Xdo(const std::vector<std::string>& args) { return RunTool("xdotool", args); }

// The id of the first visible window whose name contains the text, waiting up to seconds for it.
std::string WaitWindow(const std::string& name, int seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const std::string ids = Xdo({"search", "--onlyvisible", "--name", name});
        if (!ids.empty()) return ids.substr(0, ids.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {};
}

void Shot(const std::string& name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // let the window paint
    int code = -1;
    RunTool(kBin + "/cvp_screen_grab", {ArtefactPath("e2e/" + name).string()}, &code);
    EXPECT_EQ(code, 0) << "screenshot " << name;
}

class UserPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An X server of its own, so that no other test's window takes the keyboard.
        ASSERT_TRUE(StartXvfb()) << "Xvfb did not start";
        // The program's per-user folders in a folder of the test.
        setenv("HOME", fHome.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (fHome / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fHome / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (fHome / "run").c_str(), 1);
        std::filesystem::create_directories(fHome / "run");
        std::filesystem::permissions(fHome / "run", std::filesystem::perms::owner_all);
        fServer = std::make_unique<OstrandStandin>();
        TIniFile settings((fHome / "data" / "CV_Common" / "Settings" / "Ostrand.ini").string());
        settings.WriteString("Connection", "ClientSecret", fServer->ClientSecret());
        settings.UpdateFile();
    }
    bool StartXvfb() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        int error = 0;
        fXvfb = SpawnProcess("Xvfb",
                             {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24", "-nolisten",
                              "tcp", "-noreset"},
                             error, TSpawnOptions{true});
        close(fds[1]);
        std::string number;
        char c;
        while (fXvfb > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    void TearDown() override {
        for (pid_t pid : fPids)
            if (WaitChild(pid, 0) < 0) {
                kill(pid, SIGTERM);
                if (WaitChild(pid, 5000) < 0) {
                    kill(pid, SIGKILL);
                    WaitChild(pid, 5000);
                }
            }
        if (fXvfb > 0) {
            kill(fXvfb, SIGTERM);
            WaitChild(fXvfb, 5000);
        }
    }
    pid_t StartCvP() {
        int error = 0;
        // Its own log file shows what the user's actions reached inside.
        const pid_t pid = SpawnProcess(kBin + "/CvP", {kBin + "/CvP", "-internallog"}, error);
        EXPECT_GT(pid, 0) << "CvP did not start: " << error;
        if (pid > 0) fPids.push_back(pid);
        return pid;
    }
    // The program's log so far (the newest log file of its log folder).
    std::string LogText() const {
        std::filesystem::path newest;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(fHome / "CvP" / "Logs", ec))
            if (newest.empty() || e.path().filename() > newest.filename()) newest = e.path();
        std::ifstream in(newest);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Waits until the log holds the text (false after seconds).
    bool WaitLog(const std::string& text, int seconds = 60) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (LogText().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return true;
    }
    // A row of the project tree (0: the project node), at the main window's top-left corner.
    void ClickTreeRow(int row, bool twice) {
        Xdo({"mousemove", "--sync", "150", std::to_string(kTreeTop + row * kRowHeight)});
        Xdo({"click", "--repeat", twice ? "2" : "1", "--delay", "80", "1"});
    }
    static constexpr int kTreeTop = 119;  // the first row's middle
    static constexpr int kRowHeight = 13;

    void Type(const std::string& text) { Xdo({"type", "--delay", "20", text}); }
    // Clicks at a point of a window given as fractions of its width and height (there is no window
    // manager under Xvfb to give a window the keyboard).
    void ClickIn(const std::string& window, double fx, double fy) {
        const std::string geometry = Xdo({"getwindowgeometry", "--shell", window});
        auto value = [&](const char* key) {
            const auto at = geometry.find(std::string(key) + "=");
            return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + std::strlen(key) + 1);
        };
        const int x = value("X") + static_cast<int>(value("WIDTH") * fx);
        const int y = value("Y") + static_cast<int>(value("HEIGHT") * fy);
        Xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        Xdo({"click", "1"});
    }
    void Key(const std::string& key) { Xdo({"key", key}); }

    TempDir fHome;
    std::unique_ptr<OstrandStandin> fServer;
    std::vector<pid_t> fPids;
    pid_t fXvfb = -1;
};

TEST_F(UserPathTest, LogInOpenTheDemoProjectAndRefuseASecondStart) {
    const pid_t first = StartCvP();
    ASSERT_GT(first, 0);

    // 1. The main window comes up with the login dialog over it.
    const std::string login = WaitWindow("Вход в модуль");
    ASSERT_FALSE(login.empty()) << "no login dialog";
    EXPECT_FALSE(WaitWindow("Corvane. Тальвир").empty()) << "no main window";
    Shot("01-login-dialog.png");

    // 2. Log in with the stand-in's demo user.
    Xdo({"windowactivate", "--sync", login});
    Xdo({"windowfocus", "--sync", login});
    Type(fServer->BaseUrl());
    Key("Tab");
    Type(fServer->User());
    Key("Tab");
    Type(fServer->Password());
    Shot("02-login-typed.png");
    Key("Return");

    // 3. The project page lists the demo project; choosing it loads the project into the tree.
    ASSERT_FALSE(WaitWindow("Выбор проекта").empty()) << "the project page did not come";
    Shot("03-project-choice.png");
    Key("Return");
    const std::string loaded = WaitWindow("Проект ВЭ ИР-50", 120);
    ASSERT_FALSE(loaded.empty()) << "the demo project did not load (no main window caption with its name)";
    Shot("04-project-loaded.png");
    const std::string project = "Проект ВЭ ИР-50 (демонстрационный)";

    // 4. In the tree: the floor "Отметка 0.000" of building 101 (row 13) opens and lists its rooms;
    //    its first room (row 14) opens its sections of the technological passport.
    const std::string floor = project + "\\Здание 101 (реакторное)\\Отметка 0.000";
    ClickTreeRow(13, true);
    ASSERT_TRUE(WaitLog("TCvPMainform.TreeChangeFocusedNode " + floor)) << "the floor was not focused";
    ASSERT_TRUE(WaitLog("TProjectTreeFrame.TreeFill_FloorMark")) << "the floor was not filled";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ClickTreeRow(14, true);
    ASSERT_TRUE(WaitLog("TCvPMainform.TreeChangeFocusedNode " + floor + "\\")) << "no room focused";
    ASSERT_TRUE(WaitLog("TProjectTreeFrame.TreeFill_Room")) << "the room was not filled";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Shot("05-room-opened.png");

    // 4a. "Добавить" opens the menu of new project elements.
    Xdo({"mousemove", "--sync", "38", "32"});
    Xdo({"click", "1"});
    ASSERT_TRUE(WaitLog("TCvPMainform.btnTreeAddClick")) << "the new-element menu did not open";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Shot("05a-new-element-menu.png");
    // 4b. Its "Вариант раздела тех. паспорта" makes a TK variant of the room: a name, the room, the
    //     section and the base decision chosen in their drop-downs, "OK"; the variant shows up in
    //     the room's section and can be focused.
    Xdo({"mousemove", "--sync", "427", "144"});  // the third button of the menu
    Xdo({"click", "1"});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Shot("05b-tk-variant-dialog.png");
    Type("Variant e2e");                         // the name field has the focus
    Xdo({"mousemove", "--sync", "342", "191"});  // the room's drop-down
    Xdo({"click", "1"});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Shot("05c-building-tree.png");
    Xdo({"mousemove", "--sync", "249", "329"});  // "001 Насосная первого контура"
    Xdo({"click", "1"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Xdo({"mousemove", "--sync", "342", "235"});  // the section's drop-down
    Xdo({"click", "1"});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Shot("05d-section-tree.png");
    Xdo({"mousemove", "--sync", "198", "255"});  // "Обращение с отходами (потоки РАО)"
    Xdo({"click", "1"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Xdo({"mousemove", "--sync", "342", "280"});  // the base decisions' drop-down
    Xdo({"click", "1"});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Xdo({"mousemove", "--sync", "98", "300"});  // the tick of the base variant
    Xdo({"click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Xdo({"mousemove", "--sync", "207", "59"});  // the dialog's caption closes the drop-down
    Xdo({"click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shot("05e-tk-variant-filled.png");
    Xdo({"mousemove", "--sync", "130", "333"});  // "OK"
    Xdo({"click", "1"});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string sections = floor + "\\001 Насосная первого контура\\Разделы технологического паспорта";
    ClickTreeRow(15, true);
    ASSERT_TRUE(WaitLog("TCvPMainform.TreeChangeFocusedNode " + sections)) << "the room's sections not focused";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ClickTreeRow(16, true);
    ASSERT_TRUE(WaitLog("TProjectTreeFrame.TreeFill_SectionTK")) << "the section was not filled";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ClickTreeRow(18, false);
    ASSERT_TRUE(
        WaitLog("TCvPMainform.TreeChangeFocusedNode " + sections + "\\Обращение с отходами (потоки РАО)\\Variant e2e"))
        << "the new TK variant is not in the room's section";
    Shot("05f-tk-variant-added.png");

    // 4c. The variant's work frame is chapter 3: its tables and the room's model in 3D, which the
    //     model store exports and the planner's workspace opens.
    ASSERT_TRUE(WaitLog("TCvPGUIWorkFrameChapter3.OpenQuorvelFile", 120)) << "the room's model did not arrive";
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Shot("05g-room-in-3d.png");

    // 5. The full check of the project ("Обновить проект", "Полное обновление") ends with its notice.
    Xdo({"mousemove", "--sync", "67", "61"});  // "Обновить проект"
    Xdo({"click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Key("Down");
    Key("Down");
    Key("Return");
    const std::string checked = WaitWindow("Уведомление", 180);
    ASSERT_FALSE(checked.empty()) << "the full check showed no notice";
    Shot("06-project-checked.png");
    ClickIn(checked, 0.5, 0.86);  // "OK"
    ASSERT_TRUE(WaitLog("TProjectTreeFrame.TreeFill_Root")) << "the tree was not reloaded after the check";

    // 6. A second start while this one runs says so and ends.
    const pid_t second = StartCvP();
    ASSERT_GT(second, 0);
    const std::string notice = WaitWindow("Уведомление");
    ASSERT_FALSE(notice.empty()) << "the second start showed no notice";
    Shot("07-second-start.png");
    ClickIn(notice, 0.5, 0.86);  // "OK"
    EXPECT_EQ(WaitChild(second, 20000), 1) << "the second instance ends after its notice";
    EXPECT_LT(WaitChild(first, 0), 0) << "the first keeps running";
}

}  // namespace
}  // namespace cvp::test
