// The wait window: one window per kind, the delayed plain kind, freeing by the parent.
#include "planner/kit/CvP.Dialog.Wait.h"
#include "planner/kit/KitTestApp.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace cvp {
namespace {

class WaitForm : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureApplication(); }
    // The windows are reached through static functions and outlive a test body, so each kind is
    // finished here to keep one test's window out of the next. Finishing a kind that was not
    // started is harmless, as the first test checks.
    void TearDown() override {
        for (auto mode : {pmSimple, pmLoad3D, pmLoadTables}) TCvPWaitForm::Finish(mode);
    }
};

TEST_F(WaitForm, OneWindowPerKindAndFinishWithoutStart) {
    TCvPWaitForm::Finish(pmSimple);  // nothing to free
    EXPECT_EQ(TCvPWaitForm::Window(pmSimple), nullptr);
    TCvPWaitForm::Start(pmLoad3D);
    TCvPWaitForm* first = TCvPWaitForm::Window(pmLoad3D);
    ASSERT_NE(first, nullptr);
    // A second start of a running kind must keep the same window, which the pointer comparison
    // shows.
    TCvPWaitForm::Start(pmLoad3D);
    EXPECT_EQ(TCvPWaitForm::Window(pmLoad3D), first);
    TCvPWaitForm::Start(pmLoadTables);
    EXPECT_NE(TCvPWaitForm::Window(pmLoadTables), nullptr) << "kinds are shown side by side";
    EXPECT_TRUE(first->isVisible());
    TCvPWaitForm::Finish(pmLoad3D);
    EXPECT_EQ(TCvPWaitForm::Window(pmLoad3D), nullptr);
    EXPECT_NE(TCvPWaitForm::Window(pmLoadTables), nullptr);
}

TEST_F(WaitForm, KindsArrangeTheirWindow) {
    TCvPWaitForm::Start(pmLoad3D);
    TCvPWaitForm* w = TCvPWaitForm::Window(pmLoad3D);
    EXPECT_EQ(w->size(), QSize(140, 140));
    EXPECT_EQ(w->LblText()->text(), QStringLiteral("Загрузка 3D модели"));
    EXPECT_FALSE(w->LblText()->isHidden());
    EXPECT_EQ(w->LblText()->y(), 82);
    // The caption in at most two lines, inside the window.
    const QFontMetrics fm(w->LblText()->font());
    // The width is that of the label, while 1000 leaves room for any number of lines, so the
    // measured height shows how many the caption really wraps into.
    const QRect lines = fm.boundingRect(QRect(0, 0, w->LblText()->width(), 1000), Qt::AlignCenter | Qt::TextWordWrap,
                                        w->LblText()->text());
    EXPECT_LE(lines.height(), 2 * fm.lineSpacing());
    EXPECT_LE(lines.height(), w->LblText()->height());
    EXPECT_TRUE(QRect(QPoint(0, 0), w->size()).contains(w->LblText()->geometry()));
    EXPECT_EQ(w->ImgProgress()->geometry(), QRect(38, 16, 64, 64));
    EXPECT_FALSE(w->mask().isEmpty()) << "rounded corners";
    TCvPWaitForm::Start(pmLoadTables);
    TCvPWaitForm* t = TCvPWaitForm::Window(pmLoadTables);
    EXPECT_EQ(t->size(), QSize(140, 120));
    EXPECT_EQ(t->LblText()->text(), QStringLiteral("Загрузка данных"));
    EXPECT_EQ(t->LblText()->geometry().left(), 0);
    EXPECT_EQ(t->LblText()->width(), 140);
    EXPECT_EQ(t->LblText()->font().pointSize(), 10);
}

TEST_F(WaitForm, SimpleShowsOnlyAfterTwoSeconds) {
    QWidget parent;
    parent.resize(600, 400);
    parent.show();
    TCvPWaitForm::Start(pmSimple, &parent);
    TCvPWaitForm* w = TCvPWaitForm::Window(pmSimple);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(120, 120));
    // The position is relative to the parent: (600 - 120) / 2 = 240 across and (400 - 120) / 2 =
    // 140 down.
    EXPECT_EQ(w->pos(), QPoint((600 - 120) / 2, (400 - 120) / 2)) << "centred in the parent";
    EXPECT_EQ(w->parentWidget(), &parent);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->TmrStart()->isActive());
    EXPECT_EQ(w->TmrStart()->interval(), 2000);
    EXPECT_TRUE(w->LblText()->isHidden());
    // Calls the timer's handler directly, which spares the test the two seconds. The interval
    // itself is checked above.
    w->tmrStartTimer();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->TmrStart()->isActive());
}

TEST_F(WaitForm, SimpleFinishedEarlyIsNeverShown) {
    QWidget parent;
    parent.show();
    TCvPWaitForm::Start(pmSimple, &parent);
    // QPointer turns null when its object is destroyed. No event loop runs between Finish and the
    // check, so a deferred deletion would not pass.
    QPointer<TCvPWaitForm> w = TCvPWaitForm::Window(pmSimple);
    TCvPWaitForm::Finish(pmSimple);
    EXPECT_TRUE(w.isNull());
}

TEST_F(WaitForm, ParentFreeingTheWindowEmptiesTheSlot) {
    auto parent = std::make_unique<QWidget>();
    TCvPWaitForm::Start(pmSimple, parent.get());
    ASSERT_NE(TCvPWaitForm::Window(pmSimple), nullptr);
    // Qt deletes children with their parent, so the window goes without Finish being called. The
    // slot has to notice this, or Window would return a dangling pointer.
    parent.reset();  // frees the window with it
    EXPECT_EQ(TCvPWaitForm::Window(pmSimple), nullptr);
    TCvPWaitForm::Finish(pmSimple);  // no second free
    // This parent is destroyed at the end of the body, before TearDown, so the Finish there again
    // meets an emptied slot.
    QWidget other;
    TCvPWaitForm::Start(pmSimple, &other);
    EXPECT_NE(TCvPWaitForm::Window(pmSimple), nullptr) << "a new window can start";
}

}  // namespace
}  // namespace cvp
