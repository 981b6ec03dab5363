/*
 * Tests the popup window, its dialog frame, the drop-down edit with a tree chooser, and the search
 * tree with its filter, column width, painting and tick boxes. The tests drive real widgets,
 * either by calling handlers directly or by sending synthetic key and mouse events, and then read
 * back geometry, text or grabbed pixels. Two fixtures share set-up: one joins a chooser to an
 * edit, the other fills a small tree of four nodes. Widgets need the application first, so plain
 * tests call KitApp before creating any, and the fixtures take TKitAppFirst as a base, which is
 * constructed before their widget members.
 */
#include "planner/kit/CvP.Common.Popup.h"
#include "planner/kit/CvP.Common.PopupDialog.h"
#include "planner/kit/CvP.Common.PopupTreeControl.h"
#include "planner/kit/CvP.Common.SearchTree.h"
#include "planner/kit/ProjectTreeImages.h"

#include "KitGuiMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace cvp {
namespace {

// Objects released with deleteLater die only when their DeferredDelete event is delivered. No
// event loop runs in these tests, so the events are delivered by hand; the null receiver means
// those of all objects.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(PopupForm, ClosesAndFreesItselfUnlessAutoCloseIsOff) {
    test::KitApp();
    // A QPointer turns null when its object is destroyed, so the checks below can ask who is still
    // alive without touching freed memory.
    QPointer<TPopupForm> popup = new TPopupForm();
    QPointer<QWidget> frame = new QWidget();
    popup->SetFrame(frame);
    popup->show();
    // With auto-close off, neither losing activation nor an explicit close() may hide the popup,
    // and the flush shows that no deletion was left queued.
    popup->DisableAutoClose();
    popup->Deactivated();
    popup->close();  // a click elsewhere
    FlushDeletes();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    popup->EnableAutoClose();
    popup->Deactivated();
    FlushDeletes();
    EXPECT_FALSE(popup);
    EXPECT_FALSE(frame);  // the frame goes with it
}

// BeforeShow counts its calls, which lets the test see that Execute runs the hook exactly once.
class TNameDialog : public TPopupDialogFrame {
public:
    int okWork = 0, shown = 0;

protected:
    void BeforeShow() override { ++shown; }
    void btnOkClick() override {
        ++okWork;
        // The base handler has to be called as well, since this override by itself only counts.
        TPopupDialogFrame::btnOkClick();
    }
};

TEST(PopupDialogFrame, ExecutePlacesTheFrameAndOkClosesEvenWhileAutoCloseIsOff) {
    test::KitApp();
    QPointer<TNameDialog> frame = new TNameDialog();
    frame->resize(300, 160);
    frame->Execute(QPoint(40, 50), nullptr);
    TPopupForm* popup = frame->PopupForm();
    ASSERT_NE(popup, nullptr);
    // The popup stands at the point given to Execute and is one pixel larger than the frame each
    // way: 300 x 160 gives 301 x 161.
    EXPECT_EQ(popup->geometry(), QRect(40, 50, 301, 161));
    EXPECT_EQ(frame->shown, 1);
    EXPECT_EQ(frame->btnOk->text(), "OK");
    EXPECT_EQ(frame->btnCancel->text(), "Отменить");

    frame->pnlBottom->resize(400, 41);
    // Each button is centred on its half of the panel. At a width of 400 the centres are 100 and
    // 300; half of 121 is 60 in integer division, so the buttons start at 40 and 240.
    frame->pnlBottomResize();
    EXPECT_EQ(frame->btnOk->x(), 100 - 121 / 2);
    EXPECT_EQ(frame->btnCancel->x(), 300 - 121 / 2);

    // The frame can hold its popup open while other windows take the activation, but OK still
    // closes it. The frame is freed along with the popup, hence the null QPointer at the end.
    frame->DisableParentAutoClose();
    popup->Deactivated();
    EXPECT_TRUE(popup->isVisible());
    frame->btnOk->click();
    FlushDeletes();
    EXPECT_FALSE(frame);
}

// A chooser over buildings and rooms with keys in ColumnId.
class TRoomChooser : public TCommonPopupTreeControlFrame {
public:
    // Counts the calls of BuildTree, including those that return early because the tree is filled.
    int builds = 0;

protected:
    // BuildTree is called again on later selections, so FBuilt keeps the nodes from being added
    // twice. Column 0 is the text the edit shows, column 1 the key that SetSelectedId searches.
    void BuildTree(TCvPProject*) override {
        ++builds;
        if (FBuilt) return;
        auto* b1 = new QTreeWidgetItem(Tree, {"Здание 1", "b1"});
        new QTreeWidgetItem(b1, {"Помещение 101", "room-101"});
        auto* b2 = new QTreeWidgetItem(Tree, {"Здание 2", "b2"});
        new QTreeWidgetItem(b2, {"Помещение 201", "room-201"});
        FBuilt = true;
    }
};

