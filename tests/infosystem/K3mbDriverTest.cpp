// The model-store driver against the stand-in library: finding and loading it, the command
// sequence of its configuration with and without the library's lock, and the callback.
#include "support/K3mbStandin.h"

#include <cstdlib>

namespace cvp::test {
namespace {

using Strings = std::vector<std::string>;

class K3mbDriverTest : public K3mbStandinFixture {};

TEST_F(K3mbDriverTest, WithoutLibraryCreateEndsNotFoundAndSendsNothing) {
    k3mb_drv drv;
    // The second argument is sent in "3,1,6" and, combined with the third, in the word of "3,31",
    // as the logs of the sequence tests below show.
    drv.Create(0, 6, 11, 0);
    EXPECT_EQ(drv.state, K3mbStateLibraryNotFound);
    EXPECT_FALSE(drv.Loaded());
    EXPECT_FALSE(drv.get_api());
    EXPECT_TRUE(Log().empty());

    // a settings entry naming a folder without the library finds nothing either
    RegisterLibraryFile((Home / "nowhere" / "k3mbmngr.dll").string());
    k3mb_drv drv2;
    drv2.Create(0, 6, 11, 0);
    EXPECT_EQ(drv2.state, K3mbStateLibraryNotFound);
}

TEST_F(K3mbDriverTest, ALibraryWithoutEntryPointIsRefused) {
    k3mb_drv drv;
    // Loading succeeds, since it does not look at the entry point; its absence shows only in
    // Create, which leaves k3mb_get null.
    ASSERT_TRUE(drv.LoadLibraryFrom(NoEntryFolder()));
    drv.Create(0, 6, 11, 0);
    EXPECT_EQ(drv.state, K3mbStateEntryMissing);
    EXPECT_EQ(drv.k3mb_get, nullptr);
    EXPECT_FALSE(drv.get_api());
}

TEST_F(K3mbDriverTest, OnlyFullPathsAreLoaded) {
    k3mb_drv drv;
    EXPECT_FALSE(drv.LoadLibraryFrom("k3mb"));
    EXPECT_FALSE(drv.LoadLibraryFrom(Home.Path()));
    EXPECT_FALSE(drv.Loaded());
}

TEST_F(K3mbDriverTest, CommandSequenceTakesTheLockOnlyAbove814) {
    struct Row {
        std::int32_t version;
        Strings expected;
    };
    // At 815 the lock is taken with "-2,0,1" and given back with "-2,0,0" twice: once around the
    // configuration in Create, once around the "1,1" by which get_api asks for the object. "0,0"
    // goes out before any lock. At 814 the same commands are sent bare.
    const Row rows[] = {
        {814, {"0,0", "3,1,6", "3,10,77", "3,31,0x264000B", "2,0", "2,1", "1,1"}},
        {815,
         {"0,0", "-2,0,1", "3,1,6", "3,10,77", "3,31,0x264000B", "2,0", "2,1", "-2,0,0", "-2,0,1", "1,1", "-2,0,0"}},
    };
    // the library is found through the settings store, by the file it names
    RegisterLibraryFile((StandinFolder() / "k3mbmngr.dll").string());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        Control(k3mb::StandinCtl::SetVersion, r.version);
        Control(k3mb::StandinCtl::ClearLog, 0);
        k3mb_drv drv;
        // Appears in the log as "3,10,77"; a driver without an appId sends "3,10,0", as in the
        // next test.
        drv.appId = 77;
        drv.Create(0, 6, 11, 0);
        ASSERT_EQ(drv.state, 0u);
        EXPECT_EQ(drv.ver, static_cast<std::uint32_t>(r.version));
        EXPECT_EQ(drv.cfg, 0x264000Bu);
        ASSERT_TRUE(drv.get_api());
        EXPECT_TRUE(drv.get_api());  // held: asks nothing more
        // Compared after the second get_api call, so a repeated request would show as another
        // "1,1".
        EXPECT_EQ(Log(), r.expected);
        EXPECT_EQ(drv.api->Version(), r.version);
        Control(k3mb::StandinCtl::ClearLog, 0);
        drv.Destroy();
        // Destroy sends its one command without the lock, at 815 as well.
        EXPECT_EQ(Log(), Strings{"3,32"});
        EXPECT_FALSE(drv.Loaded());
    }
}

TEST_F(K3mbDriverTest, EarlyRegistrationWindowAndKeyAreSentWhenAsked) {
    // At this version no lock commands mix into the expected sequence.
    Control(k3mb::StandinCtl::SetVersion, 814);
    k3mb_drv drv;
    ASSERT_TRUE(drv.LoadLibraryFrom(StandinFolder()));
    // Here "2,0" and "2,1" are sent twice, before the key 5 in "3,9,5" and again after the
    // configuration. Of 0x80003 only the low 3 reaches the word 0x1AC0003; the bit 0x80000 does
    // not.
    drv.Create(0x1234, 2, 0x80003, 5);
    ASSERT_EQ(drv.state, 0u);
    EXPECT_EQ(Log(),
              (Strings{"0,0", "3,1,2", "3,10,0", "2,0", "2,1", "3,9,5", "3,11", "3,31,0x1AC0003", "2,0", "2,1"}));
}

TEST_F(K3mbDriverTest, ConfigurationWordPatterns) {
    // A known first argument gives a fixed pattern plus the low four bits of the second: for 6,
    // 0x2640000 with 11 makes 0x264000B. For 18, the value 0x10 lies above those bits and
    // vanishes. The 7 has no pattern, so 0x12345 passes unchanged.
    EXPECT_EQ(K3mbConfigWord(6, 11), 0x264000Bu);
    EXPECT_EQ(K3mbConfigWord(6, 3), 0x2640003u);
    EXPECT_EQ(K3mbConfigWord(2, 0xFFFFFFFFu), 0x1AC000Fu);
    EXPECT_EQ(K3mbConfigWord(18, 0x10), 0x2CA0000u);
    EXPECT_EQ(K3mbConfigWord(7, 0x12345), 0x12345u);
}

TEST_F(K3mbDriverTest, RefusedConfigurationLeavesTheLockAndGivesNoApi) {
    Control(k3mb::StandinCtl::SetVersion, 835);
    Control(k3mb::StandinCtl::SetRefuse, 1);
    k3mb_drv drv;
    ASSERT_TRUE(drv.LoadLibraryFrom(StandinFolder()));
    drv.Create(0, 6, 11, 0);
    EXPECT_EQ(drv.state, K3mbStateConfigRefused);
    const Strings log = Log();
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // logged.
    ASSERT_FALSE(log.empty());
    // The lock has to be given back on the refused path too. The log was copied before get_api, so
    // this last entry comes from Create.
    EXPECT_EQ(log.back(), "-2,0,0");
    EXPECT_FALSE(drv.get_api());
}

TEST_F(K3mbDriverTest, FolderOfTheRegisteredFile) {
    struct Row {
        const char* value;
        std::optional<std::string> folder;
    };
    // The path is cut at the last separator, slash or backslash alike. Without a separator there
    // is no folder to name, and the answer is nullopt, not an empty string; this covers
    // "C:k3mbmngr.dll", which is relative to the drive's current folder.
    const Row rows[] = {
        {"C:\\Program Files\\k3mb\\k3mbmngr.dll", "C:\\Program Files\\k3mb"},
        {"/opt/k3mb/lib/k3mbmngr.dll", "/opt/k3mb/lib"},
        {"C:", std::nullopt},
        {"C:k3mbmngr.dll", std::nullopt},
        {"k3mbmngr.dll", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(k3mb_drv::FolderOfFile(r.value), r.folder);
    }
}

TEST_F(K3mbDriverTest, AddFolderToPathChangesPathOnce) {
    const char* old = std::getenv("PATH");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("PATH", "/usr/bin:/bin", 1);
    k3mb_drv::AddFolderToPath("/opt/K3MB");
    k3mb_drv::AddFolderToPath("/opt/K3MB");
    // A folder differing only in case counts as already present, so three calls put one entry in
    // front.
    k3mb_drv::AddFolderToPath("/OPT/k3mb");
    // EXPECT and not ASSERT: after a mismatch the test must still reach the next line, as PATH
    // belongs to the whole process and later tests would inherit the change.
    EXPECT_STREQ(std::getenv("PATH"), "/opt/K3MB:/usr/bin:/bin");
    setenv("PATH", saved.c_str(), 1);
}

class RecordingDriver : public k3mb_drv {
public:
    std::vector<std::string> Calls;

protected:
    // Each operation notes its name and, through the comma operator, returns the number of the
    // command that should lead to it, so a wrong route shows in both the result and Calls.
    std::intptr_t drvImp(std::intptr_t, std::intptr_t) override { return Note("imp"), 9; }
    std::intptr_t drvRun(std::intptr_t, std::intptr_t) override { return Note("run"), 5; }
    std::intptr_t drvObj(std::intptr_t, std::intptr_t) override { return Note("obj"), 10; }
    std::intptr_t drvBuf(std::intptr_t, std::intptr_t) override { return Note("buf"), 11; }
    std::intptr_t drvStm(std::intptr_t, std::intptr_t) override { return Note("stm"), 12; }

private:
    void Note(const char* s) { Calls.push_back(s); }
};

TEST_F(K3mbDriverTest, CallbackRoutesCommandsToTheOperations) {
    RecordingDriver drv;
    // The callback receives its host as a plain integer and turns it back into a driver, so the
    // address must be that of the k3mb_drv base and is converted before the cast.
    const auto host = reinterpret_cast<std::intptr_t>(static_cast<k3mb_drv*>(&drv));
    EXPECT_EQ(k3mb_drv::drvCmd(host, 5, 0, 0), 5);
    EXPECT_EQ(k3mb_drv::drvCmd(host, 9, 0, 0), 9);
    EXPECT_EQ(k3mb_drv::drvCmd(host, 10, 0, 0), 10);
    EXPECT_EQ(k3mb_drv::drvCmd(host, 11, 0, 0), 11);
    EXPECT_EQ(k3mb_drv::drvCmd(host, 12, 0, 0), 12);
    // A command without an operation answers 0 and leaves no entry in Calls.
    EXPECT_EQ(k3mb_drv::drvCmd(host, 7, 0, 0), 0);
    EXPECT_EQ(drv.Calls, (Strings{"run", "imp", "obj", "buf", "stm"}));
    // exit: 0 without a handler, 1 with one
    EXPECT_EQ(k3mb_drv::drvCmd(host, 6, 1, 2), 0);
    std::intptr_t seen = 0;
    drv.onExit = [&](k3mb_drv* sender, std::intptr_t p1, std::intptr_t p2) {
        EXPECT_EQ(sender, &drv);
        // The handler returns 1 + 2 = 3, but drvCmd answers 1: the result tells that a handler
        // exists, not what it returned.
        return seen = p1 + p2;
    };
    EXPECT_EQ(k3mb_drv::drvCmd(host, 6, 1, 2), 1);
    EXPECT_EQ(seen, 3);
    // the base answers events other than the API's release with 0
    EXPECT_EQ(k3mb_drv::drvCmd(host, 4, 8, 2), 0);
}

TEST_F(K3mbDriverTest, ReleaseEventDropsTheApiObject) {
    k3mb_drv drv;
    ASSERT_TRUE(drv.LoadLibraryFrom(StandinFolder()));
    drv.Create(0, 6, 11, 0);
    ASSERT_TRUE(drv.get_api());
    // Command 4 with 1 as its first parameter is the library's notice that the API object is being
    // released. The driver must drop its pointer inside the callback and answers 1.
    EXPECT_EQ(k3mb_drv::drvCmd(reinterpret_cast<std::intptr_t>(&drv), 4, 1, 0), 1);
    EXPECT_FALSE(drv.api);
    EXPECT_TRUE(drv.get_api());  // asks again
}

TEST_F(K3mbDriverTest, ASecondDriverLeavingKeepsTheFirstOnesSession) {
    k3mb_drv first, second;
    ASSERT_TRUE(first.LoadLibraryFrom(StandinFolder()));
    first.Create(0, 6, 11, 0);
    ASSERT_TRUE(first.get_api());
    ASSERT_TRUE(second.LoadLibraryFrom(StandinFolder()));
    second.Create(0, 6, 3, 0);
    ASSERT_TRUE(second.get_api());
    EXPECT_EQ(Control(k3mb::StandinCtl::LiveSessions, 0), 2);
    // Ending one driver closes its own session only: the count falls from 2 to 1, and the API
    // object held by the first must go on answering.
    second.Destroy();
    EXPECT_EQ(Control(k3mb::StandinCtl::LiveSessions, 0), 1);
    EXPECT_GT(first.api->Status(), 0);
    EXPECT_GT(first.api->ChkVersion(835), 0);
    EXPECT_LE(first.api->ChkVersion(836), 0);
}

}  // namespace
}  // namespace cvp::test
