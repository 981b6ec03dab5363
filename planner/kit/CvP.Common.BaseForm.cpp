/*
 * Holds one global pointer to the main form, which becomes the parent of tool dialogs made without
 * one and the frame they are centred in. TMainFormHold counts holds in a property of the window
 * itself, so separate holds share the count.
 */
#include "planner/kit/CvP.Common.BaseForm.h"

#include "planner/kit/KitStyle.h"

#include <QShowEvent>

namespace cvp {

namespace {
QPointer<QWidget> gMainForm;
// The holds a window has, kept with the window.
constexpr const char* kHolds = "cvpMainFormHolds";
}  // namespace

void SetApplicationMainForm(QWidget* mainForm) { gMainForm = mainForm; }
QWidget* ApplicationMainForm() { return gMainForm.data(); }

TMainFormHold::TMainFormHold(QWidget* form) : FForm(form) {
    if (!FForm) return;
    FForm->setProperty(kHolds, FForm->property(kHolds).toInt() + 1);
    FForm->setEnabled(false);
}

TMainFormHold::~TMainFormHold() {
    if (!FForm) return;
    // Of two holds, the first to go leaves 1 and the window disabled; the second leaves 0.
    const int left = FForm->property(kHolds).toInt() - 1;
    FForm->setProperty(kHolds, left);
    if (left <= 0) FForm->setEnabled(true);
}

QPoint CentredIn(const QRect& mainFrame, const QSize& own) {
    return {mainFrame.left() + (mainFrame.width() - own.width()) / 2,
            mainFrame.top() + (mainFrame.height() - own.height()) / 2};
}

void AttachToMainForm(QWidget& form) {
    QWidget* main = ApplicationMainForm();
    if (!main || main == &form) return;
    // setParent without flags would make the dialog a plain child widget.
    const Qt::WindowFlags flags = form.windowFlags();
    form.setParent(main, flags);
}

TCommonCvPBaseForm::TCommonCvPBaseForm(QWidget* parent) : QDialog(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setFont(KitFont(12));
    if (!parent) AttachToMainForm(*this);
}

void TCommonCvPBaseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring a minimised window, must not undo the user's move.
    if (!event->spontaneous()) FormShow();
}

void TCommonCvPBaseForm::FormShow() {
    QWidget* main = ApplicationMainForm();
    if (!main) return;
    move(CentredIn(main->frameGeometry(), frameGeometry().size()));
}

}  // namespace cvp
