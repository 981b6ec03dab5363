#include "planner/views/CvP.GUI.CheckedTree.h"

#include "planner/kit/CvP.Common.SearchTree.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace cvp {
namespace {

constexpr int kRowHeight = 22;
constexpr int kCheckBox = 14;

class TCheckedTreeDelegate : public QStyledItemDelegate {
public:
    TCheckedTreeDelegate(QTreeWidget* tree, TSearchTreeFrame* look)
        : QStyledItemDelegate(tree), FTree(tree), FLook(look) {}

    static QRect BoxRect(const QRect& cell) {
        return QRect(cell.left() + 4, cell.top() + (cell.height() - kCheckBox) / 2, kCheckBox, kCheckBox);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QTreeWidgetItem* item = FTree->itemFromIndex(index);
        const bool checkable = item && (item->flags() & Qt::ItemIsUserCheckable);
        painter->save();
        painter->setFont(option.font);
        QRect text = option.rect;
        if (checkable) {
            painter->fillRect(option.rect, QColor(38, 40, 51));  // the search tree's cell background
            text.setLeft(text.left() + kCheckBox + 6);
        }
        DrawSearchTreeCell(*painter, text, item, item && item == FTree->currentItem(), FLook->Events, FLook->Images(),
                           FLook);
        if (checkable) {
            const QRect box = BoxRect(option.rect);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(QColor(200, 200, 210), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box, 2, 2);
            const Qt::CheckState state = item->checkState(index.column());
            painter->setPen(QPen(QColor(63, 154, 251), 2));
            if (state == Qt::Checked) {
                painter->drawLine(box.left() + 3, box.center().y(), box.center().x() - 1, box.bottom() - 3);
                painter->drawLine(box.center().x() - 1, box.bottom() - 3, box.right() - 2, box.top() + 3);
            } else if (state == Qt::PartiallyChecked) {
                painter->fillRect(box.adjusted(4, 4, -3, -3), QColor(63, 154, 251));
            }
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setWidth(s.width() + kCheckBox + 6);
        s.setHeight(kRowHeight);
        return s;
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (event->type() == QEvent::MouseButtonRelease && (index.flags() & Qt::ItemIsUserCheckable) &&
            BoxRect(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    QTreeWidget* FTree;
    TSearchTreeFrame* FLook;
};

}  // namespace

void InstallCheckedTreeDelegate(QTreeWidget* tree, TSearchTreeFrame* look) {
    tree->setItemDelegate(new TCheckedTreeDelegate(tree, look));
}

}  // namespace cvp
