#pragma once
// A user's clicks on the planner's widgets: a press and a release through the widget's window, as
// the window system delivers them (a greyed-out widget takes none), and "»" of a bar too narrow for
// its items clicked, then the item of the menu that shows.
#include <QPoint>
#include <Qt>
#include <QString>

class QWidget;

namespace cvp {
class TKitToolBar;
}

namespace cvp::test {

void UserClick(QWidget& widget, QPoint at);
// A key pressed and released through the widget's window: it reaches the window's focus widget.
void UserKey(QWidget& widget, Qt::Key key);
// Clicks "»" of the bar, waits within the readiness bound until the menu it opens is shown and
// clicks the item of that text in it. False when no menu came or it held no such item.
bool ClickOverflowItem(TKitToolBar& bar, const QString& text);

}  // namespace cvp::test
