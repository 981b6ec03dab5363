/*
 * Checks the helpers that find installed browsers, build a command line for a URL and start it,
 * along with text, environment and file utilities. Browser lists are read from desktop entries
 * written to temporary folders. Two list classes are covered, TWebBrowserList and its twin in
 * Utils, which read the same entries but differ in how they open a URL. Launches go through a
 * replaceable launcher, so the tests compare argument vectors and start no process.
 */
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/CvP.Util.WebBrowsers.h"
#include "planner/kit/Utils.WebBrowsers.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

namespace cvp {
namespace {

// Creates the folders on the way. The temporary stream closes at the end of the statement, so the
// text is on disk before a list is built.
void WriteEntry(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The text ends with a line break inside the entry group, so a caller can append further keys, as
// the hidden entry below does.
std::string Browser(const std::string& name, const std::string& exec) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nCategories=Network;WebBrowser;\n";
}

// Records what would be started instead of starting it.
struct TLaunchRecorder : ::testing::Test {
    std::vector<std::vector<std::string>> started;
    void SetUp() override {
        // The launcher captures this fixture, so TearDown has to remove it before the object goes.
        // Returning true reports a successful start.
        SetUrlLauncher([this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return true;
        });
    }
    void TearDown() override { SetUrlLauncher({}); }
};

TEST(WebBrowserList, InternetExplorerFirstOthersInNameOrderUserEntriesWin) {
    test::TempDir dir;
    const auto user = dir / "user", system = dir / "system";
    WriteEntry(system / "a.desktop", Browser("A", "a %u"));
    WriteEntry(system / "b.desktop", Browser("Internet Explorer", "ie %u"));
    WriteEntry(system / "c.desktop", Browser("B", "b %U"));
    WriteEntry(system / "d.desktop",
               "[Desktop Entry]\nType=Application\nName=Editor\nExec=ed %f\nCategories=Utility;\n");
    // No WebBrowser category here: the entry counts as a browser because it handles the http
    // scheme.
    WriteEntry(system / "e.desktop",
               "[Desktop Entry]\nName=Handler\nExec=h %u\nMimeType=text/html;x-scheme-handler/http;\n");
    WriteEntry(system / "f.desktop", Browser("Gone", "g") + "Hidden=true\n");
    // The same file name exists in both folders, and the user folder is passed first, so "Mine"
    // replaces this entry instead of being listed next to it.
    WriteEntry(system / "z-user.desktop", Browser("Overridden", "o"));
    WriteEntry(user / "z-user.desktop", Browser("Mine", "mine %u"));
    WriteEntry(system / "notes.txt", Browser("Text", "t"));

    TWebBrowserList list({user.string(), system.string(), (dir / "missing").string()});
    std::vector<std::string> names;
    for (const auto& item : list.Items()) names.push_back(item->Caption);
    // Left out are the editor, which is no browser, the hidden entry, the overridden one and the
    // file without the .desktop extension. The folder that does not exist is skipped without an
    // error.
    EXPECT_EQ(names, (std::vector<std::string>{"Internet Explorer", "A", "B", "Handler", "Mine"}));
    EXPECT_EQ(list.GetValue("B"), "b %U");
    EXPECT_EQ(list.GetValue("b"), "");  // exact caption only
    EXPECT_EQ(list.GetValue("Nobody"), "");

    Utils::TWebBrowserList twin({user.string(), system.string()});
    ASSERT_EQ(twin.Count(), list.Count());
    EXPECT_EQ(twin.Items().front()->Name, "Internet Explorer");
    EXPECT_EQ(twin.GetExePath("Mine"), "mine %u");

    EXPECT_EQ(TWebBrowserList({(dir / "missing").string()}).Count(), 0u);
}

TEST(WebBrowsers, UrlCheckAndArgumentVector) {
    // The scheme is matched without regard to case, and a host must follow it. Spaces and line
    // breaks are refused, as are other schemes.
    for (const char* good : {"http://host/x", "HTTPS://host:8080/objects?id=1&b=%20"})
        EXPECT_TRUE(IsWebUrl(good)) << good;
    for (const char* bad : {"", "http://", "file:///etc/passwd", "javascript:alert(1)", "http://a b", "http://a\nb",
                            "-http://x", "ftp://x"})
        EXPECT_FALSE(IsWebUrl(bad)) << bad;

    // The semicolon and the space would matter to a shell. In an argument vector the URL has to
    // remain one element, so nothing splits or runs it.
    const std::string url = "https://h/o?id=1;rm -rf";
    struct TCase {
        std::string command;
        std::vector<std::string> argv;
    };
    const TCase cases[] = {
        {"firefox %u", {"firefox", url}},
        {"\"/opt/My Browser/run\" --new-window %U", {"/opt/My Browser/run", "--new-window", url}},
        {"chromium --class=x %i %c", {"chromium", "--class=x", url}},  // no field code: appended
        {"b --open=%u --pct=100%%", {"b", "--open=" + url, "--pct=100%"}},
        {"sh -c \"firefox %u\"", {"sh", "-c", "firefox %u", url}},  // never inside a quoted text
        {"", {}},
    };
    // An unquoted %u or %U is replaced in place, %% becomes one percent sign, and %i and %c are
    // dropped. A command without a URL code gets the URL appended, but an empty command gives an
    // empty vector, not a lone URL.
    for (const auto& c : cases) EXPECT_EQ(BrowserArgv(c.command, url), c.argv) << c.command;
}

TEST_F(TLaunchRecorder, OpensWithChosenBrowserOrFallsBackToDefaultHandler) {
    test::TempDir dir;
    WriteEntry(dir / "apps" / "f.desktop", Browser("Firefox", "firefox %u"));
    TWebBrowserList list({(dir / "apps").string()});

    EXPECT_TRUE(OpenUrlInBrowser("http://srv/objects?id=1", "Firefox", list));
    // This list holds just Firefox, so the name is not found and the URL goes to xdg-open.
    EXPECT_TRUE(OpenUrlInBrowser("http://srv/x", "Internet Explorer", list));
    // The URL check applies to both routes, the chosen browser and the default handler. Neither
    // call reaches the launcher, which is why two starts are recorded and not four.
    EXPECT_FALSE(OpenUrlInBrowser("file:///etc/passwd", "Firefox", list));
    EXPECT_FALSE(OpenUrlInBrowser("file:///etc/passwd", "Internet Explorer", list));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"firefox", "http://srv/objects?id=1"}));
    EXPECT_EQ(started[1], (std::vector<std::string>{"xdg-open", "http://srv/x"}));

    // The twin runs the browser only when its program exists.
    WriteEntry(dir / "apps2" / "s.desktop", Browser("Shell", "sh -c %u"));
    WriteEntry(dir / "apps2" / "n.desktop", Browser("None", "/no/such/browser %u"));
    Utils::TWebBrowserList twin({(dir / "apps2").string()});
    started.clear();
    EXPECT_TRUE(Utils::OpenUrlWithBrowser(twin, "Shell", "http://a"));
    // The entry is found by name, but its program does not exist, so the URL goes to xdg-open and
    // the call still succeeds.
    EXPECT_TRUE(Utils::OpenUrlWithBrowser(twin, "None", "http://b"));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"sh", "-c", "http://a"}));
    EXPECT_EQ(started[1], (std::vector<std::string>{"xdg-open", "http://b"}));
}

