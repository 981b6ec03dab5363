#pragma once
// What the manager windows share: their pop-up menus built from a table, every row of a tree in
// order, their rows' small images, and following the application's list of open files for the
// window's life.
#include <QIcon>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPainter;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TAppFormEvents;

// One entry of a pop-up menu: where its action goes and its caption (translated when added); an
// entry without a place is a separator.
struct TMenuEntry {
    QAction** Action = nullptr;
    const char* Caption = nullptr;
};
void AddMenuEntries(QMenu& menu, std::initializer_list<TMenuEntry> entries);

// Every row of the tree, each before its children.
std::vector<QTreeWidgetItem*> AllTreeRows(const QTreeWidget& tree);

// A row image of 16 by 16 pixels that `draw` paints on a transparent ground.
QIcon RowIcon(const std::function<void(QPainter&)>& draw);

// Calls back after every change of the open-file list while it lives, and with `activeFileToo`
// also after the active file changed (a drawing opened is listed before it becomes active):
// registered with the process's application object when made, removed when it goes (while that
// object still exists).
class TFilesListFollower {
public:
    explicit TFilesListFollower(std::function<void()> changed, bool activeFileToo = false);
    ~TFilesListFollower();
    TFilesListFollower(const TFilesListFollower&) = delete;
    TFilesListFollower& operator=(const TFilesListFollower&) = delete;

private:
    std::unique_ptr<TAppFormEvents> FEvents;
};

}  // namespace cvp
