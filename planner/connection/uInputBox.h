#pragma once
// `TInputBoxFrm`: a one-line input box with OK (enabled while the value is not empty) and
// Cancel; `ShowInputBox` shows one for a single question.
#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cvp {

class TInputBoxFrm : public QDialog {
public:
    // An empty caption becomes "Введите значение".
    TInputBoxFrm(const std::string& prompt, const std::string& value, const std::string& caption,
                 QWidget* parent = nullptr);

    std::string Value() const;
    QLabel* LblText() const { return FLblText; }
    QLineEdit* EdValue() const { return FEdValue; }
    QPushButton* BtnOK() const { return FBtnOK; }
    QPushButton* BtnCancel() const { return FBtnCancel; }

private:
    void UpdateOk();

    QLabel* FLblText = nullptr;
    QLineEdit* FEdValue = nullptr;
    QPushButton* FBtnOK = nullptr;
    QPushButton* FBtnCancel = nullptr;
};

// True and the new value when the user pressed OK.
bool ShowInputBox(const std::string& prompt, std::string& value, const std::string& caption);

}  // namespace cvp
