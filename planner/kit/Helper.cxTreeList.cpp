#include "planner/kit/Helper.cxTreeList.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/Helper.cxButton.h"

#include <QFrame>
#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace cvp {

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
    const int h = tree.header()->height();
    return h > 0 ? std::max(h, tree.header()->sizeHint().height()) : tree.header()->sizeHint().height();
}

int TreeItemCount(const QTreeWidget& tree) {
    int count = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) ++count;
    return count;
}

int TreeListRowsHeight(const QTreeWidget& tree) {
    const int count = TreeItemCount(tree);
    if (count == 0) return 0;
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
    painter.fillPath(RoundRectPath(rect.left(), rect.top(), rect.width(), rect.height() - 1, radius),
                     QColor::fromRgba(argb));
    painter.restore();
}

void TreeListDrawText(QPainter& painter, const QRect& rect, int x, const QString& text, const QColor& color) {
    painter.save();
    painter.setPen(color);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm = painter.fontMetrics();
    const int top = rect.top() + rect.height() / 2 - fm.height() / 2;
    painter.drawText(QPoint(rect.left() + x, top + fm.ascent()), text);
    painter.restore();
}

namespace {
void DrawCentred(QPainter& painter, const QRect& rect, int x, const QImage& image) {
    const int top = rect.top() + rect.height() / 2 - image.height() / 2;
    painter.drawImage(QPoint(rect.left() + x, top), image);
}
}  // namespace

void TreeListDrawImage(QPainter& painter, const QRect& rect, int x, const TImageList& images, int index) {
    if (!images.Valid(index)) return;
    DrawCentred(painter, rect, x, images.Images[static_cast<std::size_t>(index)]);
}

QImage TintedImage(const QImage& source, const QColor& color) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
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
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(argb));
    painter.drawEllipse(QRectF(rect.left() + x, rect.top() + y, size, size));
    painter.restore();
}

QImage ImageListGPImage(const TImageList& images, int index) {
    if (!images.Valid(index)) return {};
    return images.Images[static_cast<std::size_t>(index)].copy();
}

std::string SortText(const std::string& text) {
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ') continue;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            ++i;  // non-breaking space
            continue;
        }
        if ((c >= '0' && c <= '9') || c == ',')
            digits += static_cast<char>(c);
        else
            return text;
    }
    if (digits.empty() || digits == "," || std::count(digits.begin(), digits.end(), ',') > 1) return text;
    std::replace(digits.begin(), digits.end(), ',', '.');
    double value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size() || !std::isfinite(value)) return text;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);  // shortest round-trip form
    std::string out(buf, res.ptr);
    if (out.find('e') != std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.15g", value);
        out = buf;
    }
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

int TreeListCompareNodes(const QTreeWidgetItem& node1, const QTreeWidgetItem& node2, int column, Qt::SortOrder order) {
    if (column < 0) return 0;
    const std::string a = SortText(node1.text(column).toStdString());
    const std::string b = SortText(node2.text(column).toStdString());
    return CompareNatural(a, b, order == Qt::AscendingOrder);
}

bool TNaturalTreeItem::operator<(const QTreeWidgetItem& other) const {
    const QTreeWidget* tree = treeWidget();
    const int column = tree ? tree->sortColumn() : 0;
    return TreeListCompareNodes(*this, other, column) < 0;
}

}  // namespace cvp
