#include "infosystem/QsVariant.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace cvp {

namespace {
constexpr std::chrono::sys_days kEpoch = std::chrono::sys_days{std::chrono::year{1899} / 12 / 30};
} // namespace

std::string QsDateTimeToText(double dateTime) {
    using namespace std::chrono;
    double dayPart = std::trunc(dateTime);
    // Milliseconds of the day, rounded so that 0.5 s of binary noise does not lose a second.
    auto ms = static_cast<int64_t>(std::llround(std::fabs(dateTime - dayPart) * 86400000.0));
    if (ms >= 86400000)
        ms = 86400000 - 1;
    year_month_day ymd{kEpoch + days{static_cast<int64_t>(dayPart)}};
    int64_t secs = ms / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d", static_cast<int>(ymd.year()),
                  static_cast<int>(static_cast<unsigned>(ymd.month())),
                  static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(secs / 3600),
                  static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    return buf;
}

double QsNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return QsEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec) +
           static_cast<double>(ms) / 86400000.0;
}

double QsEncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
    using namespace std::chrono;
    sys_days date{std::chrono::year{year} / month / day};
    double days = static_cast<double>((date - kEpoch).count());
    return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

} // namespace cvp
