#pragma once
// `TPopupForm`: the borderless window that hosts a planner frame popped up under a toolbar button or
// beside the cursor. It closes when the user clicks elsewhere (or it loses activation), unless auto close
// is switched off for the time a nested drop-down of its frame is open; a closed popup frees itself and
// the frame on it. `BarButtonPopupPoint` gives where a toolbar button's popup opens.
#include <QPoint>
#include <QWidget>

namespace cvp {

class TCvPProject;

// What a popup menu or a button can open in its place: a popup frame or a dialog.
class IPopupFrame {
public:
    virtual ~IPopupFrame() = default;
    virtual void Execute(const QPoint& ScreenPos, TCvPProject* AProject) = 0;
};

class TPopupForm : public QWidget {
    Q_OBJECT
public:
    explicit TPopupForm(QWidget* parent = nullptr);

    void DisableAutoClose() { FCloseDisabled = true; }
    void EnableAutoClose() { FCloseDisabled = false; }
    bool CloseDisabled() const { return FCloseDisabled; }
    // Places a frame on the popup (the popup owns it from now on).
    void SetFrame(QWidget* frame);
    QWidget* Frame() const { return FFrame; }
    // Losing activation or a click elsewhere: closes unless auto close is off.
    void Deactivated();
    // Closes the popup whatever the auto-close state (the frame's own OK and Cancel).
    void ClosePopup();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* FFrame = nullptr;
    bool FCloseDisabled = false;
    bool FForceClose = false;
};

// The screen point where the popup of a toolbar button opens: 24 pixels left of the button's bottom
// right corner and 4 pixels below it.
QPoint BarButtonPopupPoint(const QWidget& button);

}  // namespace cvp
