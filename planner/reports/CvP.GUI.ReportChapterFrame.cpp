#include "planner/reports/CvP.GUI.ReportChapterFrame.h"

#include "planner/kit/Helper.cxTreeList.h"
#include "planner/model/CvP.Util.ReportError.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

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
    FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const auto& column : columns) FWidths.push_back(column.second > 0 ? column.second : 100);
}

// Columns fitted to the width, in the proportions of their design widths.
void TCvPReportGridFrame::FitColumns() {
    int total = 0;
    for (int w : FWidths) total += w;
    int client = FGrid->viewport()->width();
    if (total <= 0 || client <= 0) return;
    for (std::size_t i = 0; i + 1 < FWidths.size(); ++i)
        FGrid->header()->resizeSection(static_cast<int>(i), FWidths[i] * client / total);
}

void TCvPReportGridFrame::FitHeight() { SetSavedHeight(ContentTop() + TreeListContentHeight(*FGrid) + 10); }

void TCvPReportGridFrame::resizeEvent(QResizeEvent* event) {
    TCommonAccordionStyleFrame::resizeEvent(event);
    int top = ContentTop();
    FGrid->setGeometry(8, top, std::max(0, width() - 16), std::max(0, height() - top - 8));
    FitColumns();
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
    for (const std::string& name : chapters) new QTreeWidgetItem(grid, {QString::fromStdString(name)});
    grid->setUpdatesEnabled(true);
    FitHeight();
}

}  // namespace cvp