TEST(UtilCommon, ObjectWebUrlKeepsTheIdentifierAndRejectsNonGuids) {
    const std::string guid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    EXPECT_EQ(ObjectWebUrl("http://srv:5000", guid), "http://srv:5000/objects?id=" + guid);
    // Joined unchecked, this identifier would add a second query parameter. Anything that is not a
    // GUID gives an empty string, which callers have to treat as no address.
    EXPECT_EQ(ObjectWebUrl("http://srv", "x&y=1"), "");
    EXPECT_EQ(ObjectWebUrl("http://srv", ""), "");
}

// Digit runs compare by value and letters without regard to case, Cyrillic included. "a10b2" and
// "a10b10" tie up to the b, then 2 is less than 10; "a007" equals "a7" because leading zeros add
// nothing.
TEST(UtilCommon, CompareNaturalOrdersDigitRunsAsNumbers) {
    struct TCase {
        const char* a;
        const char* b;
        int sign;
    };
    const TCase cases[] = {
        {"Помещение 2", "Помещение 10", -1},
        {"room2", "ROOM2", 0},
        {"Здание", "здание 1", -1},
        {"a10b2", "a10b10", -1},
        {"a007", "a7", 0},
        {"b", "a100", 1},
        {"", "", 0},
        {"", "a", -1},
    };
    // Reduces the result to -1, 0 or 1, so the test relies on the sign and not on the size of the
    // returned number.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(CompareNatural(c.a, c.b, true)), c.sign) << c.a << " / " << c.b;
        // Passing false reverses the order, while ties stay 0.
        EXPECT_EQ(sign(CompareNatural(c.a, c.b, false)), -c.sign) << c.a << " / " << c.b;
    }
}

TEST(UtilCommon, SmallHelpers) {
    // The time itself varies, so just the shape of the text is checked.
    EXPECT_TRUE(std::regex_match(TimeStampText(), std::regex(R"(\d{4}\.\d{2}\.\d{2}-\d{2}\.\d{2}\.\d{2})")));

    setenv("CVP_KIT_TEST_VAR", "значение", 1);
    unsetenv("CVP_KIT_TEST_NONE");
    EXPECT_EQ(ExpandEnvironmentText("a%CVP_KIT_TEST_VAR%b"), "aзначениеb");
    // An unknown name stays in the text with its percent signs, instead of turning into an empty
    // string.
    EXPECT_EQ(ExpandEnvironmentText("%CVP_KIT_TEST_NONE%\\x"), "%CVP_KIT_TEST_NONE%\\x");
    // The lone and the doubled percent sign are kept, and they must not stop the real variable
    // after them from being found.
    EXPECT_EQ(ExpandEnvironmentText("100% and %% %CVP_KIT_TEST_VAR%"), "100% and %% значение");

    // Outside a catch block there is no current exception, and the message is empty.
    EXPECT_EQ(CurrentExceptionMessage(), "");
    try {
        throw std::runtime_error("сбой");
    } catch (...) {
        EXPECT_EQ(CurrentExceptionMessage(), "сбой");
    }

    test::TempDir dir;
    const auto file = dir / "ro.txt";
    std::ofstream(file) << "x";
    // Replaces all permissions with owner read, so the file has no write bit when it is deleted.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_TRUE(ForceDeleteFile(file.string()));
    EXPECT_FALSE(std::filesystem::exists(file));
    // The file is gone by now, and false means that nothing was deleted. A directory is refused in
    // the same way.
    EXPECT_FALSE(ForceDeleteFile(file.string()));
    EXPECT_FALSE(ForceDeleteFile(dir.Path().string()));
    EXPECT_FALSE(IsCtrlPressed());  // no application, no keyboard
}

}  // namespace
}  // namespace cvp
