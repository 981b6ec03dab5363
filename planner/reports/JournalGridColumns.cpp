/*
 * Fits a grid's columns again when its viewport resizes and tells the owner when its sideways
 * scroll bar comes or goes, both through one event filter. The owner gives the least widths first,
 * then sizes itself by the content width and bar height.
 */
#include "planner/reports/JournalGridColumns.h"

#include "engine/views/ListColumns.h"

#include <QEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace cvp {

TJournalGridColumns::TJournalGridColumns(QTreeWidget& grid, std::function<void()> sidewaysBarChanged)
    : QObject(&grid),
      FGrid(grid),
      FViewport(grid.viewport()),
      FSidewaysBar(grid.horizontalScrollBar()),
      FSidewaysBarChanged(std::move(sidewaysBarChanged)) {
    // The viewport takes its width only when the grid is laid out (late while the dialog is hidden).
    FGrid.viewport()->installEventFilter(this);
    FGrid.horizontalScrollBar()->installEventFilter(this);
}

void TJournalGridColumns::SetLeastWidths(std::vector<int> widths) { FLeast = std::move(widths); }

void TJournalGridColumns::Fit() { FitColumnsToTexts(FGrid, FLeast); }

int TJournalGridColumns::ContentWidth() const {
    int columns = 0;
    for (int c = 0; c < FGrid.columnCount(); ++c) {
        // A column without a design width counts from 0, so the list may be shorter than the
        // columns.
        const int least = c < static_cast<int>(FLeast.size()) ? FLeast[static_cast<std::size_t>(c)] : 0;
        columns += std::max(least, ColumnTextWidth(FGrid, c));
    }
    return columns + 2 * FGrid.frameWidth();
}

int TJournalGridColumns::SidewaysBarHeight() const {
    const QScrollBar* bar = FGrid.horizontalScrollBar();
    // Asked relative to the grid, so the answer holds while the dialog itself is still hidden.
    return bar->isVisibleTo(&FGrid) ? bar->sizeHint().height() : 0;
}

bool TJournalGridColumns::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::Resize && watched == FViewport) Fit();
    if ((t == QEvent::Show || t == QEvent::Hide) && watched == FSidewaysBar && FSidewaysBarChanged)
        FSidewaysBarChanged();
    // False lets the watched widgets handle the event themselves.
    return false;
}

}  // namespace cvp
