/*
 * Turns numbers, angles and date-time values into text, with separators and names taken from a
 * TValueFormatLocale. Both number functions round with RoundHalfEven first and leave the writing
 * of digits to FloatToGeneral. FormatDateTime decodes the value once and then walks the format
 * from left to right, taking a run of equal letters, a quoted piece or a day-half marker at a
 * time; it remembers the last specifier because the meaning of "m" depends on it.
 */
#include "engine/annotation/FormatLanguage.h"

#include "platform/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace cvp {

const TValueFormatLocale& InvariantValueFormatLocale() {
    static const TValueFormatLocale fs;
    return fs;
}

namespace {

// nearbyint follows the current rounding mode, by default half to even: 0.125 at precision 2
// becomes 12.5, then 12, so 0.12. precision is held to 0-15. If value * scale overflows, the value
// comes back unrounded.
double RoundHalfEven(double value, int precision) {
    const double scale = std::pow(10.0, std::clamp(precision, 0, 15));
    const double r = std::nearbyint(value * scale) / scale;
    return std::isfinite(r) ? r : value;
}

}  // namespace

std::string FormatLabelNumber(double value, int precision, const TValueFormatLocale& fs) {
    const double r = RoundHalfEven(value, precision);
    // Replaces -0 by 0: -0.004 at precision 2 rounds to -0 and could otherwise show a minus sign.
    return FloatToGeneral(r == 0 ? 0.0 : r, fs);
}

std::string FormatDegreesMinutesSeconds(double degrees, int precision, const TValueFormatLocale& fs) {
    if (!std::isfinite(degrees)) return FloatToGeneral(degrees, fs);
    const bool negative = degrees < 0;
    // The whole angle is rounded in seconds before it is split, so a carry reaches minutes and
    // degrees: 29.99999 at precision 0 is 107999.964, then 108000, giving 30°0'0" and not
    // 29°59'60".
    const double seconds = RoundHalfEven(std::fabs(degrees) * 3600.0, precision);
    const double d = std::floor(seconds / 3600.0);
    const double rest = seconds - d * 3600.0;
    const double m = std::floor(rest / 60.0);
    // Rounded again to remove the small error the subtractions leave.
    const double s = RoundHalfEven(rest - m * 60.0, precision);
    // An angle that rounds to zero gets no sign.
    std::string out = negative && seconds > 0 ? "-" : "";
    out += FloatToGeneral(d, fs) + "°" + FloatToGeneral(m, fs) + "'" + FloatToGeneral(s == 0 ? 0.0 : s, fs);
    return out;
}

// --- date and time --------------------------------------------------------------------------

namespace {

std::string Pad2(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Only s is lowered, so w must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::size_t i, std::string_view w) {
    if (i + w.size() > s.size()) return false;
    for (std::size_t k = 0; k < w.size(); ++k) {
        char a = s[i + k];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != w[k]) return false;
    }
    return true;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string FormatDateTime(std::string_view fmt, double value, const TValueFormatLocale& fs) {
    const TDateTimeParts p = DecodeDateTime(value);
    // Days since 1899-12-30, a Saturday; 0 is Sunday.
    const long long day = static_cast<long long>(EncodeDateTime({p.Year, p.Month, p.Day, 0, 0, 0, 0}));
    // Day 0 gives 6, Saturday, and day 1 gives 0. Adding 7 keeps earlier dates in range: day -8
    // gives -2, then 5, Friday.
    const int dow = static_cast<int>(((day + 6) % 7 + 7) % 7);
    // Found in advance, since an hour may stand before the marker that makes it a 12-hour one.
    const bool twelve = [&] {
        for (std::size_t i = 0; i < fmt.size(); ++i)
            if (StartsWithNoCase(fmt, i, "am/pm") || StartsWithNoCase(fmt, i, "a/p") ||
                StartsWithNoCase(fmt, i, "ampm"))
                return true;
        return false;
    }();
    std::string out;
    char last = 0;  // the last date-time specifier letter, for "m" after "h"
    for (std::size_t i = 0; i < fmt.size();) {
        const char c = Lower(fmt[i]);
        std::size_t n = 1;
        while (i + n < fmt.size() && Lower(fmt[i + n]) == c) ++n;
        if (fmt[i] == '"' || fmt[i] == '\'') {
            const std::size_t end = fmt.find(fmt[i], i + 1);
            // A quote without a partner takes the rest of the format as literal text.
            const std::size_t stop = end == std::string_view::npos ? fmt.size() : end;
            out.append(fmt.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        // The markers are tested before the switch, or their "m" would be read as a month or
        // minute.
        if (StartsWithNoCase(fmt, i, "am/pm")) {
            out += p.Hour < 12 ? "am" : "pm";
            i += 5;
            continue;
        }
        if (StartsWithNoCase(fmt, i, "a/p")) {
            out += p.Hour < 12 ? "a" : "p";
            i += 3;
            continue;
        }
        if (StartsWithNoCase(fmt, i, "ampm")) {
            out += p.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
            i += 4;
            continue;
        }
        switch (c) {
            case 'd':
                if (n == 1)
                    out += std::to_string(p.Day);
                else if (n == 2)
                    out += Pad2(p.Day);
                else if (n == 3)
                    out += fs.ShortDayNames[static_cast<std::size_t>(dow)];
                else
                    out += fs.LongDayNames[static_cast<std::size_t>(dow)];
                last = 'd';
                break;
            case 'm':
                // Separators and literals leave last alone, so "hh:mm" gives minutes. Setting last
                // to 'n' makes a further run of "m" a month again.
                if (last == 'h') {
                    out += n == 1 ? std::to_string(p.Minute) : Pad2(p.Minute);
                    last = 'n';
                } else {
                    if (n == 1)
                        out += std::to_string(p.Month);
                    else if (n == 2)
                        out += Pad2(p.Month);
                    else if (n == 3)
                        out += fs.ShortMonthNames[static_cast<std::size_t>(p.Month - 1)];
                    else
                        out += fs.LongMonthNames[static_cast<std::size_t>(p.Month - 1)];
                    last = 'm';
                }
                break;
            case 'y':
                // 2005 gives "05" for "yy" and "2005" for "yyyy".
                out += n <= 2 ? Pad2(p.Year % 100) : std::to_string(p.Year);
                last = 'y';
                break;
            case 'h': {
                int h = p.Hour;
                // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
                if (twelve) h = h % 12 == 0 ? 12 : h % 12;
                out += n == 1 ? std::to_string(h) : Pad2(h);
                last = 'h';
                break;
            }
            case 'n':
                out += n == 1 ? std::to_string(p.Minute) : Pad2(p.Minute);
                last = 'n';
                break;
            case 's':
                out += n == 1 ? std::to_string(p.Second) : Pad2(p.Second);
                last = 's';
                break;
            case 'z': {
                char buf[8];
                // 7 milliseconds give "007" for "zzz" and "7" for "z".
                std::snprintf(buf, sizeof buf, n >= 3 ? "%03d" : "%d", p.MilliSecond);
                out += buf;
                last = 'z';
                break;
            }
            case '/':
                for (std::size_t k = 0; k < n; ++k) out += fs.DateSeparator;
                break;
            case ':':
                for (std::size_t k = 0; k < n; ++k) out += fs.TimeSeparator;
                break;
            // Copied from fmt, not from the lowered c, so literal text keeps its case.
            default: out.append(fmt.substr(i, n)); break;
        }
        i += n;
    }
    return out;
}

}  // namespace cvp
