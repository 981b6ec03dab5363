/*
 * Unticking a leaf row here posts a call that clears the row's own tick and rebuilds this table.
 */
#include "planner/views/CvP.GUI.TableSelected.h"

#include "planner/model/FlowTable.h"

#include <QTreeWidgetItem>

namespace cvp {

TTableSelectedFrame::TTableSelectedFrame(QWidget* parent) : TTableElementsFrame(parent) {
    OnNodeCheckChanged = [this](QTreeWidgetItem* item, Qt::CheckState state) { GridNodeCheckChanged(item, state); };
}

void TTableSelectedFrame::GridNodeCheckChanged(QTreeWidgetItem* item, Qt::CheckState state) {
    if (item->childCount() > 0 || state != Qt::Unchecked) return;
    auto* row = static_cast<TFlowRow*>(RowOf(item));
    QMetaObject::invokeMethod(
        this, [this, row] { RowUnticked(row); }, Qt::QueuedConnection);
}

void TTableSelectedFrame::RowUnticked(TFlowRow* row) {
    // The row may have left the table since the message was posted.
    bool listed = false;
    // The posted pointer may dangle by now, so it is only compared with the current rows before
    // use.
    if (FlowTable())
        for (const auto& group : FlowTable()->GroupRows())
            for (TFlowRow* r : group->Rows()) listed = listed || r == row;
    if (!listed) return;
    // The handler is set aside so that check changes raised while unticking and rebuilding post
    // nothing further; an exception restores it too.
    auto handler = std::move(OnNodeCheckChanged);
    OnNodeCheckChanged = nullptr;
    try {
        row->SetChecked(false);
        Rebuild();
    } catch (...) {
        OnNodeCheckChanged = std::move(handler);
        throw;
    }
    OnNodeCheckChanged = std::move(handler);
}

}  // namespace cvp
