#pragma once
// What the element-table tests read of a grid's texts.
#include "planner/views/CvP.GUI.TableElements.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace cvp::test {

// The texts of a column, of groups and elements, that the column cuts at a width.
inline std::vector<std::string> CutTexts(TTableElementsFrame& f, int col, int width) {
    const QTreeWidget* grid = f.Grid();
    const QFontMetrics metrics(grid->font());
    const int text = width - 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    std::vector<std::string> cut;
    for (int k = 0; k < grid->topLevelItemCount(); ++k) {
        std::vector<const QTreeWidgetItem*> rows{grid->topLevelItem(k)};
        for (int c = 0; c < rows[0]->childCount(); ++c) rows.push_back(rows[0]->child(c));
        for (const QTreeWidgetItem* row : rows) {
            const QString t = row->text(col);
            if (metrics.elidedText(t, Qt::ElideRight, text) != t) cut.push_back(t.toStdString());
        }
    }
    return cut;
}

// The same at the column's width now.
inline std::vector<std::string> CutTexts(TTableElementsFrame& f, int col) {
    return CutTexts(f, col, f.Grid()->header()->sectionSize(col));
}

}  // namespace cvp::test
