/*
 * Drives the wizard dialog with pages that write their hooks to a shared journal, and the step
 * list both inside the dialog and alone. Start prepares and shows a wizard and lets the event loop
 * bring its first page; after that, button clicks move between pages and the journal shows the
 * order of init, load and save. The step list tests set pages and an index, then read the rows,
 * the page list or the painted pixels.
 */
#include "planner/kit/WizardBox.h"
#include "planner/kit/WizardDialog.h"
#include "planner/kit/frCommonWizard.h"

#include "KitGuiMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace cvp {
namespace {

// One journal for the whole program, filled by every journalling page. A test that reads it has to
// clear it first.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// A page that journals its hooks and whose answers the test sets.
class TJournalPage : public TCommonWizardFrame {
public:
    explicit TJournalPage(QWidget* parent) : TCommonWizardFrame(parent) { edit = new QLineEdit(this); }
    // The base version runs first, since Wizard() is later expected to return the dialog passed in
    // here.
    void Init(IWizardDialog* wizard) override {
        TCommonWizardFrame::Init(wizard);
        Journal().push_back("init");
    }
    void Load() override { Journal().push_back("load"); }
    void Save() override {
        // Throws before the journal entry, so a failed save leaves no trace there.
        if (failSave) throw std::runtime_error("invalid");
        Journal().push_back("save");
    }
    bool failSave = false;
    bool CanNext() override { return canNext; }
    bool CanCloseWizard() override { return canClose; }
    bool canNext = true, canClose = true;
    QLineEdit* edit = nullptr;
};

class TTestWizard : public TCommonWizardDialog {
public:
    explicit TTestWizard(int pages, std::vector<std::string> captions = {})
        : FPages(pages), FCaptions(std::move(captions)) {}
    // Null when there is no current frame or it is of another type, so call it only after Start or
    // inside a running dialog.
    TJournalPage* Current() { return dynamic_cast<TJournalPage*>(CurrentFrame()); }
    int changes = 0;

protected:
    // Pages beyond the given captions are named by their number: two pages without captions become
    // "Шаг 1" and "Шаг 2".
    void AddPages() override {
        for (int i = 0; i < FPages; ++i)
            AddFrame<TJournalPage>(i < static_cast<int>(FCaptions.size()) ? FCaptions[static_cast<std::size_t>(i)]
                                                                          : "Шаг " + std::to_string(i + 1));
    }
    void PageChanged() override { ++changes; }

private:
    int FPages;
    std::vector<std::string> FCaptions;
};

// Without the event processing at the end there would be no current page to work with yet.
void Start(TTestWizard& wizard) {
    wizard.Prepare();
    wizard.show();
    QCoreApplication::processEvents();  // the first page comes through the event loop
}

TEST(WizardDialog, PagesAreMadeOnceSavedOnLeaveLoadedOnVisit) {
    test::KitApp();
    Journal().clear();
    TTestWizard wizard(3);
    Start(wizard);
    ASSERT_EQ(wizard.PageIndex(), 0);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"init", "load"}));
    EXPECT_EQ(wizard.Current()->Wizard(), &wizard);
    EXPECT_FALSE(wizard.btnBack->isEnabled());
    EXPECT_TRUE(wizard.btnNext->isEnabled());
    EXPECT_EQ(wizard.Box()->PageIndex(), 0);

    // Kept to check that coming back shows the same object and not a new frame.
    TJournalPage* first = wizard.Current();
    wizard.btnNext->click();
    wizard.btnNext->click();
    EXPECT_EQ(wizard.PageIndex(), 2);
    EXPECT_TRUE(wizard.btnBack->isEnabled());
    EXPECT_FALSE(wizard.btnNext->isEnabled());
    wizard.btnBack->click();
    wizard.btnBack->click();
    EXPECT_EQ(wizard.Current(), first);  // the same frame again
    EXPECT_FALSE(wizard.Page(1).Frame->isVisible());
    // Opening gives init, load. Each of the two steps forward gives save, init, load, as the next
    // page is new. Each step back gives only save, load, as the frame exists: 2 + 3 + 3 + 2 + 2 =
    // 12 entries.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"init", "load", "save", "init", "load", "save", "init", "load",
                                                   "save", "load", "save", "load"}));
    // The first page counts as a change too: 1 + 2 forward + 2 back = 5.
    EXPECT_EQ(wizard.changes, 5);
    EXPECT_EQ(wizard.GetButton(TWizardButton::wbStart), nullptr);
    EXPECT_EQ(wizard.GetButton(TWizardButton::wbNext)->GetCaption(), "Далее");
}

TEST(WizardDialog, OnePageDisablesBothDirections) {
    test::KitApp();
    TTestWizard wizard(1);
    Start(wizard);
    EXPECT_FALSE(wizard.btnBack->isEnabled());
    EXPECT_FALSE(wizard.btnNext->isEnabled());
}

