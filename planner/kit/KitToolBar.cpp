#include "planner/kit/KitToolBar.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace cvp {

TKitToolBar::TKitToolBar(QWidget* parent) : TKitToolBar(QString(), parent) {}

TKitToolBar::TKitToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {
    FOverflow = new QMenu(this);
    FOverflow->setObjectName(QStringLiteral("OverflowMenu"));
    FOverflow->setWindowTitle(QStringLiteral("Другие команды"));
    connect(FOverflow, &QMenu::aboutToShow, this, [this] { FillOverflowMenu(); });
    // Qt's bar layout owns the button; its own click only expands a bar docked in a main window.
    FExtension = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    if (FExtension) {
        FExtension->setToolTip(QStringLiteral("Другие команды"));
        FExtension->installEventFilter(this);
        TakeExtension();
    }
}

void TKitToolBar::TakeExtension() {
    if (FExtension->menu() != FOverflow) {
        FExtension->setMenu(FOverflow);
        FExtension->setPopupMode(QToolButton::InstantPopup);
    }
    // Qt's layout greys the button out when only widgets are hidden (its own menu cannot hold
    // them); this menu holds them all.
    if (FExtension->testAttribute(Qt::WA_ForceDisabled)) FExtension->setEnabled(true);
}

bool TKitToolBar::event(QEvent* event) {
    const bool done = QToolBar::event(event);
    // A new parent makes Qt's layout give the button its own menu again.
    if (event->type() == QEvent::ParentChange && FExtension) TakeExtension();
    return done;
}

bool TKitToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FExtension && (event->type() == QEvent::EnabledChange || event->type() == QEvent::Show))
        TakeExtension();
    return QToolBar::eventFilter(watched, event);
}

QList<QAction*> TKitToolBar::HiddenActions() const {
    QList<QAction*> hidden;
    for (QAction* a : actions()) {
        QWidget* w = widgetForAction(a);
        if (a->isVisible() && w && w->isHidden()) hidden.append(a);
    }
    return hidden;
}

void TKitToolBar::FillOverflowMenu() {
    FOverflow->clear();
    for (QAction* a : HiddenActions()) {
        if (a->isSeparator()) {
            FOverflow->addSeparator();
            continue;
        }
        auto* widgetAction = qobject_cast<QWidgetAction*>(a);
        if (!widgetAction) {
            FOverflow->addAction(a);  // its own menu, if any, becomes the submenu
            continue;
        }
        // A widget placed on the bar: its button stands in the menu and is clicked from there.
        auto* button = qobject_cast<QAbstractButton*>(widgetForAction(a));
        if (!button) continue;
        QAction* item = FOverflow->addAction(button->icon(), button->text());
        item->setObjectName(button->objectName());
        item->setToolTip(button->toolTip());
        item->setEnabled(button->isEnabled());
        auto* toolButton = qobject_cast<QToolButton*>(button);
        if (toolButton && toolButton->menu()) {
            item->setMenu(toolButton->menu());
            continue;
        }
        item->setCheckable(button->isCheckable());
        item->setChecked(button->isChecked());
        connect(item, &QAction::triggered, button, [button] { button->click(); });
    }
}

}  // namespace cvp
