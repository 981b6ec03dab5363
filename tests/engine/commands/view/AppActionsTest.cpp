// The application actions: file sets saved and opened from a moved folder, the file manager's
// key-ins, the enabling rule of "FilesManager", default shortcuts and the view windows' panels.
#include "engine/commands/support/CommandHarness.h"
#include "engine/commands/view/AppCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace cvp::test {
namespace {

namespace fs = std::filesystem;

// Adds the application commands to the harness, along with helpers that look at files on disk and
// at the list of open drawings.
class AppActionsTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // Has to follow the base set-up, which creates the application whose manager is filled
        // here.
        RegisterAppCommands(app().CommandManager());
    }
    // A saved drawing at the path, not open.
    void MakeDrawing(const fs::path& p) {
        // The drawing is written by a local TPLFile that the application never sees, which is why
        // it isn't open afterwards. A failed ASSERT here leaves only this helper, not the calling
        // test.
        fs::create_directories(p.parent_path());
        TPLFile f(ft3D);
        ASSERT_TRUE(f.SaveToFile(p.string()));
    }
    // A negative id means no open file has that name.
    bool IsOpen(const fs::path& p) { return App->Files.FileIDByName(p.string()) >= 0; }
    // A file that can't be opened gives an empty list, so callers assert the size before they
    // index.
    std::vector<std::string> Lines(const fs::path& p) {
        std::ifstream in(p);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST(FileSets, OnlyPathsBelowTheSetsFolderAreWrittenWithItsMacro) {
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"/p/proj/a.qvdr", "$(DIR)/a.qvdr"},
        {"/p/proj/sub/b.qvdr", "$(DIR)/sub/b.qvdr"},
        {"/p/project/c.qvdr", "/p/project/c.qvdr"},  // a folder that only starts like the set's
        {"/q/p/proj/d.qvdr", "/q/p/proj/d.qvdr"},    // the folder inside another path
    };
    // Each pair is checked both ways: writing turns the name into the line, reading turns the line
    // back into the name.
    for (const Case& c : cases) {
        EXPECT_EQ(FileSetLines({c.name}, "/p/proj"), std::vector<std::string>{c.line}) << c.name;
        EXPECT_EQ(FileSetPaths({c.line}, "/p/proj"), std::vector<std::string>{c.name}) << c.name;
    }
    // An empty line is dropped and every occurrence of the macro is replaced, not just a leading
    // one. The result is plain text substitution: "/new/x/" followed by "/new" keeps its double
    // slash.
    EXPECT_EQ(FileSetPaths({"$(DIR)/a.qvdr", "", "$(DIR)/x/$(DIR)"}, "/new"),
              (std::vector<std::string>{"/new/a.qvdr", "/new/x//new"}));
}

TEST_F(AppActionsTest, AFileSetMovedWithItsDrawingsOpensThemFromTheNewFolder) {
    const fs::path a = Dir.Root / "set" / "a.qvdr", b = Dir.Root / "set" / "b.qvdr";
    MakeDrawing(a);
    MakeDrawing(b);
    App->OpenFile(a.string(), false, false, false);
    App->OpenFile(b.string(), false, false, false);
    // The answer the recorded file dialog gives next; it has to be set before the key-in that
    // opens the dialog.
    Ui.NextFile = (Dir.Root / "set" / "work.qvws").string();
    KeyIn("Dialog SaveFilesSet");
    const std::vector<std::string> lines = Lines(Dir.Root / "set" / "work.qvws");
    // The fixture's own drawing is open as well and comes first, so the two drawings of the set
    // are looked for at 1 and 2.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "$(DIR)/a.qvdr");
    EXPECT_EQ(lines[2], "$(DIR)/b.qvdr");
    EXPECT_EQ(Store.ReadString(std::string(SettingsKey), "LastFileSetDir"), (Dir.Root / "set").string());

    fs::create_directories(Dir.Root / "moved");
    // Only a.qvdr is copied. The moved set still lists b.qvdr, which now resolves to a missing
    // path, so one run covers both the opened and the reported file.
    fs::copy_file(a, Dir.Root / "moved" / "a.qvdr");
    fs::copy_file(Dir.Root / "set" / "work.qvws", Dir.Root / "moved" / "work.qvws");
    Ui.NextFile = (Dir.Root / "moved" / "work.qvws").string();
    KeyIn("Dialog OpenFilesSet");
    EXPECT_TRUE(IsOpen(Dir.Root / "moved" / "a.qvdr"));
    ASSERT_FALSE(App->ErrorLog().empty());
    const std::string missing = (Dir.Root / "moved" / "b.qvdr").string();
    // The log may hold other entries too, so one matching line is enough.
    bool logged = false;
    for (const std::string& l : App->ErrorLog())
        logged |= l.find("Файл \"" + missing + "\" не найден!") != std::string::npos;
    EXPECT_TRUE(logged);
}

