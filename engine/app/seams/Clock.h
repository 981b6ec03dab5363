#pragma once
// The clock and timer seam of the CAD engine: the current time for log stamps and file times,
// and the timers of auto-save, the wheel redraw and the drawing aid's animation. The program
// installs timers on the Qt event loop; tests install a manual clock whose timers fire when the
// test advances the time. `TSystemClock` gives the real time and no timers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cvp {

// A repeating timer that calls OnTimer on the UI thread every Interval milliseconds while enabled.
class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void SetInterval(std::uint32_t milliseconds) = 0;
    virtual std::uint32_t Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;

    std::function<void()> OnTimer;
};

class IClock {
public:
    virtual ~IClock() = default;
    // Local date and time as days since 30 December 1899.
    virtual double Now() const = 0;
    // A new disabled timer; null when this clock has none.
    virtual std::unique_ptr<ITimer> CreateTimer() = 0;
};

// The stamp of an engine log line: "dd.mm.yyyy hh:nn:ss".
std::string EngineLogTime(double dateTime);

class TSystemClock final : public IClock {
public:
    double Now() const override;
    std::unique_ptr<ITimer> CreateTimer() override { return nullptr; }
};

}  // namespace cvp
