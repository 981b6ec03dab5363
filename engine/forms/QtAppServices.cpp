/*
 * Puts the engine's timers on the Qt event loop by wrapping a QTimer behind ITimer, while TQtClock
 * reads the time from TSystemClock.
 */
#include "engine/forms/QtAppServices.h"

#include <QTimer>

namespace cvp {

namespace {

class TQtTimer final : public ITimer {
public:
    TQtTimer() {
        // FTimer is a member, so the connection ends with this object and the captured this cannot
        // dangle.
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

double TQtClock::Now() const { return TSystemClock().Now(); }

std::unique_ptr<ITimer> TQtClock::CreateTimer() { return std::make_unique<TQtTimer>(); }

}  // namespace cvp
