// The files and groups window on a headless application: the tree it mirrors, moving files by
// drag and drop, groups, visibility, binding files to views and re-opening a file.
#include "engine/app/application/FileNode.h"
#include "engine/app/document/PLFile.h"
#include "engine/forms/managers/FormFilesManager.h"
#include "tests/engine/forms/managers/ManagersTestSupport.h"

#include <QMenu>
#include <QTreeWidget>

#include <deque>

namespace cvp::test {
namespace {

// Drives the files manager window over a small file list and checks that its tree and the
// application's nodes stay in step. SetUp puts F1, the group G1 and F2 at the top level, in that
// order. Window replaces the input dialog with the Inputs queue, so a test fills the queue before
// the click that asks for a name. Menu handlers are called after PopupFLPopup, which is given the
// row they act on. Nodes and rows are separate objects, and RowOf finds the row that currently
// stands for a node.
class FilesManager : public ManagersTest {
protected:
    void SetUp() override {
        ManagersTest::SetUp();
        F1 = NewFile("F1.qvdr");
        G1 = App->AddGroupInNode(&root(), "G1", "");
        // Opened last, F2 is the active file. The tests depend on this for the bold row and for
        // the ActiveFileOwner flag of the group it is moved to.
        F2 = NewFile("F2.qvdr");
    }
    TFileNode& root() { return App->FileListMainGroup(); }
    TFilesManagerForm& Window() {
        TFilesManagerForm& w = Open<TFilesManagerForm>("TFilesManagerForm");
        w.InputQuery = [this](const std::string&, const std::string&,
                              const std::string&) -> std::optional<std::string> {
            // An empty queue counts as Cancel, so a question that a test has not prepared for does
            // not wait for a user.
            if (Inputs.empty()) return std::nullopt;
            std::optional<std::string> a = Inputs.front();
            Inputs.pop_front();
            return a;
        };
        return w;
    }
    TFileNode* FileNode(std::int32_t id) { return App->FileNodeByFileId(id); }
    // Reads the top level only, so a file that moves into a group drops out of the result.
    std::vector<std::string> TopRows(TFilesManagerForm& w) {
        std::vector<std::string> names;
        for (int i = 0; i < w.filelist->topLevelItemCount(); ++i)
            names.push_back(w.filelist->topLevelItem(i)->text(0).toStdString());
        return names;
    }
    std::int32_t F1 = -1, F2 = -1;
    TFileNode* G1 = nullptr;
    // Answers are taken from the front. An entry of nullopt is a cancelled dialog, while an empty
    // string is a confirmed one with nothing typed; the window treats the two differently.
    std::deque<std::optional<std::string>> Inputs;
};

TEST_F(FilesManager, GroupsComeBeforeFiles) {
    TFilesManagerForm& w = Window();
    // F1 was made before G1, so this order is not the order of creation.
    EXPECT_EQ(TopRows(w), (std::vector<std::string>{"G1", "F1.qvdr", "F2.qvdr"}));
    // The active file is bold.
    QTreeWidgetItem* f2 = w.RowOf(FileNode(F2));
    ASSERT_NE(f2, nullptr);
    EXPECT_TRUE(f2->font(0).bold());
    EXPECT_FALSE(w.RowOf(FileNode(F1))->font(0).bold());
    // The window follows the application's file list.
    NewFile("F3.qvdr");
    EXPECT_EQ(TopRows(w).size(), 4u);
}

TEST_F(FilesManager, DragAndDropMovesFilesBetweenGroups) {
    TFilesManagerForm& w = Window();
    QTreeWidgetItem* f1 = w.RowOf(FileNode(F1));
    QTreeWidgetItem* f2 = w.RowOf(FileNode(F2));
    // The current row is set before the selection is built, because setCurrentItem can itself
    // change what is selected.
    w.filelist->setCurrentItem(f1);
    f1->setSelected(true);
    f2->setSelected(true);
    w.StartDrag();
    EXPECT_EQ(w.draglist.size(), 2u);
    EXPECT_FALSE(w.DragOver(f2));
    // EndDrag takes no target and uses the one from DragOver. The refused f2 came first and G1
    // last, and both files land in G1.
    EXPECT_TRUE(w.DragOver(w.RowOf(G1)));
    w.EndDrag();
    EXPECT_EQ(FileNode(F1)->Parent, G1);
    EXPECT_EQ(FileNode(F2)->Parent, G1);
    EXPECT_TRUE(G1->ActiveFileOwner);
    EXPECT_EQ(TopRows(w), (std::vector<std::string>{"G1"}));

    // Back to the top level over empty space.
    QTreeWidgetItem* moved = w.RowOf(FileNode(F1));
    w.filelist->clearSelection();
    w.filelist->setCurrentItem(moved);
    moved->setSelected(true);
    w.StartDrag();
    // A null row stands for empty space, and a drop there puts the file under the root node.
    EXPECT_TRUE(w.DragOver(nullptr));
    w.EndDrag();
    EXPECT_EQ(FileNode(F1)->Parent, &root());

    // A group cannot be dropped into itself or a group inside it.
    TFileNode* inner = App->AddGroupInNode(G1, "Inner", "");
    // The inner group was added through the application, so the tree is rebuilt before RowOf is
    // asked for its row.
    w.Refresh();
    w.filelist->clearSelection();
    w.filelist->setCurrentItem(w.RowOf(G1));
    w.RowOf(G1)->setSelected(true);
    w.StartDrag();
    // G1 is being dragged and the inner group lies in it. Accepting either as a target would make
    // the group its own ancestor and cut it off from the root.
    EXPECT_FALSE(w.DragOver(w.RowOf(G1)));
    EXPECT_FALSE(w.DragOver(w.RowOf(inner)));
}

TEST_F(FilesManager, SelectionsHoldFilesOnly) {
    TFilesManagerForm& w = Window();
    QTreeWidgetItem* g = w.RowOf(G1);
    EXPECT_FALSE(w.CanSelectNode(g, true));
    EXPECT_TRUE(w.CanSelectNode(g, false));
    g->setSelected(true);
    w.RowOf(FileNode(F1))->setSelected(true);
    w.RowOf(FileNode(F2))->setSelected(true);
    // Calling setSelected directly goes past CanSelectNode, which is how the group gets in among
    // the files. FixSelection takes it out again and leaves the two files selected.
    w.FixSelection();
    EXPECT_FALSE(g->isSelected());
    EXPECT_EQ(w.filelist->selectedItems().size(), 2);
}

TEST_F(FilesManager, NewGroupNames) {
    TFilesManagerForm& w = Window();
    TFileNode* g2 = App->AddGroupInNode(G1, "G2", "");
    App->AddGroupInNode(g2, "Sub", "");
    TFileNode* g3 = App->AddGroupInNode(&root(), "G3", "");
    w.Refresh();
    struct TCase {
        TFileNode* under;  // null: empty space
        std::optional<std::string> input;
        const char* warning;  // null: accepted (or cancelled)
    };
    // The name is searched for in everything below the chosen place, not just among its direct
    // children. From empty space Sub is found inside G1 and G2 and refused, while G3 has nothing
    // below it and accepts the same name. Two groups called Sub exist after that.
    const TCase cases[] = {
        {nullptr, std::nullopt, nullptr},
        {nullptr, "", "Имя группы не может быть пустым"},
        {nullptr, "Sub", "Имя группы \"Sub\" уже использовано"},
        {g3, "Sub", nullptr},
        {nullptr, "New", nullptr},
    };
    for (const TCase& c : cases) {
        Ui.Messages.clear();
        // Assigning replaces the whole queue, so an answer left unused by one case cannot reach
        // the next.
        Inputs = {c.input};
        w.PopupFLPopup(c.under ? w.RowOf(c.under) : nullptr);
        EXPECT_TRUE(w.N_add->isVisible());
        w.N_addClick();
        if (c.warning) {
            ASSERT_EQ(Warnings().size(), 1u);
            EXPECT_EQ(Warnings().front(), c.warning);
        } else {
            EXPECT_TRUE(Warnings().empty());
        }
    }
    EXPECT_EQ(App->FindGroupInNode(g3, "Sub")->Parent, g3);
    EXPECT_NE(App->FindGroupInNode(&root(), "New"), nullptr);

    // Rename: onto a name in use is refused, another is taken.
    Ui.Messages.clear();
    Inputs = {"G3"};
    w.PopupFLPopup(w.RowOf(G1));
    EXPECT_TRUE(w.N_rename->isVisible());
    EXPECT_FALSE(w.N_closefile->isVisible());
    w.N_renameClick();
    EXPECT_EQ(Warnings().size(), 1u);
    Inputs = {"Walls"};
    // The popup is not opened again: after the refusal G1 is still the node the menu acts on.
    w.N_renameClick();
    EXPECT_EQ(G1->Name, "Walls");
    EXPECT_EQ(w.RowOf(G1)->text(0).toStdString(), "Walls");
}

TEST_F(FilesManager, ShowAndHideAll) {
    AddView();
    TFilesManagerForm& w = Window();
    // G1 starts hidden and gets F1 inside it, so the switch for everything has to reach groups as
    // well as files below the top level.
    G1->Visible = false;
    App->MoveFileNode(FileNode(F1), G1);
    w.Refresh();
    const int before = Repaints();
    w.SetAllVisible(false);
    EXPECT_GT(Repaints(), before);
    EXPECT_FALSE(FileNode(F1)->Visible);
    EXPECT_FALSE(FileNode(F2)->Visible);
    w.SetAllVisible(true);
    EXPECT_TRUE(G1->Visible);
    EXPECT_TRUE(FileNode(F1)->Visible);
    // "Показать один файл" hides every other file.
    w.PopupFLPopup(w.RowOf(FileNode(F2)));
    // Files and groups have separate flags: F1 is hidden by this while G1, the group around it,
    // stays visible.
    w.N_act_and_showClick();
    EXPECT_TRUE(FileNode(F2)->Visible);
    EXPECT_FALSE(FileNode(F1)->Visible);
    EXPECT_TRUE(G1->Visible);
    // A click on a row's image toggles it.
    w.ToggleVisibility(w.RowOf(FileNode(F1)));
    EXPECT_TRUE(FileNode(F1)->Visible);
}

TEST_F(FilesManager, BindsAFileToAView) {
    IView* v = AddView();
    ASSERT_NE(v, nullptr);
    v->SetCaption("Вид 1");
    TFilesManagerForm& w = Window();
    w.PopupFLPopup(w.RowOf(FileNode(F1)));
    EXPECT_TRUE(w.NDeAcc->isEnabled());
    ASSERT_EQ(w.N6->actions().size(), 1);
    EXPECT_EQ(w.N6->actions().front()->text().toStdString(), "Вид 1");
    // Menu text can carry Qt's mnemonic mark, so the ampersand has to be dropped before the view
    // is searched for by its caption.
    w.BindToView("&Вид 1", F1);
    EXPECT_EQ(v->FileId(), F1);
    EXPECT_TRUE(App->FileByID(F1)->IsAssiciated());
    w.NDeAccClick();
    // The popup was opened on F1, so that is the file released; -1 means that the view shows no
    // file.
    EXPECT_EQ(v->FileId(), -1);
    EXPECT_FALSE(App->FileByID(F1)->IsAssiciated());
}

TEST_F(FilesManager, ReopenDropsUnsavedChanges) {
    TFilesManagerForm& w = Window();
    const std::string name = App->FileByID(F1)->FileName();
    auto e = Line(0, 0, 5, 5);
    App->FileByID(F1)->RegisterElement(e);
    ASSERT_EQ(App->FileByID(F1)->Count(), 1);
    w.PopupFLPopup(w.RowOf(FileNode(F1)));
    w.NreopenClick();
    EXPECT_NE(App->Files.FileIDByName(name), F1);
    // The file comes back under a new id, so it has to be looked up by name, and F1 must not be
    // used for it any more.
    const std::int32_t again = App->Files.FileIDByName(name);
    ASSERT_GE(again, 0);
    // The line was registered but never saved, so the file read from disk has no elements.
    EXPECT_EQ(App->FileByID(again)->Count(), 0);
    EXPECT_FALSE(App->FileByID(again)->isReadOnly());
    // Closing a file and closing everything.
    w.PopupFLPopup(w.RowOf(FileNode(again)));
    w.N_closefileClick();
    EXPECT_LT(App->Files.FileIDByName(name), 0);
    w.N3Click();
    EXPECT_EQ(App->Files.Count(), 0);
    // The group goes together with the files; otherwise the row of G1 would be left.
    EXPECT_EQ(w.filelist->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace cvp::test
