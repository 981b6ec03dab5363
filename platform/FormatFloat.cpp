#include "platform/FormatFloat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cvp {

namespace {

// |value| as 15 significant decimal digits and the exponent of the first one.
struct TDecimal {
    std::string Digits;  // no leading zero unless the value is 0
    int Exponent = 0;    // value = 0.d1d2... * 10^(Exponent + 1)
};

TDecimal ToDecimal(double value) {
    TDecimal d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // "d.dddddddddddddde[+-]xx"
    d.Digits.push_back(buf[0]);
    for (int i = 2; i < 16; ++i) d.Digits.push_back(buf[i]);
    d.Exponent = std::atoi(buf + 17);
    if (d.Digits.find_first_not_of('0') == std::string::npos) {
        d.Digits = "0";
        d.Exponent = 0;
    }
    return d;
}

// Keeps `kept` digits of d, rounding half away from zero; false when nothing is left.
bool RoundDigits(TDecimal& d, int kept) {
    if (kept < 0) {
        d.Digits = "0";
        d.Exponent = 0;
        return false;
    }
    if (kept >= static_cast<int>(d.Digits.size())) return true;
    const bool up = d.Digits[static_cast<std::size_t>(kept)] >= '5';
    d.Digits.resize(static_cast<std::size_t>(kept));
    if (up) {
        int i = kept - 1;
        for (; i >= 0; --i) {
            char& c = d.Digits[static_cast<std::size_t>(i)];
            if (c == '9') {
                c = '0';
            } else {
                ++c;
                break;
            }
        }
        if (i < 0) {
            std::string carried = "1";
            carried += d.Digits;
            d.Digits = std::move(carried);
            ++d.Exponent;
        }
    }
    if (d.Digits.empty() || d.Digits.find_first_not_of('0') == std::string::npos) {
        d.Digits = "0";
        d.Exponent = 0;
        return false;
    }
    return true;
}

// s behind zeros up to n characters.
std::string ZeroPadded(const std::string& s, std::size_t n) {
    if (s.size() >= n) return s;
    std::string r(n - s.size(), '0');
    r += s;
    return r;
}

enum class TTok { Literal, IntDigit, DecDigit, Point, Exponent };

struct TToken {
    TTok Kind;
    std::string Text;  // literal text; for Exponent "E+" and the like
    char Ch = 0;       // '0' or '#'
    int ExpDigits = 0;
};

struct TSection {
    std::vector<TToken> Tokens;
    int IntPlaceholders = 0, MinInt = 0, MaxDec = 0, MinDec = 0;
    bool Thousands = false, Scientific = false, HasPlaceholders = false;
};

std::vector<std::string> SplitSections(std::string_view fmt) {
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : fmt) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back().push_back(c);
    }
    return out;
}

TSection ParseSection(std::string_view s) {
    TSection sec;
    bool afterPoint = false, exponent = false;
    int firstZero = -1;
    auto literal = [&](std::string_view t) {
        if (!sec.Tokens.empty() && sec.Tokens.back().Kind == TTok::Literal)
            sec.Tokens.back().Text.append(t);
        else
            sec.Tokens.push_back({TTok::Literal, std::string(t)});
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = s.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? s.size() : end;
            literal(s.substr(i + 1, stop - i - 1));
            i = stop;
        } else if ((c == '0' || c == '#') && !exponent) {
            sec.HasPlaceholders = true;
            if (afterPoint) {
                sec.Tokens.push_back({TTok::DecDigit, {}, c});
                ++sec.MaxDec;
                if (c == '0') sec.MinDec = sec.MaxDec;
            } else {
                if (c == '0' && firstZero < 0) firstZero = sec.IntPlaceholders;
                sec.Tokens.push_back({TTok::IntDigit, {}, c});
                ++sec.IntPlaceholders;
            }
        } else if (c == '.' && !afterPoint && !exponent) {
            afterPoint = true;
            sec.Tokens.push_back({TTok::Point, {}, 0, 0});
        } else if (c == ',' && !afterPoint && !exponent) {
            sec.Thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
                   sec.HasPlaceholders && !exponent) {
            exponent = true;
            sec.Scientific = true;
            TToken t{TTok::Exponent, std::string{c, s[i + 1]}};
            i += 2;
            while (i < s.size() && s[i] == '0' && t.ExpDigits < 4) ++t.ExpDigits, ++i;
            --i;
            sec.Tokens.push_back(std::move(t));
        } else {
            literal(std::string_view(&c, 1));
        }
    }
    sec.MinInt = firstZero < 0 ? 0 : sec.IntPlaceholders - firstZero;
    return sec;
}

