#include "planner/reports/CvP.GUI.ReportChapterFrame.h"

#include "planner/kit/Helper.cxTreeList.h"
#include "planner/model/CvP.Util.ReportError.h"
#include "engine/views/ListColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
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
    for (const auto& column : columns) FWidths.push_back(column.second > 0 ? column.second : 100);
    // The viewport takes its width only when the grid is laid out (late while the dialog is hidden).
    FGrid->viewport()->installEventFilter(this);
    // The sideways scroll bar, where the columns need it, comes below the rows, not over the last.
    FGrid->horizontalScrollBar()->installEventFilter(this);
}

// Each column as wide as its caption and texts need and at least its design width, the last one
// taking what the grid leaves; the grid scrolls sideways where they need more than its width.
void TCvPReportGridFrame::FitColumns() { FitColumnsToTexts(*FGrid, FWidths); }

int TCvPReportGridFrame::ContentWidth() const {
    int columns = 0;
    for (int c = 0; c < FGrid->columnCount(); ++c)
        columns += std::max(FWidths[static_cast<std::size_t>(c)], ColumnTextWidth(*FGrid, c));
    return columns + 2 * FGrid->frameWidth() + 16;
}

bool TCvPReportGridFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FGrid->viewport() && event->type() == QEvent::Resize) FitColumns();
    if (watched == FGrid->horizontalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        FitHeight();
    return TCommonAccordionStyleFrame::eventFilter(watched, event);
}

void TCvPReportGridFrame::FitHeight() {
    FitColumns();
    const QScrollBar* bar = FGrid->horizontalScrollBar();
    SetSavedHeight(ContentTop() + TreeListContentHeight(*FGrid) + 10 +
                   (bar->isVisibleTo(FGrid) ? bar->sizeHint().height() : 0));
}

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