struct TChooserFixture : ::testing::Test, test::TKitAppFirst {
    TPopupEdit edit;
    TRoomChooser* chooser = new TRoomChooser();
    void SetUp() override { edit.SetPopupControl(chooser); }
    // The event goes straight to the tree and is handled before sendEvent returns, so neither
    // focus nor a visible window is needed.
    void Key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(chooser->Tree, &press);
    }
};

// The search is a case-sensitive substring match on the keys in tree order. "201" is found inside
// "room-201"; "room" fits both rooms and gives the first, 101; "ROOM" fits none.
TEST_F(TChooserFixture, SelectedIdFindsTheFirstContainingKeyOrClearsItself) {
    EXPECT_EQ(chooser->Tree->topLevelItemCount(), 0);  // emptied at creation
    chooser->SetSelectedId("201");                     // inside a collapsed branch
    EXPECT_EQ(chooser->SelectedId(), "201");
    ASSERT_NE(chooser->Tree->currentItem(), nullptr);
    EXPECT_EQ(chooser->Tree->currentItem()->text(0), "Помещение 201");
    EXPECT_EQ(edit.EditingText(), "Помещение 201");
    chooser->SetSelectedId("room");
    EXPECT_EQ(chooser->Tree->currentItem()->text(0), "Помещение 101");
    // One BuildTree call for each of the two selections so far, though the nodes were created only
    // once.
    EXPECT_EQ(chooser->builds, 2);

    for (const char* missing : {"", "ROOM", "nothing"}) {
        // A failed search clears all three together: the stored id, the tree's current item and
        // the edit's text. Nothing of the former choice may linger.
        chooser->SetSelectedId(missing);
        EXPECT_EQ(chooser->SelectedId(), "") << missing;
        EXPECT_EQ(chooser->Tree->currentItem(), nullptr) << missing;
        EXPECT_EQ(edit.EditingText(), "") << missing;
    }
}

TEST_F(TChooserFixture, OnlyLeavesAreChosenAndEscapeChoosesNothing) {
    chooser->SetSelectedId("b1");
    edit.DropDown();
    ASSERT_TRUE(edit.DroppedDown());
    // On a branch, both a click and Return leave the popup open and the id unchanged.
    chooser->TreeClick();  // a branch
    Key(Qt::Key_Return);
    EXPECT_TRUE(edit.DroppedDown());
    EXPECT_EQ(chooser->SelectedId(), "b1");
    EXPECT_EQ(chooser->CursorFor(chooser->Tree->currentItem()), Qt::ArrowCursor);

    chooser->Tree->setCurrentItem(chooser->Tree->topLevelItem(1)->child(0));
    // The cursor tells what can be chosen: an arrow over a branch, a hand over a leaf.
    EXPECT_EQ(chooser->CursorFor(chooser->Tree->currentItem()), Qt::PointingHandCursor);
    // The current item is already a leaf here, yet Escape must close the popup without storing it,
    // so the id stays "b1".
    Key(Qt::Key_Escape);
    EXPECT_FALSE(edit.DroppedDown());
    EXPECT_EQ(chooser->SelectedId(), "b1");

    // The leaf is still the current item from the escaped round, so Enter takes it without a new
    // selection. From then on SelectedId holds the visible text and not the key "room-201".
    edit.DropDown();
    Key(Qt::Key_Enter);
    EXPECT_FALSE(edit.DroppedDown());
    EXPECT_EQ(chooser->SelectedId(), "Помещение 201");  // the chosen text
    EXPECT_EQ(edit.EditingText(), "Помещение 201");
}

