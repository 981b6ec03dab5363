#pragma once
// What the manager windows share: their pop-up menus built from a table, every row of a tree in
// order, columns that fit their texts, and following the application's list of open files for the
// window's life.
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAction;
class QMenu;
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

// The width that shows the column's caption and every text of its rows whole.
int ColumnTextWidth(const QTreeWidget& tree, int column);
// Makes each shown column as wide as its texts need; the last one also takes what the list leaves. Where
// the columns need more than the list's width the list scrolls sideways instead of cutting them.
void FitColumnsToTexts(QTreeWidget& tree);

// Calls back after every change of the open-file list while it lives: registered with the
// process's application object when made, removed when it goes (while that object still exists).
class TFilesListFollower {
public:
    explicit TFilesListFollower(std::function<void()> changed);
    ~TFilesListFollower();
    TFilesListFollower(const TFilesListFollower&) = delete;
    TFilesListFollower& operator=(const TFilesListFollower&) = delete;

private:
    std::unique_ptr<TAppFormEvents> FEvents;
};

}  // namespace cvp
