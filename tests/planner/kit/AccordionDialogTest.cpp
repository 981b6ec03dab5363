// The accordion: sections that collapse to their caption and come back to their height, kept
// above the bottom border of a scroll box that follows the dialog's size.
#include "planner/kit/CommonAccordionStyleFrame.h"
#include "planner/kit/CommonAccordionStyledDialog.h"
#include "planner/kit/KitTestApp.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace cvp {
namespace {

class Accordion : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureApplication(); }
    // The sections' space comes out of FormHeight: the scroll box gets 400 minus the fixed blocks,
    // as the placement test below checks. Each call builds a separate dialog, so sections added in
    // one test do not reach another.
    std::unique_ptr<TCommonAccordionStyledDialogForm> Make() {
        TStyledDialogFormSettings s;
        s.FormHeight = 400;
        TStyledDialogOptions o;
        o.AddMessage("Журнал");
        o.AddButton("Закрыть", true);
        return CreateStyledDialog<TCommonAccordionStyledDialogForm>(TStyledDialogAccordionFormSettings{}, s, o);
    }
};

TEST_F(Accordion, SectionCollapsesAndReturnsToItsHeight) {
    TCommonAccordionStyleFrame section(nullptr, 230);
    EXPECT_FALSE(section.Collapsed());
    EXPECT_EQ(section.height(), 230);
    // CollapseClick is a toggle. The first call shrinks the frame to 5 + 48 + 3 = 56 pixels, the
    // second brings back the 230 given to the constructor, so the full height has to be remembered
    // while collapsed.
    section.CollapseClick();
    EXPECT_TRUE(section.Collapsed());
    EXPECT_EQ(section.height(), 5 + 48 + 3);
    section.CollapseClick();
    EXPECT_EQ(section.height(), 230);
}

TEST_F(Accordion, SectionsStayAboveTheBottomBorder) {
    auto d = Make();
    auto* a = new TCommonAccordionStyleFrame(nullptr, 150);
    auto* b = new TCommonAccordionStyleFrame(nullptr, 150);
    a->setObjectName("section");
    b->setObjectName("section");
    // The frames are created without a parent. Add puts them beside the bottom border under one
    // parent widget, which then owns them as Qt children, so the test does not delete them.
    d->Add(a);
    d->Add(b);
    EXPECT_EQ(d->Sections(), (std::vector<TCommonAccordionStyleFrame*>{a, b}));
    // Both frames were given the same object name, and Add clears it, so two sections cannot clash
    // by name.
    EXPECT_TRUE(a->objectName().isEmpty());
    EXPECT_EQ(a->parentWidget(), d->PnlBottomBorder()->parentWidget());
    d->show();
    QCoreApplication::processEvents();
    EXPECT_LT(b->geometry().bottom(), d->PnlBottomBorder()->y());
    EXPECT_LT(a->y(), b->y());
}

TEST_F(Accordion, ScrollBoxPlacedAndFollowsResize) {
    auto d = Make();
    const QRect box = d->ScrollBox()->geometry();
    EXPECT_EQ(box.x(), 30);
    EXPECT_EQ(box.y(), d->GetIconBlockHeight() + d->GetTextBlockHeight() + 10);
    EXPECT_EQ(box.width(), d->width() - 60);
    EXPECT_EQ(box.height(), 400 - d->GetFixedBlocksHeight());
    // With a box height of 400 - fixed, the fixed blocks cancel out and the dialog is 400 + 10 +
    // 30 = 440 high.
    EXPECT_EQ(d->height(), d->GetFixedBlocksHeight() + box.height() + 10 + 30);
    EXPECT_EQ(d->minimumSize(), QSize(400, 300));
    d->show();
    d->resize(d->width() + 100, d->height() + 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(d->ScrollBox()->width(), box.width() + 100);
    EXPECT_EQ(d->ScrollBox()->height(), box.height() + 50);
    // The button panel stays glued to the lower edge after the resize.
    EXPECT_EQ(d->ButtonPanel()->y() + d->ButtonPanel()->height(), d->height());
}

TEST_F(Accordion, WheelScrollsByTwentyAgainstTheDelta) {
    auto d = Make();
    // Six sections of 200 make 1200 pixels of content for a box at most 400 high. The range must
    // exceed 40, or the second step down would be cut off and the result would prove nothing.
    for (int i = 0; i < 6; ++i) d->Add(new TCommonAccordionStyleFrame(nullptr, 200));
    d->show();
    QCoreApplication::processEvents();
    QScrollBar* bar = d->ScrollBox()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);
    d->BoxMouseWheel(-120);
    EXPECT_EQ(bar->value(), 20);
    d->BoxMouseWheel(-120);
    // Two steps down reach 40, and one step up returns to 20.
    d->BoxMouseWheel(120);
    EXPECT_EQ(bar->value(), 20);
}

}  // namespace
}  // namespace cvp
