/*
 * Fills the tree once with a checkable row per general-solution variant of the project, holding
 * its name, guid and address.
 */
#include "planner/views/CvP.GUI.PopupControlBase.h"

#include "planner/model/CvP.APP.h"
#include "infosystem/uQsObject.h"

#include <QTreeWidget>

namespace cvp {

void TPopupTreeControlBaseFrame::BuildTree(TCvPProject* AProject) {
    // A null project leaves `FBuilt` false, so a later call with a project can still build.
    if (FBuilt || !AProject) return;
    Tree->setUpdatesEnabled(false);
    try {
        Tree->clear();
        for (TCvPGeneralSolutionVariant* variant : AProject->GeneralSolutionVariants()) {
            auto* node = new QTreeWidgetItem(Tree);
            node->setText(ColumnMain, QString::fromStdString(variant->Name()));
            node->setText(ColumnId, variant->Obj() ? QString::fromStdString(variant->Obj()->guidText()) : QString());
            node->setData(ColumnMain, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(variant)));
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
            node->setCheckState(ColumnMain, Qt::Unchecked);
        }
    } catch (...) {
        // Painting must come back on before the error leaves, or the tree would stay frozen.
        Tree->setUpdatesEnabled(true);
        throw;
    }
    Tree->setUpdatesEnabled(true);
    FBuilt = true;
}

}  // namespace cvp
