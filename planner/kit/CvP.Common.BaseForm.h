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

// Keeps a window (the main form by default) disabled while it lives. Holds of one window add up: it
// is enabled again when the last one goes, so one wait that follows another keeps the window
// disabled with no enabled state between them (each change repaints the whole window).
class TMainFormHold {
public:
    explicit TMainFormHold(QWidget* form = ApplicationMainForm());
    ~TMainFormHold();
    TMainFormHold(const TMainFormHold&) = delete;
    TMainFormHold& operator=(const TMainFormHold&) = delete;

private:
    QPointer<QWidget> FForm;
};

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
