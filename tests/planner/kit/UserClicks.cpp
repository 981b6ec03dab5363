/*
 * Plays mouse and key input into the native window of a widget, so that Qt itself picks the
 * receiver. Positions are mapped from the widget to its window first. The overflow menu blocks the
 * press that opens it, so a timer started before that press finds the menu, clicks the item and
 * thereby lets the press return.
 */
#include "tests/planner/kit/UserClicks.h"

#include "planner/kit/KitToolBar.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <chrono>

namespace cvp::test {

void UserClick(QWidget& widget, QPoint at) {
    QWindow* window = widget.window()->windowHandle();
    // A widget whose window has no native handle yet gets no click, and the caller is not told.
    if (!window) return;
    const QPoint inWindow = widget.mapTo(widget.window(), at);
    QTest::mouseMove(window, inWindow);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
}

void UserKey(QWidget& widget, Qt::Key key) {
    if (QWindow* window = widget.window()->windowHandle()) QTest::keyClick(window, key);
}

bool ClickOverflowItem(TKitToolBar& bar, const QString& text) {
    QToolButton* extension = bar.ExtensionButton();
    if (!extension || !extension->isVisible()) return false;
    const auto until = std::chrono::steady_clock::now() + ReadinessBound();
    bool clicked = false;
    QTimer poll;
    poll.setInterval(10);
    // The menu runs modally inside the press: the ticks come from its loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const bool shown = menu && menu == bar.OverflowMenu() && menu->isVisible() && menu->windowHandle() &&
                           menu->windowHandle()->isExposed();
        if (!shown) {
            // Past the bound, whatever menu is open is closed; otherwise its modal loop would keep
            // the press from returning.
            if (std::chrono::steady_clock::now() > until) {
                poll.stop();
                if (menu) menu->close();
            }
            return;
        }
        poll.stop();
        // If several actions carry the text, the last one is taken.
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == text) item = a;
        if (!item) {
            menu->close();
            return;
        }
        clicked = true;
        // The menu is a window of its own, so its action geometry already is in window coordinates
        // and needs no mapping.
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu->windowHandle(), at);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, at);
    });
    poll.start();
    UserClick(*extension, extension->rect().center());
    // Without a menu the press returns at once: the ticks go on until the bound is over.
    while (poll.isActive()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return clicked;
}

}  // namespace cvp::test
