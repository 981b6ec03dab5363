/*
 * Drives TAppsManager against real shared libraries in a fixture folder: a test loads a plug-in by
 * name, then reads the counters its entry points leave in a TFixturePluginHost and the messages
 * caught by a recording user interface. The fixture gives the manager the host and a window
 * address, so that Main and Release act on objects the test can see. Tests that need another
 * folder build a second manager over it and share the same message recorder.
 */
#include "engine/app/commands/AppsManager.h"

#include "AppFakes.h"
#include "plugins/FixturePlugin.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cvp {
namespace {

namespace fs = std::filesystem;

// Bare file names, since the manager looks them up in its own folder and refuses a name that
// carries a path.
const char* const Good = "libcvp_test_plugin_good.so";
const char* const NoRelease = "libcvp_test_plugin_norelease.so";

class AppsManagerTest : public ::testing::Test {
protected:
    AppsManagerTest() {
        apps.PA = &host;
        apps.AppWindow = &window;
    }
    test::TRecordingUi ui;
    TFixturePluginHost host;
    int window = 0;
    // Declared after ui and host so that it is destroyed before them: its destructor releases the
    // plug-ins still in use, and that call counts on the host.
    TAppsManager apps{ui, CVP_TEST_PLUGIN_DIR};
};

TEST_F(AppsManagerTest, LoadsOnceReleasesOnUnloadAndKeepsEntries) {
    ASSERT_TRUE(apps.LoadPLLibrary(Good)) << (ui.Messages.empty() ? "" : ui.Messages[0].Text);
    EXPECT_EQ(host.MainCalls, 1);
    EXPECT_EQ(host.Window, &window);
    EXPECT_TRUE(apps.isLibraryLoaded(Good));
    EXPECT_NE(apps.HandleByName(Good), nullptr);
    EXPECT_FALSE(apps.LoadPLLibrary(Good));  // in use: Main is not called again
    EXPECT_EQ(host.MainCalls, 1);

    EXPECT_TRUE(apps.UnLoadPLLibrary(Good));
    EXPECT_EQ(host.ReleaseCalls, 1);
    EXPECT_FALSE(apps.isLibraryLoaded(Good));
    EXPECT_EQ(apps.HandleByName(Good), nullptr);
    EXPECT_FALSE(apps.UnLoadPLLibrary(Good));
    EXPECT_FALSE(apps.UnLoadPLLibrary("never-loaded.so"));

    ASSERT_TRUE(apps.LoadPLLibrary(Good));
    // Unloading keeps the old entry with isUse cleared, and a new load appends another instead of
    // reviving it, so entry 0 is unused and entry 1 is in use.
    ASSERT_EQ(apps.LoadedLibraries().size(), 2u);
    EXPECT_FALSE(apps.LoadedLibraries()[0].isUse);
    EXPECT_TRUE(apps.LoadedLibraries()[1].isUse);
    EXPECT_EQ(host.MainCalls, 2);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(AppsManagerTest, DestroyingTheManagerReleasesWhatIsInUse) {
    {
        // The end of this block is the step under test: the destructor has to call Release once
        // for the library left loaded.
        TAppsManager local(ui, CVP_TEST_PLUGIN_DIR);
        local.PA = &host;
        ASSERT_TRUE(local.LoadPLLibrary(Good));
    }
    EXPECT_EQ(host.MainCalls, 1);
    EXPECT_EQ(host.ReleaseCalls, 1);
}

TEST_F(AppsManagerTest, RefusedLibrariesLeaveNoEntryAndSayWhy) {
    // The fixture folder holds the two plug-ins; a link in another folder leads into it.
    test::TempDir other;
    // The link leads to a plug-in that does load, so a missing file cannot explain the refusal of
    // ../link.so.
    fs::create_symlink(fs::path(CVP_TEST_PLUGIN_DIR) / Good, other / "link.so");
    fs::create_directory(other / "sub");
    TAppsManager elsewhere(ui, other / "sub");
    const struct {
        TAppsManager* manager;
        std::string name;
        const char* why;
    } cases[] = {
        {&apps, NoRelease, "без точки входа Release"},
        {&apps, "missing.so", "нет файла"},
        {&apps, std::string("../plugins/") + Good, "путь вместо имени"},
        {&apps, "", "пустое имя"},
        {&elsewhere, "../link.so", "выход из папки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui.Messages.clear();
        EXPECT_FALSE(c.manager->LoadPLLibrary(c.name));
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Kind, TMessageKind::Error);
        EXPECT_NE(ui.Messages[0].Text.find(c.name), std::string::npos);
        EXPECT_TRUE(c.manager->LoadedLibraries().empty());
    }
    // No row gets as far as Main, not even the library that lacks only its Release entry point.
    EXPECT_EQ(host.MainCalls, 0);
    EXPECT_EQ(host.ReleaseCalls, 0);
}

TEST_F(AppsManagerTest, LinkInsideTheFolderToAnotherFolderIsRefused) {
    test::TempDir folder;
    fs::create_symlink(fs::path(CVP_TEST_PLUGIN_DIR) / Good, folder / "plugin.so");
    TAppsManager linked(ui, folder.Path());
    linked.PA = &host;
    // The name itself is plain here; the refusal comes from where the link leads.
    EXPECT_FALSE(linked.LoadPLLibrary("plugin.so"));
    EXPECT_EQ(host.MainCalls, 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
}

TEST_F(AppsManagerTest, AFailingMainIsShownAndItsEntryStays) {
    host.ThrowInMain = true;
    EXPECT_FALSE(apps.LoadPLLibrary(Good));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Main refused to start");
    // Unlike a refused library, one whose Main threw keeps its entry in use, so unloading it still
    // calls Release.
    ASSERT_EQ(apps.LoadedLibraries().size(), 1u);
    EXPECT_TRUE(apps.isLibraryLoaded(Good));
    EXPECT_TRUE(apps.UnLoadPLLibrary(Good));
    EXPECT_EQ(host.ReleaseCalls, 1);
}

}  // namespace
}  // namespace cvp
