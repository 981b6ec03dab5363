/*
 * Puts a building tree into a popup edit's drop-down and turns clicks and keys on it into
 * acceptance or cancelling. Clicks and Enter both go through `Choose`, which closes with
 * acceptance on a leaf; Escape closes without it. The text and the object of the choice are read
 * from the tree's current row.
 */
#include "planner/views/CvP.GUI.PopupControlBuildings.h"

#include "planner/views/CvP.GUI.BuildingTree.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {

TPopupTreeControlBuildingsFrame::TPopupTreeControlBuildingsFrame(QWidget* AOwner) : TCommonPopupControlFrame(AOwner) {
    resize(328, height());
    setMinimumWidth(328);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Buildings = new TBuildingTreeFrame(this);
    layout->addWidget(Buildings);
    Buildings->edSearch->hide();
    connect(Buildings->Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // `Choose` reads the current row, so the clicked row is made current first.
        Buildings->Tree->setCurrentItem(item);
        Choose();
    });
    Buildings->Tree->installEventFilter(this);
}

void TPopupTreeControlBuildingsFrame::Choose() {
    const QTreeWidgetItem* node = Buildings->Tree->currentItem();
    if (node && node->childCount() == 0) ClosePopup(true);
}

QString TPopupTreeControlBuildingsFrame::GetDisplayText() {
    const QTreeWidgetItem* node = Buildings->Tree->currentItem();
    return node ? node->text(0) : QString();
}

void TPopupTreeControlBuildingsFrame::StoreSelection() {
    FSelected = TBuildingTreeFrame::NodeObject(Buildings->Tree->currentItem());
}

bool TPopupTreeControlBuildingsFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Buildings->Tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            ClosePopup(false);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is consumed even when `Choose` does not close, so the tree gets no Enter of
            // its own.
            Choose();
            return true;
        }
    }
    return TCommonPopupControlFrame::eventFilter(watched, event);
}

}  // namespace cvp
