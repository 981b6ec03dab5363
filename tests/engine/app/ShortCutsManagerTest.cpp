/*
 * Checks how the shortcut manager keeps key shortcuts, mouse shortcuts and button roles in step
 * with a settings store. Defaults come from command definitions or from the manager itself, go
 * into the store as one subkey per key code or shift mask, and are read back by a second manager
 * standing for a restart. Most tests use the memory store, and one goes through registry files to
 * show that the values survive on disk. Stored entries that make no sense are skipped and leave
 * the current bindings alone.
 */
#include "engine/app/commands/uShortCutsManager.h"

#include "AppFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

const char* const kShortcutsKey = "\\Software\\Tavrel\\RuZovovez\\Settings";

// Path of a subkey below the settings key, for example "ShortCuts\75".
std::string Sub(const std::string& part) { return SettingsPath(kShortcutsKey, part); }

// Registers definitions with default key shortcuts, as the command units do.
void RegisterDefaults(TCommandManager& cm) {
    // The stored subkey names follow from these codes: scCtrl is 16384, so Ctrl+S is 16384 + 83 =
    // 16467, Ctrl+Z is 16384 + 90 = 16474, and a plain K is 75.
    const struct {
        const char* line;
        std::uint16_t key;
    } defaults[] = {
        {"FilesManager SaveActive", scCtrl + 'S'},
        {"Undo", scCtrl + 'Z'},
        {"Reference Files", scCtrl + 'S'},  // the same key as saving
        {"Snap KeyPoint", 'K'},
    };
    for (const auto& d : defaults) {
        auto cd = TCommandDef::CreateActionDef(d.line, "Команды", "", false);
        cd->DefaultShortCuts.push_back(TAppShortCut::Create(d.key, d.line, std::string("Описание ") + d.line));
        cm.RegisterCommand(std::move(cd), true);
    }
}

TEST(ShortCutsManagerTest, AFirstStartWritesTheButtonValuesAndNoShortcuts) {
    TMemorySettingsStore store;
    TShortCutsManager scm(store, kShortcutsKey);
    scm.LoadFromRegistry();
    // The order counts too, since the store lists values as they were first written.
    EXPECT_EQ(store.ValueNames(kShortcutsKey),
              (std::vector<std::string>{"DataMB", "TentativeMB", "ResetMB", "MouseWheelZoom", "UseEscapeAsReset"}));
    EXPECT_EQ(store.ReadInteger(kShortcutsKey, "DataMB"), mbLeft);
    EXPECT_EQ(store.ReadInteger(kShortcutsKey, "TentativeMB"), mbMiddle);
    EXPECT_EQ(store.ReadInteger(kShortcutsKey, "ResetMB"), mbRight);
    EXPECT_EQ(store.ReadFloat(kShortcutsKey, "MouseWheelZoom"), 1.2);
    EXPECT_FALSE(store.ReadBool(kShortcutsKey, "UseEscapeAsReset"));
    EXPECT_FALSE(store.KeyExists(Sub("ShortCuts")));
    EXPECT_FALSE(store.KeyExists(Sub("MouseShortCuts")));
    EXPECT_TRUE(scm.ShortCuts.empty());
    // The ten mouse shortcuts are there in memory although their key was not written.
    EXPECT_EQ(scm.MouseShortCuts.size(), 10u);
}

