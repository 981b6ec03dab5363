/*
 * Measures trees, paints the pieces of custom-drawn cells, orders items by their column text and
 * wraps the texts of cells and header captions. The painting functions work from the cell's
 * rectangle, and those that change the painter's settings save and restore them. In sorting, an
 * item's `operator<` runs through `TreeListCompareNodes` and `SortText` to `CompareNatural`. In
 * wrapping, a delegate and a header class measure text in the section's real width, and a resized
 * section triggers a new layout.
 */
#include "planner/kit/Helper.cxTreeList.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/Helper.cxButton.h"

#include <QFrame>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace cvp {

// A role without a value fails the conversion and gives -1, which `TImageList::Valid` rejects, so
// such an item draws no image; a stored 0 remains a real index.
int TreeItemImageIndex(const QTreeWidgetItem& item, int column) {
    const QVariant v = item.data(column, TreeImageIndexRole);
    bool ok = false;
    const int index = v.toInt(&ok);
    return ok ? index : -1;
}

void SetTreeItemImageIndex(QTreeWidgetItem& item, int index, int column) {
    item.setData(column, TreeImageIndexRole, index);
}

int ControlBorderHeight(const QFrame& control) { return 2 * control.frameWidth(); }

int TreeListHeaderHeight(const QTreeView& tree) {
    if (tree.isHeaderHidden()) return 0;
    // The size hint counts too, since a header not yet laid out may be lower than its captions
    // need.
    const int h = tree.header()->height();
    return h > 0 ? std::max(h, tree.header()->sizeHint().height()) : tree.header()->sizeHint().height();
}

int TreeItemCount(const QTreeWidget& tree) {
    int count = 0;
    // The iterator takes only a non-const tree; the loop just counts and changes nothing.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) ++count;
    return count;
}

int TreeListRowsHeight(const QTreeWidget& tree) {
    const int count = TreeItemCount(tree);
    if (count == 0) return 0;
    // The first row stands for all of them: 5 items at 20 pixels give 100, so the result fits
    // trees whose rows are equally high. Without a usable hint the font's height serves.
    int row = tree.sizeHintForRow(0);
    if (row <= 0) row = tree.fontMetrics().height();
    return row * count;
}

int TreeListContentHeight(const QTreeWidget& tree) {
    return TreeListHeaderHeight(tree) + TreeListRowsHeight(tree) + ControlBorderHeight(tree);
}

void TreeListFillRect(QPainter& painter, const QRect& rect, const QColor& color) { painter.fillRect(rect, color); }

void TreeListFillRoundRect(QPainter& painter, const QRect& rect, QRgb argb, int radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // `fromRgba` keeps the alpha of `argb`; constructing a `QColor` from the bare `QRgb` would
    // make it opaque.
    painter.fillPath(RoundRectPath(rect.left(), rect.top(), rect.width(), rect.height() - 1, radius),
                     QColor::fromRgba(argb));
    painter.restore();
}

void TreeListDrawText(QPainter& painter, const QRect& rect, int x, const QString& text, const QColor& color) {
    painter.save();
    painter.setPen(color);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm = painter.fontMetrics();
    // `drawText` with a point expects the baseline, hence the ascent below. With rect top 10,
    // height 20, font height 14 and ascent 11, top is 10 + 10 - 7 = 13 and the baseline 24. Text
    // wider than the cell is neither wrapped nor cut here.
    const int top = rect.top() + rect.height() / 2 - fm.height() / 2;
    painter.drawText(QPoint(rect.left() + x, top + fm.ascent()), text);
    painter.restore();
}

namespace {
void DrawCentred(QPainter& painter, const QRect& rect, int x, const QImage& image) {
    // The image is not scaled: one of height 16 starts 2 pixels down in a row of 20, and 3 pixels
    // above a row of 10.
    const int top = rect.top() + rect.height() / 2 - image.height() / 2;
    painter.drawImage(QPoint(rect.left() + x, top), image);
}
}  // namespace

void TreeListDrawImage(QPainter& painter, const QRect& rect, int x, const TImageList& images, int index) {
    if (!images.Valid(index)) return;
    DrawCentred(painter, rect, x, images.Images[static_cast<std::size_t>(index)]);
}

