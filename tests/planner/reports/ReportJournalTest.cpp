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
#include <QTreeWidget>

namespace cvp {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "test_planner_reports_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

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
        std::vector<std::string> Sections;  // "chapter" / "approved"
    };
    const std::vector<Case> cases = {
        {"chapters only", true, false, false, {"chapter"}},
        {"not approved only", false, true, false, {"approved"}},
        {"both", true, true, true, {"chapter", "approved"}},
        {"tables and pictures only", false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TReportError errors;
        if (c.Chapters) {
            errors.AddChapter("Раздел 10");
            errors.AddChapter("Раздел 2");
        }
        if (c.NotApproved) {
            errors.AddNotApproved("Здание 10", "+6.000", "101", "Вариант Б", "Раздел 3", "Вариант Б");
            errors.AddNotApproved("Здание 9", "0.000", "7", "Вариант А", "Раздел 3", "Вариант А");
        }
        if (c.Tables) errors.AddTable("Раздел 3", "Здание 9", "0.000", "7", "Кабели", TReportErrorDataType::redtTable);
        auto journal = CreateReportJournal(errors);
        EXPECT_EQ(journal->windowTitle().toStdString(), "Выгрузка завершена");
        std::vector<TCommonAccordionStyleFrame*> sections = journal->Sections();
        ASSERT_EQ(sections.size(), c.Sections.size());
        for (std::size_t i = 0; i < sections.size(); ++i) {
            EXPECT_TRUE(sections[i]->objectName().isEmpty());
            auto* grid = static_cast<TCvPReportGridFrame*>(sections[i])->Grid();
            EXPECT_EQ(sections[i]->SavedHeight(), sections[i]->ContentTop() + TreeListContentHeight(*grid) + 10);
            if (c.Sections[i] == "chapter") {
                ASSERT_NE(dynamic_cast<TCvPReportChapterFrame*>(sections[i]), nullptr);
                EXPECT_EQ(Rows(grid), (std::vector<std::string>{"Раздел 2", "Раздел 10"}));
                EXPECT_TRUE(grid->isHeaderHidden());
            } else {
                ASSERT_NE(dynamic_cast<TCvPReportNotApprovedFrame*>(sections[i]), nullptr);
                EXPECT_EQ(Rows(grid),
                          (std::vector<std::string>{"1|Здание 9|0.000|7|Вариант А|Раздел 3|Вариант А",
                                                    "2|Здание 10|+6.000|101|Вариант Б|Раздел 3|Вариант Б"}));
                EXPECT_EQ(grid->headerItem()->text(4).toStdString(), "Вариант тех. паспорта");
            }
        }
        if (c.Name == "both") {
            journal->show();
            QApplication::processEvents();
            journal->grab().save(QString::fromStdString(test::ArtefactPath("reports/journal.png").string()));
        }
    }
}

// The not-approved grid is built while the journal is hidden; shown (and widened) its columns keep
// their design proportions where the captions fit, and no caption is cut.
TEST(ReportJournalTest, NotApprovedCaptionsShowWhole) {
    App();
    TReportError errors;
    errors.AddNotApproved("Здание 101 (реакторное)", "0.000", "001 Насосная первого контура", "Вариант ТК 1",
                          "Раздел 3", "Variant e2e");
    auto journal = CreateReportJournal(errors);
    std::vector<TCommonAccordionStyleFrame*> sections = journal->Sections();
    ASSERT_EQ(sections.size(), 1u);
    QTreeWidget* grid = static_cast<TCvPReportGridFrame*>(sections[0])->Grid();
    QHeaderView* header = grid->header();
    journal->show();
    QApplication::processEvents();
    for (int width : {journal->width(), journal->width() + 400}) {
        SCOPED_TRACE(width);
        journal->resize(width, journal->height());
        QApplication::processEvents();
        int sum = 0;
        for (int c = 0; c < grid->columnCount(); ++c) {
            SCOPED_TRACE(grid->headerItem()->text(c).toStdString());
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
            sum += header->sectionSize(c);
        }
        EXPECT_LE(sum, grid->viewport()->width());
        // "Здание" and "Раздел" have the same design width and short captions.
        EXPECT_NEAR(header->sectionSize(1), header->sectionSize(5), 1);
        EXPECT_GT(header->sectionSize(3), header->sectionSize(1));  // "Помещение" is designed wider
    }
    journal->grab().save(QString::fromStdString(test::ArtefactPath("reports/journal-not-approved.png").string()));
}

}  // namespace
}  // namespace cvp