TEST(ShortCutsManagerTest, DefaultsFromDefinitionsStoreEachKeyOnceWithTheCommandAKeyPressRuns) {
    test::TFakeHost host;
    RegisterDefaults(host.CommandManager());
    TMemorySettingsStore store;
    TShortCutsManager scm(store, kShortcutsKey);
    scm.LoadDefaultShortCuts(host.CommandManager());
    // All four definitions are kept in memory, the two on Ctrl+S included; only the store, with
    // one subkey per key code, drops to three.
    ASSERT_EQ(scm.ShortCuts.size(), 4u);
    int ind = -1;
    ASSERT_TRUE(scm.IsShortCutExist(16467, ind));
    // Of the two commands on Ctrl+S the one registered first wins. Were the later one to overwrite
    // the subkey, saving would lose its key at the next start.
    EXPECT_EQ(scm.ShortCuts[static_cast<std::size_t>(ind)].Command, "FilesManager SaveActive");

    EXPECT_EQ(store.SubKeyNames(Sub("ShortCuts")), (std::vector<std::string>{"16467", "16474", "75"}));
    EXPECT_EQ(store.ReadString(Sub("ShortCuts\\16467"), "Command"), "FilesManager SaveActive");
    EXPECT_EQ(store.ReadString(Sub("ShortCuts\\16467"), "Description"), "Описание FilesManager SaveActive");

    // After a restart Ctrl+S still saves.
    TShortCutsManager restarted(store, kShortcutsKey);
    restarted.LoadFromRegistry();
    // Loading yields the three stored entries, not the four registered ones.
    ASSERT_EQ(restarted.ShortCuts.size(), 3u);
    ASSERT_TRUE(restarted.IsShortCutExist(16467, ind));
    EXPECT_EQ(restarted.ShortCuts[static_cast<std::size_t>(ind)].Command, "FilesManager SaveActive");
    // Command names are matched without regard to case; the index 1 is the place of subkey 16474,
    // the second written.
    EXPECT_TRUE(restarted.IsCommandExist("undo", ind));
    EXPECT_EQ(ind, 1);
    // The command that lost Ctrl+S is not bound at all after the restart.
    EXPECT_FALSE(restarted.IsCommandExist("Reference Files", ind));
}

TEST(ShortCutsManagerTest, SettingsRoundTripThroughTheRegistryFiles) {
    test::TempDir dir;
    {
        TRegistrySettingsStore store(dir.Path());
        TShortCutsManager scm(store, kShortcutsKey);
        scm.DataMB = mbRight;
        scm.ResetMB = mbLeft;
        scm.Wheel_k = 1.5;
        scm.UseEscapeAsReset = true;
        scm.ShortCuts = {TAppShortCut::Create('K', "Snap KeyPoint", "Ключевая точка"),
                         TAppShortCut::Create(scCtrl + 'Z', "Undo", "Отменить")};
        // The pointer leads into the manager's own list, so the changes made through it below are
        // what SaveToRegistry writes.
        TAppShortCut* rot = scm.FindMouseShortCut("rotating");
        ASSERT_NE(rot, nullptr);
        rot->SCData = TShiftState{ssAlt, ssMiddle}.Mask;
        rot->Description = "Вращение";
        scm.SaveToRegistry();
    }
    TRegistrySettingsStore store(dir.Path());
    TShortCutsManager scm(store, kShortcutsKey);
    scm.LoadFromRegistry();
    EXPECT_EQ(scm.DataMB, mbRight);
    EXPECT_EQ(scm.ResetMB, mbLeft);
    // Left untouched before saving, so the default middle button comes back.
    EXPECT_EQ(scm.TentativeMB, mbMiddle);
    EXPECT_EQ(scm.Wheel_k, 1.5);
    EXPECT_TRUE(scm.UseEscapeAsReset);
    ASSERT_EQ(scm.ShortCuts.size(), 2u);
    EXPECT_EQ(scm.ShortCuts[0].SCData, 'K');
    EXPECT_EQ(scm.ShortCuts[1].Description, "Отменить");
    int ind = -1;
    // Looked up by the new shift state, which proves that the entry was rebound and not merely
    // stored.
    ASSERT_TRUE(scm.IsMouseShortCutExist(TShiftState{ssAlt, ssMiddle}, ind));
    EXPECT_EQ(scm.MouseShortCuts[static_cast<std::size_t>(ind)].Command, "Rotating");
    EXPECT_EQ(scm.MouseShortCuts[static_cast<std::size_t>(ind)].Description, "Вращение");
    EXPECT_EQ(scm.MouseShortCuts[static_cast<std::size_t>(ind)].NavigationMode, vnRotating);
    // Still ten: loading changes the matching entry in place and does not append a second
    // "Rotating".
    EXPECT_EQ(scm.MouseShortCuts.size(), 10u);
}

