#pragma once
// Measuring and painting helpers for custom-drawn tree cells (search tree, project tree, journals),
// recolouring of list images, the number-aware natural order of tree items for column sorting,
// wrapped cell texts and a header whose captions wrap.
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTreeWidgetItem>

#include <string>
#include <vector>

class QFrame;
class QPainter;
class QTreeView;
class QTreeWidget;

namespace cvp {

// Images of one size addressed by index, as tree items name them.
struct TImageList {
    QSize Size{16, 16};
    std::vector<QImage> Images;
    int Count() const { return static_cast<int>(Images.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
};

// The item data role that holds a tree item's image index (an int into the tree's image list).
constexpr int TreeImageIndexRole = Qt::UserRole + 1;
// The item's image index in a column, -1 when it has none.
int TreeItemImageIndex(const QTreeWidgetItem& item, int column = 0);
void SetTreeItemImageIndex(QTreeWidgetItem& item, int index, int column = 0);

// Twice the frame width of the control.
int ControlBorderHeight(const QFrame& control);
// The header's height when it is shown, else 0.
int TreeListHeaderHeight(const QTreeView& tree);
// Row height x number of all items, collapsed ones included.
int TreeListRowsHeight(const QTreeWidget& tree);
// Header + rows + border: the height that shows every row without scrolling.
int TreeListContentHeight(const QTreeWidget& tree);
// Number of all items of the tree.
int TreeItemCount(const QTreeWidget& tree);

void TreeListFillRect(QPainter& painter, const QRect& rect, const QColor& color);
// The rounded outline at left, top, width, height - 1, anti-aliased, in the ARGB colour.
void TreeListFillRoundRect(QPainter& painter, const QRect& rect, QRgb argb, int radius);
// Text at left + x, vertically centred, transparent background.
void TreeListDrawText(QPainter& painter, const QRect& rect, int x, const QString& text, const QColor& color);
// The image at left + x, vertically centred; nothing for index -1 (or any index without an image).
void TreeListDrawImage(QPainter& painter, const QRect& rect, int x, const TImageList& images, int index);
void TreeListDrawTintedImage(QPainter& painter, const QRect& rect, int x, const TImageList& images, int index,
                             const QColor& color);
// A filled circle of diameter size at left + x, top + y.
void TreeListDrawCircle(QPainter& painter, const QRect& rect, int x, int y, int size, QRgb argb);
// The image recoloured: red becomes the colour's red, the colour's green and blue are added (clamped),
// alpha stays.
QImage TintedImage(const QImage& image, const QColor& color);
// A copy of the list's image (null for an index without one).
QImage ImageListGPImage(const TImageList& images, int index);

// The text by which a cell sorts: blanks and non-breaking spaces dropped, a value of only digits and
// "," read as a number with "," as the decimal separator and written back in its shortest form
// ("1 000,50" -> "1000,5"); any other text unchanged.
std::string SortText(const std::string& text);
// Natural comparison of two items' texts in a column (see SortText), negated for a descending order.
int TreeListCompareNodes(const QTreeWidgetItem& node1, const QTreeWidgetItem& node2, int column,
                         Qt::SortOrder order = Qt::AscendingOrder);

// A tree item that sorts by TreeListCompareNodes in the tree's sort column.
class TNaturalTreeItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override;
};

// Wraps the texts of `columns` in their width, each row as high as its wrapped texts (Qt's tree
// asks a row's height without a width); the other columns stay on one line. Turns uniform row
// heights off and lays the rows out anew when a column is resized.
void WrapTreeColumns(QTreeView& tree, std::vector<int> columns);

// A horizontal header whose captions wrap at their blanks in their section's width, as high as the
// caption of the most lines (Qt's own counts only a caption's line breaks). Grows and shrinks as
// the sections are resized.
class TWrappedHeaderView : public QHeaderView {
public:
    explicit TWrappedHeaderView(QWidget* parent = nullptr);
    // The lines the caption of a section takes as the header draws it (at least 1).
    int CaptionLines(int logical) const;

protected:
    QSize sectionSizeFromContents(int logical) const override;

private:
    // The caption's text, the width of its label and the font it is drawn in.
    bool Caption(int logical, QString& text, int& width, QFont& font) const;
    bool FRelayout = false;
};

}  // namespace cvp
