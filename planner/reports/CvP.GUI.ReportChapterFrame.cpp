#include "planner/reports/CvP.GUI.ReportChapterFrame.h"

#include "planner/kit/Helper.cxTreeList.h"
#include "planner/model/CvP.Util.ReportError.h"

#include <QEvent>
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
    FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const auto& column : columns) FWidths.push_back(column.second > 0 ? column.second : 100);
    // The viewport takes its width only when the grid is laid out (late while the dialog is hidden).
    FGrid->viewport()->installEventFilter(this);
}

// Columns fitted to the viewport's width in the proportions of their design widths, none
// narrower than its caption needs: a column that would be is given its caption's width and the
// others share the rest.
void TCvPReportGridFrame::FitColumns() {
    QHeaderView* header = FGrid->header();
    const int client = FGrid->viewport()->width();
    const std::size_t n = FWidths.size();
    if (n < 2 || client <= 0) return;
    std::vector<int> need(n, 0);
    if (!FGrid->isHeaderHidden())
        for (std::size_t i = 0; i < n; ++i) need[i] = std::max(0, header->sectionSizeHint(static_cast<int>(i)));
    std::vector<bool> pinned(n, false);
    std::vector<int> widths(n, 0);
    for (bool again = true; again;) {
        again = false;
        int rest = client, total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (pinned[i])
                rest -= need[i];
            else
                total += FWidths[i];
        }
        for (std::size_t i = 0; i < n; ++i) {
            widths[i] = pinned[i] ? need[i] : (total > 0 ? std::max(0, rest) * FWidths[i] / total : 0);
            if (!pinned[i] && widths[i] < need[i]) pinned[i] = again = true;
        }
    }
    for (std::size_t i = 0; i + 1 < n; ++i) header->resizeSection(static_cast<int>(i), widths[i]);
}

bool TCvPReportGridFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FGrid->viewport() && event->type() == QEvent::Resize) FitColumns();
    return TCommonAccordionStyleFrame::eventFilter(watched, event);
}

void TCvPReportGridFrame::FitHeight() { SetSavedHeight(ContentTop() + TreeListContentHeight(*FGrid) + 10); }

void TCvPReportGridFrame::resizeEvent(QResizeEvent* event) {
    TCommonAccordionStyleFrame::resizeEvent(event);
    int top = ContentTop();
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
    for (const std::string& name : chapters) new QTreeWidgetItem(grid, {QString::fromStdString(name)});
    grid->setUpdatesEnabled(true);
    FitHeight();
}

}  // namespace cvp