QImage TintedImage(const QImage& source, const QColor& color) {
    // This format has 32 bits per pixel, as the `QRgb` cast below requires, and colours not
    // multiplied by alpha, so the channels can be changed on their own.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // With the colour (63, 154, 255) a pixel (200, 100, 200) becomes (63, 254, 255): blue
            // would reach 455 and is clamped.
            line[x] = qRgba(color.red(), std::min(255, qGreen(p) + color.green()),
                            std::min(255, qBlue(p) + color.blue()), qAlpha(p));
        }
    }
    return image;
}

void TreeListDrawTintedImage(QPainter& painter, const QRect& rect, int x, const TImageList& images, int index,
                             const QColor& color) {
    if (!images.Valid(index)) return;
    DrawCentred(painter, rect, x, TintedImage(images.Images[static_cast<std::size_t>(index)], color));
}

void TreeListDrawCircle(QPainter& painter, const QRect& rect, int x, int y, int size, QRgb argb) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A pen would add its own width around the circle and make it larger than `size`.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(argb));
    painter.drawEllipse(QRectF(rect.left() + x, rect.top() + y, size, size));
    painter.restore();
}

QImage ImageListGPImage(const TImageList& images, int index) {
    if (!images.Valid(index)) return {};
    return images.Images[static_cast<std::size_t>(index)].copy();
}

// Builds one spelling for equal numbers, so "1 000,50" and "1000,5" compare as equal. The first
// character that is not a digit, comma or blank, even a minus or a point, returns the text as it
// came, blanks included.
std::string SortText(const std::string& text) {
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ') continue;
        // In UTF-8 the non-breaking space is the two bytes C2 A0; the length check keeps a C2 at
        // the very end from reading past the text.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            ++i;  // non-breaking space
            continue;
        }
        if ((c >= '0' && c <= '9') || c == ',')
            digits += static_cast<char>(c);
        else
            return text;
    }
    // "1,2,3" is a list rather than a number and stays text, as does a cell of blanks alone.
    if (digits.empty() || digits == "," || std::count(digits.begin(), digits.end(), ',') > 1) return text;
    std::replace(digits.begin(), digits.end(), ',', '.');
    double value = 0;
    // `from_chars` ignores the locale and knows only the point, hence the replacement above. It
    // must consume all digits; a value out of range leaves the text unchanged.
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size() || !std::isfinite(value)) return text;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);  // shortest round-trip form
    std::string out(buf, res.ptr);
    // `to_chars` picks the shorter notation, so 100000 comes out as "1e+05"; printing it again
    // gives "100000", whose digits compare naturally.
    if (out.find('e') != std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.15g", value);
        out = buf;
    }
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

int TreeListCompareNodes(const QTreeWidgetItem& node1, const QTreeWidgetItem& node2, int column, Qt::SortOrder order) {
    // A tree that sorts by no column reports -1; all items then count as equal.
    if (column < 0) return 0;
    const std::string a = SortText(node1.text(column).toStdString());
    const std::string b = SortText(node2.text(column).toStdString());
    return CompareNatural(a, b, order == Qt::AscendingOrder);
}

bool TNaturalTreeItem::operator<(const QTreeWidgetItem& other) const {
    const QTreeWidget* tree = treeWidget();
    const int column = tree ? tree->sortColumn() : 0;
    // The order stays ascending here because Qt swaps the two items itself for a descending sort;
    // passing the tree's order would reverse it twice.
    return TreeListCompareNodes(*this, other, column) < 0;
}

namespace {

// Limits wrapping to the columns in `FColumns`, which are logical indexes. The tree is its parent,
// so `FTree` outlives the delegate's work.
class TWrappedColumnsDelegate : public QStyledItemDelegate {
public:
    TWrappedColumnsDelegate(QTreeView* tree, std::vector<int> columns)
        : QStyledItemDelegate(tree), FTree(tree), FColumns(std::move(columns)) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Other columns keep Qt's one-line hint; the tree takes the highest hint of a row as the
        // row's height.
        if (!Wrapped(index.column())) return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem sized = option;
        // The style wraps only in a valid rectangle.
        sized.rect = QRect(0, 0, FTree->header()->sectionSize(index.column()), std::max(1, option.rect.height()));
        sized.features |= QStyleOptionViewItem::WrapText;
        return QStyledItemDelegate::sizeHint(sized, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem shown = option;
        // The tree's word wrap is on as a whole and sets the flag for each cell, so it has to be
        // cleared for the columns that stay on one line.
        if (Wrapped(index.column()))
            shown.features |= QStyleOptionViewItem::WrapText;
        else
            shown.features &= ~QStyleOptionViewItem::WrapText;
        QStyledItemDelegate::paint(painter, shown, index);
    }

private:
    bool Wrapped(int column) const { return std::find(FColumns.begin(), FColumns.end(), column) != FColumns.end(); }
    QTreeView* FTree;
    std::vector<int> FColumns;
};

}  // namespace

