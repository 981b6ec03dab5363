// The rows of a window's grid written as a table: each row lists its cells left to right from
// column 0, a cell being a control, a layout or a label text (translated), one column wide unless
// spanned. UI thread only.
#pragma once

#include <initializer_list>

class QGridLayout;
class QLayout;
class QWidget;

namespace cvp {

struct TGridCell {
    TGridCell(QWidget* widget, int span = 1) : Widget(widget), Span(span) {}
    TGridCell(QLayout* layout, int span = 1) : Layout(layout), Span(span) {}
    // A label with the translated text; an empty text leaves the column empty.
    TGridCell(const char* text, int span = 1) : Text(text), Span(span) {}

    QWidget* Widget = nullptr;
    QLayout* Layout = nullptr;
    const char* Text = nullptr;
    int Span = 1;
};

// A cell over span columns.
inline TGridCell Span(QWidget* widget, int span) { return {widget, span}; }
inline TGridCell Span(QLayout* layout, int span) { return {layout, span}; }

using TGridRow = std::initializer_list<TGridCell>;

// Places rows one under another from row first; a label's parent is owner, or the grid's widget
// when owner is none. Returns the row after the last.
int AddGridRows(QGridLayout& grid, int first, std::initializer_list<TGridRow> rows, QWidget* owner = nullptr);

}  // namespace cvp
