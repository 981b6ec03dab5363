/*
 * Paints and filters a tree whose cells are drawn by hand. Typing runs `edSearchPropertiesChange`,
 * which picks the button's icon and has `Tree_ApplyFilter` hide the items that do not match. The
 * delegate hands painting to `DrawSearchTreeCell` and ticks to `SearchTreeTickEvent`; both take
 * the box from `SearchTreeCheckRect`, so the drawn and the clickable box stay the same. The
 * column's width is a separate path: `Tree_CorrectWidth` measures the items and stores the result,
 * and `FitColumn` applies it again when the viewport is resized. Filtering does not measure, so a
 * caller that wants the column to follow the shown items calls `Tree_CorrectWidth` afterwards.
 */
#include "planner/kit/CvP.Common.SearchTree.h"

#include "planner/kit/KitStyle.h"
#include "planner/kit/ProjectTreeImages.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace cvp {

namespace {

constexpr int kRowHeight = 22;
const QColor kCellBackground(38, 40, 51);
constexpr QRgb kHighlight = 0xFF3F9AFBu;  // RGB(63,154,251), opaque

class TSearchTreeDelegate : public QStyledItemDelegate {
public:
    TSearchTreeDelegate(TSearchTreeFrame& frame) : QStyledItemDelegate(&frame), FFrame(frame) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QTreeWidgetItem* item = FFrame.Tree->itemFromIndex(index);
        // The highlight follows the view's current item, not its selection, and stays when the
        // tree loses the keyboard focus.
        const bool focused = item && item == FFrame.Tree->currentItem();
        painter->save();
        painter->setFont(option.font);
        DrawSearchTreeCell(*painter, option.rect, item, focused, FFrame.Events, FFrame.Images(), &FFrame);
        painter->restore();
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // Without a check state there is no box to hit, so the base class handles the event as
        // usual.
        if (!index.data(Qt::CheckStateRole).isValid())
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        return SearchTreeTickEvent(event, model, option.rect, index);
    }
    // Rows get one fixed height whatever the font or the image asks for; the width stays that of
    // the base class.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(kRowHeight);
        return s;
    }

private:
    TSearchTreeFrame& FFrame;
};

// A tick box in the kit's look: light edge on the dark cell, blue with a white tick when checked.
void DrawTickBox(QPainter& painter, const QRect& box, Qt::CheckState state) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards centres the 1-pixel pen on the pixel row: a 14-pixel box gives an
    // outline 13 wide that stays inside the box.
    const QRectF r = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(state == Qt::Unchecked ? KitColors::IndicatorBorder : KitColors::BlueButton, 1));
    painter.setBrush(state == Qt::Checked ? KitColors::BlueButton : KitColors::ListBackground);
    painter.drawRoundedRect(r, 2, 2);
    if (state == Qt::Checked) {
        painter.setPen(QPen(Qt::white, 2));
        // The tick is laid out in fractions of the width. With w = 13 it runs from about (2.9,
        // 6.8) down to (5.5, 9.4) and up to (10.1, 3.9). The height is not needed, as the box is
        // square.
        const double x = r.left(), y = r.top(), w = r.width();
        painter.drawPolyline(QPolygonF({QPointF(x + w * 0.22, y + w * 0.52), QPointF(x + w * 0.42, y + w * 0.72),
                                        QPointF(x + w * 0.78, y + w * 0.3)}));
    } else if (state == Qt::PartiallyChecked) {
        // Partly checked is a filled square in the middle: 13 less 3.5 on each side leaves 6.
        painter.fillRect(r.adjusted(3.5, 3.5, -3.5, -3.5), KitColors::BlueButton);
    }
    painter.restore();
}

// Draws the field's button on a transparent pixmap: a magnifier for 0, a cross for other values.
// The numbers are those of `SearchButtonImage`.
QIcon ButtonIcon(int image) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    if (image == 0) {
        p.drawEllipse(QRectF(5, 5, 10, 10));
        p.drawLine(QPointF(14, 14), QPointF(19, 19));
    } else {
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
    }
    return QIcon(pm);
}

}  // namespace

bool SearchTextMatches(const QString& text, const QString& filter) {
    return filter.isEmpty() || text.toLower().contains(filter.toLower());
}

