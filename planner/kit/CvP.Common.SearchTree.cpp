#include "planner/kit/CvP.Common.SearchTree.h"

#include "planner/kit/KitStyle.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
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
        const bool focused = item && item == FFrame.Tree->currentItem();
        painter->save();
        painter->setFont(option.font);
        DrawSearchTreeCell(*painter, option.rect, item, focused, FFrame.Events, FFrame.Images(), &FFrame);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(kRowHeight);
        return s;
    }

private:
    TSearchTreeFrame& FFrame;
};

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

void DrawSearchTreeCell(QPainter& painter, const QRect& rect, QTreeWidgetItem* node, bool focused,
                        const TSearchTreeEvents& events, const TImageList* images, QObject* sender) {
    if (!node) return;
    const int imageIndex = TreeItemImageIndex(*node);
    const bool hasImage = images && imageIndex != -1;
    const int imageWidth = hasImage ? images->Size.width() : 0;
    const QString text = node->text(0);
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    TreeListFillRect(painter, rect, kCellBackground);
    QRect highlight = rect;
    highlight.setRight(rect.left() + (hasImage ? imageWidth + textWidth + 24 : textWidth + 16) - 1);
    if (focused) TreeListFillRoundRect(painter, highlight, kHighlight, 8);
    if (hasImage) TreeListDrawImage(painter, rect, 8, *images, imageIndex);
    QColor color = Qt::white;
    if (events.OnGetNodeColor) events.OnGetNodeColor(sender, node, color);
    TreeListDrawText(painter, rect, hasImage ? imageWidth + 16 : 8, text, color);
}

TSearchTreeFrame::TSearchTreeFrame(QWidget* parent) : TCommonCvPFrame(parent) {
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
    connect(edSearch, &QLineEdit::textChanged, this, [this] { edSearchPropertiesChange(); });
    layout->addWidget(edSearch);

    Tree = new QTreeWidget(this);
    Tree->setColumnCount(1);
    Tree->setHeaderHidden(true);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setFrameShape(QFrame::NoFrame);
    Tree->setFocusPolicy(Qt::StrongFocus);
    Tree->setItemDelegate(new TSearchTreeDelegate(*this));
    Tree->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(38,40,51); color: white; }"));
    Tree->header()->setStretchLastSection(false);
    layout->addWidget(Tree, 1);
    Events = TSearchTreeEvents::Create();
}

void TSearchTreeFrame::SetImages(const TImageList* images) {
    FImages = images;
    Tree->viewport()->update();
}

void TSearchTreeFrame::edSearchPropertiesChange() {
    const QString filter = edSearch->text().trimmed();
    FButtonImage = filter.isEmpty() ? 0 : 1;
    FSearchAction->setIcon(ButtonIcon(FButtonImage));
    Tree_ApplyFilter(filter, nullptr);
}

void TSearchTreeFrame::edSearchPropertiesButtonClick() { edSearch->clear(); }

void TSearchTreeFrame::Tree_ApplyFilter(const QString& rawFilter, QTreeWidget* tree) {
    if (!tree) tree = Tree;
    const QString filter = rawFilter.trimmed();
    tree->setUpdatesEnabled(false);
    std::function<bool(QTreeWidgetItem*)> apply = [&](QTreeWidgetItem* item) {
        bool visible = SearchTextMatches(item->text(0), filter);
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
    std::function<void(QTreeWidgetItem*, int)> measure = [&](QTreeWidgetItem* item, int level) {
        if (item->isHidden()) return;
        w = std::max(w, level * 17 + imagePart + fm.horizontalAdvance(item->text(0)));
        if (!item->isExpanded()) return;
        for (int i = 0; i < item->childCount(); ++i) measure(item->child(i), level + 1);
    };
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) measure(Tree->topLevelItem(i), 0);
    w += adjustWidth;
    w = std::max(w, Tree->viewport()->width() - 2 * Tree->frameWidth());
    Tree->setColumnWidth(0, w);
}

}  // namespace cvp
