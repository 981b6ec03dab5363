/*
 * Fills a grid layout from a table of rows, giving each cell its column by adding up the spans
 * before it.
 */
#include "engine/forms/GridRows.h"

#include "infrastructure/QtText.h"

#include <QGridLayout>
#include <QLabel>

namespace cvp {

int AddGridRows(QGridLayout& grid, int first, std::initializer_list<TGridRow> rows, QWidget* owner) {
    QWidget* parent = owner ? owner : grid.parentWidget();
    int row = first;
    for (const TGridRow& cells : rows) {
        int column = 0;
        for (const TGridCell& c : cells) {
            if (c.Widget)
                grid.addWidget(c.Widget, row, column, 1, c.Span);
            else if (c.Layout)
                grid.addLayout(c.Layout, row, column, 1, c.Span);
            else if (c.Text && *c.Text)
                grid.addWidget(new QLabel(Tr(c.Text), parent), row, column, 1, c.Span);
            // An empty cell still advances: after an empty text of span 2, the next control lands
            // in column 2.
            column += c.Span;
        }
        ++row;
    }
    return row;
}

}  // namespace cvp