TEST_F(TChooserFixture, ALongChoiceShowsItsStartInANarrowField) {
    const QString longName = QStringLiteral("Помещение 201 с очень длинным названием, которое не помещается в поле");
    chooser->SetSelectedId("b1");  // builds the tree
    // The leaf is renamed after the tree is built; the FBuilt guard keeps later BuildTree calls
    // from adding the original nodes again.
    chooser->Tree->topLevelItem(1)->child(0)->setText(0, longName);
    edit.resize(120, edit.sizeHint().height());
    edit.show();
    // The text must really be wider than the field, otherwise the cursor check below would prove
    // nothing.
    ASSERT_GT(edit.Edit()->fontMetrics().horizontalAdvance(longName), edit.Edit()->width());
    edit.DropDown();
    chooser->Tree->setCurrentItem(chooser->Tree->topLevelItem(1)->child(0));
    chooser->TreeClick();
    ASSERT_EQ(edit.EditingText(), longName);
    edit.Edit()->setFocus();
    // The first letter sits at the field's left edge (the cursor, before it, is in view there).
    EXPECT_EQ(edit.Edit()->cursorPosition(), 0);
    EXPECT_LT(edit.Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), edit.Edit()->width() / 4);
}

TEST(PopupControlFrame, ClosePopupWithoutEditDoesNothing) {
    test::KitApp();
    TRoomChooser chooser;
    chooser.SetSelectedId("101");
    chooser.ClosePopup(true);
    // The id is the string given to SetSelectedId. Had the choice been stored, it would have
    // become the item's text, "Помещение 201" or the like.
    EXPECT_EQ(chooser.SelectedId(), "101");  // nothing stored without an edit
}

// The tree is site > building > room, with a second child of the site beside the building. The
// mixed case inside "xAbCx" lets a search for "abc" show both that case is ignored and that a
// match may lie inside a word.
struct TSearchFixture : ::testing::Test, test::TKitAppFirst {
    TSearchTreeFrame frame;
    QTreeWidgetItem *site = nullptr, *building = nullptr, *room = nullptr, *other = nullptr;
    void SetUp() override {
        site = new QTreeWidgetItem(frame.Tree, {"Площадка"});
        building = new QTreeWidgetItem(site, {"Здание xAbCx"});
        room = new QTreeWidgetItem(building, {"Помещение 1"});
        other = new QTreeWidgetItem(site, {"Склад"});
    }
};

TEST_F(TSearchFixture, FilterKeepsMatchesAndTheirAncestors) {
    // Changing the text filters at once, with no button pressed. The button's image is 1 while a
    // filter is in force and 0 otherwise.
    frame.edSearch->setText("abc");
    EXPECT_EQ(frame.SearchButtonImage(), 1);
    EXPECT_FALSE(site->isHidden());
    EXPECT_FALSE(building->isHidden());
    EXPECT_TRUE(room->isHidden());  // a matching parent shows only matching children
    EXPECT_TRUE(other->isHidden());

    frame.edSearch->setText("ПОМЕЩ");
    // The building's own text does not contain the search, so it stays visible only as an ancestor
    // of the matching room.
    EXPECT_FALSE(room->isHidden());
    EXPECT_FALSE(building->isHidden());
    EXPECT_TRUE(other->isHidden());

    frame.edSearch->setText("   ");  // blanks only: everything
    EXPECT_EQ(frame.SearchButtonImage(), 0);
    for (auto* item : {site, building, room, other}) EXPECT_FALSE(item->isHidden());

    frame.edSearch->setText("склад");
    EXPECT_TRUE(building->isHidden());
    frame.edSearch->clear();
    EXPECT_FALSE(building->isHidden());
}

TEST_F(TSearchFixture, CorrectWidthMeasuresOnlyVisibleExpandedItems) {
    frame.resize(120, 300);
    // Children of collapsed items are not measured, so everything is expanded first.
    frame.Tree->expandAll();
    room->setText(0, "Очень длинное название помещения для ширины");
    const QFontMetrics fm = frame.Tree->fontMetrics();
    // The image part: 16 + 8 with the project tree's pictures (the frame's own), none without images.
    for (const TImageList* images : {&ProjectTreeImages(), static_cast<const TImageList*>(nullptr)}) {
        frame.SetImages(images);
        const int imagePart = images ? 24 : 0;
        frame.Tree_ApplyFilter("");
        frame.Tree_CorrectWidth(10);
        // The width is 17 for each level below the top, the image part, the text and the extra
        // given. The room is two levels down, so with images that is 34 + 24 + 10 = 68 plus its
        // text.
        EXPECT_EQ(frame.Tree->columnWidth(0), 2 * 17 + imagePart + fm.horizontalAdvance(room->text(0)) + 10);
        // This filter hides the room with the longest text, so the column must shrink again. The
        // visible node one level down needs 17 + 24 + 10 = 51 plus its text, unless the viewport's
        // floor is larger.
        frame.Tree_ApplyFilter("Склад");
        frame.Tree_CorrectWidth(10);
        const int floor = frame.Tree->viewport()->width() - 2 * frame.Tree->frameWidth();
        EXPECT_EQ(frame.Tree->columnWidth(0), std::max(floor, 17 + imagePart + fm.horizontalAdvance("Склад") + 10));
    }
}