// In a row 22 high the box starts (22 - 14) / 2 = 4 pixels below the cell's top.
QRect SearchTreeCheckRect(const QRect& cell) {
    constexpr int size = 14;
    return {cell.left() + 6, cell.top() + (cell.height() - size) / 2, size, size};
}

bool SearchTreeTickEvent(QEvent* event, QAbstractItemModel* model, const QRect& cell, const QModelIndex& index) {
    // Both flags are needed: a disabled item still shows its box but must not react to it.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled)) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton || !SearchTreeCheckRect(cell).contains(e->position().toPoint()))
                return false;
            // Press and double click are consumed without a change. Toggling on them as well would
            // flip the item and flip it back within one click.
            if (event->type() != QEvent::MouseButtonRelease) return true;  // the release toggles
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
            break;
        }
        default: return false;
    }
    // A partly checked item becomes checked, like an unchecked one; only a checked item is
    // cleared. The result is that of `setData`, so a model that refuses the change makes this
    // false.
    const auto state = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    return model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void DrawSearchTreeCell(QPainter& painter, const QRect& rect, QTreeWidgetItem* node, bool focused,
                        const TSearchTreeEvents& events, const TImageList* images, QObject* sender) {
    if (!node) return;
    const int imageIndex = TreeItemImageIndex(*node);
    const bool hasImage = images && imageIndex != -1;
    const int imageWidth = hasImage ? images->Size.width() : 0;
    const bool checkable = node->data(0, Qt::CheckStateRole).isValid();
    const QRect check = SearchTreeCheckRect(rect);
    // The tick box, the image and the text follow one another from the cell's left.
    const int imageX = checkable ? check.right() + 1 - rect.left() + 6 : 8;
    // Offsets count from the cell's left. A box covers 6 to 19, so the image starts at 26 and, if
    // 16 wide, puts the text at 26 + 16 + 8 = 50; without an image the text itself starts at 26.
    // Without a box the first element starts at 8.
    const int textX = hasImage ? imageX + imageWidth + 8 : imageX;
    const QString text = node->text(0);
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    // The background covers the whole cell, so it has to come before the highlight, the box and
    // the text.
    TreeListFillRect(painter, rect, kCellBackground);
    QRect highlight = rect;
    // The highlight ends 8 pixels after the text, not at the cell's edge. `QRect::right()` is the
    // last pixel inside, hence the -1: text at 50 and 100 wide gives left + 157.
    highlight.setRight(rect.left() + textX + textWidth + 8 - 1);
    if (focused) TreeListFillRoundRect(painter, highlight, kHighlight, 8);
    if (checkable) DrawTickBox(painter, check, node->checkState(0));
    if (hasImage) TreeListDrawImage(painter, rect, imageX, *images, imageIndex);
    QColor color = Qt::white;
    // The colour goes in as white and by reference; a handler that leaves it alone keeps white.
    if (events.OnGetNodeColor) events.OnGetNodeColor(sender, node, color);
    TreeListDrawText(painter, rect, textX, text, color);
}

TSearchTreeFrame::TSearchTreeFrame(QWidget* parent) : TCommonCvPFrame(parent), FImages(&ProjectTreeImages()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    edSearch = new QLineEdit(this);
    edSearch->setFixedHeight(28);
    edSearch->setPlaceholderText(QStringLiteral("  Поиск"));
    edSearch->setFont(KitFont(10));
    edSearch->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(38,40,51); color: white; border: none; }"));
    FSearchAction = edSearch->addAction(ButtonIcon(0), QLineEdit::TrailingPosition);
    connect(FSearchAction, &QAction::triggered, this, [this] { edSearchPropertiesButtonClick(); });
    // The handler walks `Tree`, which is created further down, so the field's text must not be
    // changed before that.
    connect(edSearch, &QLineEdit::textChanged, this, [this] { edSearchPropertiesChange(); });
    layout->addWidget(edSearch);

    Tree = new QTreeWidget(this);
    Tree->setColumnCount(1);
    Tree->setHeaderHidden(true);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setFrameShape(QFrame::NoFrame);
    Tree->setFocusPolicy(Qt::StrongFocus);
    // The view does not take ownership of a delegate; the frame, as its parent, frees it.
    Tree->setItemDelegate(new TSearchTreeDelegate(*this));
    // The focused item has its own highlight; a selected row's indentation shows none.
    Tree->setStyleSheet(QStringLiteral(
        "QTreeWidget { background: rgb(38,40,51); color: white; selection-background-color: rgb(38,40,51); }"));
    // A stretched last section would override the width set by `FitColumn`, and long texts could
    // not be scrolled to.
    Tree->header()->setStretchLastSection(false);
    // The viewport is watched rather than the tree, because its width also changes when a scroll
    // bar comes or goes.
    Tree->viewport()->installEventFilter(this);
    layout->addWidget(Tree, 1);
    Events = TSearchTreeEvents::Create();
}

