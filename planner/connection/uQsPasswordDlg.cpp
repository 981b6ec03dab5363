#include "planner/connection/uQsPasswordDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cvp {

TformPasswordDlg::TformPasswordDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Авторизация"));
    FLblUserName = new QLabel(QStringLiteral("Пользователь"), this);
    FEdtUser = new QLineEdit(this);
    FLblPswd = new QLabel(QStringLiteral("Пароль"), this);
    FEdtPswd = new QLineEdit(this);
    FEdtPswd->setEchoMode(QLineEdit::Password);
    FBtnConnect = new QPushButton(QStringLiteral("Вход"), this);
    FBtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    // Enter is handled per field below, never by a default button.
    FBtnConnect->setAutoDefault(false);
    FBtnCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(FLblUserName, FEdtUser);
    form->addRow(FLblPswd, FEdtPswd);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FBtnConnect);
    buttons->addWidget(FBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(FEdtUser, &QLineEdit::returnPressed, this, [this] { FEdtPswd->setFocus(); });
    connect(FEdtPswd, &QLineEdit::returnPressed, FBtnConnect, &QPushButton::click);
    connect(FBtnConnect, &QPushButton::clicked, this, [this] { Connect(); });
    connect(FBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TformPasswordDlg::~TformPasswordDlg() {
    // Leave no copy of the password behind in this object.
    std::fill(fUserPsw.begin(), fUserPsw.end(), '\0');
}

void TformPasswordDlg::Init(const std::string& userName, const std::string& password) {
    FEdtUser->setText(QString::fromStdString(userName));
    FEdtPswd->setText(QString::fromStdString(password));
}

QWidget* TformPasswordDlg::InitialFocus() const {
    return FEdtUser->text().isEmpty() ? static_cast<QWidget*>(FEdtUser) : FEdtPswd;
}

void TformPasswordDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    InitialFocus()->setFocus();
}

void TformPasswordDlg::Connect() {
    fUserName = FEdtUser->text().toStdString();
    fUserPsw = FEdtPswd->text().toStdString();
    accept();
}

}  // namespace cvp
