/*
 * Formats a day-count date as a zero-padded, day-first log stamp and reads the system clock
 * through the platform layer.
 */
#include "engine/app/seams/Clock.h"

#include "platform/DateTime.h"
#include "platform/Format.h"

namespace cvp {

std::string EngineLogTime(double dateTime) {
    const TDateTimeParts p = DecodeDateTime(dateTime);
    return Format("%.2d.%.2d.%.4d %.2d:%.2d:%.2d", p.Day, p.Month, p.Year, p.Hour, p.Minute, p.Second);
}

double TSystemClock::Now() const { return NowDateTime(); }

}  // namespace cvp
