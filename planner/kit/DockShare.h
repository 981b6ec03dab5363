#pragma once
// `TDockShare`: two panels docked one above the other in a main window keep the share of the
// height the user gave them while the window is resized. Left to the dock layout, a shrink stops
// the panel that reaches its minimum first and the growth after it goes in proportion, so a window
// made small and large again ends with another split. Panels placed otherwise (side by side,
// tabbed, floating) are left to the layout.
#include <QObject>
#include <QPointer>
#include <QSize>

#include <optional>

class QDockWidget;
class QMainWindow;

namespace cvp {

class TDockShare : public QObject {
public:
    // Both panels docked in form, upper above lower; lower's share of the two panels' height.
    TDockShare(QMainWindow& form, QDockWidget& upper, QDockWidget& lower, double share);

    // The lower panel's share kept now; none while the panels do not lie one above the other.
    std::optional<double> Share() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Both docked in the form, one above the other, as wide as each other.
    bool Stacked() const;
    // The share taken from the panels as they lie (a drag of the separator, a new docking).
    void Take();
    // Take once the layout has placed the panels docked anew.
    void TakeWhenPlaced();
    // The kept share given to the panels again after a resize of the form.
    void Apply();

    QPointer<QMainWindow> FForm;
    const QObject* FFormObject;
    QPointer<QDockWidget> FUpper;
    QPointer<QDockWidget> FLower;
    double FShare;
    bool FDragging = false;
    bool FApplyPosted = false;
    bool FTakePending = false;  // docked anew: the split is taken until the form is resized
    QSize FFormSize;            // the form's size when they were docked anew
};

}  // namespace cvp
