/*
 * Lets the user pick at most one base variant from a checked tree that behaves like a radio group.
 * Load builds the group once, Choose keeps tick and focus on the same node, UpdateState refreshes
 * the counter and the next button, and Save hands the ticked variant to the shared properties.
 * FChoosing links these steps: while it is set, the tree's signals caused by the code itself are
 * ignored.
 */
#include "planner/views/CvP.GUI.BatchTKWizardBaseDecision.h"

#include "planner/kit/CvP.Common.SearchTree.h"
#include "planner/model/CvP.APP.h"
#include "planner/views/CvP.GUI.BatchTK.h"
#include "planner/views/CvP.GUI.CheckedTree.h"
#include "platform/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {

namespace {

// Reads back the address Load stored. Load converts to TCvPObject* before storing it, and the cast
// here must name that same type. The result is null for no node and for the "not chosen" entry.
TCvPObject* Data(const QTreeWidgetItem* node) {
    return node ? reinterpret_cast<TCvPObject*>(node->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

}  // namespace

TBatchTKWizardBaseDecisionFrame::TBatchTKWizardBaseDecisionFrame(QWidget* parent)
    : TBatchTKWizardFrame(parent, "Базовые решения") {
    pnlBuildingDetails = new QWidget(this);
    auto* details = new QHBoxLayout(pnlBuildingDetails);
    details->setContentsMargins(0, 4, 0, 4);
    lbBaseDecisionDetails = new QLabel(QString::fromUtf8("Выберите базовые решения"), pnlBuildingDetails);
    lbBaseDecisionSelected = new QLabel(pnlBuildingDetails);
    details->addWidget(lbBaseDecisionDetails, 1);
    details->addWidget(lbBaseDecisionSelected);
    Tree = new TSearchTreeFrame(this);
    InstallCheckedTreeDelegate(Tree->Tree, Tree);
    Body()->addWidget(pnlBuildingDetails);
    Body()->addWidget(Tree, 1);
    // Focus and choice stay together: focusing a node chooses it, ticking a node focuses it.
    connect(Tree->Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { Choose(node); });
    // Also fires for ticks set by code, hence the FChoosing test. Unticking a node does not choose
    // anything.
    connect(Tree->Tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) {
        if (!FChoosing && node->checkState(0) == Qt::Checked) Choose(node);
    });
}

void TBatchTKWizardBaseDecisionFrame::Load() {
    TBatchTKWizardFrame::Load();
    // Filled only while empty, so coming back to the page keeps the tree and the user's tick.
    if (Tree->Tree->topLevelItemCount() == 0) {
        Tree->Tree->setUpdatesEnabled(false);
        if (TCvPGSWasteStream* solution = Project() ? Project()->WasteStreamList() : nullptr) {
            auto* group = new QTreeWidgetItem(Tree->Tree);
            group->setText(0, QString::fromUtf8("Решение по потокам отходов (вариант)"));
            auto add = [&](const std::string& name, TCvPObject* data, bool on) {
                auto* node = new QTreeWidgetItem(group);
                node->setText(0, QString::fromStdString(name));
                node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
                node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
                node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
            };
            // Giving a new node its check state raises itemChanged. Without the flag the preset
            // tick would call Choose while the group is still being filled.
            FChoosing = true;
            add(NotChosen, nullptr, true);
            for (const auto& variant : solution->Variants()) add(variant->Name(), variant.get(), false);
            FChoosing = false;
            // Counts groups and not variants, since one decision can be taken per group.
            ++FTotalCount;
        }
        Tree->Tree->expandAll();
        Tree->Tree->setUpdatesEnabled(true);
    }
    UpdateState();
}

void TBatchTKWizardBaseDecisionFrame::Choose(QTreeWidgetItem* node) {
    // Group headings have no parent and cannot be chosen. The flag stops re-entry, as both
    // setCheckState and setCurrentItem below raise signals that lead back here.
    if (FChoosing || !node || !node->parent()) return;
    FChoosing = true;
    QTreeWidgetItem* group = node->parent();
    // Ticking one node clears its siblings: with A ticked, choosing B leaves B as the group's one
    // ticked node.
    for (int i = 0; i < group->childCount(); ++i)
        group->child(i)->setCheckState(0, group->child(i) == node ? Qt::Checked : Qt::Unchecked);
    Tree->Tree->setCurrentItem(node);
    FChoosing = false;
    UpdateState();
}

void TBatchTKWizardBaseDecisionFrame::UpdateState() {
    // Recounted from the tree each time. A group adds at most 1 and its "not chosen" entry adds
    // nothing, so the label goes from "0 из 1" to "1 из 1" once a variant is ticked.
    FCheckedCount = 0;
    for (int g = 0; g < Tree->Tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = Tree->Tree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->checkState(0) == Qt::Checked &&
                group->child(i)->text(0) != QString::fromUtf8(NotChosen)) {
                ++FCheckedCount;
                break;
            }
    }
    lbBaseDecisionSelected->setText(
        QString::fromStdString(Format("Выбрано решений: %d из %d", FCheckedCount, FTotalCount)));
    UpdateNext();
}

void TBatchTKWizardBaseDecisionFrame::Save() {
    TBatchTKWizardFrame::Save();
    QTreeWidgetItem* group = Tree->Tree->topLevelItem(0);
    // No group was built, for example when there is no project; Base is left as it is.
    if (!group) return;
    for (int i = 0; i < group->childCount(); ++i) {
        if (group->child(i)->checkState(0) != Qt::Checked) continue;
        if (auto* variant = dynamic_cast<TCvPGeneralSolutionVariant*>(Data(group->child(i))))
            GetProperties().Base = variant;
        // Choose keeps a single tick per group, so the search ends at the first one.
        break;
    }
}

}  // namespace cvp
