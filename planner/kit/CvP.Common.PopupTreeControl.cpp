/*
 * Offers a choice from a two-column tree, with the shown text in one column and a hidden id in the
 * other. A click or Enter on an item without children goes through TreeClick to ClosePopup, which
 * stores the choice and puts its text in the edit; an item with children is not accepted there.
 * SetSelectedId sets the choice from code: it rebuilds the tree, looks the item up and updates the
 * edit.
 */
#include "planner/kit/CvP.Common.PopupTreeControl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace cvp {

TCommonPopupTreeControlFrame::TCommonPopupTreeControlFrame(QWidget* parent) : TCommonPopupControlFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Tree = new QTreeWidget(this);
    Tree->setColumnCount(2);
    Tree->setHeaderHidden(true);
    Tree->setColumnHidden(ColumnId, true);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setSortingEnabled(false);
    Tree->setExpandsOnDoubleClick(false);
    // Without tracking, itemEntered would come only while a mouse button is down, and the cursor
    // would not follow the items.
    Tree->setMouseTracking(true);
    Tree->header()->setSectionResizeMode(ColumnMain, QHeaderView::ResizeToContents);
    Tree->installEventFilter(this);
    layout->addWidget(Tree);
    Tree->clear();
    connect(Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        Tree->setCurrentItem(item);
        TreeClick();
    });
    connect(Tree, &QTreeWidget::itemEntered, this,
            [this](QTreeWidgetItem* item) { Tree->viewport()->setCursor(CursorFor(item)); });
}

QString TCommonPopupTreeControlFrame::GetDisplayText() {
    const QTreeWidgetItem* item = Tree->currentItem();
    return item ? item->text(ColumnMain) : QString();
}

void TCommonPopupTreeControlFrame::StoreSelection() {
    // The users of the choosers read the chosen text here.
    const QTreeWidgetItem* item = Tree->currentItem();
    FSelectedId = item ? item->text(ColumnMain) : QString();
}

void TCommonPopupTreeControlFrame::SetSelectedId(const QString& value) {
    FSelectedId = value;
    BuildTree(FProject);
    QTreeWidgetItem* found = nullptr;
    // The first item in tree order whose id contains the value wins, parents before their
    // children. An empty value is contained in every id, so it skips the search.
    if (!value.isEmpty())
        for (QTreeWidgetItemIterator it(Tree); *it && !found; ++it)
            if ((*it)->text(ColumnId).contains(value, Qt::CaseSensitive)) found = *it;
    if (found) {
        Tree->setCurrentItem(found);
    } else {
        // A value that is not found leaves no choice, and the edit is emptied below.
        FSelectedId.clear();
        Tree->setCurrentItem(nullptr);
        Tree->clearSelection();
    }
    if (TPopupEdit* edit = PopupEdit()) edit->SetEditingText(GetDisplayText());
}

void TCommonPopupTreeControlFrame::TreeClick() {
    const QTreeWidgetItem* item = Tree->currentItem();
    if (item && item->childCount() == 0) ClosePopup(true);
}

Qt::CursorShape TCommonPopupTreeControlFrame::CursorFor(const QTreeWidgetItem* item) const {
    return item && item->childCount() > 0 ? Qt::ArrowCursor : Qt::PointingHandCursor;
}

bool TCommonPopupTreeControlFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            // Escape leaves the stored choice and the edit's text as they were.
            ClosePopup(false);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            TreeClick();
            // Enter is consumed even on an item with children, where TreeClick does nothing, so
            // the tree does not see it.
            return true;
        }
    }
    return TCommonPopupControlFrame::eventFilter(watched, event);
}

}  // namespace cvp
