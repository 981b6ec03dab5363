#pragma once
// The columns of a tool window's list as wide as their captions and texts need.
#include <vector>

class QTreeWidget;

namespace cvp {

// The width that shows the column's caption and every text of its rows whole.
int ColumnTextWidth(const QTreeWidget& tree, int column);
// Makes each shown column as wide as its texts need, and at least its entry of leastWidths (in
// column order); the last one also takes what the list leaves. Where the columns need more than the
// list's width the list scrolls sideways instead of cutting them.
void FitColumnsToTexts(QTreeWidget& tree, const std::vector<int>& leastWidths = {});
// The width of the list that shows every shown column's texts whole without scrolling sideways
// (its frame and a vertical scroll bar included).
int ListWidthForTexts(const QTreeWidget& tree);

}  // namespace cvp
