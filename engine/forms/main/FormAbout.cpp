/*
 * Builds the modal about box and keeps one instance of it for the process. ShowAboutBox puts the
 * texts into the box's string fields, and the labels take them over only in FormShow, which
 * showEvent runs, so the setters have to be called before the box is shown. The box is owned by
 * the widget it is parented to, and a guarded pointer tells when it is gone.
 */
#include "engine/forms/main/FormAbout.h"

#include "infrastructure/uloc.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace cvp {

namespace {

QFrame* Separator(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Owned by the main window it is parented to.
QPointer<TAboutLForm>& AboutInstance() {
    // QPointer turns null by itself when the parent deletes the box, so the next ShowAboutBox
    // makes a new one.
    static QPointer<TAboutLForm> box;
    return box;
}

}  // namespace

TAboutLForm::TAboutLForm(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName("AboutLForm");
    setWindowTitle(QString::fromUtf8("О программе"));
    auto* lay = new QVBoxLayout(this);
    LogoImage = new QLabel(this);
    LogoImage->setAlignment(Qt::AlignCenter);
    auto label = [this](const char* name) {
        auto* l = new QLabel(QString::fromUtf8(name), this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    AppNameLab = label("AppNameLab");
    QFont f = AppNameLab->font();
    f.setBold(true);
    // Relative to the font in use: 10 pt becomes 14 pt.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    AppNameLab->setFont(f);
    // The raised-text look of the name.
    auto* raised = new QGraphicsDropShadowEffect(AppNameLab);
    raised->setOffset(1, 1);
    // Without blur the effect is a hard grey copy of the letters, one pixel right and down.
    raised->setBlurRadius(0);
    raised->setColor(QColor(160, 160, 160));
    AppNameLab->setGraphicsEffect(raised);
    CopyRightLab = label("CopyRightLab");
    authorLab = label("authorLab");
    mailLab = label("mailLab");
    siteLab = label("siteLab");
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("OkButton");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(LogoImage);
    lay->addWidget(AppNameLab);
    lay->addWidget(Separator(this));
    lay->addWidget(CopyRightLab);
    lay->addWidget(authorLab);
    lay->addWidget(Separator(this));
    lay->addWidget(mailLab);
    lay->addWidget(siteLab);
    lay->addWidget(Separator(this));
    lay->addWidget(ok, 0, Qt::AlignCenter);
    setMinimumWidth(360);
    LocStrings().LocalizeForm(this);
}

void TAboutLForm::FormShow() {
    const QIcon icon = QApplication::windowIcon();
    // Without a window icon an empty pixmap clears the logo.
    LogoImage->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(48, 48));
    AppNameLab->setText(QString::fromStdString(FAppName));
    CopyRightLab->setText(QString::fromStdString(FCopyRight));
    authorLab->setText(QString::fromStdString(FAuthor));
    mailLab->setText(QString::fromStdString(FMail));
    siteLab->setText(QString::fromStdString(FSite));
}

void TAboutLForm::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
    // Puts the box's centre on the parent's: with the parent's centre at (500, 400) and the box's
    // own at (180, 100), the box moves to (320, 300).
    if (QWidget* p = parentWidget()) move(p->geometry().center() - rect().center());
}

TAboutLForm* AboutBox() { return AboutInstance().data(); }

void ShowAboutBox(QWidget* mainWindow, const std::string& appName, const std::string& copyRight,
                  const std::string& mail, const std::string& site) {
    auto& box = AboutInstance();
    // A box already made is used again, and mainWindow then plays no part.
    if (!box) box = new TAboutLForm(mainWindow);
    box->SetAppName(appName);
    box->SetCopyRight(copyRight);
    box->SetMail(mail);
    box->SetSite(site);
    box->exec();
}

}  // namespace cvp