void WrapTreeColumns(QTreeView& tree, std::vector<int> columns) {
    tree.setWordWrap(true);
    // With uniform heights Qt would measure one row and use it for all.
    tree.setUniformRowHeights(false);
    // The view does not own its delegate; the tree as parent deletes it.
    tree.setItemDelegate(new TWrappedColumnsDelegate(&tree, std::move(columns)));
    // Row heights are cached, so a new width needs a full layout. The connection belongs to the
    // header the tree has now: install a replacement header before this call.
    QObject::connect(tree.header(), &QHeaderView::sectionResized, &tree, [view = &tree] { view->doItemsLayout(); });
}

TWrappedHeaderView::TWrappedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // A narrower or wider section wraps its caption anew: the header's height follows.
    connect(this, &QHeaderView::sectionResized, this, [this](int logical) {
        // The flag stops a resize signalled while `headerDataChanged` runs from entering this
        // handler again.
        if (FRelayout) return;
        FRelayout = true;
        headerDataChanged(Qt::Horizontal, logical, logical);
        FRelayout = false;
    });
}

// Collects what both measuring methods need, so they agree on width and font. False means no
// model, no caption or no room for text; the outputs are then not to be used.
bool TWrappedHeaderView::Caption(int logical, QString& text, int& width, QFont& font) const {
    if (!model()) return false;
    text = model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    if (text.isEmpty()) return false;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logical;
    opt.text = text;
    opt.rect = QRect(0, 0, sectionSize(logical), std::max(1, height()));
    // Room for the sort arrow is taken off in each section, not just the sorted one, so captions
    // do not wrap anew when the sort column changes.
    if (isSortIndicatorShown()) opt.sortIndicator = QStyleOptionHeader::SortDown;
    const QVariant icon = model()->headerData(logical, Qt::Horizontal, Qt::DecorationRole);
    if (icon.isValid()) opt.icon = icon.value<QIcon>();
    width = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this).width();
    // The label rectangle covers icon and text together; only the rest is left for the text.
    if (!opt.icon.isNull()) width -= style()->pixelMetric(QStyle::PM_SmallIconSize, &opt, this);
    font = this->font();
    const QVariant role = model()->headerData(logical, Qt::Horizontal, Qt::FontRole);
    if (role.isValid() && role.canConvert<QFont>()) font = role.value<QFont>();
    return width > 0;
}

int TWrappedHeaderView::CaptionLines(int logical) const {
    QString text;
    int width = 0;
    QFont font;
    if (!Caption(logical, text, width, font)) return 1;
    const QFontMetrics metrics(font);
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::AlignCenter | Qt::TextWordWrap, text);
    // Rounds to the nearest line, as the measured height need not be an exact multiple: 47 pixels
    // at a spacing of 16 give (47 + 8) / 16 = 3.
    return std::max(1, (wrapped.height() + metrics.lineSpacing() / 2) / metrics.lineSpacing());
}

QSize TWrappedHeaderView::sectionSizeFromContents(int logical) const {
    QSize size = QHeaderView::sectionSizeFromContents(logical);
    QString text;
    int width = 0;
    QFont font;
    if (!Caption(logical, text, width, font)) return size;
    const QFontMetrics metrics(font);
    // Qt's size holds the caption's own lines; the wrapped text takes the rest.
    const int own = metrics.size(0, text).height();
    const int wrapped =
        metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::AlignCenter | Qt::TextWordWrap, text).height();
    // Only the surplus is added, which keeps Qt's margins: a hint of 24 with 16 for the own line
    // and 48 wrapped gives 56.
    if (wrapped > own) size.setHeight(size.height() + wrapped - own);
    return size;
}

}  // namespace cvp
