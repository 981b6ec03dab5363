/*
 * Checks the helpers that paint push buttons blue and those that measure, draw, sort and compare
 * tree list rows, by calling them on small objects built in each test and reading back pixels,
 * heights, strings or order. The tests that touch widgets call test::KitApp() first, because Qt
 * needs a QApplication before a QWidget is constructed. Qt parents own the buttons and items made
 * with new, so nothing is deleted by hand. The pixel checks depend on the sizes set just before
 * them, so a changed size means new coordinates.
 */
#include "planner/kit/Helper.cxButton.h"
#include "planner/kit/Helper.cxTreeList.h"

#include "KitGuiMain.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace cvp {
namespace {

TEST(cxButtonHelper, StateColoursAndDisabledButtonKeepsWhiteCaption) {
    test::KitApp();
    EXPECT_EQ(BlueButtonColor(cxbsDefault), QColor(63, 154, 255));
    EXPECT_EQ(BlueButtonColor(cxbsNormal), QColor(63, 154, 255));
    EXPECT_EQ(BlueButtonColor(cxbsHot), QColor(82, 164, 255));
    EXPECT_EQ(BlueButtonColor(cxbsPressed), QColor(34, 131, 239));
    EXPECT_EQ(BlueButtonColor(cxbsDisabled), QColor(109, 132, 159));

    QWidget parent;
    auto* button = new QPushButton("Далее", &parent);
    button->resize(120, 30);
    EXPECT_EQ(ButtonDrawState(*button), cxbsNormal);
    // The flags pile up from here: the button stays default to the end, so the checks below also
    // show that pressed and disabled both win over default.
    button->setDefault(true);
    EXPECT_EQ(ButtonDrawState(*button), cxbsDefault);
    button->setDown(true);
    EXPECT_EQ(ButtonDrawState(*button), cxbsPressed);
    button->setDown(false);
    button->setEnabled(false);
    EXPECT_EQ(ButtonDrawState(*button), cxbsDisabled);

    DrawBlueButtonRounded(*button);
    const QImage image = button->grab().toImage();
    // Halfway down the 30 px height and left of the centred caption, so this pixel is plain fill.
    EXPECT_EQ(QColor(image.pixel(8, 15)), QColor(109, 132, 159));
    EXPECT_NE(QColor(image.pixel(0, 0)), QColor(109, 132, 159));  // rounded corner shows the parent
    EXPECT_EQ(button->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::white));
    // One bright pixel in the caption's area is enough, as glyph edges blend with the fill. The
    // fill itself has lightness (159 + 109) / 2 = 134 and cannot pass 200.
    bool whiteCaption = false;
    for (int x = 20; x < 100 && !whiteCaption; ++x)
        for (int y = 5; y < 25 && !whiteCaption; ++y) whiteCaption = QColor(image.pixel(x, y)).lightness() > 200;
    EXPECT_TRUE(whiteCaption);

    auto* square = new QPushButton("OK", &parent);
    square->resize(60, 20);
    DrawBlueButtonRect(*square);
    EXPECT_EQ(QColor(square->grab().toImage().pixel(0, 0)), QColor(63, 154, 255));
}

// Drawn blue again (rounded, then square), a button keeps its own children and one painter.
TEST(cxButton, DrawnAgainKeepsTheButtonsChildrenAndOnePainter) {
    test::KitApp();
    QWidget parent;
    auto* button = new QPushButton("OK", &parent);
    button->resize(60, 20);
    // A QPointer turns null when its object is deleted, so a draw call that cleared the button's
    // children would show below.
    QPointer<QMenu> menu = new QMenu(button);
    button->setMenu(menu);
    QPointer<QLabel> badge = new QLabel("1", button);
    const int before = static_cast<int>(button->children().size());
    DrawBlueButtonRounded(*button);
    DrawBlueButtonRect(*button);
    DrawBlueButtonRect(*button);
    EXPECT_TRUE(menu);
    EXPECT_TRUE(badge);
    // Three draw calls add one child in total: a later call may not stack another painter on the
    // first.
    EXPECT_EQ(static_cast<int>(button->children().size()), before + 1);
    EXPECT_EQ(QColor(button->grab().toImage().pixel(0, 0)), QColor(63, 154, 255));
}

