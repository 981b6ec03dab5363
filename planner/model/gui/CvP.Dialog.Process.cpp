/*
 * Shows one progress window for work done on other threads and passes title, information, progress
 * and cancellation between the two sides. Start builds the window and stores it in a shared atomic
 * pointer, the setters look it up there on the UI thread, and Stop deletes it. The worker has to
 * poll IsCanceled, since pressing the button does not stop anything by itself.
 */
#include "planner/model/gui/CvP.Dialog.Process.h"

#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/model/gui/LoadPercentPage.h"
#include "platform/Dispatcher.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace cvp {
namespace {

// Null means that no window exists. Start and Stop change it on the UI thread, while IsCanceled
// reads it from the calling thread, which is why it is atomic.
std::atomic<TWaitProcessDialog*> gDialog{nullptr};

// Waits until the call has run, so the lambdas below may capture the caller's strings by
// reference.
void OnUiThread(const std::function<void()>& call) { Dispatcher().Synchronize(call); }

// The main form is disabled while a window is shown.
std::unique_ptr<TMainFormHold>& MainFormHold() {
    static std::unique_ptr<TMainFormHold> hold;
    return hold;
}

}  // namespace

TWaitProcessDialog::TWaitProcessDialog()
    : TCommonCvPForm(ApplicationMainForm()), FPage(new TLoadPercentPage(this)), FHidedPanel(new QWidget(FPage)) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPage);
    setFixedSize(854, 478);
    FHidedPanel->setGeometry(0, 0, 50, 50);
    FHidedPanel->lower();
    FHidedPanel->hide();
}

TWaitProcessDialog* TWaitProcessDialog::Current() { return gDialog.load(); }

void TWaitProcessDialog::Start(const std::string& ACpt, const std::string& ATitle, const std::string& AInfo) {
    OnUiThread([&] {
        // A second Start replaces the window. The hold on the main form is kept across the swap,
        // so the form is not enabled in between.
        if (TWaitProcessDialog* old = gDialog.exchange(nullptr)) delete old;
        if (!MainFormHold()) MainFormHold() = std::make_unique<TMainFormHold>();
        auto* dialog = new TWaitProcessDialog();
        dialog->FPage->Reset();
        dialog->setWindowTitle(QString::fromStdString(ACpt));
        dialog->FPage->lblLoadPercentTitle()->setText(QString::fromStdString(ATitle));
        dialog->FPage->lblLoadPercentInfo()->setText(QString::fromStdString(AInfo));
        dialog->show();
        // Published last, so other threads find the window only once its texts are set.
        gDialog = dialog;
    });
}

void TWaitProcessDialog::Stop() {
    if (!gDialog.load()) return;
    OnUiThread([] {
        delete gDialog.exchange(nullptr);
        MainFormHold().reset();
    });
}

bool TWaitProcessDialog::IsCanceled() {
    TWaitProcessDialog* dialog = gDialog.load();
    return dialog && dialog->FPage->Cancelled();
}

void TWaitProcessDialog::Cancel() {
    if (TWaitProcessDialog* dialog = gDialog.load()) dialog->FPage->btnLoadPercentCancelClick();
}

QWidget* TWaitProcessDialog::GetHidedPanel() {
    TWaitProcessDialog* dialog = gDialog.load();
    return dialog ? dialog->FHidedPanel : nullptr;
}

void TWaitProcessDialog::IncProgressPos() {
    // Spares the switch to the UI thread when there is no window. The pointer is read again inside
    // the call because Stop may have run in the meantime.
    if (!gDialog.load()) return;
    OnUiThread([] {
        if (TWaitProcessDialog* d = gDialog.load())
            d->FPage->LoadPercentProgress()->setValue(d->FPage->LoadPercentProgress()->value() + 1);
    });
}

void TWaitProcessDialog::SetProgressMax(int Max) {
    if (!gDialog.load()) return;
    OnUiThread([Max] {
        if (TWaitProcessDialog* d = gDialog.load()) d->FPage->LoadPercentProgress()->setMaximum(Max);
    });
}

void TWaitProcessDialog::SetLabelTitleCaption(const std::string& Txt) {
    if (!gDialog.load()) return;
    OnUiThread([&Txt] {
        if (TWaitProcessDialog* d = gDialog.load())
            d->FPage->lblLoadPercentTitle()->setText(QString::fromStdString(Txt));
    });
}

void TWaitProcessDialog::SetLabelInfoCaption(const std::string& Txt) {
    if (!gDialog.load()) return;
    OnUiThread([&Txt] {
        if (TWaitProcessDialog* d = gDialog.load())
            d->FPage->lblLoadPercentInfo()->setText(QString::fromStdString(Txt));
    });
}

void TWaitProcessDialog::closeEvent(QCloseEvent* event) {
    // A system close hides the window; the work goes on until it calls Stop.
    event->ignore();
    // The object stays alive and gDialog still points to it, so progress calls go on working and
    // the main form stays disabled until Stop.
    hide();
}

}  // namespace cvp
