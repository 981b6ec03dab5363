#pragma once
// `TDateTime` values: days since 30 December 1899 as a double, the fraction the time of day
// (for negative values the fraction still counts forward from midnight, as the classic type does).
#include <cstdint>

namespace cvp {

struct TDateTimeParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

// The current local time.
double NowDateTime();
double EncodeDateTime(const TDateTimeParts& parts);
// Whether value is a date of the years 1 to 9999 (finite, from 01.01.0001 to 31.12.9999 23:59:59.999).
bool IsValidDateTime(double value);
// Rounded to the millisecond. A value that is not valid (NaN, infinite, outside the years 1-9999)
// gives the parts of 0 (30.12.1899 00:00); ask IsValidDateTime first where that matters.
TDateTimeParts DecodeDateTime(double value);

// A 32-bit millisecond tick count (wraps after 49.7 days), for elapsed times.
uint32_t TickCount();

}  // namespace cvp
