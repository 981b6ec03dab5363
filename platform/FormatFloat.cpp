#include "platform/FormatFloat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cvp {
namespace {

std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';' && sections.size() < 2) {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

struct TPicture {
    std::string Prefix, Suffix;
    int IntZeros = 0;   // '0' before the decimal point
    int IntDigits = 0;  // '0' and '#' before the decimal point
    int FracMin = 0, FracMax = 0;
    bool Point = false, Thousands = false, HasDigits = false;
    bool Exp = false, ExpPlus = false;
    char ExpChar = 'E';
    int ExpDigits = 0;
};

TPicture Parse(std::string_view s) {
    TPicture p;
    auto literal = [&p](std::string_view text) { (p.HasDigits ? p.Suffix : p.Prefix).append(text); };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '0' || c == '#') {
            if (p.Exp) {
                ++p.ExpDigits;
            } else if (!p.Point) {
                ++p.IntDigits;
                if (c == '0') ++p.IntZeros;
            } else {
                ++p.FracMax;
                if (c == '0') p.FracMin = p.FracMax;
            }
            p.HasDigits = true;
        } else if (c == '.' && !p.Point && !p.Exp) {
            p.Point = true;
            p.HasDigits = true;
        } else if (c == ',' && !p.Point && !p.Exp) {
            p.Thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') && p.HasDigits &&
                   !p.Exp) {
            p.Exp = true;
            p.ExpChar = c;
            p.ExpPlus = s[i + 1] == '+';
            ++i;
        } else if (c == '\'' || c == '"') {
            size_t end = s.find(c, i + 1);
            if (end == std::string_view::npos) end = s.size();
            literal(s.substr(i + 1, end - i - 1));
            i = end;
        } else {
            literal(s.substr(i, 1));
        }
    }
    return p;
}

// The decimal digits of x >= 0 (17 significant) and the place of the decimal point in them.
struct TDigits {
    std::string D;  // digits without leading zeros, or "0"
    int Point = 1;  // digits before the decimal point (may be <= 0 or > size)
};

TDigits DigitsOf(double x) {
    TDigits r;
    if (x == 0) {
        r.D = "0";
        r.Point = 1;
        return r;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.16e", x);  // d.dddddddddddddddde±xx
    std::string_view text(buf);
    size_t e = text.find('e');
    r.D.push_back(text[0]);
    r.D.append(text.substr(2, e - 2));
    r.Point = std::atoi(buf + e + 1) + 1;
    return r;
}

// Rounds half away from zero, keeping `keep` digits of d (keep may be <= 0).
void RoundDigits(TDigits& d, int keep) {
    if (keep < 0) {
        d.D = "0";
        d.Point = 1;
        return;
    }
    if (keep >= static_cast<int>(d.D.size())) return;
    bool up = d.D[keep] >= '5';
    d.D.resize(keep);
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (d.D[i] == '9') {
                d.D[i] = '0';
            } else {
                ++d.D[i];
                break;
            }
        }
        if (i < 0) {
            d.D.insert(d.D.begin(), '1');
            ++d.Point;
        }
    }
    if (d.D.empty()) {
        d.D = "0";
        d.Point = 1;
    }
}

// The digit at decimal place `pos` (0 = first digit before the point counted from the left end).
char DigitAt(const TDigits& d, int indexFromPoint) {
    // indexFromPoint: 0 is the first digit right of the point, -1 the last digit left of it.
    int i = d.Point + indexFromPoint;
    if (i < 0 || i >= static_cast<int>(d.D.size())) return '0';
    return d.D[i];
}

std::string Group(const std::string& digits, char separator) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.push_back(separator);
        out.push_back(digits[i]);
    }
    return out;
}

std::string Assemble(const TPicture& p, std::string intPart, std::string frac, const TFormatSettings& fs) {
    while (static_cast<int>(frac.size()) > p.FracMin && !frac.empty() && frac.back() == '0') frac.pop_back();
    if (p.Thousands && fs.ThousandSeparator) intPart = Group(intPart, fs.ThousandSeparator);
    std::string out = p.Prefix + intPart;
    if (!frac.empty()) {
        out.push_back(fs.DecimalSeparator);
        out += frac;
    }
    return out;
}

// Formats x >= 0 with one section; `zero` tells whether the shown value is zero.
std::string FormatSection(const TPicture& p, double x, const TFormatSettings& fs, bool& zero) {
    if (!p.HasDigits) {
        zero = x == 0;
        return p.Prefix + p.Suffix;
    }
    TDigits d = DigitsOf(x);
    std::string out;
    if (p.Exp) {
        int intDigits = std::max(1, p.IntDigits);
        int exponent = 0;
        if (d.D != "0") {
            RoundDigits(d, intDigits + p.FracMax);
            exponent = d.Point - intDigits;
            d.Point = intDigits;
        }
        std::string intPart, frac;
        for (int i = -intDigits; i < 0; ++i) intPart.push_back(DigitAt(d, i));
        for (int i = 0; i < p.FracMax; ++i) frac.push_back(DigitAt(d, i));
        zero = d.D == "0";
        out = Assemble(p, intPart, frac, fs);
        out.push_back(p.ExpChar);
        if (exponent < 0)
            out.push_back('-');
        else if (p.ExpPlus)
            out.push_back('+');
        std::string e = std::to_string(std::abs(exponent));
        while (static_cast<int>(e.size()) < p.ExpDigits) e.insert(e.begin(), '0');
        out += e;
    } else {
        RoundDigits(d, d.Point + p.FracMax);
        zero = d.D == "0";
        std::string intPart;
        for (int i = -std::max(d.Point, 0); i < 0; ++i) intPart.push_back(DigitAt(d, i));
        size_t nonZero = intPart.find_first_not_of('0');
        intPart = nonZero == std::string::npos ? std::string() : intPart.substr(nonZero);
        while (static_cast<int>(intPart.size()) < p.IntZeros) intPart.insert(intPart.begin(), '0');
        std::string frac;
        for (int i = 0; i < p.FracMax; ++i) frac.push_back(DigitAt(d, i));
        out = Assemble(p, intPart, frac, fs);
    }
    return out + p.Suffix;
}

std::string General(double value, const TFormatSettings& fs) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string out(buf);
    for (char& c : out)
        if (c == '.') c = fs.DecimalSeparator;
    return out;
}

}  // namespace

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (format.empty()) return General(value, settings);
    std::vector<std::string_view> sections = SplitSections(format);
    TPicture positive = Parse(sections[0]);
    bool zero = false;
    std::string text;
    if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
        text = FormatSection(Parse(sections[1]), -value, settings, zero);
    } else {
        text = FormatSection(positive, std::fabs(value), settings, zero);
        if (value < 0 && !zero) text.insert(0, 1, '-');
    }
    if (zero && sections.size() > 2 && !sections[2].empty()) {
        bool ignored = false;
        text = FormatSection(Parse(sections[2]), 0, settings, ignored);
    }
    return text;
}

}  // namespace cvp
