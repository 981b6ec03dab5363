/*
 * Measures a tree list's columns by the larger of row and caption hints, and both the column
 * fitting and the list's overall width build on that measure, skipping hidden columns.
 */
#include "engine/views/ListColumns.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace cvp {

int ColumnTextWidth(const QTreeWidget& tree, int column) {
    // QTreeView makes sizeHintForColumn protected; through the base class it is public.
    const QAbstractItemView& view = tree;
    return std::max(view.sizeHintForColumn(column), tree.header()->sectionSizeHint(column));
}

void FitColumnsToTexts(QTreeWidget& tree, const std::vector<int>& leastWidths) {
    QHeaderView* header = tree.header();
    const auto least = [&](int col) {
        return col < static_cast<int>(leastWidths.size()) ? leastWidths[static_cast<std::size_t>(col)] : 0;
    };
    // A stretched last column is cut at the list's edge however long its texts are.
    header->setStretchLastSection(false);
    int last = tree.columnCount() - 1;
    while (last >= 0 && header->isSectionHidden(last)) --last;
    int used = 0;
    for (int col = 0; col < last; ++col) {
        if (header->isSectionHidden(col)) continue;
        header->resizeSection(col, std::max(least(col), ColumnTextWidth(tree, col)));
        // The size is read back because the header may clamp the requested width.
        used += header->sectionSize(col);
    }
    // With a 300 pixel viewport, 220 used and 50 needed, the last column gets 80; with 280 used it
    // keeps 50 and the list scrolls.
    if (last >= 0)
        header->resizeSection(last,
                              std::max({least(last), ColumnTextWidth(tree, last), tree.viewport()->width() - used}));
}

int ListWidthForTexts(const QTreeWidget& tree) {
    int width = 2 * tree.frameWidth() + tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree);
    for (int col = 0; col < tree.columnCount(); ++col)
        if (!tree.header()->isSectionHidden(col)) width += ColumnTextWidth(tree, col);
    return width;
}

}  // namespace cvp
