#include "engine/forms/managers/ManagerControls.h"

#include "engine/app/application/uApplicationObjects.h"
#include "infrastructure/uloc.h"

#include <QMenu>
#include <QTreeWidget>

namespace cvp {

std::vector<QTreeWidgetItem*> AllTreeRows(const QTreeWidget& tree) {
    std::vector<QTreeWidgetItem*> rows;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* it) {
        rows.push_back(it);
        for (int i = 0; i < it->childCount(); ++i) walk(it->child(i));
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i));
    return rows;
}

void AddMenuEntries(QMenu& menu, std::initializer_list<TMenuEntry> entries) {
    for (const TMenuEntry& e : entries) {
        if (!e.Action) {
            menu.addSeparator();
            continue;
        }
        *e.Action = menu.addAction(QString::fromStdString(LocStrings().L(e.Caption)));
    }
}

TFilesListFollower::TFilesListFollower(std::function<void()> changed) : FEvents(std::make_unique<TAppFormEvents>()) {
    FEvents->OnChangeFilesList = [changed = std::move(changed)](void*) { changed(); };
    if (TCADApplication* app = CADApplication()) app->AddFormEventsHanler(FEvents.get());
}

TFilesListFollower::~TFilesListFollower() {
    if (TCADApplication* app = CADApplication()) app->DeleteFormEventsHanler(FEvents.get());
}

}  // namespace cvp
