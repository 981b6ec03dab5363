#include "engine/forms/GridRows.h"

#include "infrastructure/QtText.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace cvp {

void AddGridRow(QGridLayout& grid, int row, std::span<const TGridCell> cells, QWidget* owner) {
    QWidget* parent = owner ? owner : grid.parentWidget();
    int column = 0;
    for (const TGridCell& c : cells) {
        if (c.Widget)
            grid.addWidget(c.Widget, row, column, 1, c.Span, c.Align);
        else if (c.Layout)
            grid.addLayout(c.Layout, row, column, 1, c.Span);
        else if (c.Text && *c.Text)
            grid.addWidget(new QLabel(Tr(c.Text), parent), row, column, 1, c.Span);
        column += std::max(c.Span, 1);
    }
}

int AddGridRows(QGridLayout& grid, int first, std::initializer_list<TGridRow> rows, QWidget* owner) {
    int row = first;
    for (const TGridRow& cells : rows) AddGridRow(grid, row++, {cells.begin(), cells.size()}, owner);
    return row;
}

}  // namespace cvp
