/*
 * Copies the project's vocabulary of TK sections into the tree once, level by level, then sorts
 * and expands it.
 */
#include "planner/views/CvP.GUI.PopupControlTK.h"

#include "planner/model/CvP.APP.h"
#include "infosystem/uQsObject.h"

#include <QTreeWidget>

namespace cvp {
namespace {

// Recurses into branches; a null `parent` puts the items at the top level. An item that is not a
// `TCvPVocabularityNode` becomes a leaf.
void AddItems(QTreeWidget* tree, QTreeWidgetItem* parent, TCvPVocabularityList& items) {
    for (const auto& item : items) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        node->setText(TCommonPopupTreeControlFrame::ColumnMain, QString::fromStdString(item->Name()));
        node->setText(TCommonPopupTreeControlFrame::ColumnId,
                      item->Obj() ? QString::fromStdString(item->Obj()->guidText()) : QString());
        if (auto* branch = dynamic_cast<TCvPVocabularityNode*>(item.get())) AddItems(tree, node, branch->Childrens());
    }
}

}  // namespace

// Can be called before each drop-down: once the tree is built, `BuildTree` returns at once.
void TPopupTreeControlTKFrame::Open(TCvPObject* ABuilding) {
    FBuilding = ABuilding;
    BuildTree(Project());
}

void TPopupTreeControlTKFrame::BuildTree(TCvPProject* AProject) {
    if (FBuilt || !AProject) return;
    Tree->setUpdatesEnabled(false);
    try {
        Tree->clear();
        AddItems(Tree, nullptr, AProject->Vocabularity().TKP());
        Tree->sortItems(ColumnMain, Qt::AscendingOrder);
        Tree->expandAll();
    } catch (...) {
        // Updates are restored before rethrowing; `FBuilt` stays false, so the next call starts
        // over from `clear`.
        Tree->setUpdatesEnabled(true);
        throw;
    }
    Tree->setUpdatesEnabled(true);
    FBuilt = true;
}

}  // namespace cvp