std::string Render(const TSection& sec, double value, bool withMinus, const TFormatSettings& fs) {
    TDecimal d = ToDecimal(value);
    std::string intDigits, decDigits;
    int exponent = 0;
    bool nonZero = true;
    if (sec.Scientific) {
        const int p = std::max(1, sec.IntPlaceholders);
        nonZero = RoundDigits(d, p + sec.MaxDec);
        std::string all = d.Digits;
        if (all.size() < static_cast<std::size_t>(p + sec.MaxDec))
            all.append(static_cast<std::size_t>(p + sec.MaxDec) - all.size(), '0');
        intDigits = all.substr(0, static_cast<std::size_t>(p));
        decDigits = all.substr(static_cast<std::size_t>(p));
        exponent = nonZero ? d.Exponent - (p - 1) : 0;
    } else {
        nonZero = RoundDigits(d, d.Exponent + 1 + sec.MaxDec);
        const int intLen = d.Exponent + 1;
        if (!nonZero) {
            intDigits = "";
        } else if (intLen <= 0) {
            decDigits = ZeroPadded(d.Digits, d.Digits.size() + static_cast<std::size_t>(-intLen));
        } else {
            std::string all = d.Digits;
            if (all.size() < static_cast<std::size_t>(intLen))
                all.append(static_cast<std::size_t>(intLen) - all.size(), '0');
            intDigits = all.substr(0, static_cast<std::size_t>(intLen));
            decDigits = all.substr(static_cast<std::size_t>(intLen));
        }
        if (decDigits.size() > static_cast<std::size_t>(sec.MaxDec))
            decDigits.resize(static_cast<std::size_t>(sec.MaxDec));
    }
    const std::size_t first = intDigits.find_first_not_of('0');
    intDigits = first == std::string::npos ? std::string() : intDigits.substr(first);
    intDigits = ZeroPadded(intDigits, static_cast<std::size_t>(sec.MinInt));
    while (decDigits.size() > static_cast<std::size_t>(sec.MinDec) && decDigits.back() == '0') decDigits.pop_back();
    if (decDigits.size() < static_cast<std::size_t>(sec.MinDec))
        decDigits.append(static_cast<std::size_t>(sec.MinDec) - decDigits.size(), '0');

    std::string out;
    if (withMinus && nonZero) out.push_back('-');
    const int L = static_cast<int>(intDigits.size()), P = sec.IntPlaceholders;
    auto emitIntDigit = [&](int r) {  // r: digits to its right
        out.push_back(intDigits[static_cast<std::size_t>(L - 1 - r)]);
        if (sec.Thousands && fs.ThousandSeparator && r > 0 && r % 3 == 0) out.push_back(fs.ThousandSeparator);
    };
    int intIndex = 0, decIndex = 0;
    for (const TToken& t : sec.Tokens) {
        switch (t.Kind) {
            case TTok::Literal: out += t.Text; break;
            case TTok::IntDigit: {
                if (intIndex == 0)
                    for (int r = L - 1; r >= P; --r) emitIntDigit(r);
                const int r = P - 1 - intIndex;
                if (r < L) emitIntDigit(r);
                ++intIndex;
                break;
            }
            case TTok::Point:
                if (P == 0 && intIndex == 0)
                    for (int r = L - 1; r >= 0; --r) emitIntDigit(r);
                if (!decDigits.empty()) out.push_back(fs.DecimalSeparator);
                break;
            case TTok::DecDigit:
                if (decIndex < static_cast<int>(decDigits.size()))
                    out.push_back(decDigits[static_cast<std::size_t>(decIndex)]);
                ++decIndex;
                break;
            case TTok::Exponent: {
                out.push_back(t.Text[0]);
                if (exponent < 0)
                    out.push_back('-');
                else if (t.Text[1] == '+')
                    out.push_back('+');
                out += ZeroPadded(std::to_string(std::abs(exponent)), static_cast<std::size_t>(t.ExpDigits));
                break;
            }
        }
    }
    return out;
}

}  // namespace

std::string FloatToGeneral(double value, const TFormatSettings& fs) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf, out;
    const std::size_t e = s.find('e');
    std::string mant = s.substr(0, e), exp = e == std::string::npos ? std::string() : s.substr(e + 1);
    for (char& c : mant)
        if (c == '.') c = fs.DecimalSeparator;
    out = mant;
    if (!exp.empty()) {
        out += 'E';
        std::size_t i = 0;
        if (exp[0] == '-') out += '-';
        if (exp[0] == '+' || exp[0] == '-') i = 1;
        while (i + 1 < exp.size() && exp[i] == '0') ++i;
        out += exp.substr(i);
    }
    return out;
}

std::string FormatFloat(std::string_view fmt, double value, const TFormatSettings& fs) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (fmt.empty()) return FloatToGeneral(value, fs);
    const std::vector<std::string> parts = SplitSections(fmt);
    TSection sec = ParseSection(parts[0]);
    bool minus = value < 0;
    if (minus && parts.size() > 1 && !parts[1].empty()) {
        sec = ParseSection(parts[1]);
        minus = false;
    }
    if (parts.size() > 2 && !parts[2].empty()) {
        TDecimal d = ToDecimal(value);
        const bool nonZero = sec.Scientific ? d.Digits != "0" : RoundDigits(d, d.Exponent + 1 + sec.MaxDec);
        if (!nonZero) return Render(ParseSection(parts[2]), 0.0, false, fs);
    }
    return Render(sec, value, minus, fs);
}

}  // namespace cvp