// "Сохранить как..." (Ctrl+Alt+S) with a name typed without extension writes the drawing under the
// dialog's default extension, which the open dialog's filter shows; the set of files likewise.
TEST_F(AppActionsTest, SaveAsAndTheFileSetTakeTheDialogsDefaultExtension) {
    const fs::path folder = Dir.Root / "named";
    fs::create_directories(folder);
    struct TCase {
        const char* keyIn;
        const char* typed;
        const char* ext;
        const char* written;
    };
    const TCase cases[] = {
        {"FilesManager SaveAsActive", "plan2", "qvdr", "plan2.qvdr"},
        {"Dialog SaveFilesSet", "work", "qvws", "work.qvws"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.keyIn);
        // Cleared for each case, so the size of 1 below counts this key-in's dialog alone.
        Ui.SaveDialogs.clear();
        Ui.NextFile = (folder / c.typed).string();
        KeyIn(c.keyIn);
        ASSERT_EQ(Ui.SaveDialogs.size(), 1u);
        EXPECT_EQ(Ui.SaveDialogs[0].DefaultExt, c.ext);
        EXPECT_TRUE(fs::exists(folder / c.written));
        EXPECT_FALSE(fs::exists(folder / c.typed)) << "the name as typed, without the extension";
    }
    // Checked after both cases: the drawing took the completed name, and saving the set afterwards
    // didn't change it.
    EXPECT_EQ(App->ActiveFile()->FileName(), (folder / "plan2.qvdr").string());
}

// A Save As that fails leaves the drawing under its name, in the open-file list and the file tree
// alike, and tells what failed and why; a set of files that cannot be written is told as well.
TEST_F(AppActionsTest, ASaveAsThatFailsKeepsTheNameAndIsTold) {
    TPLFile* f = App->ActiveFile();
    ASSERT_NE(f, nullptr);
    const std::string before = f->FileName();
    // Taken before any attempt; each case must leave both names as they were, so the cases can
    // share one drawing.
    const std::string shortBefore = App->Files.FileRecByFileID(FileId)->ShortName;
    struct TCase {
        const char* keyIn;
        fs::path target;
        const char* reason;
    };
    // Two targets lie in a folder that doesn't exist. The third has a name of 305 characters, 300
    // plus the extension, beyond the 255 that common file systems allow.
    const TCase cases[] = {
        {"FilesManager SaveAsActive", Dir.Root / "no such folder" / "plan.qvdr", "файл или папка не найдены"},
        {"FilesManager SaveAsActive", Dir.Root / (std::string(300, 'x') + ".qvdr"), "слишком длинное имя"},
        {"Dialog SaveFilesSet", Dir.Root / "no such folder" / "work.qvws", "файл или папка не найдены"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.target.string());
        // Emptied for each case, so exactly one message must come from this attempt.
        Ui.Messages.clear();
        Ui.NextFile = c.target.string();
        KeyIn(c.keyIn);
        EXPECT_EQ(f->FileName(), before);
        EXPECT_EQ(App->Files.FileRecByFileID(FileId)->ShortName, shortBefore);
        // The hint is compared only if the tree has a node for the drawing.
        if (const TFileNode* node = App->FileNodeByFileId(FileId)) {
            EXPECT_EQ(node->Hint, before);
        }
        ASSERT_EQ(Ui.Messages.size(), 1u);
        EXPECT_EQ(Ui.Messages[0].Kind, TMessageKind::Error);
        EXPECT_NE(Ui.Messages[0].Text.find("Не удалось записать файл \"" + c.target.string() + "\": " + c.reason),
                  std::string::npos)
            << Ui.Messages[0].Text;
        // The overload with an error code is needed because the overlong name makes the query
        // itself fail; the other overload would throw.
        std::error_code ec;
        EXPECT_FALSE(fs::exists(c.target, ec));
    }
}

TEST_F(AppActionsTest, OpenTakesThePathAsTyped) {
    // Two blanks in a row would be lost if the key-in were split into words and joined again with
    // single ones.
    const fs::path p = Dir.Root / "files" / "two  blanks here.qvdr";
    MakeDrawing(p);
    // The action is written in lower case here and capitalised below; this call shows that the
    // lower-case form opens a file too.
    KeyIn("FilesManager open " + p.string());
    EXPECT_TRUE(IsOpen(p));
    // Counted after the first file is open, so the missing path must leave the number unchanged.
    const std::size_t open = App->Files.GetAllFiles().size();
    KeyIn("FilesManager Open " + (Dir.Root / "files" / "missing.qvdr").string());
    EXPECT_EQ(App->Files.GetAllFiles().size(), open) << "a missing path does nothing";
}

TEST_F(AppActionsTest, FilesManagerWithoutActiveDrawingOnlyOpens) {
    // Closes the drawing the fixture opened, which leaves no active file.
    App->CloseFile(FileId, true, true, true);
    ASSERT_EQ(App->ActiveFile(), nullptr);
    const fs::path p = Dir.Root / "files" / "later.qvdr";
    MakeDrawing(p);
    // A baseline, so messages from the set-up or the closing don't count. The two key-ins after it
    // must add one message between them.
    const std::size_t messages = Ui.Messages.size();
    KeyIn("FilesManager SaveAll");
    KeyIn("Select All");
    EXPECT_EQ(Ui.Messages.size(), messages + 1) << "only the action needing a file words its refusal";
    KeyIn("FilesManager Open " + p.string());
    EXPECT_TRUE(IsOpen(p));
}

