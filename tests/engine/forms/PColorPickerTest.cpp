// The colour picker on the offscreen platform: cells under the mouse, picking with and without a
// callback, the hint and its timer, and the picture of the grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

#include "engine/forms/PColorPicker.h"
#include "engine/foundation/ColorTableFile.h"
#include "tests/support/WaitFor.h"

namespace cvp {
namespace {

// Another test in the same process may have made the application already, and Qt allows just one.
// The static argc and argv must last as long as the object that refers to them.
void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_engine_forms";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives to the end of the process
}

class ColorPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        picker = std::make_unique<TPColorPicker>();
        // Two entries get known colours so that tests can compare exact values: 0.314 * 255 is
        // 80.07, so cell 1 reads as (255,80,0). Entry 33 is the cell most tests click.
        TColorTable table = DefaultColorTable();
        table[1] = {1.0f, 0.314f, 0.0f, 0.0f};
        table[33] = {0.0f, 0.5f, 1.0f, 0.0f};
        picker->SetColorTable(table);
        // An origin away from (0,0) makes screen and local coordinates differ, which the hint's
        // position test relies on.
        picker->move(100, 200);
    }
    // The picture Paint makes over a sentinel background.
    QImage Picture() {
        // A pixel still (1,2,3) afterwards was not touched by Paint.
        QImage image(TPColorPicker::ClientSize, TPColorPicker::ClientSize, QImage::Format_RGB32);
        image.fill(QColor(1, 2, 3));
        QPainter painter(&image);
        picker->Paint(painter);
        return image;
    }
    // The expected colour of gaps and margins, read from the palette so that the tests do not
    // depend on the style's colours.
    QColor Face() const { return picker->palette().color(QPalette::Button); }

    std::unique_ptr<TPColorPicker> picker;
};

TEST_F(ColorPickerTest, AClickPicksTheCellUnderIt) {
    struct Case {
        int x, y, index, row, column;
    };
    // Cells repeat every 15 pixels from 2, while rows and columns count from 1. For (17,32):
    // (17-2)/15 = 1 and (32-2)/15 = 2, so column 2, row 3 and index 2*16+1 = 33. Pixels 0 and 1
    // count to the first cell and 16 is still its last, so (16,16) gives 0 and (17,17) gives 17.
    const Case cases[] = {{2, 2, 0, 1, 1}, {241, 241, 255, 16, 16}, {17, 32, 33, 3, 2},
                          {0, 0, 0, 1, 1}, {16, 16, 0, 1, 1},       {17, 17, 17, 2, 2}};
    // Without a callback a pick leaves the picker active, so one Init serves the whole loop.
    picker->Init(-1, nullptr);
    for (const Case& c : cases) {
        picker->MouseDown(c.x, c.y);
        EXPECT_EQ(picker->ActInd(), c.index) << c.x << "," << c.y;
        EXPECT_EQ(picker->ActRow(), c.row);
        EXPECT_EQ(picker->ActClmn(), c.column);
        EXPECT_EQ(picker->AColor(), picker->ColorTable()[static_cast<std::size_t>(c.index)]);
    }
    // Outside the client area nothing is picked.
    picker->MouseDown(242, 10);
    // The client area runs from 0 to 241, so 242 is the first pixel outside. Both clicks must
    // leave the 17 picked by the last case.
    picker->MouseDown(-3, 10);
    EXPECT_EQ(picker->ActInd(), 17);
}

TEST_F(ColorPickerTest, InitMarksTheActiveCell) {
    picker->Init(33, nullptr);
    EXPECT_TRUE(picker->Active());
    EXPECT_EQ(picker->ActInd(), 33);
    EXPECT_EQ(picker->ActRow(), 3);
    EXPECT_EQ(picker->ActClmn(), 2);

    picker->Init(-1, nullptr);
    EXPECT_EQ(picker->ActInd(), -1);
    // 256 is one past the last cell and is taken like -1: no cell is active.
    picker->Init(256, nullptr);
    EXPECT_EQ(picker->ActInd(), -1);
}

