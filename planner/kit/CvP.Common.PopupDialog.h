#pragma once
// `TPopupDialogFrame`: a planner frame with a caption and "OK"/"Отменить" that pops up on its own
// `TPopupForm`. Derived frames do their work in `btnOkClick` before calling this one, and focus their
// first field in `BeforeShow`.
#include "planner/kit/CvP.Common.Frame.h"

#include <QPoint>
#include <QPointer>

class QLabel;
class QPushButton;

namespace cvp {

class TCvPProject;
class TPopupForm;

class TPopupDialogFrame : public TCommonCvPFrame {
    Q_OBJECT
public:
    explicit TPopupDialogFrame(QWidget* parent = nullptr);

    // Shows the frame at screenPos on a new popup form, which owns it from now on.
    void Execute(const QPoint& screenPos, TCvPProject* project);
    TPopupForm* PopupForm() const { return FPopup.data(); }
    TCvPProject* Project() const { return FProject; }

    void DisableParentAutoClose();
    void EnableParentAutoClose();

    // Centres "OK" on a quarter of the bottom panel and "Отменить" on three quarters.
    void pnlBottomResize();

    QLabel* lbCaption = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    virtual void BeforeShow() {}
    virtual void btnOkClick();
    virtual void btnCancelClick();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CloseHost();
    TCvPProject* FProject = nullptr;  // the open project, not owned
    QPointer<TPopupForm> FPopup;
};

}  // namespace cvp