// The column keeps to the tree's width as the frame grows, and is never narrower than its header's text.
TEST_F(TSearchFixture, TheColumnFollowsTheTreeAndFitsItsHeader) {
    frame.resize(300, 300);
    frame.show();
    QApplication::processEvents();
    frame.Tree_CorrectWidth(0);
    // A lambda, so that the floor is measured anew after each resize.
    auto floor = [&] { return frame.Tree->viewport()->width() - 2 * frame.Tree->frameWidth(); };
    EXPECT_EQ(frame.Tree->columnWidth(0), floor());
    frame.resize(500, 300);
    QApplication::processEvents();
    // Makes sure the tree has really grown; without it, equal widths could mean that no resize had
    // arrived.
    EXPECT_GT(floor(), 400);
    EXPECT_EQ(frame.Tree->columnWidth(0), floor()) << "the column grew with the tree";

    frame.Tree->setHeaderHidden(false);
    frame.Tree->setHeaderLabels({"Виды систем инженерно-технического обеспечения, очень длинный заголовок"});
    frame.resize(200, 300);
    QApplication::processEvents();
    const int header = frame.Tree->header()->sectionSizeHint(0);
    // The header must exceed the floor, or the next check would hold by the floor alone.
    EXPECT_GT(header, floor());
    EXPECT_GE(frame.Tree->columnWidth(0), header) << "the header's text is whole";
}

// A search tree of a dialog (the login's project list, a building tree) paints the node pictures by
// the items' image index without being given them.
TEST_F(TSearchFixture, ItemsShowTheProjectTreePicturesOfTheirImageIndex) {
    EXPECT_EQ(frame.Images(), &ProjectTreeImages());
    const int kinds[] = {1, 22};  // a building, a project of the information system
    SetTreeItemImageIndex(*site, kinds[0]);
    SetTreeItemImageIndex(*other, kinds[1]);
    frame.resize(300, 300);
    frame.Tree->expandAll();
    frame.show();
    QApplication::processEvents();
    // The viewport is grabbed and not the whole tree, because visualItemRect answers in viewport
    // coordinates.
    const QImage shown = frame.Tree->viewport()->grab().toImage();
    for (int n = 0; n < 2; ++n) {
        QTreeWidgetItem* item = n == 0 ? site : other;
        const QImage& picture = ProjectTreeImages().Images[static_cast<size_t>(kinds[n])];
        const QRect cell = frame.Tree->visualItemRect(item);
        // A picture is 16 x 16, drawn 8 pixels into the cell and centred in its height; a row of
        // 22 would put it 3 pixels down.
        const QPoint at(cell.left() + 8, cell.top() + (cell.height() - 16) / 2);
        int same = 0, compared = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Pixels that are not fully opaque blend with the background and cannot be
                // compared exactly.
                if (qAlpha(picture.pixel(x, y)) != 255) continue;
                ++compared;
                same += shown.pixel(at + QPoint(x, y)) == picture.pixel(x, y);
            }
        // Keeps an almost empty picture from passing with nothing compared.
        EXPECT_GT(compared, 30);
        EXPECT_EQ(same, compared) << "picture " << kinds[n];
    }
}

// A selected item's row shows the item's own highlight only: its indentation keeps the tree's colour.
TEST_F(TSearchFixture, ASelectedRowsIndentationKeepsTheTreesColour) {
    frame.resize(300, 300);
    frame.Tree->expandAll();
    frame.show();
    frame.Tree->setCurrentItem(room);
    QApplication::processEvents();
    ASSERT_TRUE(room->isSelected());
    const QImage shown = frame.Tree->viewport()->grab().toImage();
    const QRect cell = frame.Tree->visualItemRect(room);
    // The room lies two levels deep, which leaves an indentation wide enough to sample.
    ASSERT_GT(cell.left(), 10);
    for (int x = 0; x < cell.left(); x += 3)
        for (int y : {cell.top() + 1, cell.center().y(), cell.bottom() - 1})
            EXPECT_EQ(QColor(shown.pixel(x, y)), QColor(38, 40, 51)) << x << ", " << y;
}

// An image list of one green 8 x 8 picture.
TImageList OneGreenImage() {
    TImageList images;
    images.Size = QSize(8, 8);
    QImage green(8, 8, QImage::Format_ARGB32);
    green.fill(Qt::green);
    images.Images.push_back(green);
    return images;
}

