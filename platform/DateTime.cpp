/*
 * Converts between calendar parts and day counts held in a double, and reads the clocks. Encoding
 * and decoding go through whole days since 1970, shifted by kUnixEpochOffset, with the time of day
 * as a fraction. NowDateTime builds on EncodeDateTime and keeps its last result per thread.
 */
#include "platform/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace cvp {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// Days from 1970-01-01 to 1899-12-30.
constexpr int64_t kUnixEpochOffset = 25569;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day comes last and month lengths follow one
    // formula. For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, through the same 400-year eras of 146097 days; January and
// February get their year back in the last line.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

}  // namespace

double EncodeDateTime(const TDateTimeParts& p) {
    double days = static_cast<double>(DaysFromCivil(p.Year, p.Month, p.Day) + kUnixEpochOffset);
    double frac = (((p.Hour * 60.0 + p.Minute) * 60.0 + p.Second) * 1000.0 + p.MilliSecond) / kMsPerDay;
    // Below zero the fraction is subtracted to move away from zero: 29.12.1899 06:00 is day -1
    // with fraction 0.25, stored as -1.25.
    return days >= 0 ? days + frac : days - frac;
}

bool IsValidDateTime(double value) {
    // 01.01.0001 and the first instant after 31.12.9999 23:59:59.999 (rounded to the millisecond).
    // Negative values count the time forward from midnight, so all of day -693593 is valid.
    constexpr double kBefore = -693594.0;
    // Half a millisecond is taken off because DecodeDateTime rounds: a value closer to the end
    // would become 01.01.10000.
    constexpr double kEnd = 2958466.0 - 0.0005 / 86400.0;
    return std::isfinite(value) && value > kBefore && value < kEnd;
}

TDateTimeParts DecodeDateTime(double value) {
    if (!IsValidDateTime(value)) return {};
    double whole = std::trunc(value);
    int64_t days = static_cast<int64_t>(whole);
    int64_t ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += value >= 0 ? 1 : -1;
    }
    TDateTimeParts p;
    CivilFromDays(days - kUnixEpochOffset, p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(ms / 3600000);
    p.Minute = static_cast<int>(ms / 60000 % 60);
    p.Second = static_cast<int>(ms / 1000 % 60);
    p.MilliSecond = static_cast<int>(ms % 1000);
    return p;
}

double NowDateTime() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    // The local date of the current second, computed once per second and thread.
    thread_local std::time_t cachedSecond = -1;
    thread_local double cachedValue = 0;
    // Within one second only the milliseconds are added, which spares the localtime_r call.
    if (secs != cachedSecond) {
        std::tm local{};
        localtime_r(&secs, &local);
        TDateTimeParts p{
            local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
        cachedValue = EncodeDateTime(p);
        cachedSecond = secs;
    }
    return cachedValue + static_cast<double>(ms % 1000) / kMsPerDay;
}

uint32_t TickCount() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    // The cast keeps the low 32 bits. Unsigned subtraction stays right over one wrap: 0x10 -
    // 0xFFFFFFF0 is 32 ms.
    return static_cast<uint32_t>(ms);
}

}  // namespace cvp
