// The rules of the files and cells managers without their windows: the rows of the file-and-group
// tree, which of them join a selection and take a drop, the check of a group name, the switches of
// the rows; the look-up of cell names, the cell made from elements and what an edit of a cell does.
#include "engine/app/application/FileNode.h"
#include "engine/app/application/FileRows.h"
#include "engine/app/application/LibraryCells.h"
#include "engine/app/DocumentSupport.h"
#include "engine/cells/PLCell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cvp::test {
namespace {

// root: file f0 (reference r0), group G1 (file f1, group G2 (file f2)), group G3.
struct Tree {
    // f0 is added before G1, and f1 before G2, so the tests can tell the order of the rows from
    // the order of adding.
    Tree() {
        f0 = Node(root, false, "f0");
        r0 = Node(*f0, false, "r0");
        g1 = Node(root, true, "G1");
        f1 = Node(*g1, false, "f1");
        g2 = Node(*g1, true, "G2");
        f2 = Node(*g2, false, "f2");
        g3 = Node(root, true, "G3");
    }
    // Visible is set to true on each node, so a later false in a test can only come from the
    // switch under test.
    static TFileNode* Node(TFileNode& parent, bool group, const char* name) {
        TFileNode* n = parent.AddItem(group);
        n->Name = name;
        n->Visible = true;
        return n;
    }
    // Writes each row as its direct parent, a slash and its own name. Parent is an index into the
    // same list of rows and is negative for a top row, so f2 reads "G2/f2", without G1.
    std::vector<std::string> Shown(const TFileRows& rows) const {
        std::vector<std::string> out;
        for (const TFileRows::TRow& r : rows.Rows())
            out.push_back((r.Parent < 0 ? "" : rows.Rows()[static_cast<std::size_t>(r.Parent)].Node->Name + "/") +
                          r.Node->Name + (r.ReadOnly ? " (ro)" : ""));
        return out;
    }
    TFileNode root;
    TFileNode *f0, *r0, *g1, *f1, *g2, *f2, *g3;
};

TEST(FileRows, GroupsComeFirstAndReferencesBelowTheirFile) {
    Tree t;
    TFileRows rows;
    rows.Build(t.root);
    // The walk goes depth first and takes the groups of a level before its files. Below G1, the
    // group G2 and its f2 therefore come before f1, and f0 comes last at the top although it was
    // added first. Counted from 0, f1 is at row 3.
    EXPECT_EQ(t.Shown(rows), (std::vector<std::string>{"G1", "G1/G2", "G2/f2", "G1/f1", "G3", "f0", "f0/r0 (ro)"}));
    EXPECT_EQ(rows.RowOf(t.f1), 3);
    // The root has no row of its own, and -1 is the answer for a node without one.
    EXPECT_EQ(rows.RowOf(&t.root), -1);

    // Showing one file switches off the other files and the reference, but leaves every group on,
    // even G3, which does not hold f1.
    rows.ShowOnly(t.f1);
    for (const TFileNode* n : {t.f0, t.r0, t.f2}) EXPECT_FALSE(n->Visible) << n->Name;
    for (const TFileNode* n : {t.f1, t.g1, t.g2, t.g3}) EXPECT_TRUE(n->Visible) << n->Name;
    rows.SetAllVisible(false);
    for (const TFileNode* n : {t.f0, t.r0, t.f1, t.f2}) EXPECT_FALSE(n->Visible) << n->Name;
    for (const TFileNode* n : {t.g1, t.g2, t.g3}) EXPECT_TRUE(n->Visible) << n->Name << ": groups are not switched off";
    // G2 is switched off by hand because SetAllVisible(false) leaves groups on. Only so can the
    // next call show that switching on does reach groups.
    t.g2->Visible = false;
    rows.SetAllVisible(true);
    for (const TFileNode* n : {t.f0, t.r0, t.f1, t.f2, t.g1, t.g2, t.g3}) EXPECT_TRUE(n->Visible) << n->Name;
}

TEST(FileRows, SelectionsDropsAndGroupNames) {
    Tree t;
    // The flag bars groups only: G1 may join with false and not with true, while a file joins with
    // true. A null node is accepted even with the flag set.
    EXPECT_TRUE(CanJoinSelection(t.f1, true));
    EXPECT_TRUE(CanJoinSelection(t.g1, false));
    EXPECT_FALSE(CanJoinSelection(t.g1, true));
    EXPECT_TRUE(CanJoinSelection(nullptr, true));

    // A null target stands for the root, which is why the failure message below needs its own text
    // for that case.
    struct TDrop {
        TFileNode* target;
        std::vector<TFileNode*> dragged;
        bool accepted;
    };
    const TDrop drops[] = {
        {nullptr, {t.f1}, true},     // the root
        {t.g3, {t.f1, t.g2}, true},  // a group elsewhere
        {t.f0, {t.f1}, false},       // not a group
        {t.g2, {t.g2}, false},       // onto itself
        {t.g2, {t.g1}, false},       // into itself
        {t.g1, {t.g2}, true},        // to its own parent
    };
    for (const TDrop& d : drops)
        EXPECT_EQ(CanDropOn(d.target, d.dragged), d.accepted) << (d.target ? d.target->Name : "root");

    // `under` is the node whose subtree is searched, and `start` is the name the edit began with.
    // A name equal to `start` passes although a group already bears it, so confirming an unchanged
    // name is no clash.
    struct TName {
        const TFileNode* under;
        std::string name, start;
        TGroupNameCheck check;
    };
    const TName names[] = {
        {&t.root, "", "", TGroupNameCheck::Empty},  {&t.root, "G2", "", TGroupNameCheck::Taken},  // anywhere below
        {&t.root, "g2", "", TGroupNameCheck::Ok},    // names are case-sensitive
        {&t.root, "f1", "", TGroupNameCheck::Ok},    // files do not count
        {t.g1, "G3", "", TGroupNameCheck::Ok},       // only below `under`
        {&t.root, "G1", "G1", TGroupNameCheck::Ok},  // unchanged
    };
    for (const TName& n : names) EXPECT_EQ(CheckGroupName(*n.under, n.name, n.start), n.check) << n.name;
    EXPECT_EQ(t.root.FindGroup("G2"), t.g2);
}

TEST(FileRows, TheActiveFileAndTheGroupsHoldingItAreEmphasised) {
    Doc d;
    Tree t;
    t.f2->FileRef = &d.File;
    // The call is made on the node of the file, and the groups above it, G2 and then G1, answer as
    // owners afterwards. G3 lies on another branch and stays plain.
    t.f2->MarkActiveFileOwner();
    EXPECT_EQ(FileEmphasis(*t.f2, &d.File), TFileEmphasis::ActiveFile);
    // The file's own emphasis depends on the document passed in, so the same node is plain when no
    // document is active.
    EXPECT_EQ(FileEmphasis(*t.f2, nullptr), TFileEmphasis::None);
    EXPECT_EQ(FileEmphasis(*t.g2, &d.File), TFileEmphasis::ActiveFileOwner);
    EXPECT_EQ(FileEmphasis(*t.g1, &d.File), TFileEmphasis::ActiveFileOwner);
    EXPECT_EQ(FileEmphasis(*t.g3, &d.File), TFileEmphasis::None);
    EXPECT_EQ(FileEmphasis(*t.f1, &d.File), TFileEmphasis::None) << "a file without a document";
}

TEST(LibraryCells, NamesEditsAndTheCellMadeFromElements) {
    // "Door" and "door" differ only in case, so an exact look-up finds one of them and a look-up
    // in any case finds both.
    const std::vector<TCellEntry> cells = {{"Door", "a door"}, {"WINDOW", ""}, {"door", "another"}};
    struct TName {
        std::string name;
        bool anyCase;
        int found;
    };
    const TName names[] = {
        {"Door", false, 1}, {"DOOR", true, 2}, {"Window", false, 0}, {"window", true, 1}, {"", true, 0}};
    // The result is a count, not an index: "DOOR" in any case gives 2, and an empty name gives 0.
    for (const TName& n : names) EXPECT_EQ(CellsNamed(cells, n.name, n.anyCase), n.found) << n.name;

    struct TEdit {
        std::string name, description;
        TCellEdit edit;
    };
    // Each edit is compared with the first entry, "Door" with "a door". An empty name cancels the
    // edit even if the description differs. A changed name, if only in case, wins over a changed
    // description, so "Gate" with an empty text is a Rename and not a Describe.
    const TEdit edits[] = {{"", "x", TCellEdit::Nothing},
                           {"Door", "a door", TCellEdit::Nothing},
                           {"Door", "new", TCellEdit::Describe},
                           {"door", "a door", TCellEdit::Rename},
                           {"Gate", "", TCellEdit::Rename}};
    for (const TEdit& e : edits) EXPECT_EQ(PlanCellEdit(cells[0], e.name, e.description), e.edit) << e.name;

    auto a = Line(1, 2, 3, 4);
    auto b = Line(5, 6, 7, 8);
    // The cell is given plain pointers while a and b keep their elements. Its own elements are
    // moved by minus the origin: the first line starts at (1, 2), and less (1, 1) that gives the
    // minimum (0, 1) expected below.
    const std::unique_ptr<TPLCell> cell = MakeCell("C", "made", {a.get(), b.get()}, {1, 1, 0});
    EXPECT_EQ(cell->CellDesc(), "made");
    ASSERT_EQ(cell->Count(), 2);
    const TRange3D r = cell->GetSubElement(0)->Range();
    EXPECT_DOUBLE_EQ(r.Xmin, 0);
    EXPECT_DOUBLE_EQ(r.Ymin, 1);
    EXPECT_DOUBLE_EQ(a->Range().Xmin, 1) << "the elements themselves stay";
}

}  // namespace
}  // namespace cvp::test
