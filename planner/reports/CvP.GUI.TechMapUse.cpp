/*
 * Lets the user link technological maps of a room to one TK variant. UseInTechMaps runs Fill, the
 * modal dialog and then Save, which writes links only after the dialog is accepted. Each row
 * carries the pointer of its map, and FTKFlow, set by Fill, is shared by the colouring, the
 * ticking and the saving.
 */
#include "planner/reports/CvP.GUI.TechMapUse.h"

#include "infosystem/uQsObject.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/kit/CvP.Common.SearchTree.h"
#include "planner/model/CvP.APP.h"
#include "planner/views/CvP.GUI.MainResources.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>

namespace cvp {

namespace {
constexpr int kMapRole = Qt::UserRole + 10;
// Gives null in three cases alike: no object, an object without this attribute, and an attribute
// whose link yields null. Callers can therefore compare results without checks of their own.
TQsObject* Linked(TQsObject* obj, const char* att) {
    return obj && obj->GetAtt(ModelAttGuid(att)) ? obj->GetQsObjectLink(ModelAttGuid(att)) : nullptr;
}
}  // namespace

TCvPTechMapUseDialog::TCvPTechMapUseDialog(QWidget* AOwner) : TCommonCvPMessageForm(AOwner) {
    setObjectName(QStringLiteral("TCvPTechMapUseDialog"));
    setWindowTitle(QStringLiteral("Настройка применения в тех. карте"));
    imgType->hide();
    lbMessage->hide();
    btnOk->setText(QStringLiteral("Сохранить"));
    btnCancel->setText(QStringLiteral("Отмена"));
    FTree = new TSearchTreeFrame(this);
    FTree->setObjectName(QStringLiteral("FTree"));
    FTree->SetImages(&dmRes().ilProjectTree);
    FTree->Events.OnGetNodeColor = [this](QObject*, QTreeWidgetItem* node, QColor& color) {
        GetNodeColor(node, color);
    };
    FTree->Tree->header()->setStretchLastSection(true);
    // The tree is placed by hand, outside the parent's layout: without a size of its own the
    // window would come up as small as its button panel, showing no map.
    setMinimumSize(400, 300);
    resize(520, 420);
}

void TCvPTechMapUseDialog::resizeEvent(QResizeEvent* event) {
    TCommonCvPMessageForm::resizeEvent(event);
    const int bottom = pnlButtons ? pnlButtons->y() : height();
    // The tree keeps 32 pixels at each side and 16 above and below it: a window 520 wide gives a
    // tree 456 wide. The clamps stop a negative size.
    FTree->setGeometry(32, 16, std::max(0, width() - 64), std::max(0, bottom - 32));
}

TCvPTechnologicalMap* TCvPTechMapUseDialog::MapOf(QTreeWidgetItem* row) const {
    return row ? reinterpret_cast<TCvPTechnologicalMap*>(row->data(0, kMapRole).value<quintptr>()) : nullptr;
}

// Two missing links compare as equal, so a map without a waste-stream variant matches a TK variant
// without one.
bool TCvPTechMapUseDialog::SameWasteStreamVariant(TCvPTechnologicalMap& map) const {
    return Linked(map.Obj(), "wasteStreamSolutionVariantAtt") ==
           Linked(FTKFlow ? FTKFlow->Obj() : nullptr, "wasteStreamSolutionVariantAtt");
}

void TCvPTechMapUseDialog::GetNodeColor(QTreeWidgetItem* node, QColor& color) {
    TCvPTechnologicalMap* map = MapOf(node);
    if (!map) return;
    color = SameWasteStreamVariant(*map) ? QColor(Qt::white)
                                         : QApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

void TCvPTechMapUseDialog::Fill(TCvPTKFlow* ATKFlow) {
    FTKFlow = ATKFlow;
    QTreeWidget* tree = FTree->Tree;
    tree->setUpdatesEnabled(false);
    // The guard switches updates on again at every exit, including the early return below, which
    // leaves the tree empty.
    struct TEndUpdate {
        QTreeWidget* t;
        ~TEndUpdate() { t->setUpdatesEnabled(true); }
    } endUpdate{tree};
    tree->clear();
    if (!ATKFlow || !ATKFlow->Room()) return;
    for (const auto& entry : ATKFlow->Room()->TMList()) {
        TCvPTechnologicalMap* map = entry.get();
        auto* row = new QTreeWidgetItem(tree);
        row->setText(0, QString::fromStdString(map->Name()));
        // The row holds the bare address of a map that the room's list owns, so the rows must not
        // be used after that list changes; MapOf turns the number back into the pointer.
        row->setData(0, kMapRole, QVariant::fromValue(reinterpret_cast<quintptr>(map)));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        SetTreeItemImageIndex(*row, 21);
        // Both conditions must hold: a map that already links this TK variant but has another
        // waste-stream variant starts unticked.
        const bool linked = SameWasteStreamVariant(*map) && Linked(map->Obj(), "baseTKVariant") == ATKFlow->Obj();
        row->setCheckState(0, linked ? Qt::Checked : Qt::Unchecked);
    }
}

void TCvPTechMapUseDialog::Save() {
    QTreeWidget* tree = FTree->Tree;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        if (row->checkState(0) != Qt::Checked) continue;
        // FTKFlow can be used here without a check because Fill leaves no rows when it is given no
        // variant, so the loop then has nothing to visit.
        if (TCvPTechnologicalMap* map = MapOf(row))
            map->Obj()->SetQsObjectLink(ModelAttGuid("baseTKVariant"), FTKFlow->Obj());
    }
}

bool TCvPTechMapUseDialog::UseInTechMaps(TCvPTKFlow* ATKFlow) {
    Fill(ATKFlow);
    if (exec() != QDialog::Accepted) return false;
    Save();
    return true;
}

bool TCvPTechMapUseDialog::Execute(TCvPTKFlow* ATKFlow) {
    TCvPTechMapUseDialog dialog(ApplicationMainForm());
    return dialog.UseInTechMaps(ATKFlow);
}

}  // namespace cvp
