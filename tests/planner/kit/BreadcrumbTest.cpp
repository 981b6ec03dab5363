/*
 * Checks a breadcrumb control that mirrors a QTreeWidget, selects nodes by a backslash-separated
 * path and paints a highlight on one shown element. The fixture builds a small tree, binds its top
 * item to the control and counts selection callbacks, which lets the tests tell a path set by code
 * from a choice made through SelectNode. The length of the shown path limits the highlight index,
 * so the highlight tests first reset the control or select a path. The paint test grabs the widget
 * into an image and reads single pixels.
 */
#include "planner/kit/CvP.GUI.BreadcrumbEdit.h"

#include "KitGuiMain.h"

#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace cvp {
namespace {

// Bases are constructed before members, so TKitAppFirst comes before the tree and the edit, as Qt
// widgets need an application object first. Members are destroyed in reverse order, so the edit,
// whose nodes keep pointers to tree items, goes before the tree.
struct TBreadcrumbFixture : ::testing::Test, test::TKitAppFirst {
    QTreeWidget tree;
    QTreeWidgetItem* root = nullptr;
    QTreeWidgetItem* building = nullptr;
    QTreeWidgetItem* floor = nullptr;
    QTreeWidgetItem* room = nullptr;
    QTreeWidgetItem* unloaded = nullptr;
    TTavrelBreadcrumbEdit edit;
    int fired = 0;

    TBreadcrumbFixture() {
        root = new QTreeWidgetItem(&tree, {"Проект"});
        SetTreeItemImageIndex(*root, 3);
        building = new QTreeWidgetItem(root, {"Здание 1"});
        floor = new QTreeWidgetItem(building, {"Отметка 0"});
        room = new QTreeWidgetItem(floor, {"Помещение 101"});
        unloaded = new QTreeWidgetItem(root, {"Здание 2"});
        // A lone "..." child stands for a branch whose contents are not loaded yet. The mirror
        // reports HasChildren for it but creates no child nodes.
        new QTreeWidgetItem(unloaded, {"..."});
        edit.resize(600, 30);
        edit.SetTreeMainNode(root);
        edit.OnPathSelected = [this](TTavrelBreadcrumbEdit&, TBreadcrumbNode&) { ++fired; };
    }
};

TEST_F(TBreadcrumbFixture, MirrorsTheTreeAndLeavesOutUnloadedBranches) {
    EXPECT_EQ(edit.Title(), "Элемент проекта не выбран");
    edit.FullSynchronize();
    TBreadcrumbNode& r = edit.Root();
    EXPECT_EQ(r.Name, "Проект");
    EXPECT_EQ(edit.Title(), "Проект");
    EXPECT_EQ(r.ImageIndex, 3);
    EXPECT_EQ(r.Data, root);
    ASSERT_EQ(r.Children.size(), 2u);
    TBreadcrumbNode* second = r.Child("Здание 2");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->HasChildren);
    EXPECT_TRUE(second->Children.empty());
    // An item that was given no image index reads as -1, unlike the root with its 3.
    EXPECT_EQ(second->ImageIndex, -1);
    EXPECT_EQ(r.Child("Здание 1")->Child("Отметка 0")->Child("Помещение 101")->Data, room);

    // Without a main node there is nothing to mirror, and synchronizing raises an assertion error
    // instead of giving an empty path.
    TTavrelBreadcrumbEdit unbound;
    EXPECT_THROW(unbound.FullSynchronize(), EAssertionFailed);
}

TEST_F(TBreadcrumbFixture, SelectedPathAndResetDoNotFireAndBadPathsAreIgnored) {
    // No FullSynchronize is needed first: setting a path finds its nodes in the bound tree.
    edit.SetSelectedPath("Проект\\Здание 1\\Отметка 0");
    EXPECT_EQ(edit.SelectedPath(), "Проект\\Здание 1\\Отметка 0");
    EXPECT_EQ(edit.ShownPath().size(), 3u);
    // One unknown part rejects the whole path, so the selection does not stop halfway at the root.
    edit.SetSelectedPath("Проект\\Здание 9");
    EXPECT_EQ(edit.SelectedPath(), "Проект\\Здание 1\\Отметка 0");
    // An empty path is valid and selects the root.
    edit.SetSelectedPath("");
    EXPECT_EQ(edit.SelectedPath(), "Проект");
    EXPECT_EQ(fired, 0);
    ASSERT_TRUE(edit.OnPathSelected);  // attached again

    edit.SelectNode(edit.Root().Child("Здание 2"));  // a user's choice fires
    EXPECT_EQ(fired, 1);

    edit.SetBacklightIndex(1);
    edit.Reset();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(edit.Title(), "Элемент проекта не выбран");
    EXPECT_TRUE(edit.Root().Children.empty());
    EXPECT_EQ(edit.Selected(), &edit.Root());
    EXPECT_EQ(edit.BacklightIndex(), -1);
    ASSERT_TRUE(edit.OnPathSelected);
}

