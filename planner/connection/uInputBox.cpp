/*
 * Asks for one line of text in a modal dialog. ShowInputBox runs the dialog and copies the text
 * out on acceptance, while UpdateOk keeps the OK button disabled as long as the field is empty.
 */
#include "planner/connection/uInputBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cvp {

// Without a parent the active window takes that place, so the box stays in front of the window
// that asked.
TInputBoxFrm::TInputBoxFrm(const std::string& prompt, const std::string& value, const std::string& caption,
                           QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
    setWindowTitle(caption.empty() ? QStringLiteral("Введите значение") : QString::fromStdString(caption));
    FLblText = new QLabel(QString::fromStdString(prompt), this);
    FLblText->setWordWrap(true);
    FEdValue = new QLineEdit(QString::fromStdString(value), this);
    // The suggested value is selected, so typing replaces it.
    FEdValue->selectAll();
    FBtnOK = new QPushButton(QStringLiteral("OK"), this);
    FBtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    FBtnOK->setDefault(true);  // Enter presses OK while it is enabled
    FBtnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FBtnOK);
    buttons->addWidget(FBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FLblText);
    layout->addWidget(FEdValue);
    layout->addLayout(buttons);

    connect(FEdValue, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(FBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(FBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The field got its text before the signal was connected, so the first state of OK is set
    // here.
    UpdateOk();
}

std::string TInputBoxFrm::Value() const { return FEdValue->text().toStdString(); }

// Spaces count as text: " " enables OK.
void TInputBoxFrm::UpdateOk() { FBtnOK->setEnabled(!FEdValue->text().isEmpty()); }

bool ShowInputBox(const std::string& prompt, std::string& value, const std::string& caption) {
    TInputBoxFrm box(prompt, value, caption);
    // On cancel value keeps what the caller passed in.
    if (box.exec() != QDialog::Accepted) return false;
    value = box.Value();
    return true;
}

}  // namespace cvp
