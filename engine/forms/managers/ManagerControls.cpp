/*
 * Supplies small building blocks for windows with trees and pop-up menus: painted row icons, a
 * flat list of a tree's rows, menus filled from a table, and a subscription to file-list events.
 * The first three are plain functions without state. The follower owns its event record and keeps
 * it registered with the application from constructor to destructor.
 */
#include "engine/forms/managers/ManagerControls.h"

#include "engine/app/application/uApplicationObjects.h"
#include "infrastructure/uloc.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

namespace cvp {

QIcon RowIcon(const std::function<void(QPainter&)>& draw) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the icon is made from the pixmap it paints on.
        QPainter g(&p);
        draw(g);
    }
    return QIcon(p);
}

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

TFilesListFollower::TFilesListFollower(std::function<void()> changed, bool activeFileToo)
    : FEvents(std::make_unique<TAppFormEvents>()) {
    // The application names each change of the active file as a change of its levels list.
    if (activeFileToo) FEvents->OnChangeLevelsList = [changed](void*) { changed(); };
    // The move has to come last, because the lambda above takes its own copy of the callback.
    FEvents->OnChangeFilesList = [changed = std::move(changed)](void*) { changed(); };
    if (TCADApplication* app = CADApplication()) app->AddFormEventsHanler(FEvents.get());
}

TFilesListFollower::~TFilesListFollower() {
    if (TCADApplication* app = CADApplication()) app->DeleteFormEventsHanler(FEvents.get());
}

}  // namespace cvp
