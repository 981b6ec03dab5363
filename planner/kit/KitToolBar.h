#pragma once
// `TKitToolBar`: the tool bar of the planner's frames and panels. Outside a main window Qt's "»"
// of a bar that is too narrow is greyed out and opens nothing when only widgets are hidden; here it
// stays enabled and opens a menu of every item that does not fit (buttons with their drop-down
// menus, actions, separators), each doing what its button does. The menu's window is named
// "Другие команды".
#include <QList>
#include <QToolBar>

class QAction;
class QMenu;
class QToolButton;

namespace cvp {

class TKitToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TKitToolBar(QWidget* parent = nullptr);
    TKitToolBar(const QString& title, QWidget* parent = nullptr);

    // The visible items the bar has no room for now, in the bar's order.
    QList<QAction*> HiddenActions() const;
    // The "»" button (shown by the bar while items do not fit) and the menu it opens.
    QToolButton* ExtensionButton() const { return FExtension; }
    QMenu* OverflowMenu() const { return FOverflow; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillOverflowMenu();
    // The button opens this bar's menu and is enabled whatever Qt's layout made of it.
    void TakeExtension();

    QToolButton* FExtension = nullptr;
    QMenu* FOverflow = nullptr;
};

}  // namespace cvp
