#pragma once
// Tick boxes on the planner's dark trees: a delegate that paints every cell as a search-tree cell
// (`DrawSearchTreeCell`: the tick box of an item with a check state, the look's node colours and
// images), and toggles a checkable item when its box is clicked.
class QTreeWidget;

namespace cvp {

class TSearchTreeFrame;

void InstallCheckedTreeDelegate(QTreeWidget* tree, TSearchTreeFrame* look);

}  // namespace cvp