TEST_F(ColorPickerTest, APickWithACallbackEndsThePickerUntilTheNextInit) {
    // -2 is neither a cell nor the -1 of "none", so a callback that never ran cannot pass for one
    // that did.
    int calls = 0, seen = -2;
    TVector4F seenColor{};
    picker->Init(5, [&] {
        ++calls;
        // Read inside the callback: the new index and colour must be stored before it is called.
        seen = picker->ActInd();
        seenColor = picker->AColor();
    });
    picker->MouseDown(17, 32);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 33);
    EXPECT_EQ(seenColor, (TVector4F{0.0f, 0.5f, 1.0f, 0.0f}));
    EXPECT_FALSE(picker->Active());
    // An inactive picker paints nothing.
    EXPECT_EQ(Picture().pixelColor(8, 8), QColor(1, 2, 3));
    picker->Init(33, nullptr);
    EXPECT_TRUE(picker->Active());
}

TEST_F(ColorPickerTest, APickWithoutACallbackStaysActiveAndShowsTheNewCell) {
    picker->Init(0, nullptr);
    picker->MouseDown(17, 32);
    EXPECT_TRUE(picker->Active());
    const QImage image = Picture();
    // The active square of cell 33 (column 2, row 3): 15 pixels from (16, 31), black frame with
    // its bottom and right edges drawn over in white.
    EXPECT_EQ(image.pixelColor(16, 31), QColor(Qt::black));
    // The middle of the square: 16+7 and 31+7.
    EXPECT_EQ(image.pixelColor(23, 38), picker->CellColor(33));
    // The bottom edge is at 31+14 = 45, and the right edge below at 16+14 = 30.
    EXPECT_EQ(image.pixelColor(20, 45), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(30, 40), QColor(Qt::white));
    // Cell 0 is no longer marked: its margin is the face colour again.
    EXPECT_EQ(image.pixelColor(1, 1), Face());
}

TEST_F(ColorPickerTest, ThePictureHoldsEveryCellWithGapsBetween) {
    picker->Init(-1, nullptr);
    const QImage image = Picture();
    for (int i : {0, 1, 15, 16, 33, 200, 255}) {
        // A cell's fill covers 13 pixels each way. For i = 33, c = 1 and r = 2, so it runs from
        // (17,32) to (29,44), and x = 30 is already the gap.
        const int c = i % 16, r = i / 16;
        EXPECT_EQ(image.pixelColor(15 * c + 2, 15 * r + 2), picker->CellColor(i)) << i;
        EXPECT_EQ(image.pixelColor(15 * c + 14, 15 * r + 14), picker->CellColor(i)) << i;
        EXPECT_EQ(image.pixelColor(15 * c + 15, 15 * r + 8), Face()) << i;  // the gap to the next cell
    }
    EXPECT_EQ(picker->CellColor(1), QColor(255, 80, 0));
}

TEST_F(ColorPickerTest, TheHintShowsIndexAndChannelsOfTheCellUnderTheMouse) {
    picker->Init(-1, nullptr);
    picker->MouseMove(20, 5);  // cell 1
    const TRGBHintWindow& hint = picker->Hint();
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.Text(), "1 [255,80,0]");
    EXPECT_EQ(hint.nh(), "1");
    EXPECT_EQ(hint.rh(), "255");
    EXPECT_EQ(hint.gh(), "80");
    EXPECT_EQ(hint.bh(), "0");
    const QPoint screen = picker->mapToGlobal(QPoint(20, 5));
    // The hint stands with its top 25 pixels above the mouse; at a height of 15 it leaves the cell
    // under the mouse uncovered.
    EXPECT_EQ(hint.geometry().topLeft(), screen + QPoint(0, -25));
    EXPECT_EQ(hint.geometry().height(), 15);
    EXPECT_GT(hint.geometry().width(), 5);
    EXPECT_TRUE(picker->HintTimer().isActive());
    EXPECT_EQ(picker->HintTimer().interval(), 1000);
    // The hover frame round cell 1.
    EXPECT_EQ(picker->PrevRect(), QRect(QPoint(15, 0), QPoint(31, 16)));
    EXPECT_EQ(Picture().pixelColor(15, 0), QColor(Qt::black));
    EXPECT_EQ(Picture().pixelColor(31, 16), QColor(Qt::black));
}

