/*
 * Formats text from a pattern with typed arguments and parses floats back. FormatArgs runs a
 * TFormatter, which copies plain text and hands each "%" to Spec; Spec reads index, width and
 * precision, and Convert takes the argument and checks its kind. Floats are first turned into
 * decimal digits by TDecimal, which does the rounding, and the text functions then only place
 * digits, separators and exponent. A pattern that does not fit its arguments raises EConvertError,
 * while TryStrToFloat reports failure by its result.
 */
#include "platform/Format.h"

#include "platform/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cvp {

// One default-constructed set for the whole process, made on first use and constant afterwards, so
// threads can read it without a lock.
const TFormatSettings& FormatSettings() {
    static const TFormatSettings settings;
    return settings;
}

namespace {

// A non-negative finite value as decimal digits d0 d1 d2 ... meaning d0.d1d2... x 10^Exp.
struct TDecimal {
    std::string Digits;  // 18 significant digits, or "0"
    int Exp = 0;

    static TDecimal Of(double v) {
        TDecimal d;
        if (v == 0) {
            d.Digits.assign(1, '0');
            return d;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17e", v);  // d.ddddddddddddddddde+XX
        std::string_view s(buf);
        auto e = s.find('e');
        d.Digits.reserve(18);
        d.Digits.push_back(s[0]);
        // Skips the first digit and the one-byte point, whatever the C locale makes it, and takes
        // the 17 digits up to "e". 1500 gives "15" with sixteen zeros and Exp 3.
        d.Digits.append(s.data() + 2, e - 2);
        d.Exp = std::atoi(buf + e + 1);
        return d;
    }

    // Keeps `keep` significant digits, rounding half away from zero. keep may be <= 0.
    void Round(int keep) {
        // Nothing to drop: missing digits are supplied as zeros by At.
        if (Digits == "0" || keep >= static_cast<int>(Digits.size())) return;
        // The first digit lies at least two places below the last one kept, so the value rounds to
        // zero: 0.007 to one decimal has Exp -3 and keep -1.
        if (keep < 0) {
            Digits.assign(1, '0');
            Exp = 0;
            return;
        }
        // Looks at the decimal digits, so 0.125 to two decimals gives 0.13, while 2.675, whose
        // stored value is 2.67499999999999982, gives 2.67.
        bool up = Digits[keep] >= '5';
        Digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && Digits[i] == '9') Digits[i--] = '0';
            if (i >= 0) {
                ++Digits[i];
            } else {
                // The carry ran out of the front, so the number gains a place: 9.99 to one decimal
                // goes "99", "00", "100" with Exp 1, that is 10.0. With keep 0 there are no digits
                // yet, and 0.7 to no decimals becomes "1" with Exp 0.
                Digits.insert(Digits.begin(), '1');
                ++Exp;
            }
        }
        // Keep 0 without a carry leaves no digits; it is stored as the plain "0" that IsZero looks
        // for.
        if (Digits.empty() || Digits.find_first_not_of('0') == std::string::npos) {
            Digits.assign(1, '0');
            Exp = 0;
        }
    }

    // Positions outside the stored digits read as zero, on both sides, so callers need no bounds
    // checks.
    char At(int i) const { return i >= 0 && i < static_cast<int>(Digits.size()) ? Digits[i] : '0'; }
    bool IsZero() const { return Digits == "0"; }
};

std::string GroupThousands(const std::string& intPart, char sep) {
    std::string out;
    int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes where the digits still to come are a multiple of three: "1234567" gets
        // one before index 1 and one before index 4.
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += intPart[i];
    }
    return out;
}

