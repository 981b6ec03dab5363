/*
 * Builds and runs a form with two flat tick lists, one above the other, and turns the ticks into
 * object lists for the caller. The constructor lays out the widgets, `Open` fills the trees from
 * the vocabulary lists, and `Save` reads the check states back into the properties. Each tree node
 * carries the address of its vocabulary item, so the items have to outlive the nodes. The ticks
 * live only in the trees: nothing reaches the properties until `Save` is called.
 */
#include "planner/views/CvP.App.UnmountSystem.h"

#include "planner/kit/CvP.Common.SearchTree.h"
#include "planner/views/CvP.GUI.CheckedTree.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace cvp {
namespace {

// `all` overrides `ticked`; otherwise an item is ticked when its object is found in `ticked`.
// Clearing first means a repeated fill replaces the nodes instead of doubling them, and a null
// `items` leaves just the optional empty entry.
void FillTree(QTreeWidget* tree, TCvPVocabularityList* items, const std::vector<TQsObject*>& ticked, bool all,
              bool allowEmpty) {
    tree->setUpdatesEnabled(false);
    tree->clear();
    // Sorting stays off while nodes are added, so the order is worked out once by `sortItems` at
    // the end and not at each insertion.
    tree->setSortingEnabled(false);
    auto add = [&](const std::string& name, TCvPVocabularityItem* item, bool on) {
        auto* node = new QTreeWidgetItem(tree);
        node->setText(0, QString::fromStdString(name));
        // The pointer travels as an integer because the node only borrows it; `Ticked` casts it
        // back to the same type.
        node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    };
    // The null item stored here is what `Ticked` later turns into a null object.
    if (allowEmpty) add(TUnmountSystemFrame::EmptyNode, nullptr, false);
    if (items)
        for (const auto& item : *items)
            add(item->Name(), item.get(), all || std::find(ticked.begin(), ticked.end(), item->Obj()) != ticked.end());
    tree->sortItems(0, Qt::AscendingOrder);
    tree->setUpdatesEnabled(true);
}

// Visibility is not looked at, so a ticked node that the search field has hidden still counts.
std::vector<TQsObject*> Ticked(const QTreeWidget* tree) {
    std::vector<TQsObject*> objects;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = tree->topLevelItem(i);
        if (node->checkState(0) != Qt::Checked) continue;
        auto* item = reinterpret_cast<TCvPVocabularityItem*>(node->data(0, Qt::UserRole).value<quintptr>());
        objects.push_back(item ? item->Obj() : nullptr);
    }
    return objects;
}

}  // namespace

TUnmountSystemFrame::TUnmountSystemFrame(QWidget* parent) : TCommonCvPFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lbTemplateName = new QLabel(QString::fromUtf8("Выберите системы"), this);
    lbTemplateName->setStyleSheet("color: white;");
    layout->addWidget(lbTemplateName);

    // This tree must exist before the lower one, which copies its style sheet and palette and
    // shares its search frame.
    EngineerTree = new TSearchTreeFrame(this);
    EngineerTree->Tree->setColumnCount(1);
    EngineerTree->Tree->setHeaderHidden(false);
    EngineerTree->Tree->setHeaderLabels({QString::fromUtf8("Виды систем инженерно-технического обеспечения")});
    EngineerTree->Tree->setRootIsDecorated(false);
    InstallCheckedTreeDelegate(EngineerTree->Tree, EngineerTree);
    layout->addWidget(EngineerTree, 1);

    TreeSys = new QTreeWidget(this);
    TreeSys->setColumnCount(1);
    TreeSys->setHeaderLabels({QString::fromUtf8("Инженерные системы")});
    TreeSys->setRootIsDecorated(false);
    TreeSys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeSys->setStyleSheet(EngineerTree->Tree->styleSheet());
    TreeSys->setPalette(EngineerTree->Tree->palette());
    InstallCheckedTreeDelegate(TreeSys, EngineerTree);
    layout->addWidget(TreeSys, 2);

    pmOIAE = new QMenu(this);
    pmOIAE->addAction(QString::fromUtf8("Выделить все"), this, [this] { CheckAll(true); });
    pmOIAE->addAction(QString::fromUtf8("Снять выделение"), this, [this] { CheckAll(false); });
    pmOIAE->addAction(QString::fromUtf8("Выбрать все, кроме"), this, [this] { CheckAllExceptFocused(); });
    // Without this policy Qt would not emit the signal connected below. The position arrives in
    // viewport coordinates, hence the mapping through the viewport.
    EngineerTree->Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EngineerTree->Tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmOIAE->popup(EngineerTree->Tree->viewport()->mapToGlobal(at)); });
    // The search field filters both lists.
    connect(EngineerTree->edSearch, &QLineEdit::textChanged, this,
            [this](const QString& text) { EngineerTree->Tree_ApplyFilter(text, TreeSys); });
}

// The emptiness of the upper tree decides whether to fill. Once it has nodes, a later call leaves
// the ticks as the user set them and ignores the ticks in `AProperties`; if it stayed empty, the
// next call fills again.
void TUnmountSystemFrame::Open(const TTKUnmountProperties& AProperties, const TSystemLists& ASystemLists) {
    FSystemLists = std::make_unique<TSystemLists>(ASystemLists);
    if (EngineerTree->Tree->topLevelItemCount() == 0) Fill(AProperties);
}

void TUnmountSystemFrame::Fill(const TTKUnmountProperties& AProperties) {
    const bool all = AProperties.View.count(uvChecked) > 0;
    const bool allowEmpty = AProperties.View.count(uvAllowEmpty) > 0;
    FillTree(EngineerTree->Tree, FSystemLists->EngineeringSupportSystem, AProperties.EngineeringTypes, all, allowEmpty);
    FillTree(TreeSys, FSystemLists->EngineeringSystem, AProperties.EngineeringSystems, all, allowEmpty);
}

// Replaces both lists entirely and leaves `View` as it was.
void TUnmountSystemFrame::Save(TTKUnmountProperties& AProperties) const {
    AProperties.EngineeringTypes = Ticked(EngineerTree->Tree);
    AProperties.EngineeringSystems = Ticked(TreeSys);
}

// Works on the upper tree alone; ticks in the lower one stay.
void TUnmountSystemFrame::CheckAll(bool checked) {
    QTreeWidget* tree = EngineerTree->Tree;
    tree->setUpdatesEnabled(false);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    tree->setUpdatesEnabled(true);
}

// With five entries and the third one current, four end up ticked. With no current entry all five
// stay ticked.
void TUnmountSystemFrame::CheckAllExceptFocused() {
    CheckAll(true);
    if (QTreeWidgetItem* focused = EngineerTree->Tree->currentItem()) focused->setCheckState(0, Qt::Unchecked);
}

}  // namespace cvp
