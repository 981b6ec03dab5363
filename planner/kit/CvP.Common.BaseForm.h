#pragma once
// `TCommonCvPBaseForm`: base of the planner's tool dialogs. The dialog belongs to the application's main
// form (it stays over it and goes with it) and is centred in the main form when shown.
// The main form is made known once with `SetApplicationMainForm`.
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>

namespace cvp {

void SetApplicationMainForm(QWidget* mainForm);
QWidget* ApplicationMainForm();

// The top left corner that centres a window of size own in the frame of the main form.
QPoint CentredIn(const QRect& mainFrame, const QSize& own);

class TCommonCvPBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TCommonCvPBaseForm(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    // Centres the dialog in the main form (what showing does).
    virtual void FormShow();
};

// Makes the main form the parent window of a top-level form (keeping its window flags).
void AttachToMainForm(QWidget& form);

}  // namespace cvp