TEST_F(TBreadcrumbFixture, BacklightValuesAreClamped) {
    EXPECT_EQ(edit.BacklightColor(), 0x00FFFFFFu);
    EXPECT_EQ(edit.BacklightAlpha(), 127);
    edit.Reset();
    edit.SetBacklightIndex(5);  // only the root is shown: index 0 at most
    EXPECT_EQ(edit.BacklightIndex(), 0);

    edit.SetSelectedPath("Проект\\Здание 1\\Отметка 0");
    struct TCase {
        int in, out;
    };
    // Three elements are shown, so the index runs from 0 to 2, with -1 for no highlight: 99
    // becomes 2 and -5 becomes -1.
    for (const TCase c : {TCase{99, 2}, {-5, -1}, {1, 1}, {2, 2}, {0, 0}}) {
        edit.SetBacklightIndex(c.in);
        EXPECT_EQ(edit.BacklightIndex(), c.out) << c.in;
    }
    edit.SetBacklightIndex(-1);
    edit.SetLastBacklightIndex();
    EXPECT_EQ(edit.BacklightIndex(), 2);

    EXPECT_EQ(edit.BacklightHeight(), 5);
    EXPECT_EQ(edit.BacklightRadius(), 5);
    // The radius may not exceed the height, so lowering the height to 3 pulls the radius down from
    // 5 to 3.
    edit.SetBacklightHeight(3);
    EXPECT_EQ(edit.BacklightRadius(), 3);
    edit.SetBacklightHeight(8);
    EXPECT_EQ(edit.BacklightRadius(), 3);  // not restored
    // Here the height is 8, so 20 is cut to 8; the lower limit is 0.
    edit.SetBacklightRadius(20);
    EXPECT_EQ(edit.BacklightRadius(), 8);
    edit.SetBacklightRadius(-1);
    EXPECT_EQ(edit.BacklightRadius(), 0);
    edit.SetBacklightHeight(-4);
    EXPECT_EQ(edit.BacklightHeight(), 0);
}

TEST_F(TBreadcrumbFixture, BacklightPaintsTranslucentBackgroundAndOpaqueBar) {
    edit.SetSelectedPath("Проект\\Здание 1");
    QPalette pal = edit.palette();
    // A black base makes the blended values predictable: white at alpha 127 over black gives about
    // 127, inside the 100 to 140 window checked below.
    pal.setColor(QPalette::Base, Qt::black);
    edit.setPalette(pal);
    edit.SetBacklightIndex(1);
    const QRect b = edit.ElementBounds(1);
    const QPoint inside(b.left() + 3, b.top() + 6), bar(b.center().x(), b.bottom() - 1);

    // Default colour: alpha 0, so only the translucent background shows.
    QImage image = edit.grab().toImage();
    EXPECT_GT(qRed(image.pixel(inside)), 100);
    EXPECT_LT(qRed(image.pixel(inside)), 140);
    // Eight pixels above the bottom lies outside the bar, which is 5 high, so equal values mean
    // that no bar is visible.
    EXPECT_EQ(qRed(image.pixel(bar)), qRed(image.pixel(b.center().x(), b.bottom() - 8)));

    // The top byte is alpha, so this is opaque red. The bar shows it unmixed, while the background
    // blends it with black and leaves green at 0.
    edit.SetBacklightColor(0xFFFF0000u);
    image = edit.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(bar)), QColor(255, 0, 0));
    EXPECT_EQ(qGreen(image.pixel(inside)), 0);

    edit.SetBacklightIndex(-1);
    image = edit.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(bar)), QColor(Qt::black));
}

}  // namespace
}  // namespace cvp