TEST(SearchTreeCell, HighlightImageAndColourEvent) {
    test::KitApp();
    const TImageList images = OneGreenImage();
    QTreeWidgetItem item({"Узел"});
    SetTreeItemImageIndex(item, 0);

    QImage canvas(200, 22, QImage::Format_ARGB32);
    QPainter p(&canvas);
    TSearchTreeEvents events;
    QColor asked;
    // The colour is passed both ways: the handler receives the default, white, and what it leaves
    // there, red, is used for the text.
    events.OnGetNodeColor = [&](QObject*, QTreeWidgetItem*, QColor& color) {
        asked = color;
        color = Qt::red;
    };
    DrawSearchTreeCell(p, canvas.rect(), &item, true, events, &images);
    // The metrics come from the painter, so they are read before it ends.
    const int textWidth = p.fontMetrics().horizontalAdvance("Узел");
    p.end();
    EXPECT_EQ(asked, QColor(Qt::white));
    // The image covers x 8 to 15, so x = 10 falls on it and x = 4 on the highlight before it. The
    // highlight reaches only a little past the text, and the last sample lies outside it.
    EXPECT_EQ(QColor(canvas.pixel(10, 11)), QColor(Qt::green));                       // image 8 pixels in
    EXPECT_EQ(QColor(canvas.pixel(4, 11)), QColor(63, 154, 251));                     // highlight
    EXPECT_EQ(QColor(canvas.pixel(8 + textWidth + 24 + 5, 11)), QColor(38, 40, 51));  // beyond it
    bool red = false;
    // Smoothed glyph edges mix colours, so one clearly red pixel within the text is enough.
    for (int x = 24; x < 24 + textWidth && !red; ++x)
        for (int y = 0; y < 22 && !red; ++y) red = qRed(canvas.pixel(x, y)) > 200 && qGreen(canvas.pixel(x, y)) < 80;
    EXPECT_TRUE(red);
}

TEST(SearchTreeCell, ACheckableItemShowsItsTickBoxBeforeItsImage) {
    test::KitApp();
    const TImageList images = OneGreenImage();
    QTreeWidgetItem item({"Карта"});
    SetTreeItemImageIndex(item, 0);
    const QRect cell(0, 0, 200, 22);
    // The box's place comes from the same function that the click test uses to aim.
    const QRect box = SearchTreeCheckRect(cell);
    for (Qt::CheckState state : {Qt::Unchecked, Qt::Checked}) {
        item.setCheckState(0, state);
        QImage canvas(cell.size(), QImage::Format_ARGB32);
        QPainter p(&canvas);
        DrawSearchTreeCell(p, cell, &item, false, TSearchTreeEvents{}, &images);
        p.end();
        const QColor edge(canvas.pixel(box.left(), box.center().y()));
        EXPECT_GT(edge.lightness(), 120) << "the box's edge on the dark cell, state " << state;
        int blue = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) blue += QColor(canvas.pixel(x, y)) == QColor(63, 154, 255);
        // The blue fill must appear when checked and be absent when unchecked; one comparison
        // covers both.
        EXPECT_EQ(blue > 20, state == Qt::Checked) << state;
        // The image comes after the box.
        EXPECT_EQ(QColor(canvas.pixel(box.right() + 8, 11)), QColor(Qt::green));
        // At x = 10 an item without a box has its image, so this shows that the box has pushed the
        // image to the right.
        EXPECT_NE(QColor(canvas.pixel(10, 11)), QColor(Qt::green));
    }
}

TEST_F(TSearchFixture, AClickOnTheTickBoxTogglesTheItem) {
    other->setFlags(other->flags() | Qt::ItemIsUserCheckable);
    other->setCheckState(0, Qt::Unchecked);
    frame.resize(300, 300);
    frame.Tree->expandAll();
    frame.show();
    QApplication::processEvents();
    const QRect row = frame.Tree->visualItemRect(other);
    // A click is a press and a release. As with real events, the left button is still among the
    // held buttons at the press and no longer at the release.
    auto click = [&](QPoint at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(at), frame.Tree->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(frame.Tree->viewport(), &e);
        }
    };
    click(SearchTreeCheckRect(row).center());
    EXPECT_EQ(other->checkState(0), Qt::Checked);
    click(QPoint(row.left() + 120, row.center().y()));  // on the text: the tick stays
    EXPECT_EQ(other->checkState(0), Qt::Checked);
    click(SearchTreeCheckRect(row).center());
    EXPECT_EQ(other->checkState(0), Qt::Unchecked);
}

}  // namespace
}  // namespace cvp