TEST(WizardDialog, CanNextHoldsOnlyForwardAndCanCloseHoldsEveryClose) {
    test::KitApp();
    TTestWizard wizard(3);
    Start(wizard);
    wizard.btnNext->click();
    wizard.Current()->canNext = false;
    wizard.btnNext->click();
    EXPECT_EQ(wizard.PageIndex(), 1);
    wizard.btnBack->click();  // back is not subject to it
    EXPECT_EQ(wizard.PageIndex(), 0);

    wizard.Current()->canClose = false;
    wizard.btnCancel->click();
    // The cancel click is remembered even though the page refused the close.
    EXPECT_TRUE(wizard.CancelAction());
    EXPECT_TRUE(wizard.isVisible());
    // reject() is the path QDialog takes for the Escape key, so it has to ask the page as well.
    wizard.reject();
    EXPECT_TRUE(wizard.isVisible());
    wizard.Current()->canClose = true;
    wizard.btnCancel->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), mrCancel);
}

TEST(WizardDialog, ExecuteIsTrueOnlyForOk) {
    test::KitApp();
    {
        TTestWizard wizard(2);
        // Execute blocks in its own event loop, so the clicks are queued beforehand and run from
        // inside it.
        QTimer::singleShot(0, &wizard, [&] {
            wizard.btnNext->click();
            // The second page is the last, where the button is disabled and click() would do
            // nothing. Enabled and given mrOk, it ends the dialog instead of moving on.
            wizard.GetButton(TWizardButton::wbNext)->SetEnabled(true);
            wizard.GetButton(TWizardButton::wbNext)->SetModalResult(mrOk);
            wizard.btnNext->click();
        });
        EXPECT_TRUE(wizard.Execute());
        EXPECT_FALSE(wizard.CancelAction());
    }
    {
        TTestWizard wizard(2);
        QTimer::singleShot(0, &wizard, [&] { wizard.btnCancel->click(); });
        EXPECT_FALSE(wizard.Execute());
        EXPECT_TRUE(wizard.CancelAction());
    }
    {
        TTestWizard wizard(2);
        QTimer::singleShot(0, &wizard, [&] { wizard.close(); });
        EXPECT_FALSE(wizard.Execute());
    }
}

TEST(WizardDialog, AFailingSaveKeepsThePage) {
    test::KitApp();
    TTestWizard wizard(2);
    Start(wizard);
    wizard.Current()->failSave = true;
    // GoToPage is called directly, so the exception reaches the check without passing through Qt's
    // signal delivery.
    EXPECT_THROW(wizard.GoToPage(1), std::runtime_error);
    EXPECT_EQ(wizard.PageIndex(), 0);
    EXPECT_TRUE(wizard.Current()->isVisible());
    // The old page is saved before the next frame is made, so a failed save leaves the next page
    // without one.
    EXPECT_EQ(wizard.Page(1).Frame, nullptr);
}

TEST(WizardDialog, ClickingAStepNeverNavigates) {
    test::KitApp();
    TTestWizard wizard(3);
    Start(wizard);
    TWizardBox& box = *wizard.Box();
    // This height is 5 pixels into the third row, so the click does hit a step other than the
    // current one.
    box.ClickAt(box.RowSpace() + 2 * box.RowHeight() + 5);
    EXPECT_EQ(box.PageIndex(), 0);
    EXPECT_EQ(wizard.PageIndex(), 0);
}