// Fixed form of |v| with `decimals` decimals, optional thousand grouping.
std::string FixedText(double v, int decimals, bool group, const TFormatSettings& fs) {
    TDecimal d = TDecimal::Of(std::fabs(v));
    // Digits before the point, Exp + 1 of them, plus the decimals. For 0.05 the Exp is -2, so
    // three decimals keep 2 digits.
    d.Round(d.Exp + 1 + decimals);
    std::string intPart;
    if (d.IsZero() || d.Exp < 0)
        intPart = "0";
    else
        for (int i = 0; i <= d.Exp; ++i) intPart += d.At(i);
    if (group) intPart = GroupThousands(intPart, fs.ThousandSeparator);
    std::string out = intPart;
    if (decimals > 0) {
        out += fs.DecimalSeparator;
        // The index is negative for zeros right after the point: 0.05 with three decimals reads
        // positions -1, 0 and 1, giving "050".
        for (int k = 1; k <= decimals; ++k) out += d.IsZero() ? '0' : d.At(d.Exp + k);
    }
    return out;
}

// The sign is written apart from the padded digits: 5 with three digits gives "E+005", or "E005"
// when no plus is wanted.
std::string ExponentText(int exp, bool plusSign, int minDigits) {
    std::string digits = std::to_string(std::abs(exp));
    while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
    return std::string("E") + (exp < 0 ? "-" : plusSign ? "+" : "") + digits;
}

std::string ScientificText(double v, int precision, const TFormatSettings& fs) {
    TDecimal d = TDecimal::Of(std::fabs(v));
    // Precision counts all significant digits here, not decimals: 1500 with precision 3 has the
    // digits 1, 5, 0 and the exponent "E+003".
    d.Round(precision);
    std::string out(1, d.At(0));
    if (precision > 1) {
        out += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i) out += d.At(i);
    }
    return out + ExponentText(d.IsZero() ? 0 : d.Exp, true, 3);
}

std::string GeneralText(double v, int precision, const TFormatSettings& fs) {
    TDecimal d = TDecimal::Of(std::fabs(v));
    d.Round(precision);
    if (d.IsZero()) return "0";
    std::string digits = d.Digits;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int n = static_cast<int>(digits.size());
    std::string out;
    // Plain notation is kept while the whole part fits the precision and at most four zeros follow
    // the point. With precision 15, 0.00001 stays plain, 0.000001 becomes "1E-006" and 1e15
    // becomes "1E015". Exp is tested after rounding, which may have raised it.
    if (d.Exp < precision && d.Exp >= -5) {
        if (d.Exp < 0) {
            out = "0";
            out += fs.DecimalSeparator;
            out.append(-d.Exp - 1, '0');
            out += digits;
        } else {
            // Trailing zeros were stripped above, so those of the whole part are put back: 1200
            // has the digits "12" and Exp 3.
            for (int i = 0; i <= d.Exp; ++i) out += i < n ? digits[i] : '0';
            if (n > d.Exp + 1) {
                out += fs.DecimalSeparator;
                out += digits.substr(d.Exp + 1);
            }
        }
        return out;
    }
    out = digits.substr(0, 1);
    if (n > 1) {
        out += fs.DecimalSeparator;
        out += digits.substr(1);
    }
    return out + ExponentText(d.Exp, false, 3);
}

std::string HexText(uint64_t v) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The body runs once even for 0, which gives "0" and not an empty string.
    do {
        out.insert(out.begin(), hex[v & 0xF]);
        v >>= 4;
    } while (v);
    return out;
}

// Holds only views of the pattern, arguments and settings, so it must not outlive the call that
// supplied them; FormatArgs creates and runs it in one expression.
class TFormatter {
public:
    TFormatter(std::string_view fmt, std::initializer_list<TFormatArg> args, const TFormatSettings& fs)
        : FFmt(fmt), FArgs(args.begin()), FCount(args.size()), FSettings(fs) {}

