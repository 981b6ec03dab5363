/*
 * Makes a plain QTreeWidget look and react like the search tree, by a delegate that passes
 * painting and tick clicks to the shared search tree functions and takes its events and images
 * from a given frame.
 */
#include "planner/views/CvP.GUI.CheckedTree.h"

#include "planner/kit/CvP.Common.SearchTree.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace cvp {
namespace {

constexpr int kRowHeight = 22;
constexpr int kCheckBox = 14;

// The search tree's cells (tick box, image, text), in a tree that is not the frame's own.
class TCheckedTreeDelegate : public QStyledItemDelegate {
public:
    // Neither pointer is owned, so the look frame must live as long as the tree can be painted.
    TCheckedTreeDelegate(QTreeWidget* tree, TSearchTreeFrame* look)
        : QStyledItemDelegate(tree), FTree(tree), FLook(look) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QTreeWidgetItem* item = FTree->itemFromIndex(index);
        painter->save();
        painter->setFont(option.font);
        DrawSearchTreeCell(*painter, option.rect, item, item && item == FTree->currentItem(), FLook->Events,
                           FLook->Images(), FLook);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Makes room for the tick box: a base width of 100 becomes 100 + 14 + 6 = 120.
        s.setWidth(s.width() + kCheckBox + 6);
        s.setHeight(kRowHeight);
        return s;
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // An item without a check state has no tick box and keeps the standard handling.
        if (!index.data(Qt::CheckStateRole).isValid())
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        return SearchTreeTickEvent(event, model, option.rect, index);
    }

private:
    QTreeWidget* FTree;
    TSearchTreeFrame* FLook;
};

}  // namespace

void InstallCheckedTreeDelegate(QTreeWidget* tree, TSearchTreeFrame* look) {
    // setItemDelegate does not take ownership; the delegate is freed because the tree is its
    // parent.
    tree->setItemDelegate(new TCheckedTreeDelegate(tree, look));
}

}  // namespace cvp