TEST(cxTreeList, ContentHeightCountsCollapsedItems) {
    test::KitApp();
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    EXPECT_EQ(TreeListContentHeight(tree), 2 * tree.frameWidth());
    EXPECT_EQ(ControlBorderHeight(tree), 2 * tree.frameWidth());

    auto* root = new QTreeWidgetItem(&tree, {"root"});
    new QTreeWidgetItem(root, {"a"});
    new QTreeWidgetItem(root, {"b"});  // collapsed children count as well
    // The row height depends on style and font, so it is asked of the tree; the check above zero
    // keeps 3 * row from matching an empty result.
    const int row = tree.sizeHintForRow(0);
    ASSERT_GT(row, 0);
    EXPECT_EQ(TreeListRowsHeight(tree), 3 * row);
    EXPECT_EQ(TreeListHeaderHeight(tree), 0);
    tree.setHeaderHidden(false);
    EXPECT_GT(TreeListHeaderHeight(tree), 0);
    EXPECT_EQ(TreeListContentHeight(tree), TreeListHeaderHeight(tree) + 3 * row + 2 * tree.frameWidth());
}

TEST(cxTreeList, ImagesWithoutIndexDrawNothingAndTintFollowsTheMatrix) {
    test::KitApp();
    TImageList images;
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(qRgba(200, 100, 250, 128));
    images.Images.push_back(img);

    QImage canvas(20, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        // The list holds one image, so -1 and 5 fall on either side of its valid indexes.
        TreeListDrawImage(p, QRect(0, 0, 20, 20), 2, images, -1);
        TreeListDrawTintedImage(p, QRect(0, 0, 20, 20), 2, images, -1, Qt::red);
        TreeListDrawImage(p, QRect(0, 0, 20, 20), 2, images, 5);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(canvas.pixel(x, y), qRgb(0, 0, 0));

    const QImage tinted = TintedImage(img, QColor(10, 20, 30));
    // Red 200 becomes 10, green is 100 + 20 = 120, blue 250 + 30 = 280 stops at 255, and alpha
    // stays 128.
    EXPECT_EQ(tinted.pixel(1, 1), qRgba(10, 120, 255, 128));  // red replaced, green and blue added, clamped
    {
        // The inner block ends the painter before the canvas is read.
        QPainter p(&canvas);
        TreeListDrawImage(p, QRect(0, 0, 20, 20), 2, images, 0);
    }
    EXPECT_NE(canvas.pixel(3, 9), qRgb(0, 0, 0));  // left + 2, centred: rows 8..11
    EXPECT_EQ(canvas.pixel(3, 7), qRgb(0, 0, 0));
    EXPECT_TRUE(ImageListGPImage(images, -1).isNull());
    EXPECT_EQ(ImageListGPImage(images, 0).size(), QSize(4, 4));
}

TEST(cxTreeList, SortTextReadsDecimalCommaNumbers) {
    struct TCase {
        const char* in;
        const char* out;
    };
    // Group spaces, plain or no-break, and needless zeros go; text that is no single number, such
    // as "1,2,3", comes back unchanged. The no-break literal is split because a hex escape would
    // otherwise swallow the digits after it.
    const TCase cases[] = {
        {"1 000,5", "1000,5"},
        {"1\xC2\xA0"
         "000,50",
         "1000,5"},
        {"999", "999"},
        {"007", "7"},
        {"-5", "-5"},
        {"1,2,3", "1,2,3"},
        {"abc", "abc"},
        {"", ""},
        {" ", " "},
        {",5", "0,5"},
    };
    for (const auto& c : cases) EXPECT_EQ(SortText(c.in), c.out) << c.in;
}

TEST(cxTreeList, CompareNodesSortsNumbersBeforeLargerNumbers) {
    test::KitApp();
    QTreeWidget tree;
    tree.setColumnCount(2);
    for (const char* value : {"1 000,5", "999", "-5", "Помещение 10", "Помещение 2"})
        new TNaturalTreeItem(&tree, {"x", value});
    // QTreeWidget sorts through the items' operator<, so the item class decides the order; column
    // 0 is the same in each row and cannot help.
    tree.sortItems(1, Qt::AscendingOrder);
    std::vector<std::string> order;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) order.push_back(tree.topLevelItem(i)->text(1).toStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"-5", "999", "1 000,5", "Помещение 2", "Помещение 10"}));

    const QTreeWidgetItem a({"", "999"}), b({"", "1 000,5"});
    // As text "1 000,5" would come before "999"; as numbers 999 is less than 1000,5. Descending
    // order flips the sign.
    EXPECT_LT(TreeListCompareNodes(a, b, 1, Qt::AscendingOrder), 0);
    EXPECT_GT(TreeListCompareNodes(a, b, 1, Qt::DescendingOrder), 0);
    EXPECT_EQ(TreeListCompareNodes(a, b, -1), 0);  // no column, no comparison
}

}  // namespace
}  // namespace cvp
