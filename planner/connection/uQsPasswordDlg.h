#pragma once
// `TformPasswordDlg`: asks for the user name and password of a connection ("Авторизация").
// The password lives only in this dialog and the connection request made from it.
#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cvp {

class TformPasswordDlg : public QDialog {
public:
    explicit TformPasswordDlg(QWidget* parent = nullptr);
    ~TformPasswordDlg() override;

    // The values the fields start with; the focus goes to the password when a user is given.
    void Init(const std::string& userName, const std::string& password);
    // The fields as `btnConnect` took them.
    const std::string& UserName() const { return fUserName; }
    const std::string& Password() const { return fUserPsw; }

    QLineEdit* EdtUser() const { return FEdtUser; }
    QLineEdit* EdtPswd() const { return FEdtPswd; }
    QPushButton* BtnConnect() const { return FBtnConnect; }
    QPushButton* BtnCancel() const { return FBtnCancel; }
    // The widget that gets the focus on showing.
    QWidget* InitialFocus() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Connect();

    std::string fUserName;
    std::string fUserPsw;
    QLabel* FLblUserName = nullptr;
    QLineEdit* FEdtUser = nullptr;
    QLabel* FLblPswd = nullptr;
    QLineEdit* FEdtPswd = nullptr;
    QPushButton* FBtnConnect = nullptr;
    QPushButton* FBtnCancel = nullptr;
};

}  // namespace cvp