TEST_F(AppActionsTest, DefaultShortCuts) {
    struct Case {
        const char* key;
        std::uint16_t shortcut;
    };
    // A shortcut is one 16-bit value with the modifier flags combined with the key code by OR; the
    // cast brings the result back to the type of SCData.
    const Case cases[] = {
        {"Reference Files", static_cast<std::uint16_t>(scCtrl | 'R')},
        {"Redo", static_cast<std::uint16_t>(scCtrl | scShift | 'Z')},
        {"Undo", static_cast<std::uint16_t>(scCtrl | 'Z')},
        {"Delete Elements", 0x2E},
        {"Command ChangeMode", 0xC0},
        {"Dialog Commands", static_cast<std::uint16_t>(scCtrl | 0x74)},
    };
    for (const Case& c : cases) {
        TCommandDef* cd = App->CommandManager().GetCommandDefByName(c.key);
        ASSERT_NE(cd, nullptr) << c.key;
        // Exactly one default is expected, which also makes the index below valid.
        ASSERT_EQ(cd->DefaultShortCuts.size(), 1u) << c.key;
        EXPECT_EQ(cd->DefaultShortCuts[0].SCData, c.shortcut) << c.key;
    }
    TCommandDef* fm = App->CommandManager().GetCommandDefByName("FilesManager");
    ASSERT_NE(fm, nullptr);
    // Goes through all defaults of FilesManager, since the clash could sit in any of them; an
    // empty list passes.
    for (const TAppShortCut& sc : fm->DefaultShortCuts)
        EXPECT_NE(sc.SCData, static_cast<std::uint16_t>(scCtrl | 'R')) << "no two actions share Ctrl+R";
}

TEST_F(AppActionsTest, ViewWindowPanelsAndScrollBars) {
    KeyIn("ViewWindow Toolbar Top");
    EXPECT_TRUE(View().ToolBarVisible);
    EXPECT_EQ(View().ToolBarSide, TViewPanelSide::Top);
    // The lower-case side isn't recognised, and the bar that was just shown is hidden.
    KeyIn("ViewWindow Toolbar top");  // sides are compared as written
    EXPECT_FALSE(View().ToolBarVisible);
    // Unlike the toolbar's side, the lower-case word works here.
    KeyIn("ViewWindow Scrollbar on");
    EXPECT_TRUE(View().ScrollBars);
    KeyIn("ViewWindow Scrollbar Off");
    EXPECT_FALSE(View().ScrollBars);
}

TEST_F(AppActionsTest, DockedPanelsGoToTheUserPanelHook) {
    std::vector<std::string> docked;
    // The hook stands in for a main window: it notes where each panel should go and docks nothing.
    App->CommandManager().AddUserPanelProcedure = [&](const std::string& dock, const std::string& caption, TUserForm*,
                                                      bool show, bool center) {
        // "shown" requires both flags, so a panel that is shown but not centred would be noted as
        // hidden and fail the comparison.
        docked.push_back(dock + "|" + caption + "|" + (show && center ? "shown" : "hidden"));
    };
    KeyIn("LevelsManager");
    KeyIn("Reference Files");
    EXPECT_EQ(docked, (std::vector<std::string>{"docklman2|Менеджер слоев|shown", "dockref|Связанные файлы|shown"}));
    // The command definition keeps the panel's visibility itself, apart from what the hook was
    // told.
    EXPECT_TRUE(App->CommandManager().GetCommandDefByName("LevelsManager")->DPVisible);
}

// "Delete Elements" deletes the selection; with nothing selected it says there is nothing to delete.
TEST_F(AppActionsTest, DeleteElementsWithNothingSelectedSaysSo) {
    std::vector<std::string> infos;
    // Captures a local vector by reference, so the handler must be removed before the test body
    // ends.
    app().CommandManager().OnChangeInfoMessage = [&infos](const std::string& t) { infos.push_back(t); };
    TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
    // The id is kept because the element pointer can't be relied on once the element is deleted.
    const std::int32_t id = line->ID();
    KeyIn("Delete Elements");
    EXPECT_EQ(infos, std::vector<std::string>{"Нет выделенных элементов: удалять нечего"});
    EXPECT_TRUE(Drawing().ElementExist(id));
    // Drops the first message, so the count below concerns only the second key-in.
    infos.clear();
    Drawing().SelectElement(id, false);
    ASSERT_EQ(Drawing().SelectionCount(), 1);
    KeyIn("Delete Elements");
    // Counts this one text instead of expecting an empty list, as the deletion may put other
    // messages on the info line.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "Нет выделенных элементов: удалять нечего"), 0);
    EXPECT_FALSE(Drawing().ElementExist(id));
    // The application outlives infos until TearDown, and a message sent then would write to a
    // destroyed vector.
    app().CommandManager().OnChangeInfoMessage = nullptr;
}

}  // namespace
}  // namespace cvp::test
