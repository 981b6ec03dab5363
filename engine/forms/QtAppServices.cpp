#include "engine/forms/QtAppServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace cvp {

namespace {

QWidget* DialogParent() { return QApplication::activeWindow(); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

class TQtTimer final : public ITimer {
public:
    TQtTimer() {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (OnTimer) OnTimer();
        });
    }
    void SetInterval(std::uint32_t ms) override { FTimer.setInterval(static_cast<int>(ms)); }
    std::uint32_t Interval() const override { return static_cast<std::uint32_t>(FTimer.interval()); }
    void SetEnabled(bool enabled) override {
        if (enabled)
            FTimer.start();
        else
            FTimer.stop();
    }
    bool Enabled() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

}  // namespace

TQtAppUi::TQtAppUi() = default;
TQtAppUi::~TQtAppUi() { delete FProgress.data(); }

void TQtAppUi::ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == TMessageKind::Warning) icon = QMessageBox::Warning;
    if (kind == TMessageKind::Error) icon = QMessageBox::Critical;
    if (kind == TMessageKind::Confirmation) icon = QMessageBox::Question;
    QMessageBox box(icon, Q(caption.empty() ? std::string(QApplication::applicationName().toStdString()) : caption),
                    Q(text), QMessageBox::Ok, DialogParent());
    box.exec();
}

TMessageAnswer TQtAppUi::Ask(const std::string& caption, const std::string& text, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question,
                    Q(caption.empty() ? std::string(QApplication::applicationName().toStdString()) : caption), Q(text),
                    buttons, DialogParent());
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
        case QMessageBox::Yes: return TMessageAnswer::Yes;
        case QMessageBox::No: return TMessageAnswer::No;
        default: return withCancel ? TMessageAnswer::Cancel : TMessageAnswer::No;
    }
}

std::string QtFileFilter(const std::string& engineFilter) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t bar = engineFilter.find('|', pos);
        parts.push_back(engineFilter.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
        if (bar == std::string::npos) break;
        pos = bar + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        std::string entry = parts[i];
        if (entry.empty()) continue;
        if (entry.find('(') == std::string::npos && i + 1 < parts.size()) {
            std::string pattern = parts[i + 1];
            for (char& c : pattern)
                if (c == ';') c = ' ';
            entry += " (" + pattern + ")";
        }
        if (!out.empty()) out += ";;";
        out += entry;
    }
    return out;
}

std::optional<std::string> TQtAppUi::OpenFileDialog(const std::string& title, const std::string& filter,
                                                    const std::string& initialPath) {
    const QString f = QFileDialog::getOpenFileName(DialogParent(), Q(title), Q(initialPath), Q(QtFileFilter(filter)));
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

std::optional<std::string> TQtAppUi::SaveFileDialog(const std::string& title, const std::string& filter,
                                                    const std::string& initialPath) {
    const QString f = QFileDialog::getSaveFileName(DialogParent(), Q(title), Q(initialPath), Q(QtFileFilter(filter)));
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

void TQtAppUi::ShowProgress(const std::string& text, double minimum, double maximum, bool showPercent) {
    if (!FProgress) {
        FProgress = new QProgressDialog(DialogParent());
        FProgress->setCancelButton(nullptr);
        FProgress->setMinimumDuration(0);
        FProgress->setAutoClose(false);
        FProgress->setAutoReset(false);
        FProgress->setWindowModality(Qt::ApplicationModal);
    }
    FMin = minimum;
    FMax = maximum;
    (void)showPercent;  // the bar shows the share done either way
    FProgress->setLabelText(Q(text));
    FProgress->setRange(0, 1000);
    FProgress->setValue(0);
    FProgress->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TQtAppUi::SetProgress(double position) {
    if (!FProgress) return;
    const double span = FMax - FMin;
    const double f = span > 0 ? std::clamp((position - FMin) / span, 0.0, 1.0) : 0.0;
    FProgress->setValue(static_cast<int>(std::lround(f * 1000)));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TQtAppUi::HideProgress() {
    if (FProgress) FProgress->hide();
}

void TQtAppUi::ProcessEvents() { QApplication::processEvents(); }

double TQtClock::Now() const { return TSystemClock().Now(); }

std::unique_ptr<ITimer> TQtClock::CreateTimer() { return std::make_unique<TQtTimer>(); }

}  // namespace cvp
