// The number and date-time format languages of value formats and labels, with explicit
// format settings (never the process locale):
//   numbers: the picture language of platform/FormatFloat.h with the settings' separators;
//   date-time: d dd ddd dddd (day, short and long day name), m mm mmm mmmm (month, or
//     minute right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, am/pm a/p ampm,
//     "/" and ":" as the date and time separators, quoted text, other characters as they are.
#pragma once

#include "platform/FormatFloat.h"

#include <array>
#include <string>
#include <string_view>

namespace cvp {

struct TValueFormatLocale {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    std::string DateSeparator = "/";
    std::string TimeSeparator = ":";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
    // Sunday first.
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
};

// The invariant settings: "." and ",", "/" and ":", English names.
const TValueFormatLocale& InvariantValueFormatLocale();

// The number separators of the settings.
inline TFormatSettings NumberSettings(const TValueFormatLocale& fs) {
    TFormatSettings n;
    n.DecimalSeparator = fs.DecimalSeparator;
    n.ThousandSeparator = fs.ThousandSeparator;
    return n;
}
// The number language (platform/FormatFloat.h) with the settings' separators.
inline std::string FormatFloat(std::string_view fmt, double value, const TValueFormatLocale& fs) {
    return FormatFloat(fmt, value, NumberSettings(fs));
}
inline std::string FloatToGeneral(double value, const TValueFormatLocale& fs) {
    return FloatToGeneral(value, NumberSettings(fs));
}
// A date-time (days since 1899-12-30, the fraction the time of day) in the date-time language.
std::string FormatDateTime(std::string_view fmt, double value, const TValueFormatLocale& fs);

// Label numbers of dimensions: the value rounded to `precision` decimals (0 to 15) with ties
// to even, in the general form (15 significant digits, no trailing zeros).
std::string FormatLabelNumber(double value, int precision, const TValueFormatLocale& fs);
// An angle in degrees as D°M'S: the total seconds are rounded to `precision` decimals first
// and then split with carry, so that 89.9999999999 is 90°0'0 and never 89°59'60.
std::string FormatDegreesMinutesSeconds(double degrees, int precision, const TValueFormatLocale& fs);

}  // namespace cvp