void TSearchTreeFrame::SetImages(const TImageList* images) {
    FImages = images;
    Tree->viewport()->update();
}

// Blanks alone count as no filter: "  ab " filters by "ab" and shows the cross, while "  " shows
// the magnifier and the whole tree.
void TSearchTreeFrame::edSearchPropertiesChange() {
    const QString filter = edSearch->text().trimmed();
    FButtonImage = filter.isEmpty() ? 0 : 1;
    FSearchAction->setIcon(ButtonIcon(FButtonImage));
    Tree_ApplyFilter(filter, nullptr);
}

// Clearing emits `textChanged`, which refilters and resets the icon; nothing more is needed here.
// In an empty field the click has no effect.
void TSearchTreeFrame::edSearchPropertiesButtonClick() { edSearch->clear(); }

void TSearchTreeFrame::Tree_ApplyFilter(const QString& rawFilter, QTreeWidget* tree) {
    if (!tree) tree = Tree;
    const QString filter = rawFilter.trimmed();
    tree->setUpdatesEnabled(false);
    // Works from the bottom up, as an item's visibility depends on its descendants. With the
    // filter "door", a "Door" under "Wall" keeps both; with "wall", "Wall" stays and "Door" is
    // hidden. Branches are not expanded, so a match in a collapsed branch is out of sight until it
    // is opened.
    std::function<bool(QTreeWidgetItem*)> apply = [&](QTreeWidgetItem* item) {
        bool visible = SearchTextMatches(item->text(0), filter);
        // `apply` must stand before `||`: the other way round, a matching parent would skip its
        // children and leave them with the state of the previous filter.
        for (int i = 0; i < item->childCount(); ++i) visible = apply(item->child(i)) || visible;
        item->setHidden(!visible);
        return visible;
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) apply(tree->topLevelItem(i));
    tree->setUpdatesEnabled(true);
}

void TSearchTreeFrame::Tree_CorrectWidth(int adjustWidth) {
    if (Tree->columnCount() == 0) return;
    const QFontMetrics fm = Tree->fontMetrics();
    const int imagePart = FImages ? FImages->Size.width() + FImages->Size.width() / 2 : 0;
    int w = 0;
    // Hidden items and the contents of collapsed ones do not count. An item at level 2 with a
    // 16-pixel image and a text of 100 needs 2 * 17 + 24 + 100 = 158.
    std::function<void(QTreeWidgetItem*, int)> measure = [&](QTreeWidgetItem* item, int level) {
        if (item->isHidden()) return;
        w = std::max(w, level * 17 + imagePart + fm.horizontalAdvance(item->text(0)));
        if (!item->isExpanded()) return;
        for (int i = 0; i < item->childCount(); ++i) measure(item->child(i), level + 1);
    };
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) measure(Tree->topLevelItem(i), 0);
    FContentWidth = w + adjustWidth;
    FitColumn();
}

void TSearchTreeFrame::FitColumn() {
    if (Tree->columnCount() == 0) return;
    // Until the first `Tree_CorrectWidth` the content width is 0, so the column simply follows the
    // viewport.
    int w = std::max(FContentWidth, Tree->viewport()->width() - 2 * Tree->frameWidth());
    if (!Tree->isHeaderHidden()) w = std::max(w, Tree->header()->sectionSizeHint(0));
    Tree->setColumnWidth(0, w);
}

bool TSearchTreeFrame::eventFilter(QObject* watched, QEvent* event) {
    // The viewport already has its new size when the event arrives. The event is still passed on.
    if (watched == Tree->viewport() && event->type() == QEvent::Resize) FitColumn();
    return TCommonCvPFrame::eventFilter(watched, event);
}

}  // namespace cvp
