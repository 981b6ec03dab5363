/*
 * Builds the report journal's sections as read-only grids and fills them from the error collector.
 * The base frame turns pairs of caption and width into columns, and the derived frames supply
 * those pairs and make the rows. Both fills keep one order: updates off, old rows cleared, sorted
 * rows added, updates on, then FitHeight, which comes last because it measures the rows present at
 * that moment.
 */
#include "planner/reports/CvP.GUI.ReportChapterFrame.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/Helper.cxTreeList.h"
#include "planner/model/CvP.Util.ReportError.h"
#include "planner/reports/JournalGridColumns.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>

namespace cvp {

TCvPReportGridFrame::TCvPReportGridFrame(QWidget* owner, const char* caption,
                                         const std::vector<std::pair<const char*, int>>& columns, bool headers)
    : TCommonAccordionStyleFrame(owner), FGrid(new QTreeWidget(this)) {
    LbCaption()->setText(QString::fromUtf8(caption));
    FGrid->setRootIsDecorated(false);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setTextElideMode(Qt::ElideRight);
    FGrid->setHeaderHidden(!headers);
    FGrid->setColumnCount(static_cast<int>(columns.size()));
    QStringList labels;
    for (const auto& [text, width] : columns) labels << QString::fromUtf8(text);
    FGrid->setHeaderLabels(labels);
    FGrid->header()->setStretchLastSection(true);
    FColumns = new TJournalGridColumns(*FGrid, [this] { FitHeight(); });
    std::vector<int> widths;
    // A width of 0 or less names no width and becomes 100. In the tables section the fourth
    // column, given as 0, gets a least width of 100, while the first keeps its 40.
    for (const auto& column : columns) widths.push_back(column.second > 0 ? column.second : 100);
    FColumns->SetLeastWidths(std::move(widths));
}

// The 16 is the two side margins of 8 that resizeEvent leaves around the grid; the two numbers
// must change together.
int TCvPReportGridFrame::ContentWidth() const { return FColumns->ContentWidth() + 16; }

void TCvPReportGridFrame::FitHeight() {
    // Fitting comes first because the height of the sideways bar is read afterwards and must
    // belong to the new widths.
    FColumns->Fit();
    SetSavedHeight(ContentTop() + TreeListContentHeight(*FGrid) + 10 + FColumns->SidewaysBarHeight());
}

void TCvPReportGridFrame::resizeEvent(QResizeEvent* event) {
    TCommonAccordionStyleFrame::resizeEvent(event);
    int top = ContentTop();
    // The clamps keep the size from going negative in a very small frame: a width of 10 gives a
    // grid width of 0, not -6.
    FGrid->setGeometry(8, top, std::max(0, width() - 16), std::max(0, height() - top - 8));
}

TCvPReportChapterFrame::TCvPReportChapterFrame(QWidget* owner)
    : TCvPReportGridFrame(owner,
                          "Для всех помещений из-за отсутсвия разметки в шаблоне не были выгружены следующие разделы:",
                          {{"", 0}}, false) {}

void TCvPReportChapterFrame::FillData(TReportError& errors) {
    QTreeWidget* grid = Grid();
    grid->setUpdatesEnabled(false);
    grid->clear();
    TReportErrorChapterList chapters = errors.ChapterList();
    chapters.Sort();
    // The grid passed as parent appends the item and owns it, so nothing is stored here and
    // clear() deletes the rows on the next fill.
    for (const std::string& name : chapters) new QTreeWidgetItem(grid, {QString::fromStdString(name)});
    grid->setUpdatesEnabled(true);
    FitHeight();
}

TCvPReportTablesFrame::TCvPReportTablesFrame(QWidget* owner)
    : TCvPReportGridFrame(owner, "Следующие таблицы и рисунки не выгружены:",
                          {{"№", 40},
                           {"Раздел", 160},
                           {"Здание", 120},
                           {"Отметка", 0},
                           {"Помещение", 130},
                           {"Таблица или рисунок", 130},
                           {"Причина", 240}},
                          true) {}

void TCvPReportTablesFrame::FillData(TReportError& errors) {
    QTreeWidget* grid = Grid();
    grid->setUpdatesEnabled(false);
    grid->clear();
    std::vector<std::string> chapters;
    for (const auto& entry : errors.TableList()) chapters.push_back(entry.first);
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const std::string& a, const std::string& b) { return CompareNatural(a, b) < 0; });
    // The number runs on across chapters: with two lines in the first and three in the second, the
    // second chapter's rows are 3 to 5.
    int n = 0;
    for (const std::string& chapter : chapters)
        for (const auto& line : errors.TableList().at(chapter)) {
            QStringList row;
            row << QString::number(++n) << QString::fromStdString(chapter);
            // The texts follow the column order given in the constructor, so a new column has to
            // be added in both places.
            for (const std::string* s :
                 {&line->BuildingName, &line->FloorName, &line->RoomName, &line->Title, &line->Reason})
                row << QString::fromStdString(*s);
            new QTreeWidgetItem(grid, row);
        }
    grid->setUpdatesEnabled(true);
    FitHeight();
}

}  // namespace cvp
