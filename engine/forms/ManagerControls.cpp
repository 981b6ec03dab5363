/*
 * Gives the manager windows helpers for trees and menus, and a follower that ties a callback to
 * the application's file-list event for as long as the follower lives.
 */
#include "engine/forms/ManagerControls.h"

#include "engine/app/application/uApplicationObjects.h"
#include "infrastructure/uloc.h"

#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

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

int ColumnTextWidth(const QTreeWidget& tree, int column) {
    const QAbstractItemView& view = tree;
    // Called through the base class, where sizeHintForColumn() is public; QTreeView makes it
    // protected.
    return std::max(view.sizeHintForColumn(column), tree.header()->sectionSizeHint(column));
}

void FitColumnsToTexts(QTreeWidget& tree) {
    QHeaderView* header = tree.header();
    // A stretched last column is cut at the list's edge however long its texts are.
    header->setStretchLastSection(false);
    // The last shown column takes the spare width. With every column hidden this ends at -1 and
    // nothing is resized.
    int last = tree.columnCount() - 1;
    while (last >= 0 && header->isSectionHidden(last)) --last;
    int used = 0;
    for (int col = 0; col < last; ++col) {
        if (header->isSectionHidden(col)) continue;
        header->resizeSection(col, ColumnTextWidth(tree, col));
        used += header->sectionSize(col);
    }
    // With a viewport of 400 and 250 used, a last column needing 100 gets 150; one needing 200
    // gets 200.
    if (last >= 0) header->resizeSection(last, std::max(ColumnTextWidth(tree, last), tree.viewport()->width() - used));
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
    // The application gets a plain pointer while FEvents keeps ownership, so the destructor must
    // unregister it before the member is destroyed.
    if (TCADApplication* app = CADApplication()) app->AddFormEventsHanler(FEvents.get());
}

TFilesListFollower::~TFilesListFollower() {
    if (TCADApplication* app = CADApplication()) app->DeleteFormEventsHanler(FEvents.get());
}

}  // namespace cvp
