#pragma once
// `TSearchTreeFrame`: a tree with a search field above it. Typing filters the tree (an item stays when
// its text or the text of an item below it contains the filter, ignoring case); the field's button clears
// the filter. Cells are painted by `DrawSearchTreeCell`: the kit's dark background, a rounded blue highlight
// under the focused item, the tick box of an item with a check state (a click on it toggles the item), the item's image and
// its text (white unless `OnGetNodeColor` says otherwise).
#include "planner/kit/CvP.Common.Frame.h"
#include "planner/kit/Helper.cxTreeList.h"

#include <QColor>

#include <functional>

class QLineEdit;
class QPainter;
class QAbstractItemModel;
class QAction;
class QEvent;
class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

using TTreeNodeColorEvent = std::function<void(QObject* sender, QTreeWidgetItem* node, QColor& color)>;
using TTreeAddNodeEvent = std::function<void(QObject* sender, QTreeWidgetItem* node)>;

struct TSearchTreeEvents {
    TTreeNodeColorEvent OnGetNodeColor;
    TTreeAddNodeEvent OnNodeAdded;  // for the frame's users; the frame does not raise it
    static TSearchTreeEvents Create() { return {}; }
};

// The tick box of an item with a check state in its cell: 14 pixels, 6 from the cell's left, centred.
QRect SearchTreeCheckRect(const QRect& cell);
// The tick box's part of an item delegate's editorEvent, for an item with a check state: a left click in
// the box or the space key toggles a checkable, enabled item (true: the event was the box's); other
// events are left to the view (false).
bool SearchTreeTickEvent(QEvent* event, QAbstractItemModel* model, const QRect& cell, const QModelIndex& index);
// Paints one cell of a search tree: the tick box of an item with a check state, the image and the text.
void DrawSearchTreeCell(QPainter& painter, const QRect& rect, QTreeWidgetItem* node, bool focused,
                        const TSearchTreeEvents& events, const TImageList* images, QObject* sender = nullptr);

// True when the filter is empty or text contains it, both lower-cased.
bool SearchTextMatches(const QString& text, const QString& filter);

class TSearchTreeFrame : public TCommonCvPFrame {
    Q_OBJECT
public:
    explicit TSearchTreeFrame(QWidget* parent = nullptr);

    // Filters the tree (the frame's own when tree is null) by the trimmed filter.
    void Tree_ApplyFilter(const QString& filter, QTreeWidget* tree = nullptr);
    // Makes the column as wide as the widest visible item plus adjustWidth, at least the tree's width
    // and, with the header shown, the header's text. The column keeps to the tree's width as the tree
    // is resized.
    void Tree_CorrectWidth(int adjustWidth);
    // The search button's image: 0 search, 1 clear.
    int SearchButtonImage() const { return FButtonImage; }
    // The images of the items, the project tree's node pictures unless set otherwise (null: none);
    // not owned.
    void SetImages(const TImageList* images);
    const TImageList* Images() const { return FImages; }

    QLineEdit* edSearch = nullptr;
    QTreeWidget* Tree = nullptr;
    TSearchTreeEvents Events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The column: the widest of the items' width of the last Tree_CorrectWidth, the header's text and
    // the tree's width.
    void FitColumn();
    void edSearchPropertiesChange();
    void edSearchPropertiesButtonClick();
    QAction* FSearchAction = nullptr;
    int FButtonImage = 0;
    const TImageList* FImages;
    int FContentWidth = 0;
};

}  // namespace cvp