TEST_F(ColorPickerTest, OnlyANewScreenPositionIsHandled) {
    picker->Init(-1, nullptr);
    picker->MouseMove(20, 5);
    // Called directly in place of waiting for the timer: it hides the hint and stops the timer,
    // yet the last mouse position stays remembered.
    picker->HintTimerEvent();
    EXPECT_FALSE(picker->Hint().isVisible());
    EXPECT_FALSE(picker->HintTimer().isActive());
    picker->MouseMove(20, 5);  // the same position: nothing happens
    EXPECT_FALSE(picker->Hint().isVisible());
    picker->MouseMove(21, 6);  // the same cell, another pixel: the same hint again
    EXPECT_TRUE(picker->Hint().isVisible());
    EXPECT_EQ(picker->Hint().Text(), "1 [255,80,0]");
    picker->MouseMove(250, 6);  // outside: ignored
    EXPECT_EQ(picker->Hint().Text(), "1 [255,80,0]");
}

TEST_F(ColorPickerTest, NoHoverFrameOverTheActiveCellAndNoneAfterLeaving) {
    picker->Init(33, nullptr);
    picker->MouseMove(5, 5);
    EXPECT_FALSE(picker->PrevRect().isEmpty());
    // (20-2)/15 = 1 and (35-2)/15 = 2, which is cell 33. The active cell has its own mark, so the
    // frame left round cell 0 is dropped and no new one is set.
    picker->MouseMove(20, 35);  // over the active cell 33
    EXPECT_TRUE(picker->PrevRect().isEmpty());
    picker->MouseMove(5, 5);
    picker->MouseLeave();
    EXPECT_TRUE(picker->PrevRect().isEmpty());
    EXPECT_FALSE(picker->Hint().isVisible());
    EXPECT_FALSE(picker->HintTimer().isActive());
    // (0,0) is the corner of the hover frame round cell 0, so the face colour shows that the frame
    // is gone from the picture as well.
    EXPECT_EQ(Picture().pixelColor(0, 0), Face());
}

TEST_F(ColorPickerTest, TheTimerHidesTheHintOneIntervalAfterItStarted) {
    picker->Init(-1, nullptr);
    picker->MouseMove(5, 5);
    ASSERT_TRUE(picker->Hint().isVisible());
    EXPECT_TRUE(test::WaitFor(
        [this] {
            // The timer fires only through this thread's event loop, so the condition has to run
            // it while waiting.
            QApplication::processEvents();
            return !picker->Hint().isVisible();
        },
        test::ReadinessBound()));
    EXPECT_FALSE(picker->HintTimer().isActive());
}

TEST_F(ColorPickerTest, WidgetEventsReachTheHandlers) {
    int calls = 0;
    picker->Init(-1, [&] { ++calls; });
    // 16 cells of 15 pixels and 2 more: 242.
    EXPECT_EQ(picker->size(), QSize(242, 242));
    const QPointF local(17, 32);
    // The right button picks too. sendEvent delivers at once, so the results can be checked
    // without running the event loop.
    QMouseEvent press(QEvent::MouseButtonPress, local, picker->mapToGlobal(local), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(picker.get(), &press);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(picker->ActInd(), 33);
}

TEST_F(ColorPickerTest, TheHintWritesEachChannelInItsColour) {
    TRGBHintWindow hint;
    hint.ActivateRGBHint(QRect(0, 0, 120, 20), "1 [255,80,0]", "188", "255", "80", "200");
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    hint.Paint(painter);
    // The painter has to be finished before the image's pixels are read.
    painter.end();
    bool red = false, green = false, blue = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The limits leave room for smoothed glyph edges, but a pixel mixed with much white
            // fails them, as all its channels rise. Green is looked for between 60 and 180, so a
            // dark green counts and a full 255 does not.
            const QColor c = image.pixelColor(x, y);
            red |= c.red() > 200 && c.green() < 90 && c.blue() < 90;
            green |= c.green() > 60 && c.green() < 180 && c.red() < 90 && c.blue() < 90;
            blue |= c.blue() > 200 && c.red() < 90 && c.green() < 90;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
    EXPECT_TRUE(blue);
}

}  // namespace
}  // namespace cvp