    std::string Run() {
        std::string out;
        std::size_t i = 0;
        while (i < FFmt.size()) {
            char c = FFmt[i];
            if (c != '%') {
                out += c;
                ++i;
                continue;
            }
            ++i;
            if (i < FFmt.size() && FFmt[i] == '%') {
                out += '%';
                ++i;
                continue;
            }
            // Spec takes i by reference and leaves it after the type letter. A lone "%" at the end
            // of the pattern is raised there as invalid.
            out += Spec(i);
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const {
        throw EConvertError("Format '" + std::string(FFmt) + "' invalid or incompatible with argument");
    }

    const TFormatArg& NextArg() {
        // Also catches an index past the end set by "%N:", since the index is not checked when it
        // is read.
        if (FNext >= FCount) throw EConvertError("No argument for format '" + std::string(FFmt) + "'");
        return FArgs[FNext++];
    }

    // A decimal number or "*" (an integer argument); -1 when neither is there.
    int Number(std::size_t& i) {
        if (i < FFmt.size() && FFmt[i] == '*') {
            ++i;
            const TFormatArg& a = NextArg();
            if (a.GetKind() == TFormatArg::Kind::Int) return static_cast<int>(a.Int());
            if (a.GetKind() == TFormatArg::Kind::UInt) return static_cast<int>(a.UInt());
            Invalid();
        }
        if (i >= FFmt.size() || FFmt[i] < '0' || FFmt[i] > '9') return -1;
        long n = 0;
        while (i < FFmt.size() && FFmt[i] >= '0' && FFmt[i] <= '9') {
            n = n * 10 + (FFmt[i++] - '0');
            // Checked after each digit, so n cannot overflow however long the number is.
            if (n > 100000) Invalid();
        }
        return static_cast<int>(n);
    }

    std::string Spec(std::size_t& i) {
        bool left = false;
        int width = -1, prec = -1;
        std::size_t save = i;
        // "%N:" selects argument N; a bare number is the width.
        if (i < FFmt.size() && FFmt[i] != '*') {
            int n = Number(i);
            if (n >= 0 && i < FFmt.size() && FFmt[i] == ':') {
                // Later specifiers go on from here: after "%1:s" a plain "%s" takes argument 2.
                FNext = static_cast<std::size_t>(n);
                ++i;
            } else {
                i = save;
            }
        }
        if (i < FFmt.size() && FFmt[i] == '-') {
            left = true;
            ++i;
        }
        width = Number(i);
        if (i < FFmt.size() && FFmt[i] == '.') {
            ++i;
            prec = Number(i);
            // A point without a number means precision 0, while -1, no point at all, lets Convert
            // choose the default.
            if (prec < 0) prec = 0;
        }
        if (i >= FFmt.size()) Invalid();
        // Setting this bit lowers an ASCII letter, so "%D" and "%d" are the same.
        char type = static_cast<char>(FFmt[i] | 0x20);
        ++i;
        std::string text = Convert(type, prec);
        std::size_t len = utf8::Length(text);
        // The width is compared with utf8::Length, not the byte count. Longer text is never cut,
        // and a zero or negative width from "*" adds nothing. 42 under "%5d" gets three spaces in
        // front, under "%-5d" three behind.
        if (width > 0 && len < static_cast<std::size_t>(width)) {
            std::string pad(width - len, ' ');
            text = left ? text + pad : pad + text;
        }
        return text;
    }

    std::string Convert(char type, int prec) {
        const TFormatArg& a = NextArg();
        using K = TFormatArg::Kind;
        switch (type) {
            case 'd':
            case 'u':
            case 'x': {
                if (a.GetKind() != K::Int && a.GetKind() != K::UInt) Invalid();
                bool negative = false;
                uint64_t mag;
                if (a.GetKind() == K::UInt) {
                    mag = a.UInt();
                } else if (type == 'd') {
                    negative = a.Int() < 0;
                    // Negating as unsigned also works for the smallest int64_t, whose positive
                    // value does not fit the signed type.
                    mag = negative ? 0 - static_cast<uint64_t>(a.Int()) : static_cast<uint64_t>(a.Int());
                } else {
                    // %u and %x show a negative value as the unsigned value of its own width.
                    mag = static_cast<uint64_t>(a.Int());
                    // A 32-bit -1 gives FFFFFFFF under "%x" instead of sixteen F's. Full-width
                    // values skip the mask, as shifting by 64 is undefined.
                    if (a.Bits() < 64) mag &= (uint64_t(1) << a.Bits()) - 1;
                }
                std::string digits = type == 'x' ? HexText(mag) : std::to_string(mag);
                // Precision is the least number of digits, without the sign, which is added
                // afterwards: -7 under "%.4d" gives "-0007".
                if (prec > 0 && static_cast<int>(digits.size()) < prec) digits.insert(0, prec - digits.size(), '0');
                return negative ? "-" + digits : digits;
            }
            case 's': {
                if (a.GetKind() != K::String) Invalid();
                return prec >= 0 ? utf8::Substr(a.Str(), 0, prec) : std::string(a.Str());
            }
            case 'p': {
                if (a.GetKind() != K::Pointer) Invalid();
                std::string h = HexText(reinterpret_cast<uintptr_t>(a.Ptr()));
                // Padded to the full pointer size, 16 digits where pointers have 8 bytes.
                return std::string(sizeof(void*) * 2 - h.size(), '0') + h;
            }
            case 'e':
            case 'f':
            case 'g':
            case 'n':
            case 'm': {
                double v;
                if (a.GetKind() == K::Float)
                    v = a.Float();
                else if (a.GetKind() == K::Int)
                    v = static_cast<double>(a.Int());
                else if (a.GetKind() == K::UInt)
                    v = static_cast<double>(a.UInt());
                else
                    Invalid();
                return FloatText(type, v, prec);
            }
            default: Invalid();
        }
    }

    std::string FloatText(char type, double v, int prec) const {
        // NaN and infinity must leave before TDecimal, which expects digits and an exponent in the
        // printed number.
        if (std::isnan(v)) return "NAN";
        if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
        std::string body;
        switch (type) {
            // Without a precision two decimals are used; more than 18 are cut to 18.
            case 'f': body = FixedText(v, prec < 0 ? 2 : std::min(prec, 18), false, FSettings); break;
            case 'n': body = FixedText(v, prec < 0 ? 2 : std::min(prec, 18), true, FSettings); break;
            case 'm':
                body = FixedText(v, prec < 0 ? FSettings.CurrencyDecimals : std::min(prec, 18), true, FSettings);
                if (!FSettings.CurrencyString.empty()) {
                    const std::string& cs = FSettings.CurrencyString;
                    switch (FSettings.CurrencyFormat) {
                        case 0: body = cs + body; break;
                        case 1: body = body + cs; break;
                        case 2: body = cs + " " + body; break;
                        default: body = body + " " + cs; break;
                    }
                }
                break;
            // Here at least one digit is needed, so precision 0 counts as 1 and a missing one as
            // 15.
            case 'e': body = ScientificText(v, prec < 1 ? (prec < 0 ? 15 : 1) : std::min(prec, 18), FSettings); break;
            default: body = GeneralText(v, prec < 1 ? (prec < 0 ? 15 : 1) : std::min(prec, 18), FSettings); break;
        }
        // A value rounded to zero loses its minus: -0.001 under "%.2f" is "0.00". For "m" the
        // minus goes in front of the currency text as well.
        bool zero = body.find_first_of("123456789") == std::string::npos;
        return v < 0 && !zero ? "-" + body : body;
    }

    std::string_view FFmt;
    const TFormatArg* FArgs;
    std::size_t FCount;
    std::size_t FNext = 0;
    const TFormatSettings& FSettings;
};

}  // namespace

std::string FormatArgs(std::string_view fmt, std::initializer_list<TFormatArg> args, const TFormatSettings& settings) {
    return TFormatter(fmt, args, settings).Run();
}

bool TryStrToFloat(std::string_view text, double& value) {
    std::string s = utf8::Trim(text);
    if (s.empty()) return false;
    char sep = FormatSettings().DecimalSeparator;
    // from_chars knows only ".", so the configured separator is replaced by it. A "." in the input
    // is refused then, or both spellings would pass.
    if (sep != '.') {
        for (char& c : s) {
            if (c == '.') return false;
            if (c == sep) c = '.';
        }
    }
    const char* b = s.data();
    // from_chars does not accept a leading plus, so it is stepped over; a "+" alone then fails as
    // an empty number.
    if (*b == '+') ++b;
    double v = 0;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
    // The whole text must be a number, so "12abc" fails, and so do "inf" and "nan", which
    // from_chars would accept. value is written only on success.
    if (ec != std::errc() || p != s.data() + s.size() || std::isnan(v) || std::isinf(v)) return false;
    value = v;
    return true;
}

}  // namespace cvp
