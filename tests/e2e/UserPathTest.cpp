// The planner as a user meets it: the real CvP program on an X server of its own (Xvfb),
// against the local Ostrand stand-in, driven with xdotool. Each step keeps a screenshot under
// <build>/artefacts/e2e/, taken once the screen has settled; every wait is on a condition (a
// window, a log line, a file, the screen changed) and bounded. Every input to the main window goes
// through Act (see "how a step acts on the main window"), which sends it once the window is idle
// and waits for what the program reports for that very input.
#include "planner/reports/OfficeCheck.h"
#include "planner/reports/docx/DocxPackage.h"
#include "support/Artefacts.h"
#include "support/OstrandStandin.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include "platform/IniFile.h"
#include "platform/Process.h"
#include "standins/ostrand/SqliteDb.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cvp::test {
namespace {

const std::string kBin = CVP_BIN_DIR;

// The end of a wait of that many seconds, scaled for a slower build (the bounds below are the plain
// build's).
std::chrono::steady_clock::time_point Deadline(int seconds) {
    return std::chrono::steady_clock::now() + std::chrono::seconds(seconds) * kBuildSlowness;
}

// Waits until done holds, asking it every stepMs (false after seconds, scaled as `Deadline`).
bool WaitUntil(const std::function<bool()>& done, int seconds, int stepMs = 100) {
    return WaitFor(done, seconds * 1000 * kBuildSlowness, stepMs);
}

// Runs a helper program; its standard output, trimmed ("" when it failed).
std::string RunTool(const std::string& program, const std::vector<std::string>& args, int* code = nullptr,
                    int timeoutMs = 30000) {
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
    int rc = pid > 0 ? WaitChild(pid, timeoutMs) : -1;
    if (pid > 0 && rc < 0) {
        kill(pid, SIGKILL);
        WaitChild(pid, 5000);
    }
    if (code) *code = rc;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string Xdo(const std::vector<std::string>& args) { return RunTool("xdotool", args); }

// The id of the first visible window whose name matches the pattern (a regular expression), empty
// when none.
std::string FindWindow(const std::string& name) {
    const std::string ids = Xdo({"search", "--onlyvisible", "--name", name});
    return ids.substr(0, ids.find('\n'));
}

// The names of the visible windows that have one, for a failure to say what the screen held.
std::string VisibleWindowNames() {
    std::istringstream ids(Xdo({"search", "--onlyvisible", "--name", "."}));
    std::string names;
    for (std::string id; std::getline(ids, id);)
        if (const std::string name = Xdo({"getwindowname", id}); !name.empty()) names += " \"" + name + "\"";
    return names.empty() ? " none" : names;
}

// The same, waiting up to seconds for it.
std::string WaitWindow(const std::string& name, int seconds = 60) {
    const auto until = Deadline(seconds);
    for (std::string window = FindWindow(name);; window = FindWindow(name)) {
        if (!window.empty() || std::chrono::steady_clock::now() > until) return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// Waits until the file exists (false after seconds): the program writes a table or report beside
// it and renames it over its name once written.
bool WaitFile(const std::filesystem::path& file, int seconds) {
    return WaitUntil(
        [&] {
            std::error_code ec;
            return std::filesystem::exists(file, ec);
        },
        seconds, 200);
}

// Waits until the file ends with a whole line (false after seconds), as the stand-in browser appends one.
bool WaitLine(const std::filesystem::path& file, int seconds) {
    return WaitUntil([&] { return ReadFileText(file).ends_with('\n'); }, seconds, 200);
}

// The screen, once it has settled, as an artefact (the grabber waits for the paint to end).
void Shot(const std::string& name) {
    int code = -1;
    RunTool(kBin + "/cvp_screen_grab", {ArtefactPath("e2e/" + name).string()}, &code, 60000);
    EXPECT_EQ(code, 0) << "screenshot " << name;
}

// The top-level rows of a workbook's first sheet (the rows of the grid, without the elements
// folded under them), each cell's value in its column (shared strings resolved).
std::vector<std::vector<std::string>> WorkbookRows(const std::filesystem::path& xlsx) {
    TDocxPackage package;  // an .xlsx is an Open Packaging file as a .docx is
    package.LoadFile(xlsx);
    pugi::xml_document strings, sheet;
    if (!strings.load_string(package.Read("xl/sharedStrings.xml").c_str()) ||
        !sheet.load_string(package.Read("xl/worksheets/sheet1.xml").c_str()))
        return {};
    std::vector<std::string> shared;
    for (pugi::xpath_node si : strings.select_nodes("//si")) shared.push_back(si.node().child("t").text().get());
    std::vector<std::vector<std::string>> rows;
    for (pugi::xpath_node r : sheet.select_nodes("//sheetData/row")) {
        if (r.node().attribute("outlineLevel").as_int(0) > 0) continue;
        std::vector<std::string>& row = rows.emplace_back();
        for (pugi::xml_node c : r.node().children("c")) {
            std::string ref = c.attribute("r").as_string();
            std::size_t column = 0;
            for (char ch : ref)
                if (ch >= 'A' && ch <= 'Z') column = column * 26 + static_cast<std::size_t>(ch - 'A' + 1);
            if (column == 0) continue;
            std::string value = c.child("v").text().get();
            if (std::string(c.attribute("t").as_string()) == "s") {
                const std::size_t at = std::stoul(value);
                value = at < shared.size() ? shared[at] : std::string();
            }
            if (row.size() < column) row.resize(column);
            row[column - 1] = value;
        }
    }
    return rows;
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
        // The desktop's URL opener writes what it is given into a file of the test.
        const std::filesystem::path bin = fHome / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << OpenedUrls().string() << "'\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
    }
    std::filesystem::path OpenedUrls() const { return fHome / "opened-urls.txt"; }
    // The first column of each row a query of the stand-in's store gives, its arguments bound in order.
    template <class... TArgs>
    std::vector<std::string> StoredColumn(const char* sql, const TArgs&... args) const {
        standin::SqliteDb db(fServer->DbFile().string(), true);
        standin::Statement q(db, sql);
        int at = 0;
        (q.Bind(++at, args), ...);
        std::vector<std::string> texts;
        while (q.Step()) texts.push_back(q.Text(0));
        return texts;
    }
    // What the stand-in stores: the value of an attribute (by its name) of each object of that name.
    std::vector<std::string> StoredValues(const std::string& object, const std::string& attribute) const {
        return StoredColumn(
            "SELECT v.value FROM objects o JOIN object_values v ON v.object_id = o.id "
            "JOIN attributes a ON a.id = v.attribute_id WHERE o.name = ?1 AND a.name = ?2",
            object, attribute);
    }
    // Every stored value of the objects of that name, as "attribute=value", sorted.
    std::vector<std::string> StoredState(const std::string& object) const {
        return StoredColumn(
            "SELECT a.name || '=' || v.value FROM objects o JOIN object_values v ON v.object_id = o.id "
            "JOIN attributes a ON a.id = v.attribute_id WHERE o.name = ?1 ORDER BY 1",
            object);
    }
    // What the stand-in stores under the object of that name through its collections: each item
    // (its rows, in the collections' order) with its values and its own collections' items.
    std::vector<std::string> StoredRows(const std::string& object) const {
        return StoredColumn(
            "SELECT l.item_id || ' ' || "
            "COALESCE((SELECT group_concat(x, ';') FROM (SELECT a.name || '=' || v.value AS x FROM object_values v "
            "JOIN attributes a ON a.id = v.attribute_id WHERE v.object_id = l.item_id ORDER BY 1)), '') || ' ' || "
            "COALESCE((SELECT group_concat(i.item_id, ',') FROM (SELECT item_id FROM collection_links "
            "WHERE owner_id = l.item_id ORDER BY seq) i), '') "
            "FROM collection_links l JOIN objects o ON o.id = l.owner_id WHERE o.name = ?1 ORDER BY l.seq",
            object);
    }
    // Waits until the stand-in stores exactly these values of that attribute of the objects of that
    // name (false after seconds).
    bool WaitStored(const std::string& object, const std::string& attribute, const std::vector<std::string>& values,
                    int seconds = 30) const {
        return WaitUntil([&] { return StoredValues(object, attribute) == values; }, seconds, 200);
    }
    // The names of the objects that attribute of the objects of that name links.
    std::vector<std::string> StoredNames(const std::string& object, const std::string& attribute) const {
        std::vector<std::string> names;
        for (const std::string& id : StoredValues(object, attribute)) names.push_back(StoredName(id));
        return names;
    }
    // Of each stored object of that name and class, the name of the object that many levels up, sorted.
    std::vector<std::string> StoredAncestors(const std::string& object, const std::string& cls, int levels) const {
        return StoredColumn(
            "WITH RECURSIVE up(id, depth) AS (SELECT o.parent_id, 1 FROM objects o "
            "JOIN classes c ON c.id = o.class_id WHERE o.name = ?1 AND c.name = ?2 "
            "UNION ALL SELECT p.parent_id, depth + 1 FROM objects p JOIN up ON p.id = up.id "
            "WHERE depth < ?3) "
            "SELECT o.name FROM up JOIN objects o ON o.id = up.id WHERE depth = ?3 ORDER BY o.name",
            object, cls, static_cast<int64_t>(levels));
    }
    // The name of the stored object of that id (from a link's value, which may quote it), "" when none.
    std::string StoredName(std::string id) const {
        id.erase(std::remove(id.begin(), id.end(), '"'), id.end());
        standin::SqliteDb db(fServer->DbFile().string(), true);
        standin::Statement q(db, "SELECT name FROM objects WHERE id = ?1 COLLATE NOCASE");
        q.Bind(1, id);
        return q.Step() ? q.Text(0) : std::string();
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
        // What the program logged, and the screen of a failed step, stay for whoever looks into it.
        if (HasFailure()) {
            RunTool(kBin + "/cvp_screen_grab", {"--timeout", "0", ArtefactPath("e2e/failure.png").string()});
            std::ofstream(ArtefactPath("e2e/failure-log.txt")) << LogText();
        }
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
    // Starts the program; the log the steps read becomes its own unless it is a second instance.
    pid_t StartCvP(bool watched = true) {
        if (watched) {
            fLog.clear();
            fOlderLogs = LogFiles();
        }
        int error = 0;
        // Its own log file shows what the user's actions reached inside.
        const pid_t pid = SpawnProcess(kBin + "/CvP", {kBin + "/CvP", "-internallog"}, error);
        EXPECT_GT(pid, 0) << "CvP did not start: " << error;
        if (pid > 0) fPids.push_back(pid);
        return pid;
    }
    std::set<std::filesystem::path> LogFiles() const {
        std::set<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(fHome / "CvP" / "Logs", ec)) files.insert(e.path());
        return files;
    }
    // The log file of the program the steps drive (the first that came after its start); empty
    // before it came.
    std::filesystem::path LogFile() const {
        if (fLog.empty())
            for (const auto& file : LogFiles())
                if (!fOlderLogs.count(file)) fLog = file;
        return fLog;
    }
    // The program's log so far.
    std::string LogText() const {
        std::ifstream in(LogFile());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // How often the log holds the text (for what a step ended with, never to wait).
    int Count(const std::string& text) const {
        const std::string log = LogText();
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
        return n;
    }

    // ---- how a step acts on the main window ---------------------------------------------------
    // Every input to the main window goes through Act, the one place that meets the program's
    // timing. The window loses a press or a key while it is disabled (a tree fill, a work frame
    // that loads, a reload), and a line the program writes for one input may reach the log after
    // the next input was sent. So Act
    //   1. waits until the window is idle: the last "TCvPMainform.EnabledChange" it logged says
    //      "enabled";
    //   2. marks where the log ends (a mark: nothing written before it counts for this input);
    //   3. sends the input;
    //   4. waits for the state the program reports for that input after the mark: a whole log
    //      line that names its node (Logged), a window it shows (Shows) or the screen changed
    //      (ScreenChanges). When the program logs the input refused ("TCvPMainform.InputRefused",
    //      the window was disabled as it came), the input is sent again once the window is idle.
    // Inputs to a dialog go to it once it is shown (WaitWindow): the main window is blocked then.
    struct TLogMark {
        std::filesystem::path File;
        std::size_t Offset = 0;
    };
    TLogMark Mark() const {
        TLogMark mark{LogFile()};
        std::error_code ec;
        mark.Offset = mark.File.empty() ? 0 : static_cast<std::size_t>(std::filesystem::file_size(mark.File, ec));
        return mark;
    }
    // What the log holds after the mark (the whole newest file when the program has started again).
    std::string LogSince(const TLogMark& mark) const {
        const std::string log = LogText();
        if (LogFile() != mark.File) return log;
        return mark.Offset < log.size() ? log.substr(mark.Offset) : std::string();
    }
    // A whole line of the log, as the program writes it after the level (and another thread's id).
    static std::string Line(const std::string& text) { return " " + text + "\r\n"; }
    // Waits until the log holds the text after the mark (false after seconds).
    bool WaitLogText(const TLogMark& mark, const std::string& text, int seconds = 60) const {
        return WaitUntil([&] { return LogSince(mark).find(text) != std::string::npos; }, seconds);
    }
    // The same for a whole line.
    bool WaitLogged(const TLogMark& mark, const std::string& line, int seconds = 60) const {
        return WaitLogText(mark, Line(line), seconds);
    }
    // The line of a node focused in the tree: this and the node's path.
    static inline const std::string kFocused = "TCvPMainform.TreeChangeFocusedNode ";
    // Whether the main window is enabled, as its last report of that says (it is before any).
    bool MainWindowEnabled() const {
        const std::string log = LogText();
        const auto off = log.rfind(Line("TCvPMainform.EnabledChange disabled")),
                   on = log.rfind(Line("TCvPMainform.EnabledChange enabled"));
        return off == std::string::npos || (on != std::string::npos && on > off);
    }
    bool WaitIdle(int seconds = 300) const {
        return WaitUntil([&] { return MainWindowEnabled(); }, seconds);
    }
    // What the program reports for an input: Came looks for it since the input's mark; Before runs
    // before each sending (a screen grab to compare with).
    struct TReport {
        std::string What;
        std::function<bool(const TLogMark&)> Came;
        std::function<void()> Before = {};
    };
    TReport Logged(const std::string& line) const {
        return {"the log line \"" + line + "\"",
                [this, line](const TLogMark& mark) { return LogSince(mark).find(Line(line)) != std::string::npos; }};
    }
    // A window whose name matches the pattern; its id goes to *window.
    TReport Shows(const std::string& name, std::string* window) {
        return {"a window \"" + name + "\"", [this, name, window](const TLogMark&) {
                    *window = FindWindow(name);
                    return !window->empty();
                }};
    }
    // The screen differs from before the input and has settled (the picture kept when named).
    TReport ScreenChanges(const std::string& shot = {}) {
        return {"a change of the screen", [this, shot](const TLogMark&) { return Changed(shot, 1); },
                [this] { Grab(); }};
    }
    // Sends the input to the main window once it is idle and waits up to seconds for the report
    // (see above); the mark it was sent after goes to *sent. A failure says what was waited for.
    ::testing::AssertionResult Act(const std::function<void()>& input, const TReport& report, int seconds = 60,
                                   TLogMark* sent = nullptr) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!WaitIdle()) return ::testing::AssertionFailure() << "the main window stayed disabled";
            if (report.Before) report.Before();
            const TLogMark mark = Mark();
            if (sent) *sent = mark;
            input();
            const auto until = Deadline(seconds);
            bool came = false, refused = false;
            while (!(came = report.Came(mark))) {
                refused = LogSince(mark).find(" TCvPMainform.InputRefused ") != std::string::npos;
                if (refused || std::chrono::steady_clock::now() > until) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (came) return ::testing::AssertionSuccess();
            if (!refused) return ::testing::AssertionFailure() << "no " << report.What << " within " << seconds << " s";
            // refused: what the input did before the window was disabled may still be reported
            if (WaitIdle() && report.Came(mark)) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the input was refused five times; no " << report.What;
    }
    // The project tree's width as it last reported it after the mark (-1 when it did not).
    int TreeWidth(const TLogMark& mark) const {
        const std::string log = LogSince(mark), line = " TProjectTreeFrame.Resize ";
        const auto at = log.rfind(line);
        return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + line.size());
    }
    // The tree reported a width that passes the check.
    TReport TreeWidthIs(std::function<bool(int)> ok, const std::string& what) const {
        return {"a tree " + what, [this, ok](const TLogMark& mark) {
                    const int width = TreeWidth(mark);
                    return width >= 0 && ok(width);
                }};
    }
    // A click at a point of the screen (within the main window).
    std::function<void()> Click(int x, int y, bool twice = false) {
        return [this, x, y, twice] {
            Xdo({"mousemove", "--sync", std::to_string(x + fOriginX), std::to_string(y + fOriginY)});
            Xdo({"click", "--repeat", twice ? "2" : "1", "--delay", "80", "1"});
        };
    }

    // A row of the project tree (0: the project node), at the main window's top-left corner.
    std::function<void()> TreeRow(int row, bool twice = false) {
        return Click(150, kTreeTop + row * kRowHeight, twice);
    }
    // Focuses the row of the tree that shows the node of that path (nothing when it is focused).
    ::testing::AssertionResult FocusTreeRow(int row, const std::string& path) {
        const std::string log = LogText(), line = Line(kFocused + path);
        const auto last = log.rfind(" " + kFocused);
        if (last != std::string::npos && log.compare(last, line.size(), line) == 0)
            return ::testing::AssertionSuccess();
        return Act(TreeRow(row), Logged(kFocused + path));
    }
    // "Добавить" opens the menu of new project elements (its picture kept when named).
    void OpenTheNewElementMenu(const std::string& shot = {}) {
        TLogMark sent;
        ASSERT_TRUE(Act(Click(38, 32), ScreenChanges(shot), 60, &sent)) << "the new-element menu did not open";
        ASSERT_TRUE(WaitLogged(sent, "TCvPMainform.btnTreeAddClick Проект ВЭ ИР-50 (демонстрационный)"))
            << "the new-element menu did not open";
    }
    // Opens the row of the tree that shows the node of that path: focused first (its work frame
    // may disable the window a moment), then double-clicked; waits for the fill's own start (the
    // fill's name and the node's path) and end ("TProjectTreeFrame.FillEnd" and the path).
    void OpenTreeRow(int row, const std::string& path, const std::string& fill) {
        ASSERT_TRUE(FocusTreeRow(row, path)) << path << " not focused";
        TLogMark sent;
        ASSERT_TRUE(Act(TreeRow(row, true), Logged(fill + " " + path), 60, &sent)) << path << " did not open";
        ASSERT_TRUE(WaitLogged(sent, "TProjectTreeFrame.FillEnd " + path, 300)) << fill << " did not end";
    }
    static constexpr int kTreeTop = 123;   // the first row's middle
    static constexpr int kRowHeight = 20;  // the tree's rows hold its 16-pixel pictures

    void Type(const std::string& text) { Xdo({"type", "--delay", "20", text}); }
    // Clicks at a point of a window given as fractions of its width and height (there is no window
    // manager under Xvfb to give a window the keyboard).
    void ClickIn(const std::string& window, double fx, double fy) {
        const TGeometry g = Geometry(window);
        const int x = g.X + static_cast<int>(g.Width * fx);
        const int y = g.Y + static_cast<int>(g.Height * fy);
        Xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        Xdo({"click", "1"});
    }
    void Key(const std::string& key) { Xdo({"key", key}); }
    // Where a window is on the screen and how large.
    struct TGeometry {
        int X = 0, Y = 0, Width = 0, Height = 0;
    };
    TGeometry Geometry(const std::string& window) {
        const std::string geometry = Xdo({"getwindowgeometry", "--shell", window});
        auto value = [&](const char* key) {
            const auto at = geometry.find(std::string("\n") + key + "=");
            return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + std::strlen(key) + 2);
        };
        return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
    }
    // The ways a user leaves a dialog without going on.
    enum class TWayOut { Escape, CloseBox, Cancel };
    static std::string WayName(TWayOut way) {
        return way == TWayOut::Escape ? "escape" : way == TWayOut::CloseBox ? "close-box" : "cancel";
    }
    static constexpr TWayOut kWaysOut[] = {TWayOut::Escape, TWayOut::CloseBox, TWayOut::Cancel};
    // Leaves the shown dialog (named by the pattern) that way, "Отмена" being at those fractions of
    // it, and waits until it is gone.
    ::testing::AssertionResult Leave(const std::string& window, const std::string& name, TWayOut way, double fx,
                                     double fy) {
        if (way == TWayOut::Escape) {
            if (auto focused = Focus(window); !focused) return focused;
            Key("Escape");
        } else if (way == TWayOut::CloseBox) {
            int code = -1;
            RunTool(kBin + "/cvp_close_window", {window}, &code);
            if (code != 0) return ::testing::AssertionFailure() << "no close request sent to " << name;
        } else {
            ClickIn(window, fx, fy);
        }
        if (!WaitWindowGone(name)) return ::testing::AssertionFailure() << name << " stayed after " << WayName(way);
        return ::testing::AssertionSuccess();
    }

    // The screen as it is now: what the next Changed compares with.
    void Grab() {
        int code = -1;
        RunTool(kBin + "/cvp_screen_grab", {"--timeout", "0", (fHome / "before.png").string()}, &code, 60000);
        ASSERT_TRUE(code == 0 || code == 3) << "no screen grabbed";
    }
    // Waits until the screen differs from the last Grab and has settled; the picture becomes the
    // artefact when a name is given. False when nothing changed within seconds.
    bool Changed(const std::string& name = {}, int seconds = 30) {
        const std::filesystem::path out = name.empty() ? fHome / "step.png" : ArtefactPath("e2e/" + name);
        int code = -1;
        RunTool(kBin + "/cvp_screen_grab",
                {"--after", (fHome / "before.png").string(), "--timeout", std::to_string(seconds * kBuildSlowness),
                 out.string()},
                &code, (seconds * kBuildSlowness + 60) * 1000);
        return code == 0;
    }
    // Clicks at a point of a dialog (or of a drop-down) once it is shown, and waits for what it shows.
    bool ClickAndWait(int x, int y, const std::string& name = {}, int seconds = 30) {
        Grab();
        Xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        Xdo({"click", "1"});
        return Changed(name, seconds);
    }
    // Waits until no visible window's name contains the text (false after seconds).
    bool WaitWindowGone(const std::string& name, int seconds = 60) {
        return WaitUntil([&] { return Xdo({"search", "--onlyvisible", "--name", name}).empty(); }, seconds, 200);
    }
    // Gives a shown window the keyboard (there is no window manager to do it) and waits until the X
    // server reports the focus on it: keys sent before go to the window that had it, which a modal
    // dialog blocks, and are lost.
    ::testing::AssertionResult Focus(const std::string& window, int seconds = 30) {
        const auto until = Deadline(seconds);
        for (;;) {
            Xdo({"windowfocus", "--sync", window});
            if (Xdo({"getwindowfocus"}) == window) return ::testing::AssertionSuccess();
            if (std::chrono::steady_clock::now() > until)
                return ::testing::AssertionFailure() << "window " << window << " did not take the keyboard";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Types a file's whole path into the shown file dialog and accepts it.
    void ChooseFile(const std::string& dialog, const std::filesystem::path& file) {
        ASSERT_TRUE(Focus(dialog)) << "the file dialog";
        Key("ctrl+a");
        Type(file.string());
        Key("Return");
    }
    // The project page lists the demo project; choosing it loads the project into the tree.
    void ChooseTheDemoProject(const std::string& choiceShot, const std::string& loadedShot) {
        const std::string page = WaitWindow("Выбор проекта");
        ASSERT_FALSE(page.empty()) << "the project page did not come";
        Shot(choiceShot);
        ASSERT_TRUE(Focus(page)) << "the project page";
        Key("Return");
        const std::string loaded = WaitWindow("Проект ВЭ ИР-50", 120);
        ASSERT_FALSE(loaded.empty()) << "the demo project did not load (no main window caption with its name)";
        Shot(loadedShot);
    }
    // The shown table "Трубопроводы" exported with its "MS Excel" into the artefact; its top-level rows.
    // With a workbook of the user's (over), its name is typed first without the extension: the dialog
    // asks whether to replace it, the user answers No (the box's default) and the workbook stays.
    void ExportThePipelines(const std::string& shot, const std::string& artefact,
                            std::vector<std::vector<std::string>>& rows, const std::string& over = {}) {
        std::string dialog;
        ASSERT_TRUE(Act(Click(395, 146), Shows("Сохранить в Excel", &dialog))) << "no file dialog for the table";
        Shot(shot);
        if (!over.empty()) {
            const std::filesystem::path mine = ArtefactPath(over);
            WriteFileText(mine, "the user's workbook");
            std::filesystem::path typed = mine;
            typed.replace_extension();
            ASSERT_NO_FATAL_FAILURE(ChooseFile(dialog, typed));
            const auto windows = [] {
                std::istringstream ids(Xdo({"search", "--onlyvisible", "--name", "Сохранить в Excel"}));
                std::vector<std::string> out;
                for (std::string id; std::getline(ids, id);)
                    if (!id.empty()) out.push_back(id);
                return out;
            };
            const auto until = Deadline(60);
            while (windows().size() < 2 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const std::vector<std::string> shown = windows();
            ASSERT_EQ(shown.size(), 2u) << "no question about replacing " << mine
                                        << "; windows shown:" << VisibleWindowNames();
            const std::string question = shown[0] == dialog ? shown[1] : shown[0];
            Shot(shot.substr(0, shot.rfind('.')) + "-replace-question.png");
            ASSERT_TRUE(Focus(question)) << "the question";
            Key("Return");
            while (windows().size() > 1 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ASSERT_EQ(windows().size(), 1u) << "the question stayed";
            EXPECT_EQ(ReadFileText(mine), "the user's workbook");
        }
        const std::filesystem::path table = ArtefactPath(artefact);
        std::filesystem::remove(table);
        ASSERT_NO_FATAL_FAILURE(ChooseFile(dialog, table));
        ASSERT_TRUE(WaitFile(table, 60)) << "the table was not written; windows shown:" << VisibleWindowNames();
        rows = WorkbookRows(table);
        ASSERT_FALSE(rows.empty()) << "no heading in " << table;
    }
    // The place of the heading's caption among the rows' cells, -1 when none.
    static int Column(const std::vector<std::vector<std::string>>& rows, const std::string& caption) {
        const auto at = std::find(rows[0].begin(), rows[0].end(), caption);
        return at == rows[0].end() ? -1 : static_cast<int>(at - rows[0].begin());
    }
    // The value of the column in the row whose "Наименование" is the name ("" when none).
    static std::string Cell(const std::vector<std::vector<std::string>>& rows, const std::string& name,
                            const std::string& caption) {
        const int n = Column(rows, "Наименование"), c = Column(rows, caption);
        for (const auto& row : rows)
            if (n >= 0 && c >= 0 && static_cast<int>(row.size()) > std::max(n, c) && row[n] == name) return row[c];
        return {};
    }
    // The login page filled with the stand-in's demo user, then the demo project chosen. Each field is
    // typed over (a later start fills the address and the user from its history).
    void LogInToTheDemoProject(const std::string& shotPrefix) {
        const std::string login = WaitWindow("Вход в модуль");
        ASSERT_FALSE(login.empty()) << "no login dialog";
        ASSERT_TRUE(Focus(login)) << "the login page";
        for (const std::string& field : {fServer->BaseUrl(), fServer->User(), fServer->Password()}) {
            if (field != fServer->BaseUrl()) Key("Tab");
            Key("ctrl+a");
            Type(field);
        }
        Key("Return");
        ChooseTheDemoProject(shotPrefix + "-project-choice.png", shotPrefix + "-project-loaded.png");
    }
    // The demo's first pipeline, and the comment the user types into its row (Latin: xdotool types
    // Cyrillic by remapping keys on the fly, which drops and doubles letters under Xvfb).
    static constexpr const char* kPipe = "Трубопровод ТК-01 Ду100";
    static constexpr const char* kComment = "Cut at the welds W-12";
    static constexpr const char* kFloor = "Проект ВЭ ИР-50 (демонстрационный)\\Здание 101 (реакторное)\\Отметка 0.000";
    static constexpr const char* kRoom =
        "Проект ВЭ ИР-50 (демонстрационный)\\Здание 101 (реакторное)\\Отметка 0.000\\001 Насосная первого контура";
    // The floor "Отметка 0.000" of building 101 (row 13) opened, then its first room (row 14).
    void OpenTheFirstRoom() {
        ASSERT_NO_FATAL_FAILURE(OpenTreeRow(13, kFloor, "TProjectTreeFrame.TreeFill_FloorMark"));
        ASSERT_NO_FATAL_FAILURE(OpenTreeRow(14, kRoom, "TProjectTreeFrame.TreeFill_Room"));
    }
    // The first room's "Разделы технологического паспорта" (row 15) opened, then its waste-stream
    // section (row 16).
    static inline const std::string kSections = std::string(kRoom) + "\\Разделы технологического паспорта";
    static inline const std::string kSection = kSections + "\\Обращение с отходами (потоки РАО)";
    void OpenTheWasteStreamSection() {
        ASSERT_NO_FATAL_FAILURE(OpenTreeRow(15, kSections, "TProjectTreeFrame.TreeFill_SectionsTK"));
        ASSERT_NO_FATAL_FAILURE(OpenTreeRow(16, kSection, "TProjectTreeFrame.TreeFill_SectionsTKDemountElem"));
    }
    // The section's TK variant of that name (at that row) focused: its work frame, chapter 3, gets
    // the room's model from the model store and shows it.
    void OpenTheVariant(int row, const std::string& name) {
        TLogMark focused;
        ASSERT_TRUE(Act(TreeRow(row), Logged(kFocused + kSection + "\\" + name), 60, &focused))
            << name << " is not in the room's section";
        ASSERT_TRUE(WaitLogText(focused, "TCvPGUIWorkFrameChapter3.OpenQuorvelFile", 120))
            << "the room's model did not arrive";
        ASSERT_TRUE(WaitLogText(focused, "Publish = ", 120)) << "the room's model was not shown";
    }
    // "Выгрузка тех. паспорта" of the open variant: the file named in Qt's save dialog (its caption
    // Qt's "Save As" translated), then the program's notice that the report is written, whose "OK"
    // closes it (a notice, or the journal of what the report lacks); the screenshots kept when named.
    void WriteTheReport(const std::filesystem::path& report, const std::string& dialogShot,
                        const std::string& writtenShot) {
        std::string dialog;
        ASSERT_TRUE(Act(Click(1309, 81), Shows("Сохранить как", &dialog))) << "no file dialog for the report";
        if (!dialogShot.empty()) Shot(dialogShot);
        std::filesystem::remove(report);
        ASSERT_NO_FATAL_FAILURE(ChooseFile(dialog, report));
        const std::string written = WaitWindow("Выгрузка завершена", 180);
        ASSERT_FALSE(written.empty()) << "the report did not end with its notice; windows shown:"
                                      << VisibleWindowNames();
        if (!writtenShot.empty()) Shot(writtenShot);
        ClickIn(written, 0.5, 0.95);  // "OK"
        ASSERT_TRUE(WaitWindowGone("Выгрузка завершена"));
        ASSERT_TRUE(WaitFile(report, 60)) << "no report file";
    }
    // Where the main window's inside begins on the screen: (0, 0) without a window manager.
    int fOriginX = 0, fOriginY = 0;
    TempDir fHome;
    mutable std::filesystem::path fLog;
    std::set<std::filesystem::path> fOlderLogs;
    std::unique_ptr<OstrandStandin> fServer;
    std::vector<pid_t> fPids;
    pid_t fXvfb = -1;
};

TEST_F(UserPathTest, LogInOpenTheDemoProjectWorkOnARoomAndRefuseASecondStart) {
    const pid_t first = StartCvP();
    ASSERT_GT(first, 0);

    // 1. The main window comes up with the login dialog over it.
    const std::string login = WaitWindow("Вход в модуль");
    ASSERT_FALSE(login.empty()) << "no login dialog";
    EXPECT_FALSE(WaitWindow("Corvane. Тальвир").empty()) << "no main window";
    Shot("01-login-dialog.png");

    // 2. A wrong password is refused with the connection error's message (its text shown whole,
    //    with no glyph for a control character); then the stand-in's demo user logs in.
    ASSERT_TRUE(Focus(login)) << "the login page";
    Type(fServer->BaseUrl());
    Key("Tab");
    Type(fServer->User());
    Key("Tab");
    Type("wrong-password");
    Key("Return");
    const std::string refused = WaitWindow("^Ошибка$");
    ASSERT_FALSE(refused.empty()) << "no message for the wrong password";
    Shot("02-login-refused.png");
    ClickIn(refused, 0.5, 0.86);  // "OK"
    ASSERT_TRUE(WaitWindowGone("^Ошибка$")) << "the message stayed";
    ASSERT_FALSE(WaitWindow("Вход в модуль").empty()) << "not back at the login page";
    ClickIn(login, 0.5, 0.632);  // the password
    ASSERT_TRUE(Focus(login)) << "the login page";
    Key("ctrl+a");
    Type(fServer->Password());
    Shot("02a-login-typed.png");
    Key("Return");

    // 3. The project page lists the demo project; choosing it loads the project into the tree.
    ASSERT_NO_FATAL_FAILURE(ChooseTheDemoProject("03-project-choice.png", "04-project-loaded.png"));

    // 4. In the tree: the floor "Отметка 0.000" of building 101 (row 13) opens and lists its rooms;
    //    its first room (row 14) opens its sections of the technological passport.
    ASSERT_NO_FATAL_FAILURE(OpenTheFirstRoom());
    Shot("05-room-opened.png");
    const std::string floor = kFloor;

    // 4a. "Добавить" opens the menu of new project elements.
    ASSERT_NO_FATAL_FAILURE(OpenTheNewElementMenu("05a-new-element-menu.png"));
    // 4b. Its "Вариант раздела тех. паспорта" makes a TK variant of the room: a name, the room, the
    //     section and the base decision chosen in their drop-downs, "OK"; the variant shows up in
    //     the room's section and can be focused.
    ASSERT_TRUE(ClickAndWait(427, 144, "05b-tk-variant-dialog.png")) << "no TK variant dialog";  // the third button
    Type("Variant e2e");  // the name has the focus
    ASSERT_TRUE(ClickAndWait(342, 191, "05c-building-tree.png")) << "the rooms did not drop down";
    ASSERT_TRUE(ClickAndWait(249, 329)) << "the room was not chosen";  // "001 Насосная первого контура"
    ASSERT_TRUE(ClickAndWait(342, 235, "05d-section-tree.png")) << "the sections did not drop down";
    ASSERT_TRUE(ClickAndWait(198, 255)) << "the section was not chosen";  // "Обращение с отходами (потоки РАО)"
    ASSERT_TRUE(ClickAndWait(342, 280)) << "the base decisions did not drop down";
    // The tick of the base variant, then the dialog's caption, which closes the drop-down.
    for (const char* at : {"98 300", "207 59"}) {
        const std::string p = at;
        Xdo({"mousemove", "--sync", p.substr(0, p.find(' ')), p.substr(p.find(' ') + 1)});
        Xdo({"click", "1"});
    }
    Shot("05e-tk-variant-filled.png");
    EXPECT_TRUE(ClickAndWait(130, 333)) << "the dialog did not close";  // "OK"
    ASSERT_NO_FATAL_FAILURE(OpenTheWasteStreamSection());
    const std::string section = kSection;
    const std::string variant = section + "\\Variant e2e";

    // 4c. The variant's work frame is chapter 3: its tables and the room's model in 3D, which the
    //     model store exports and the planner's workspace opens.
    ASSERT_NO_FATAL_FAILURE(OpenTheVariant(18, "Variant e2e"));
    Shot("05f-room-in-3d.png");

    // 4d. Each window of the flow fill (the question, the options, the systems left in place, the
    //     last left the moment it opens) left by Escape, its close box or "Отмена": the window goes,
    //     no fill runs, the program lives on and "Автонаполнение" asks again.
    struct TFlowFillWindow {
        const char* Name;
        double CancelX, CancelY;  // "Отмена"
    };
    const TFlowFillWindow flowFill[] = {{"Автонаполнение \\(варианта раздела\\)", 0.633, 0.887},
                                        {"Выберите варианты", 0.609, 0.915},
                                        {"Определите недемонтируемые элементы", 0.858, 0.946}};
    for (int at = 0; at < 3; ++at)
        for (const TWayOut way : kWaysOut) {
            const std::string step = std::to_string(at + 1) + "-" + WayName(way);
            std::string window;
            ASSERT_TRUE(Act(Click(495, 81), Shows(flowFill[0].Name, &window)))
                << "no question before the fill " << step;
            if (at >= 1) {
                ClickIn(window, 0.367, 0.887);  // "OK"
                window = WaitWindow(flowFill[1].Name);
                ASSERT_FALSE(window.empty()) << "no options of the flow fill " << step;
            }
            if (at >= 2) {
                ClickIn(window, 0.39, 0.915);  // "Продолжить"
                window = WaitWindow(flowFill[2].Name);
                ASSERT_FALSE(window.empty()) << "no choice of the systems left in place " << step;
            }
            if (way == TWayOut::Cancel) Shot("05g-flow-fill-" + step + ".png");
            ASSERT_TRUE(Leave(window, flowFill[at].Name, way, flowFill[at].CancelX, flowFill[at].CancelY)) << step;
            ASSERT_TRUE(WaitIdle()) << "the main window stayed disabled after " << step;
            ASSERT_LT(WaitChild(first, 0), 0) << "the program ended after " << step;
        }
    Shot("05h-flow-fill-left.png");
    EXPECT_EQ(Count("TFlowFill.InternalExecute"), 0) << "a fill ran that the user left";

    // 5. Flow fill: "Автонаполнение", confirmed, the recommended classification, no system left in
    //    place; the journal of the fill comes, and the tables list the room's elements.
    // (The frame keeps the main window disabled until its model and tables are loaded.)
    std::string confirm;
    ASSERT_TRUE(Act(Click(495, 81), Shows("Автонаполнение \\(варианта раздела\\)", &confirm)))
        << "no question before the flow fill";
    Grab();
    ClickIn(confirm, 0.367, 0.887);  // "OK"
    const std::string options = WaitWindow("Выберите варианты");
    ASSERT_FALSE(options.empty()) << "no options of the flow fill";
    ASSERT_TRUE(Changed("06-flow-fill-options.png"));
    Grab();
    ClickIn(options, 0.39, 0.915);  // "Продолжить"
    const std::string unmount = WaitWindow("Определите недемонтируемые элементы");
    ASSERT_FALSE(unmount.empty()) << "no choice of the systems left in place";
    ASSERT_TRUE(Changed("06a-flow-fill-systems.png"));
    const TLogMark filled = Mark();
    ClickIn(unmount, 0.593, 0.946);  // "Продолжить"
    const std::string journal = WaitWindow("Завершение расчета", 180);
    ASSERT_FALSE(journal.empty()) << "the flow fill did not end with its journal";
    ASSERT_TRUE(WaitLogText(filled, "TFlowFill.InternalExecute")) << "the flow fill did not run";
    EXPECT_TRUE(WaitLogText(filled, "TFlowFill.AddRow Для объекта Трубопровод ТК-01 Ду100"))
        << "the room's pipeline not walked";
    Shot("06b-flow-fill-journal.png");
    Grab();
    ClickIn(journal, 0.5, 0.95);  // "OK"
    ASSERT_TRUE(WaitWindowGone("Завершение расчета"));
    ASSERT_TRUE(WaitWindowGone("Распределение по потокам")) << "the progress window stayed";
    EXPECT_TRUE(Changed("06c-tables-filled.png", 60)) << "the tables were not shown again";

    // 6. The element table the user sees first, "Трубопроводы", exported with "MS Excel" (the
    //    grid's rows as shown): the room's two pipelines with their lengths summed in metres and
    //    their masses, as the demo has them.
    std::vector<std::vector<std::string>> rows;
    ASSERT_NO_FATAL_FAILURE(ExportThePipelines("07-table-export.png", "e2e/table/pipelines.xlsx", rows,
                                               "e2e/table/the-users-workbook.xlsx"));
    ASSERT_EQ(rows.size(), 3u) << "a heading and two rows";
    auto column = [&](const char* caption) { return Column(rows, caption); };
    const int name = column("Наименование"), length = column("Длина суммарная, м"),
              mass = column("Масса суммарная, кг"), flow = column("Поток отходов");
    ASSERT_GE(name, 0) << testing::PrintToString(rows[0]);
    ASSERT_GE(flow, 0) << testing::PrintToString(rows[0]);
    ASSERT_GE(length, 0) << testing::PrintToString(rows[0]);
    ASSERT_GE(mass, 0) << testing::PrintToString(rows[0]);
    // The demo's pipelines: 12 400 mm and 186 kg, 8 300 mm and 97.5 kg.
    std::map<std::string, std::pair<double, double>> shown;
    double totalLength = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (static_cast<int>(row.size()) <= std::max({name, length, mass, flow})) continue;
        // the new variant took the base solution's flows, and the fill put both pipelines in one
        EXPECT_EQ(row[flow], "Металл НАО") << row[name];
        shown[row[name]] = {std::atof(row[length].c_str()), std::atof(row[mass].c_str())};
        totalLength += std::atof(row[length].c_str());
    }
    ASSERT_EQ(shown.count("Трубопровод ТК-01 Ду100"), 1u) << testing::PrintToString(rows);
    ASSERT_EQ(shown.count("Трубопровод ТК-02 Ду80"), 1u) << testing::PrintToString(rows);
    EXPECT_DOUBLE_EQ(shown["Трубопровод ТК-01 Ду100"].first, 12.4);
    EXPECT_DOUBLE_EQ(shown["Трубопровод ТК-01 Ду100"].second, 186.0);
    EXPECT_DOUBLE_EQ(shown["Трубопровод ТК-02 Ду80"].first, 8.3);
    EXPECT_DOUBLE_EQ(shown["Трубопровод ТК-02 Ду80"].second, 97.5);
    EXPECT_NEAR(totalLength, 20.7, 1e-9);

    // 6a. An element of the table (a row folded under its group row, unfolded with the right arrow,
    //     focused, then double-clicked) opens its "Характеристики"; "Перейти по ссылке" opens its page
    //     in the information system, so the window shows that element; "Закрыть" closes it.
    // The rows below the header, as high as its captions wrapped over two lines ("Длина суммарная, м").
    constexpr int kGroupRowY = 219, kElementRowY = 243;
    const auto unfold = [this] {
        Click(631, kGroupRowY)();  // the first group row's name
        Key("Right");
    };
    ASSERT_TRUE(Act(unfold, ScreenChanges())) << "the group row did not unfold";
    ASSERT_TRUE(Act(Click(631, kElementRowY), ScreenChanges()))
        << "the element's row was not focused";  // its first element
    std::string characteristics;
    ASSERT_TRUE(Act(Click(631, kElementRowY, true), Shows("^Характеристики$", &characteristics)))
        << "no \"Характеристики\" for a double-clicked element";
    Shot("06d-characteristics.png");
    ClickIn(characteristics, 0.176, 0.369);  // "Перейти по ссылке"
    ASSERT_TRUE(WaitLine(OpenedUrls(), 30)) << "no page opened for the element";
    std::string url;
    std::getline(std::ifstream(OpenedUrls()), url);
    const std::string page = fServer->BaseUrl() + "/objects?id=";
    ASSERT_EQ(url.rfind(page, 0), 0u) << url;
    EXPECT_EQ(StoredName(url.substr(page.size())), "Трубопровод ТК-01 Ду100") << url;
    ClickIn(characteristics, 0.5, 0.927);  // "Закрыть"
    ASSERT_TRUE(WaitWindowGone("^Характеристики$")) << "\"Закрыть\" left the window open";

    // 6b. That element's "Комментарии" cell (clicked, F2) takes a comment typed over the demo's;
    //     the comment is stored on the element's object at the server.
    //     (The stand-in keeps a value as its JSON text.)
    const std::string stored = "\"" + std::string(kComment) + "\"";
    EXPECT_EQ(StoredValues(kPipe, "Комментарии"), std::vector<std::string>{"\"Резать после дезактивации\""})
        << "the demo's comment";
    // A click on the selected row may open the editor itself, so F2 may change nothing. The typing
    // waits for the editor (it would lose the first letters).
    ASSERT_TRUE(Act(Click(1296, kElementRowY), ScreenChanges())) << "the element's row was not selected";
    ASSERT_TRUE(WaitIdle());
    Grab();
    Key("F2");
    Changed({}, 10);
    Key("ctrl+a");
    Type(kComment);
    Shot("06e-comment-typed.png");
    Key("Return");
    EXPECT_TRUE(WaitStored(kPipe, "Комментарии", {stored}))
        << "the typed comment was not stored: " << testing::PrintToString(StoredValues(kPipe, "Комментарии"));
    Shot("06f-comment-stored.png");

    // 6c. The row's "Поток отходов" cell opens its choice on the row's own flow; Escape and Enter
    //     leave it without a choice, and the server keeps what it had.
    const std::vector<std::string> pipeStored = StoredState(kPipe);
    ASSERT_FALSE(pipeStored.empty()) << "the pipeline is not stored";
    const std::string ownFlow = "TTableElementsFrame.WasteFlowEditor Металл НАО";
    for (const char* leave : {"Escape", "Return"}) {
        // a click on the cell of the selected row opens the choice, or else F2 does
        if (!Act(Click(1152, kElementRowY), Logged(ownFlow), 5)) {
            ASSERT_TRUE(Act([this] { Key("F2"); }, Logged(ownFlow))) << "the choice did not open on the row's flow";
        }
        Shot(std::string("06g-flow-choice-") + leave + ".png");
        Key(leave);
        Key(leave);  // the drop-down, then the cell's editor
    }
    Shot("06h-flow-left.png");

    // 6d. "Применение в вариантах Тех.паспорта" shows "Настройка применения в тех. карте" at a size
    //     one can read; its close box and "Отмена" close it, the button's work ends, and the frame
    //     goes on. The flow left above is still the stored one.
    for (const TWayOut way : {TWayOut::CloseBox, TWayOut::Cancel, TWayOut::Escape}) {
        std::string apply;
        TLogMark pressed;
        ASSERT_TRUE(Act(Click(698, 81), Shows("Настройка применения в тех. карте", &apply), 60, &pressed))
            << "no window of the use in technological maps";
        const TGeometry g = Geometry(apply);
        EXPECT_GE(g.Width, 400) << "a window too narrow to read";
        EXPECT_GE(g.Height, 300) << "a window too low to read";
        if (way == TWayOut::CloseBox) Shot("06i-apply-in-tk.png");
        ASSERT_TRUE(Leave(apply, "Настройка применения в тех. карте", way, 0.676, 0.953));
        EXPECT_TRUE(WaitLogText(pressed, "TCvPMainform.bbtnApplyInTKClick Method leaved"))
            << "the button's work did not end after " << WayName(way);
    }
    EXPECT_EQ(StoredState(kPipe), pipeStored) << "leaving the flow's choice changed what the server stores";

    // 7. "Выгрузка тех. паспорта" writes the Word report of the variant; LibreOffice opens it and
    //    its text holds the room's properties and the rows of its tables.
    const std::filesystem::path report = ArtefactPath("e2e/report/tech-passport.docx");
    ASSERT_NO_FATAL_FAILURE(WriteTheReport(report, "08-report-file.png", "08a-report-written.png"));
    const std::filesystem::path pdf = ConvertToPdf(report, ArtefactPath("e2e/report"));
    const std::string text = PdfText(pdf);
    for (const char* expected :
         {"Номер помещения: 001", "Насосная первого контура", "Отметка: Отметка 0.000", "Площадь, м²: 64.5",
          "Трубопроводы", "Трубопровод ТК-01 Ду100", "Трубопровод ТК-02 Ду80", "Задвижка ТК-01-З1 Ду100",
          "Кабель силовой КС-11", "Насос ГЦН-1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_GE(RenderPages(pdf, ArtefactPath("e2e/report/page"), 1, 2).size(), 1u) << "no page rendered";
    // The pipeline's row of its table carries the typed comment in place of the demo's (a cell a line).
    std::string cells = "\n" + OfficeText(report, ArtefactPath("e2e/report")) + "\n";
    cells.erase(std::remove(cells.begin(), cells.end(), '\r'), cells.end());
    EXPECT_NE(cells.find("\n" + std::string(kComment) + "\n"), std::string::npos) << cells;
    EXPECT_EQ(cells.find("Резать после дезактивации"), std::string::npos) << cells;

    // 7a. The chapter's status: the selector "Не готов" drops down "Готов"; the choice is stored on the
    //     variant's object (its "Раздел готов" linked to the handbook's "Да") and said in "Смена
    //     статуса"; back to "Не готов" the same way.
    EXPECT_EQ(StoredNames("Variant e2e", "Раздел готов"), std::vector<std::string>{"Нет"}) << "a new variant";
    for (const auto& [to, stored] :
         std::vector<std::pair<std::string, std::string>>{{"Готов", "Да"}, {"Не готов", "Нет"}}) {
        ASSERT_TRUE(Act(Click(388, 81), ScreenChanges())) << "the status selector did not drop down";
        Xdo({"mousemove", "--sync", "392", "118"});  // the one other status it offers
        Xdo({"click", "1"});
        const std::string said = WaitWindow("Смена статуса");
        ASSERT_FALSE(said.empty()) << "no message for the status " << to;
        Shot(std::string("08b-status-") + (stored == "Да" ? "ready" : "not-ready") + ".png");
        ClickIn(said, 0.5, 0.86);  // "OK"
        ASSERT_TRUE(WaitWindowGone("Смена статуса"));
        EXPECT_EQ(StoredNames("Variant e2e", "Раздел готов"), std::vector<std::string>{stored}) << to;
    }

    // 8. The full check of the project ("Обновить проект", "Полное обновление") ends with its notice.
    TLogMark check;
    ASSERT_TRUE(Act(Click(67, 61), ScreenChanges(), 60, &check)) << "no drop-down of the check";  // "Обновить проект"
    Key("Down");
    Key("Down");
    Key("Return");
    const std::string checked = WaitWindow("Уведомление", 180);
    ASSERT_FALSE(checked.empty()) << "the full check showed no notice";
    Shot("09-project-checked.png");
    ClickIn(checked, 0.5, 0.86);  // "OK"
    ASSERT_TRUE(WaitLogged(check, "TProjectTreeFrame.TreeFill_Root ")) << "the tree was not reloaded after the check";

    // 8a. The tree comes back at the user's place: the variant the user had open is focused again
    //     by the program, its frame shows its tables and the room in 3D again from the new model,
    //     and the program runs on.
    ASSERT_TRUE(WaitLogged(check, kFocused + section)) << "the user's place was not found again";
    ASSERT_TRUE(WaitLogged(check, kFocused + variant)) << "the variant the user had open did not come back";
    ASSERT_TRUE(WaitLogText(check, "TCvPGUIWorkFrameChapter3.OpenQuorvelFile", 120))
        << "the room's model did not come again";
    Shot("09a-variant-again.png");
    ASSERT_LT(WaitChild(first, 0), 0) << "the program ended when the variant was clicked after the update";

    // 8a'. An element of the variant focused again (its row unfolded, double-clicked: "Характеристики"
    //      and the element focused in 3D, the window left with Escape); "☰ → Отключиться от ЦИМ";
    //      logged in to the same project again, the same variant clicked: its model is shown again
    //      and the program runs on.
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Act(unfold, ScreenChanges())) << "the group row did not unfold again";
    ASSERT_TRUE(Act(Click(631, kElementRowY), ScreenChanges())) << "the element's row was not focused again";
    std::string again;
    ASSERT_TRUE(Act(Click(631, kElementRowY, true), Shows("^Характеристики$", &again)))
        << "no \"Характеристики\" for the element after the update";
    ASSERT_TRUE(Leave(again, "^Характеристики$", TWayOut::Escape, 0.5, 0.927));
    ASSERT_TRUE(Act(Click(1325, 887), ScreenChanges("09a1-system-menu.png"))) << "no menu of \"☰\"";
    const TLogMark disconnected = Mark();
    for (const char* key : {"Down", "Down", "Down", "Return"}) Key(key);  // "Отключиться от ЦИМ"
    ASSERT_NO_FATAL_FAILURE(LogInToTheDemoProject("09a2"));
    ASSERT_TRUE(WaitLogged(disconnected, kFocused + section)) << "the login did not come back to the variant's section";
    TLogMark reopened;
    ASSERT_TRUE(Act(TreeRow(17), Logged(kFocused + variant), 60, &reopened))
        << "the variant not listed after the login";
    ASSERT_TRUE(WaitLogText(reopened, "Publish = ", 120)) << "the room's model was not shown after the login";
    Shot("09a3-variant-after-login.png");
    ASSERT_LT(WaitChild(first, 0), 0) << "the program ended when the variant was clicked after a new login";

    // 8b. The main window made 640 × 480 squeezes the project tree; made as large as it was again,
    //     the tree comes back to its width.
    const std::string large = WaitWindow("Corvane. Тальвир");
    ASSERT_FALSE(large.empty()) << "no main window";
    const TGeometry size = Geometry(large);
    const int treeWidth = TreeWidth({});
    ASSERT_GT(treeWidth, 200) << "the tree's width was not reported";
    ASSERT_TRUE(Act(
        [&] {
            Xdo({"windowsize", large, "640", "480"});
        },
        TreeWidthIs([treeWidth](int w) { return w < treeWidth; }, "narrower")))
        << "the small window did not squeeze the tree";
    Shot("09b-window-small.png");
    ASSERT_TRUE(Act(
        [&] {
            Xdo({"windowsize", large, std::to_string(size.Width), std::to_string(size.Height)});
        },
        TreeWidthIs([treeWidth](int w) { return w == treeWidth; }, "as wide as before")))
        << "the tree did not come back to " << treeWidth << " px, it is " << TreeWidth({});
    Shot("09c-window-large-again.png");

    // 8c. In a window 1150 px wide "Выгрузка тех. паспорта" no longer fits on the variant's bar: "»"
    //     at the bar's right end opens the menu of what is hidden ("Другие команды"), whose last item
    //     asks for the report's file; the dialog left with Escape.
    ASSERT_TRUE(Act(
        [&] {
            Xdo({"windowsize", large, "1150", std::to_string(size.Height)});
        },
        ScreenChanges()))
        << "the window did not become narrower";
    Shot("09d-window-narrow.png");
    const TGeometry narrow = Geometry(large);
    ASSERT_EQ(narrow.Width, 1150);
    std::string overflow;
    ASSERT_TRUE(Act(Click(narrow.X + narrow.Width - 7, 81), Shows("Другие команды", &overflow)))
        << "\"»\" opened no menu";
    Shot("09e-overflow-menu.png");
    const TGeometry menu = Geometry(overflow);
    std::string reportDialog;
    ASSERT_TRUE(Act(Click(menu.X + menu.Width / 2, menu.Y + menu.Height - 14), Shows("Сохранить как", &reportDialog)))
        << "the menu's \"Выгрузка тех. паспорта\" asked for no file";
    ASSERT_TRUE(Leave(reportDialog, "Сохранить как", TWayOut::Escape, 0, 0));
    ASSERT_TRUE(Act(
        [&] {
            Xdo({"windowsize", large, std::to_string(size.Width), std::to_string(size.Height)});
        },
        ScreenChanges()))
        << "the window did not get its width back";

    // 9. A second start while this one runs says so and ends.
    const pid_t second = StartCvP(false);
    ASSERT_GT(second, 0);
    const std::string notice = WaitWindow("Уведомление");
    ASSERT_FALSE(notice.empty()) << "the second start showed no notice";
    Shot("10-second-start.png");
    ClickIn(notice, 0.5, 0.86);  // "OK"
    EXPECT_EQ(WaitChild(second, 20000 * kBuildSlowness), 1) << "the second instance ends after its notice";
    EXPECT_LT(WaitChild(first, 0), 0) << "the first keeps running";

    // 10. Closing the main window (the window manager's close) ends the program normally.
    Xdo({"mousemove", "--sync", "800", "400"});
    int code = -1;
    const std::string main = WaitWindow("Corvane. Тальвир");  // made anew once it hosted the 3D view
    ASSERT_FALSE(main.empty()) << "no main window";
    ASSERT_TRUE(WaitIdle());
    const TLogMark closing = Mark();
    RunTool(kBin + "/cvp_close_window", {main}, &code);
    EXPECT_EQ(code, 0) << "the close request was not sent";
    EXPECT_EQ(WaitChild(first, 60000 * kBuildSlowness), 0) << "the program did not end normally";
    EXPECT_TRUE(WaitLogText(closing, "----- Finished", 10)) << "the log has no end";

    // 11. A new start against the same server, logged in again: the variant's table "Трубопроводы"
    //     shows the typed comment, read from the server, and its export carries it.
    //     The tree comes back at the user's last place, the variant's section.
    ASSERT_GT(StartCvP(), 0);
    ASSERT_NO_FATAL_FAILURE(LogInToTheDemoProject("11"));
    ASSERT_TRUE(WaitLogged({}, kFocused + section)) << "the new start did not come back to the variant's section";
    TLogMark relisted;
    ASSERT_TRUE(Act(TreeRow(17), Logged(kFocused + variant), 60, &relisted))
        << "the variant not listed after a new login";
    ASSERT_TRUE(WaitLogText(relisted, "Publish = ", 120)) << "the room's model was not shown";
    std::vector<std::vector<std::string>> exported;
    ASSERT_NO_FATAL_FAILURE(ExportThePipelines("11a-table-export.png", "e2e/table/pipelines-again.xlsx", exported));
    EXPECT_EQ(Cell(exported, kPipe, "Комментарии"), kComment) << testing::PrintToString(exported);
    EXPECT_EQ(Cell(exported, kPipe, "Поток отходов"), "Металл НАО") << testing::PrintToString(exported);
    EXPECT_EQ(StoredValues(kPipe, "Комментарии"), std::vector<std::string>{stored});
}

// The main window's close box while a flow fill runs, once while it works its rows out and once
// while it writes them: the program asks, the fill stops, the variant keeps the rows the stand-in
// stored before (each with its values and its elements), the journal says that the fill stopped
// and left the variant as it was, and the program ends; it keeps no window of its own.
TEST_F(UserPathTest, ClosingTheMainWindowDuringAFlowFillEndsTheProgram) {
    const std::string variant = "Потоки РАО: 001 Насосная первого контура";
    const std::vector<std::string> stored = StoredRows(variant);
    ASSERT_FALSE(stored.empty()) << "the demo variant has rows";
    struct TPhase {
        const char* Name;
        const char* Reached;  // the log text of the phase, after which the close is sent
    };
    const TPhase phases[] = {{"working-out", "TFlowFill.AddRow "},
                             {"writing", "TFlowFill.InternalExecute Запись строк таблиц"}};
    for (const TPhase& phase : phases) {
        SCOPED_TRACE(phase.Name);
        const std::string shot = std::string("close-") + phase.Name;
        fServer->RestartWithLatency(0);
        const pid_t cvp = StartCvP();
        ASSERT_GT(cvp, 0);
        ASSERT_NO_FATAL_FAILURE(LogInToTheDemoProject(shot + "-01"));
        if (WaitLogged({}, kFocused + kSection, 5)) {
            // a start after the first comes back to the section: the variant is its first row
            TLogMark focused;
            bool opened = false;
            for (int row : {16, 17})
                if ((opened = Act(TreeRow(row), Logged(kFocused + kSection + "\\" + variant), 15, &focused))) break;
            ASSERT_TRUE(opened) << variant << " is not in the room's section";
            ASSERT_TRUE(WaitLogText(focused, "Publish = ", 120)) << "the room's model was not shown";
        } else {
            ASSERT_NO_FATAL_FAILURE(OpenTheFirstRoom());
            ASSERT_NO_FATAL_FAILURE(OpenTheWasteStreamSection());
            ASSERT_NO_FATAL_FAILURE(OpenTheVariant(17, variant));
        }
        ASSERT_TRUE(WaitIdle()) << "the variant's tables did not load";

        // "Автонаполнение", confirmed, its options and the systems left in place as they come.
        std::string confirm;
        ASSERT_TRUE(Act(Click(495, 81), Shows("Автонаполнение \\(варианта раздела\\)", &confirm)))
            << "no question before the flow fill";
        ClickIn(confirm, 0.367, 0.887);  // "OK"
        const std::string options = WaitWindow("Выберите варианты");
        ASSERT_FALSE(options.empty()) << "no options of the flow fill";
        Grab();
        ClickIn(options, 0.39, 0.915);  // "Продолжить"
        const std::string unmount = WaitWindow("Определите недемонтируемые элементы", 120);
        ASSERT_FALSE(unmount.empty()) << "no choice of the systems left in place";
        ASSERT_TRUE(Changed({}, 120)) << "the systems left in place were not listed";
        // From here the server answers slowly, as a distant one does: the fill lasts.
        fServer->RestartWithLatency(400);
        const TLogMark filled = Mark();
        ClickIn(unmount, 0.593, 0.946);  // "Продолжить"
        ASSERT_FALSE(WaitWindow("Распределение по потокам").empty()) << "no progress of the flow fill";
        ASSERT_TRUE(WaitLogText(filled, phase.Reached, 180)) << "the fill did not reach its phase";

        // The main window's close box: the program asks whether to stop the fill, at once.
        const std::string main = WaitWindow("Corvane. Тальвир");
        ASSERT_FALSE(main.empty()) << "no main window";
        int code = -1;
        RunTool(kBin + "/cvp_close_window", {main}, &code);
        ASSERT_EQ(code, 0) << "the close request was not sent";
        const std::string question = WaitWindow("^Вопрос$");
        ASSERT_FALSE(question.empty()) << "no question about the running fill; windows shown:" << VisibleWindowNames();
        EXPECT_TRUE(WaitLogged(filled, "TCvPMainform.FormCloseQuery распределение по потокам"));
        EXPECT_FALSE(WaitWindow("Corvane. Тальвир").empty())
            << "the main window went under the running fill; windows shown:" << VisibleWindowNames();
        Shot(shot + "-02-question.png");
        ClickIn(question, 0.367, 0.86);  // "Да"

        // The fill stops; its journal says so and what it left; after its "OK" the program ends.
        const std::string journal = WaitWindow("Распределение по потокам остановлено", 180);
        ASSERT_FALSE(journal.empty()) << "the stopped fill showed no journal of its stop; windows shown:"
                                      << VisibleWindowNames();
        EXPECT_TRUE(WaitLogText(filled, "Вариант раздела оставлен как был", 10)) << "the journal's note is not logged";
        Shot(shot + "-03-journal.png");
        ClickIn(journal, 0.5, 0.95);  // "OK"
        EXPECT_EQ(WaitChild(cvp, 60000 * kBuildSlowness), 0)
            << "the program did not end; windows shown:" << VisibleWindowNames();
        EXPECT_TRUE(WaitLogText(filled, "----- Finished", 10)) << "the log has no end";
        EXPECT_EQ(StoredRows(variant), stored) << "the stopped fill did not leave the variant whole";
    }
}

TEST_F(UserPathTest, MakeTheTKVariantsOfManyRoomsInOneRunAndOpenATechnicalPassport) {
    ASSERT_GT(StartCvP(), 0);
    ASSERT_NO_FATAL_FAILURE(LogInToTheDemoProject("batch-01"));

    // "Добавить", "Варианты тех. паспортов массовое создание": the wizard.
    const std::string wizardName = "Мастер автосоздания вариантов тех. паспортов";
    auto openTheWizard = [&](std::string& wizard) {
        ASSERT_NO_FATAL_FAILURE(OpenTheNewElementMenu());
        Grab();
        Xdo({"mousemove", "--sync", "143", "144"});  // the first button
        Xdo({"click", "1"});
        wizard = WaitWindow(wizardName);
        ASSERT_FALSE(wizard.empty()) << "no batch TK wizard";
    };
    // 0. The wizard left by Escape on its first page the moment it opens, by its close box on the
    //    second, by "Отмена" on the third: it goes, nothing is made, and it opens again.
    const pid_t program = fPids.back();
    for (const TWayOut way : kWaysOut) {
        std::string wizard;
        ASSERT_NO_FATAL_FAILURE(openTheWizard(wizard));
        const int pages = way == TWayOut::Escape ? 0 : way == TWayOut::CloseBox ? 1 : 2;
        if (pages > 0) {
            ASSERT_TRUE(Changed({}, 60)) << "the rooms were not shown";
            ASSERT_TRUE(Focus(wizard)) << "the wizard";
            Type("Left e2e");
        }
        for (int page = 0; page < pages; ++page) {
            if (page == 1) ClickIn(wizard, 0.578, 0.277);  // "Базовый вариант решения по потокам отходов"
            Grab();
            ClickIn(wizard, 0.707, 0.954);  // "Далее"
            ASSERT_TRUE(Changed()) << "page " << page + 2 << " did not come";
        }
        if (pages > 0) Shot("batch-01a-wizard-" + WayName(way) + ".png");
        ASSERT_TRUE(Leave(wizard, wizardName, way, 0.884, 0.954)) << WayName(way);
        ASSERT_TRUE(WaitIdle()) << "the main window stayed disabled after " << WayName(way);
        ASSERT_LT(WaitChild(program, 0), 0) << "the program ended after " << WayName(way);
    }
    Shot("batch-01b-wizard-left.png");
    EXPECT_EQ(Count("TFlowFill.InternalExecute"), 0) << "a fill ran that the user left";
    EXPECT_TRUE(StoredAncestors("Left e2e", "Вариант ТК", 2).empty()) << "a map made that the user left";

    // 1. The wizard's first page has every room of the project ticked; building 102 unticked leaves
    //    its two rooms out.
    std::string wizard;
    ASSERT_NO_FATAL_FAILURE(openTheWizard(wizard));
    ASSERT_TRUE(Changed("batch-02-rooms.png", 60)) << "the rooms were not shown";
    ASSERT_TRUE(Focus(wizard)) << "the wizard";
    Type("Batch e2e");              // the template name has the focus
    ClickIn(wizard, 0.383, 0.680);  // the tick of "Здание 102 (спецкорпус)"
    Shot("batch-03-rooms-chosen.png");
    // 2. Next: the base decisions, of which the demo's base variant is chosen.
    Grab();
    ClickIn(wizard, 0.707, 0.954);  // "Далее"
    ASSERT_TRUE(Changed()) << "the base decisions did not come";
    ClickIn(wizard, 0.578, 0.277);  // "Базовый вариант решения по потокам отходов"
    Shot("batch-04-base-decision.png");
    // 3. Next: no system left in place; next: the recommended classification; "Создать".
    for (const char* shot : {"batch-05-systems.png", "batch-06-classification.png"}) {
        Grab();
        ClickIn(wizard, 0.707, 0.954);  // "Далее"
        ASSERT_TRUE(Changed(shot)) << shot;
    }
    const TLogMark created = Mark();
    ClickIn(wizard, 0.707, 0.954);  // "Создать"
    // 4. The last page runs the flow fill of every chosen room and lists the rooms it made variants
    //    for; the project tree is refreshed once the wizard has closed.
    ASSERT_TRUE(WaitLogText(created, "TBatchTKWizardFinishFrame.ProcessDone", 600)) << "the run did not end";
    // each fill that ends logs the algorithm it chose once
    EXPECT_EQ(Count("TFlowFill.InternalExecute Выбран алгоритм"), 5) << "one flow fill a chosen room";
    EXPECT_TRUE(WaitLogText(created, "TFlowFill.AddRow Для объекта Трубопровод ТК-01 Ду100"))
        << "room 001's pipeline not walked";
    Shot("batch-07-result.png");
    // Each chosen room has a TK variant in its waste-stream section and a technological map of that
    // name, none of building 102's.
    const std::vector<std::string> rooms{"001 Насосная первого контура", "002 Помещение теплообменников",
                                         "011 Хранилище твёрдых отходов", "101 Вентиляционная камера", "102 Щитовая"};
    EXPECT_EQ(StoredAncestors("Batch e2e", "Вариант раздела ТП по потокам отходов", 3), rooms);
    EXPECT_EQ(StoredAncestors("Batch e2e", "Вариант ТК", 2), rooms);
    const TLogMark done = Mark();
    ClickIn(wizard, 0.885, 0.954);  // "Готово"
    ASSERT_TRUE(WaitWindowGone("Мастер автосоздания")) << "\"Готово\" did not close the wizard";
    ASSERT_TRUE(WaitLogged(done, "TProjectTreeFrame.TreeFill_Root ", 120)) << "the tree was not refreshed";
    ASSERT_TRUE(WaitLogged(done, "TProjectTreeFrame.FillEnd ", 300)) << "the tree's refresh did not end";

    // 5. Room 001's "Технологический паспорт" lists the new map; the map's work frame is the
    //    technical passport's.
    ASSERT_NO_FATAL_FAILURE(OpenTheFirstRoom());
    const std::string passport = std::string(kRoom) + "\\Технологический паспорт";
    ASSERT_NO_FATAL_FAILURE(OpenTreeRow(16, passport, "TProjectTreeFrame.TreeFill_SectionTK"));
    // the maps sorted by name: "Batch e2e" first
    ASSERT_TRUE(WaitIdle());
    Grab();
    ASSERT_TRUE(Act(TreeRow(17), Logged(kFocused + passport + "\\Batch e2e"))) << "the new map not listed";
    EXPECT_TRUE(Changed("batch-08-technical-passport.png")) << "the technical passport's frame was not shown";
}

// With a window manager (its title bars, its maximise button): the window the user maximised is
// written so as the user makes it, stays so when the first 3D view makes it anew, and a session
// that crashes afterwards leaves it so: the next start opens maximised.
TEST_F(UserPathTest, TheMaximisedWindowStaysSoThroughTheFirst3DViewAndACrash) {
    int error = 0;
    const pid_t wm = SpawnProcess("openbox", {"openbox"}, error, TSpawnOptions{true});
    ASSERT_GT(wm, 0) << "openbox did not start: " << error;
    fPids.push_back(wm);
    ASSERT_TRUE(WaitUntil(
        [] {
            return RunTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
        },
        60))
        << "openbox did not take the display";
    const std::filesystem::path settings = fHome / "data" / "RuZovovez" / "Settings.ini";
    auto maximisedSetting = [&] {
        TIniFile ini(settings.string());
        return ini.ReadString("Desktop", "MainFormMaximized", "");
    };
    // The window manager's report of the main window (named by the pattern): maximised or not.
    auto maximisedOnScreen = [&](const std::string& name) {
        const std::string window = FindWindow(name);
        return !window.empty() &&
               RunTool("xprop", {"-id", window, "_NET_WM_STATE"}).find("_NET_WM_STATE_MAXIMIZED_HORZ") !=
                   std::string::npos;
    };
    const pid_t first = StartCvP();
    ASSERT_GT(first, 0);
    ASSERT_NO_FATAL_FAILURE(LogInToTheDemoProject("12"));
    const std::string main = WaitWindow("Проект ВЭ ИР-50");
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Act(
        [&] {
            RunTool(kBin + "/cvp_window_state", {main, "maximize"});
        },
        {"the maximised state written", [&](const TLogMark&) { return maximisedSetting() == "1"; }}))
        << "the window maximised by the user was not written so";
    ASSERT_TRUE(maximisedOnScreen("Проект ВЭ ИР-50"));
    // The tree's rows where the maximised window's inside begins.
    const std::string inside = RunTool("xwininfo", {"-id", main});
    auto absolute = [&](const char* key) {
        const auto at = inside.find(key);
        return at == std::string::npos ? 0 : std::atoi(inside.c_str() + at + std::strlen(key));
    };
    fOriginX = absolute("Absolute upper-left X:");
    fOriginY = absolute("Absolute upper-left Y:");
    Shot("12a-maximised.png");

    ASSERT_NO_FATAL_FAILURE(OpenTheFirstRoom());
    ASSERT_NO_FATAL_FAILURE(OpenTheWasteStreamSection());
    ASSERT_NO_FATAL_FAILURE(OpenTheVariant(17, "Потоки РАО: 001 Насосная первого контура"));
    WaitUntil([&] { return maximisedOnScreen("Проект ВЭ ИР-50"); }, 60);
    Shot("12b-maximised-with-3d.png");
    EXPECT_TRUE(maximisedOnScreen("Проект ВЭ ИР-50")) << "the window made anew for the 3D view is not maximised";
    EXPECT_EQ(maximisedSetting(), "1") << "the window made anew wrote the state off";

    // The session crashes: what was written stays, and the next start opens maximised.
    kill(first, SIGSEGV);
    EXPECT_NE(WaitChild(first, 60000 * kBuildSlowness), 0);
    EXPECT_EQ(maximisedSetting(), "1") << "the crashed session left the state off";
    ASSERT_GT(StartCvP(), 0);
    EXPECT_TRUE(WaitUntil([&] { return maximisedOnScreen("^Corvane. Тальвир$"); }, 60))
        << "the next start did not open maximised";
}

// A room whose TK variant has every table kind (the demo's variant of room 001, given an element in
// every table by the report tests' own maker before the program starts): its report, made through
// the program's window as a user makes it, holds every table with its element in LibreOffice's
// text of the document.
TEST_F(UserPathTest, TheReportOfAVariantWithEveryTableKindHoldsEveryTable) {
    int code = -1;
    const std::string made = RunTool(
        kBin + "/cvp_every_table_variant",
        {(fHome / "maker").string(), fServer->BaseUrl(), fServer->User(), fServer->Password(), fServer->ClientSecret()},
        &code, 120000 * kBuildSlowness);
    ASSERT_EQ(code, 0) << "the variant was not given its elements: " << made;
    std::map<std::string, std::string> expected;
    std::istringstream lines(made);
    for (std::string line; std::getline(lines, line);)
        if (const auto tab = line.find('\t'); tab != std::string::npos)
            expected[line.substr(0, tab)] = line.substr(tab + 1);
    ASSERT_GE(expected.size(), 14u) << made;

    // The variant opened in the tree as a user opens it: its frame shows its tables and the room;
    // then "Выгрузка тех. паспорта", the file named in the save dialog, the program's notice.
    ASSERT_GT(StartCvP(), 0);
    ASSERT_NO_FATAL_FAILURE(LogInToTheDemoProject("every-table-01"));
    ASSERT_NO_FATAL_FAILURE(OpenTheFirstRoom());
    ASSERT_NO_FATAL_FAILURE(OpenTheWasteStreamSection());
    ASSERT_NO_FATAL_FAILURE(OpenTheVariant(17, "Потоки РАО: 001 Насосная первого контура"));
    ASSERT_TRUE(WaitIdle()) << "the variant's tables did not load";  // the frame keeps the window disabled till then
    Shot("every-table-02-variant.png");
    const std::filesystem::path report = ArtefactPath("e2e/report/every-table.docx");
    ASSERT_NO_FATAL_FAILURE(WriteTheReport(report, {}, "every-table-03-report-written.png"));
    const std::string text = OfficeText(report, ArtefactPath("e2e/report"));
    EXPECT_EQ(text.find("выгружены не полностью"), std::string::npos) << text;
    for (const std::string& missing : TablesMissingFrom(text, expected)) ADD_FAILURE() << missing << "\n" << text;
}

}  // namespace
}  // namespace cvp::test
