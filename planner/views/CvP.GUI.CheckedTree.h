#pragma once
// Tick boxes on the planner's dark trees: a delegate that paints every cell like a search-tree cell
// (the look's node colours and images) with a tick box in front, and toggles a checkable item when
// its box is clicked.
class QTreeWidget;

namespace cvp {

class TSearchTreeFrame;

void InstallCheckedTreeDelegate(QTreeWidget* tree, TSearchTreeFrame* look);

}  // namespace cvp
