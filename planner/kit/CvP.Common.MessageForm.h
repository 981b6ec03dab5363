#pragma once
// `TCommonCvPMessageForm`: a fixed two-button message window ("ОК" and "Отмена") whose derived dialogs
// fill in the text (`lbMessage`) and the pictures (`imgType` above the text, `imgBack` in the bottom right).
#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

namespace cvp {

class TCommonCvPMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TCommonCvPMessageForm(QWidget* parent = nullptr);

    QLabel* imgBack = nullptr;
    QLabel* imgType = nullptr;
    QLabel* lbMessage = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Lays the window out: the background picture in the bottom right corner, "ОК" ending 16 pixels left of
    // the centre and "Отмена" starting 16 pixels right of it, both 5 pixels below the top of the button panel.
    void FormResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace cvp
