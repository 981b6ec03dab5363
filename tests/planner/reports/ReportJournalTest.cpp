// The report journal: which sections a collector gives, their rows in natural order and the
// height each section takes.
#include "planner/kit/Helper.cxTreeList.h"
#include "planner/model/CvP.Util.ReportError.h"
#include "planner/reports/CvP.GUI.ReportJournal.h"
#include "planner/reports/CvP.GUI.ReportNotApprovedFrame.h"
#include "support/Artefacts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>

namespace cvp {
namespace {

// Feeds hand-filled error lists to CreateReportJournal and reads the resulting sections back
// through their grids, so rows, captions and pixel sizes are checked on real Qt widgets. Each test
// calls App first, because no widget may be created before a QApplication exists. The first test
// reads sections of a journal not yet shown; the second shows it and lets events run, since the
// column widths it checks are settled by layout. Pictures of the shown journals are saved as
// artefacts.
QApplication& App() {
    // QApplication keeps a reference to argc and uses the argv array for its whole life, so these
    // must not be locals of one call.
    static int argc = 1;
    static char name[] = "test_planner_reports_gui";
    static char* argv[] = {name, nullptr};
    // Created on the first call and never deleted, so every test shares one application and no Qt
    // destructor runs during static teardown.
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// Flattens the top-level items into one text each, cells joined with "|", so a whole grid compares
// as a list; child items would not show up here.
std::vector<std::string> Rows(QTreeWidget* grid) {
    std::vector<std::string> out;
    for (int i = 0; i < grid->topLevelItemCount(); ++i) {
        std::string row;
        for (int c = 0; c < grid->columnCount(); ++c)
            row += (c ? "|" : "") + grid->topLevelItem(i)->text(c).toStdString();
        out.push_back(row);
    }
    return out;
}

TEST(ReportJournalTest, SectionsFollowTheKindsOfProblem) {
    App();
    struct Case {
        std::string Name;
        bool Chapters, NotApproved, Tables;
        std::vector<std::string> Sections;  // "chapter" / "approved" / "tables"
    };
    const std::vector<Case> cases = {
        {"chapters only", true, false, false, {"chapter"}},
        {"not approved only", false, true, false, {"approved"}},
        {"all three", true, true, true, {"chapter", "approved", "tables"}},
        {"tables and pictures only", false, false, true, {"tables"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TReportError errors;
        if (c.Chapters) {
            // Added as 10, then 2, and expected back as 2, then 10: a plain text comparison would
            // keep "Раздел 10" first, because "1" sorts before "2".
            errors.AddChapter("Раздел 10");
            errors.AddChapter("Раздел 2");
        }
        if (c.NotApproved) {
            // "Здание 10" goes in first but must come out as row 2, so the number in the first
            // column is given after sorting, not on adding.
            errors.AddNotApproved("Здание 10", "+6.000", "101", "Вариант Б", "Раздел 3", "Вариант Б");
            errors.AddNotApproved("Здание 9", "0.000", "7", "Вариант А", "Раздел 3", "Вариант А");
        }
        if (c.Tables) {
            errors.AddTable("Раздел 3", "Здание 9", "0.000", "7", "Кабели", TReportErrorDataType::redtTable,
                            "в шаблоне нет блока таблицы");
            errors.AddTable("Раздел 10", "Здание 9", "0.000", "7", "Рисунок 1.1", TReportErrorDataType::redtImage,
                            "нет плана");
            // КИП and Кабели agree in every column before the name. Кабели is expected first,
            // while a comparison by character code would put КИП first, as capital И has a lower
            // code than small а.
            errors.AddTable("Раздел 3", "Здание 9", "0.000", "7", "КИП", TReportErrorDataType::redtTable,
                            "в шаблоне нет блока таблицы");
        }
        auto journal = CreateReportJournal(errors);
        EXPECT_EQ(journal->windowTitle().toStdString(), "Выгрузка завершена");
        std::vector<TCommonAccordionStyleFrame*> sections = journal->Sections();
        ASSERT_EQ(sections.size(), c.Sections.size());
        for (std::size_t i = 0; i < sections.size(); ++i) {
            EXPECT_TRUE(sections[i]->objectName().isEmpty());
            auto* grid = static_cast<TCvPReportGridFrame*>(sections[i])->Grid();
            // The height must follow from the rows the grid holds: the top of the content, the
            // rows themselves and 10 pixels more.
            EXPECT_EQ(sections[i]->SavedHeight(), sections[i]->ContentTop() + TreeListContentHeight(*grid) + 10);
            if (c.Sections[i] == "chapter") {
                ASSERT_NE(dynamic_cast<TCvPReportChapterFrame*>(sections[i]), nullptr);
                EXPECT_EQ(Rows(grid), (std::vector<std::string>{"Раздел 2", "Раздел 10"}));
                EXPECT_TRUE(grid->isHeaderHidden());
            } else if (c.Sections[i] == "tables") {
                ASSERT_NE(dynamic_cast<TCvPReportTablesFrame*>(sections[i]), nullptr);
                EXPECT_EQ(Rows(grid),
                          (std::vector<std::string>{"1|Раздел 3|Здание 9|0.000|7|Кабели|в шаблоне нет блока таблицы",
                                                    "2|Раздел 3|Здание 9|0.000|7|КИП|в шаблоне нет блока таблицы",
                                                    "3|Раздел 10|Здание 9|0.000|7|Рисунок 1.1|нет плана"}));
                EXPECT_EQ(grid->headerItem()->text(6).toStdString(), "Причина");
            } else {
                ASSERT_NE(dynamic_cast<TCvPReportNotApprovedFrame*>(sections[i]), nullptr);
                EXPECT_EQ(Rows(grid),
                          (std::vector<std::string>{"1|Здание 9|0.000|7|Вариант А|Раздел 3|Вариант А",
                                                    "2|Здание 10|+6.000|101|Вариант Б|Раздел 3|Вариант Б"}));
                EXPECT_EQ(grid->headerItem()->text(4).toStdString(), "Вариант тех. паспорта");
            }
        }
        if (c.Name == "all three") {
            // Only the case with all three sections is drawn. Events must run between show and
            // grab, so that the picture has the final layout.
            journal->show();
            QApplication::processEvents();
            journal->grab().save(QString::fromStdString(test::ArtefactPath("reports/journal.png").string()));
        }
    }
}

// The not-approved grid is built while the journal is hidden; shown, the journal grows past its
// design width towards what every column's caption and texts need (the e2e room's long names), as
// far as the screen allows: no column is cut, each is at least its design width, the grid scrolls
// sideways only where the journal is too narrow, and a wider journal gives the rest to the last column.
TEST(ReportJournalTest, NotApprovedColumnsShowTheirTextsWhole) {
    App();
    TReportError errors;
    errors.AddNotApproved("Здание 101 (реакторное)", "Отметка 0.000", "001 Насосная первого контура", "Вариант ТК 1",
                          "Обращение с отходами (потоки РАО)", "Variant e2e");
    auto journal = CreateReportJournal(errors);
    std::vector<TCommonAccordionStyleFrame*> sections = journal->Sections();
    ASSERT_EQ(sections.size(), 1u);
    QTreeWidget* grid = static_cast<TCvPReportGridFrame*>(sections[0])->Grid();
    QHeaderView* header = grid->header();
    journal->show();
    QApplication::processEvents();
    const int screen = journal->screen()->availableGeometry().width();
    // On a screen wider than 800 the journal must pass 800. On one of 700 the bound becomes 699,
    // so a journal that fills the screen still passes.
    EXPECT_GT(journal->width(), std::min(800, screen - 1));  // the design width cuts these texts
    // One minimum per column in grid order, 750 pixels together; a new column needs an entry here,
    // as the loop below indexes this list by column.
    const std::vector<int> design = {40, 120, 100, 130, 120, 120, 120};
    // The first width is the one the journal chose for itself, the second is wide enough to leave
    // space over for the last column.
    for (int width : {journal->width(), 1300}) {
        SCOPED_TRACE(width);
        journal->resize(width, journal->height());
        QApplication::processEvents();
        int sum = 0;
        for (int c = 0; c < grid->columnCount(); ++c) {
            SCOPED_TRACE(grid->headerItem()->text(c).toStdString());
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
            // QTreeView makes sizeHintForColumn protected, while it is public in
            // QAbstractItemView, hence the cast.
            EXPECT_GE(header->sectionSize(c), static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(c));
            EXPECT_GE(header->sectionSize(c), design[static_cast<std::size_t>(c)]);
            sum += header->sectionSize(c);
        }
        // Where the width or the screen reaches 1300, the columns must fill the viewport exactly.
        // On a smaller screen they may be wider than it, and then only the scroll bar rule is
        // checked.
        const bool fits = width >= 1300 || screen >= 1300;
        if (fits) {
            EXPECT_EQ(sum, grid->viewport()->width());
        }
        EXPECT_EQ(grid->horizontalScrollBar()->isVisible(), sum > grid->viewport()->width());
        // A horizontal bar takes its height from the viewport, so a section that left no room for
        // it would need a vertical bar even for this single row.
        EXPECT_FALSE(grid->verticalScrollBar()->isVisible()) << "the sideways bar covers the row";
    }
    journal->grab().save(QString::fromStdString(test::ArtefactPath("reports/journal-not-approved.png").string()));
}

}  // namespace
}  // namespace cvp
