/*
 * Shows and hides the columns of an element table through two check lists; the state itself lives
 * in the grid's header, not here. Open makes the single form on demand and hands the table's frame
 * to InternalOpen, which refills both lists from that header before it places and shows the
 * window. A mouse press travels from eventFilter to lbClick and ends in ShowColumn, which sets an
 * item's tick and the header section together. The form does not own the frame, so the frame has
 * to outlive its use here.
 */
#include "planner/views/CvP.GUI.TableElementsCustomize.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/views/CvP.GUI.TableElements.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace cvp {
namespace {

constexpr int kColumnRole = Qt::UserRole + 1;  // the grid column of an item; -1 for "Все"

// The form deletes itself on close (WA_DeleteOnClose), and QPointer then turns null by itself.
// That is how Open knows that a new form is needed and how Instance returns null after a close.
QPointer<TTableElementsCustomizeForm>& CustomizeFormSlot() {
    static QPointer<TTableElementsCustomizeForm> form;
    return form;
}

}  // namespace

TTableElementsCustomizeForm::TTableElementsCustomizeForm(QWidget* parent) : TCommonCvPBaseForm(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Настройка столбцов");
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f("Segoe UI");
    f.setPixelSize(13);
    setFont(f);
    resize(367, 321);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pgcMain = new QTabWidget(this);
    lbBase = new QListWidget(pgcMain);
    lbAdditional = new QListWidget(pgcMain);
    pgcMain->addTab(lbBase, "Основные");
    pgcMain->addTab(lbAdditional, "Дополнительные");
    pgcMain->setCurrentIndex(0);
    layout->addWidget(pgcMain);
    for (QListWidget* list : {lbBase, lbAdditional}) {
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Mouse events of an item view arrive at its viewport, so a filter on the list itself
        // would miss the clicks.
        list->viewport()->installEventFilter(this);
    }
    AttachToMainForm(*this);
}

TTableElementsCustomizeForm* TTableElementsCustomizeForm::Instance() { return CustomizeFormSlot().data(); }

void TTableElementsCustomizeForm::Open(TTableElementsFrame* frame) {
    if (!CustomizeFormSlot()) CustomizeFormSlot() = new TTableElementsCustomizeForm(ApplicationMainForm());
    CustomizeFormSlot()->InternalOpen(frame);
}

void TTableElementsCustomizeForm::Hide() {
    if (CustomizeFormSlot()) delete CustomizeFormSlot().data();
}

void TTableElementsCustomizeForm::InternalOpen(TTableElementsFrame* frame) {
    // Set first, because FillList reads the columns and the grid through FFrame.
    FFrame = frame;
    FillList(lbBase, tctBase);
    FillList(lbAdditional, tctAdditional);
    // Left edge at the table's left edge, bottom edge at its top edge.
    QPoint origin = frame->mapToGlobal(QPoint(0, 0));
    move(origin.x(), origin.y() - frameGeometry().height());
    show();
    raise();
}

void TTableElementsCustomizeForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);  // placed by InternalOpen, not centred
    // A table near the top of the screen gives a negative position: with its top edge at 200 and a
    // form 321 high, y is -121 and becomes 0 here. The form then overlaps the table instead of
    // losing its title bar.
    if (x() < 0 || y() < 0) move(std::max(0, x()), std::max(0, y()));
}

void TTableElementsCustomizeForm::FillList(QListWidget* list, int type) {
    std::vector<TTableColumn*> cols;
    for (const auto& col : FFrame->Columns())
        if (col->Type() == type) cols.push_back(col.get());
    QTreeWidget* grid = FFrame->Grid();
    auto caption = [grid](const TTableColumn* c) { return grid->headerItem()->text(c->Col()).toStdString(); };
    // Columns with equal captions keep the order they have in the frame's Columns().
    std::stable_sort(cols.begin(), cols.end(),
                     [&](TTableColumn* a, TTableColumn* b) { return CompareNatural(caption(a), caption(b)) < 0; });
    list->setUpdatesEnabled(false);
    list->clear();
    auto* all = new QListWidgetItem("Все", list);
    all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
    all->setData(kColumnRole, -1);
    for (TTableColumn* col : cols) {
        auto* item = new QListWidgetItem(QString::fromStdString(caption(col)).replace('\n', ' '), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(kColumnRole, col->Col());
        // The tick is read from the header, so columns hidden by other means, such as a loaded
        // layout, are shown correctly too.
        item->setCheckState(grid->header()->isSectionHidden(col->Col()) ? Qt::Unchecked : Qt::Checked);
    }
    UpdateAll(list);
    list->setUpdatesEnabled(true);
}

// Row 0 is "Все" and is left out of the count. With 5 columns, 5 ticks give Checked, 0 give
// Unchecked and 3 give PartiallyChecked; a list without columns also ends up PartiallyChecked.
void TTableElementsCustomizeForm::UpdateAll(QListWidget* list) {
    int ticked = 0, total = list->count() - 1;
    for (int k = 1; k < list->count(); ++k) ticked += list->item(k)->checkState() == Qt::Checked;
    Qt::CheckState state = total > 0 && ticked == total ? Qt::Checked
                           : total > 0 && ticked == 0   ? Qt::Unchecked
                                                        : Qt::PartiallyChecked;
    list->item(0)->setCheckState(state);
}

void TTableElementsCustomizeForm::ShowColumn(QListWidgetItem* item, bool shown) {
    item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    FFrame->Grid()->header()->setSectionHidden(item->data(kColumnRole).toInt(), !shown);
}

// A click below the last item finds no item and does nothing. The column role tells the two cases
// apart: 0 or more is a column to toggle, -1 is "Все".
void TTableElementsCustomizeForm::lbClick(QListWidget* list, const QPoint& point) {
    QListWidgetItem* item = list->itemAt(point);
    if (!item || !FFrame) return;
    if (item->data(kColumnRole).toInt() >= 0) {
        ShowColumn(item, item->checkState() != Qt::Checked);
        UpdateAll(list);
        return;
    }
    list->setEnabled(false);
    // A partly ticked "Все" counts as not ticked, so the first click shows the whole list and the
    // next one hides it.
    bool tick = item->checkState() != Qt::Checked;
    item->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    for (int k = 1; k < list->count(); ++k) ShowColumn(list->item(k), tick);
    list->setEnabled(true);
}

bool TTableElementsCustomizeForm::eventFilter(QObject* watched, QEvent* event) {
    for (QListWidget* list : {lbBase, lbAdditional})
        if (watched == list->viewport()) {
            // The lists are read-only: a click acts on the item under the pointer, a double click nothing.
            if (event->type() == QEvent::MouseButtonPress) {
                lbClick(list, static_cast<QMouseEvent*>(event)->position().toPoint());
                // Swallowing the press keeps Qt from toggling the check box a second time after
                // lbClick has done so.
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)
                return true;
        }
    return TCommonCvPBaseForm::eventFilter(watched, event);
}

}  // namespace cvp