// A step list too narrow for its captions widens, the dialog with it, until no caption reaches the
// first or last pixel lines of its row (a caption of three lines at the first width touches them).
TEST(WizardDialog, TheStepListWidensUntilItsCaptionsFitTheirRows) {
    test::KitApp();
    struct Case {
        const char* Name;
        std::vector<std::string> Captions;
        bool Widens;
    };
    const std::vector<Case> cases = {
        {"short", {"Шаг 1", "Шаг 2"}, false},
        {"batch wizard",
         {"Выбор помещений", "Базовые решения", "Определение недемонтируемых систем",
          "Автоматическое распределение по потокам отходов", "Завершение создания вариантов тех. паспортов"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestWizard wizard(static_cast<int>(c.Captions.size()), c.Captions);
        // Taken before Start, because the widening happens in there.
        const int width = wizard.width();
        Start(wizard);
        TWizardBox& box = *wizard.Box();
        // Growth of the list's parent over 220. The dialog has to grow by the same amount: a
        // parent of 300 means a dialog 80 wider than before.
        const int grown = box.parentWidget()->width() - 220;
        EXPECT_EQ(grown > 0, c.Widens);
        EXPECT_EQ(wizard.width(), width + grown);
        const QImage image = box.grab().toImage();
        for (const TWizardBoxRow& row : box.Rows()) {
            SCOPED_TRACE(row.Caption.toStdString());
            // Three pixel lines are scanned at either end of the row: for a top of 40 and a bottom
            // of 79 these are 41 to 43 and 76 to 78.
            const int top = row.Bounds.top() + 1, bottom = row.Bounds.bottom() - 1;  // the filled rectangle
            // Counts pixels brighter than 150 in the caption's part of the row, from 28 pixels
            // after its left edge. One such pixel means that text has come too close to the edge.
            int lit = 0;
            for (int y : {top, top + 1, top + 2, bottom - 2, bottom - 1, bottom})
                for (int x = row.Bounds.left() + 28; x < row.Bounds.right(); ++x) lit += qGray(image.pixel(x, y)) > 150;
            EXPECT_EQ(lit, 0);
        }
    }
}

// The pages have no frame, since the list is tested here by names alone. The names are UTF-8 and
// have to be decoded as such.
std::vector<TWizardBoxPage> Named(std::initializer_list<const char*> names) {
    std::vector<TWizardBoxPage> pages;
    for (const char* n : names) pages.push_back({QString::fromUtf8(n), nullptr});
    return pages;
}

TEST(WizardBox, GroupsGetHeadersAndSubStepsShowOnlyInTheirGroup) {
    test::KitApp();
    TWizardBox box;
    box.resize(240, 400);
    // The part before the backslash names the group and the part after it the sub-step, which is
    // also the caption of its row.
    box.SetPages(Named({"Начало", "Данные\\Здания", "Данные\\Помещения", "Итог"}));
    box.SetPageIndex(0);
    auto rows = box.Rows();
    // "Данные" is inserted before its first sub-step; its sub-steps are hidden while the current page is outside.
    ASSERT_EQ(box.Pages().size(), 5u);
    EXPECT_EQ(box.Pages()[1].Name, "Данные");
    EXPECT_TRUE(box.IsGroupHeader(1));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].Caption, "Данные");
    EXPECT_EQ(rows[2].Page, 4);  // the number shown is the page's position: 5
    EXPECT_TRUE(rows[0].Current);

    box.SetPageIndex(1);  // a header stands for its first sub-step
    rows = box.Rows();
    // With the current page inside the group both sub-steps show, so all five pages have a row.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2].Caption, "Здания");
    EXPECT_TRUE(rows[2].SubStep);
    EXPECT_TRUE(rows[2].Current);
    EXPECT_EQ(rows[2].Bounds.left(), rows[1].Bounds.left() + 16);
    EXPECT_EQ(rows[3].Bounds.top(), 3 * box.RowHeight() + box.RowSpace());

    // An existing page of the group's name before the sub-steps becomes the header; nothing is inserted.
    TWizardBox other;
    other.SetPages(Named({"Г", "Г\\1", "Г\\2"}));
    other.SetPageIndex(2);
    other.Rows();
    EXPECT_EQ(other.Pages().size(), 3u);
    EXPECT_TRUE(other.IsGroupHeader(0));

    // Inserting a header before the current page keeps it on the same page.
    TWizardBox shifted;
    // The index is set before there are pages and refers to the list as passed in. There, 1 is
    // "G\B"; with the header "G" inserted the list is "A", "G", "G\B" and the same page is at 2.
    shifted.SetPageIndex(1);
    shifted.SetPages(Named({"A", "G\\B"}));
    EXPECT_EQ(shifted.PageIndex(), 2);
}

TEST(WizardBox, ClickOffersThePageAndAFailingOnChangeRestoresIt) {
    test::KitApp();
    TWizardBox box;
    box.resize(240, 400);
    box.SetPages(Named({"A", "B", "C"}));
    box.SetPageIndex(0);
    int offered = -1;
    // The list asks before it moves, and the handler's allow decides. The offered page is kept to
    // show which row a click was taken for.
    box.OnChanging = [&](TWizardBox&, int, int page, bool& allow) {
        offered = page;
        allow = true;
    };
    box.ClickAt(box.RowSpace() + box.RowHeight() + 1);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(box.PageIndex(), 1);
    // The exception has to stay inside ClickAt, or the test would fail here. The index goes back
    // from 2 to 1, the page before the click.
    box.OnChange = [](TWizardBox&) { throw std::runtime_error("no"); };
    box.ClickAt(box.RowSpace() + 2 * box.RowHeight() + 1);
    EXPECT_EQ(box.PageIndex(), 1);
    box.ClickAt(box.RowSpace() + 10 * box.RowHeight());  // below the rows: nothing
    // Still 2 from the click before, so a click below the last row does not even ask.
    EXPECT_EQ(offered, 2);
    const QImage image = box.grab().toImage();
    // The third row starts at RowSpace + 2 * RowHeight, so this pixel lies in the gap above it,
    // where the background shows.
    EXPECT_EQ(QColor(image.pixel(2, 2 * box.RowHeight())), box.BackgroundColor);
}

}  // namespace
}  // namespace cvp
