#include "planner/kit/DockShare.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace cvp {

TDockShare::TDockShare(QMainWindow& form, QDockWidget& upper, QDockWidget& lower, double share)
    : QObject(&form), FForm(&form), FFormObject(&form), FUpper(&upper), FLower(&lower), FShare(share) {
    form.installEventFilter(this);
    // Docked anew, the panels keep the split the layout gives them once it has placed them.
    const auto redocked = [this] {
        FTakePending = true;
        FFormSize = FForm->size();
        TakeWhenPlaced();
    };
    for (QDockWidget* d : {&upper, &lower}) {
        d->installEventFilter(this);
        connect(d, &QDockWidget::dockLocationChanged, this, redocked);
        connect(d, &QDockWidget::topLevelChanged, this, redocked);
    }
    // Not laid out yet: the layout fits the panels in this proportion when the form is shown.
    const int part = static_cast<int>(std::lround(1000 * share));
    form.resizeDocks({&upper, &lower}, {1000 - part, part}, Qt::Vertical);
}

bool TDockShare::Stacked() const {
    if (!FForm || !FUpper || !FLower) return false;
    for (QDockWidget* d : {FUpper.data(), FLower.data()})
        if (d->isFloating() || d->isHidden() || FForm->dockWidgetArea(d) == Qt::NoDockWidgetArea) return false;
    if (FForm->tabifiedDockWidgets(FUpper).contains(FLower)) return false;
    const QRect a = FUpper->geometry();
    const QRect b = FLower->geometry();
    return a.left() == b.left() && a.width() == b.width() && !a.intersects(b);
}

std::optional<double> TDockShare::Share() const {
    if (!Stacked()) return std::nullopt;
    return FShare;
}

void TDockShare::Take() {
    if (!Stacked()) return;
    const int total = FUpper->height() + FLower->height();
    if (total > 0) FShare = double(FLower->height()) / double(total);
}

void TDockShare::TakeWhenPlaced() {
    // A resize of the form meanwhile ends the docking: its split is no longer the layout's own.
    QTimer::singleShot(0, this, [this] {
        if (FTakePending && FForm && FForm->size() == FFormSize) Take();
    });
}

void TDockShare::Apply() {
    FApplyPosted = false;
    if (!Stacked()) return;
    const int total = FUpper->height() + FLower->height();
    if (total <= 0) return;
    const int part = static_cast<int>(std::lround(total * FShare));
    FForm->resizeDocks({FUpper.data(), FLower.data()}, {total - part, part}, Qt::Vertical);
}

bool TDockShare::eventFilter(QObject* watched, QEvent* event) {
    // Compared as objects: while the form is destroyed its children's removal comes here, when it
    // is no longer a main window.
    if (watched != FFormObject) {
        // A panel placed while docked anew: the split it has then is the one kept.
        // (The form's layout places them before the form's own resize reaches this filter.)
        const bool placed = event->type() == QEvent::Resize || event->type() == QEvent::Move;
        if (placed && FTakePending && FForm) {
            if (FForm->size() != FFormSize)
                FTakePending = false;  // placed by a resize of the form: the split kept is given back
            else
                TakeWhenPlaced();
        }
        return false;
    }
    switch (event->type()) {
        // The separator between the panels is the form's own: its drag is the user's new split.
        case QEvent::MouseButtonPress: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            FDragging = FUpper && FLower && !FUpper->geometry().contains(at) && !FLower->geometry().contains(at);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (FDragging) {
                FDragging = false;
                QTimer::singleShot(0, this, [this] { Take(); });
            }
            break;
        // The layout has fitted the panels to the new size when the posted call runs.
        case QEvent::Resize:
        case QEvent::Show:
            FTakePending = false;
            if (!FApplyPosted && !FDragging) {
                FApplyPosted = true;
                QTimer::singleShot(0, this, [this] { Apply(); });
            }
            break;
        default: break;
    }
    return false;
}

}  // namespace cvp