TEST(ShortCutsManagerTest, StoredSubkeysRebindKnownMouseShortcutsAndSkipForeignOnes) {
    TMemorySettingsStore store;
    store.WriteString(Sub("MouseShortCuts\\33"), "Command", "Moving");      // rebinds middle drag to Shift+middle
    store.WriteString(Sub("MouseShortCuts\\40"), "Command", "Unknown");     // no such mouse shortcut
    store.WriteString(Sub("MouseShortCuts\\abc"), "Command", "Zooming");    // not a number
    store.WriteString(Sub("MouseShortCuts\\200"), "Command", "Elevation");  // no shift state
    store.WriteString(Sub("ShortCuts\\x1"), "Command", "Broken");
    // Key codes are 16 bits wide, up to 65535. Cut down to that width, 70000 would turn into 4464
    // and bind an unrelated key.
    store.WriteString(Sub("ShortCuts\\70000"), "Command", "Too big");
    store.WriteString(Sub("ShortCuts\\69"), "Command", "DrawAssistant CycleRotate");
    store.WriteInteger(kShortcutsKey, "DataMB", 7);  // not a button: the role stays
    TShortCutsManager scm(store, kShortcutsKey);
    scm.LoadFromRegistry();
    EXPECT_EQ(scm.DataMB, mbLeft);
    // Only subkey 69 is left of the three key shortcuts.
    ASSERT_EQ(scm.ShortCuts.size(), 1u);
    EXPECT_EQ(scm.ShortCuts[0].SCData, 69);
    // A key shortcut without a stored description gets an empty one, while the mouse shortcut
    // below keeps its built-in text.
    EXPECT_EQ(scm.ShortCuts[0].Description, "");
    const TAppShortCut* moving = scm.FindMouseShortCut("Moving");
    EXPECT_EQ(moving->SCData, 33);
    // A missing description and navigation mode are written with the current ones.
    EXPECT_EQ(store.ReadString(Sub("MouseShortCuts\\33"), "Description"), "Перемещение в плоскости вида");
    EXPECT_EQ(store.ReadInteger(Sub("MouseShortCuts\\33"), "NavigationMode"), vnMoving);
    // Zooming keeps Shift+middle, which is also 33, so it now shares that state with Moving: a
    // rebinding does not push out the previous holder.
    EXPECT_EQ(scm.FindMouseShortCut("Zooming")->SCData, TShiftState({ssShift, ssMiddle}).Mask);
    EXPECT_EQ(scm.FindMouseShortCut("Elevation")->SCData, TShiftState({ssShift, ssCtrl, ssRight}).Mask);
}

TEST(ShortCutsManagerTest, DefaultMouseShortcutsAlsoResetTheButtons) {
    TMemorySettingsStore store;
    TShortCutsManager scm(store, kShortcutsKey);
    // Every setting is moved off its default first, otherwise the reset could not be seen.
    scm.DataMB = mbMiddle;
    scm.Wheel_k = 3;
    scm.UseEscapeAsReset = true;
    scm.MouseShortCuts.clear();
    int calls = 0;
    // Adds one only when the manager passes itself, so the total of 1 checks both the number of
    // calls and the argument.
    scm.OnSetDefaultShortCuts = [&](TShortCutsManager& m) { calls += &m == &scm; };
    scm.SetDefaultShortCuts();
    scm.SetDefaultMouseShortCuts();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scm.DataMB, mbLeft);
    EXPECT_EQ(scm.Wheel_k, 1.2);
    EXPECT_FALSE(scm.UseEscapeAsReset);
    // The values are shift state masks, a sum of one bit per key or button: Shift+middle is 1 + 32
    // = 33, and Shift+Ctrl+right is 1 + 4 + 16 = 21.
    const struct {
        std::uint16_t value;
        const char* command;
        TViewNavigationMode nav;
        TSelectionMode sel;
        bool down;
    } expected[] = {
        {12, "Add Selection", vnNone, smAdd, true},       {9, "Subtract Selection", vnNone, smSubtract, true},
        {10, "Invert Selection", vnNone, smInvert, true}, {20, "Rotating", vnRotating, smNone, true},
        {32, "Moving", vnMoving, smNone, true},           {17, "Sliding", vnSliding, smNone, true},
        {21, "Elevation", vnElevating, smNone, true},     {33, "Zooming", vnZooming, smNone, true},
        {36, "View SetCenter", vnNone, smNone, true},     {18, "ViewWindow ShowMenu", vnNone, smNone, false},
    };
    // An assertion, because the loop below indexes the list by the length of this table.
    ASSERT_EQ(scm.MouseShortCuts.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].command);
        const TAppShortCut& sc = scm.MouseShortCuts[i];
        EXPECT_EQ(sc.SCData, expected[i].value);
        EXPECT_EQ(sc.Command, expected[i].command);
        EXPECT_EQ(sc.NavigationMode, expected[i].nav);
        EXPECT_EQ(sc.SelectionMode, expected[i].sel);
        EXPECT_EQ(sc.OnButtonDown, expected[i].down);
    }
}

}  // namespace
}  // namespace cvp
