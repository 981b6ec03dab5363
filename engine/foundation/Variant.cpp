/*
 * Turns variants into text, 32-bit integers and doubles, and orders them against each other. Each
 * entry point branches on the kind, and text is read by two strict parsers that accept a value
 * only if the whole trimmed text is a number. Failed conversions end in ConversionError, and pairs
 * that cannot be compared raise the same exception type. Dates take part in arithmetic conversions
 * and comparisons as their plain day number.
 */
#include "engine/foundation/Variant.h"

#include "platform/DateTime.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace cvp {

namespace {

const char* KindName(TVarKind k) {
    switch (k) {
        case vkNull: return "Null";
        case vkInteger: return "Integer";
        case vkFloat: return "Double";
        case vkDate: return "Date";
        case vkString: return "String";
    }
    return "Unknown";
}

// Being marked as never returning lets callers end on it without a return value. The text names
// the kind held, not its value.
[[noreturn]] void ConversionError(const TVariant& v, const char* target) {
    throw EVariantError(std::string("Could not convert variant of type (") + KindName(v.Kind()) + ") into type (" +
                        target + ")");
}

// Strips control characters as well as spaces. The cast to unsigned keeps bytes above 127 from
// looking negative and being stripped too.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// std::from_chars does not accept a leading plus, so it is removed first. Comparing p with the end
// refuses trailing characters: "12.5" fails here and is left to ParseFloat.
bool ParseInt(std::string_view s, std::int64_t& out) {
    s = TrimBlanks(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

bool ParseFloat(std::string_view s, double& out) {
    std::string t(TrimBlanks(s));
    // A comma is a decimal separator, never a thousands mark: "1,234" reads as 1.234, while
    // "1,234.5" fails at the second point.
    for (char& c : t)
        if (c == ',') c = '.';
    std::string_view v = t;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // std::from_chars accepts spellings such as "inf" and "nan", so finiteness is checked
    // separately.
    return !v.empty() && ec == std::errc() && p == v.data() + v.size() && std::isfinite(out);
}

std::int32_t RoundToInt32(double d, const TVariant& v) {
    const double r = std::nearbyint(d);
    // Written so that a value that is not a number fails too. The check must precede the cast,
    // which is undefined for values out of range.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        ConversionError(v, "Integer");
    return static_cast<std::int32_t>(r);
}

bool IsNumeric(TVarKind k) { return k == vkInteger || k == vkFloat || k == vkDate; }

double NumericValue(const TVariant& v) {
    switch (v.Kind()) {
        case vkInteger: return static_cast<double>(v.AsInt64());
        case vkFloat: return v.AsDouble();
        case vkDate: return v.AsDate().Value;
        default: ConversionError(v, "Double");
    }
}

}  // namespace

std::string VarToStr(const TVariant& v) {
    char buf[64];
    switch (v.Kind()) {
        case vkNull: return {};
        case vkInteger: return std::to_string(v.AsInt64());
        // Fifteen digits hide binary rounding, so 0.1 + 0.2 prints as 0.3, but reading the text
        // back need not give the identical double.
        case vkFloat: std::snprintf(buf, sizeof buf, "%.15g", v.AsDouble()); return buf;
        case vkDate: {
            const TDateTimeParts p = DecodeDateTime(v.AsDate().Value);
            if (p.MilliSecond)
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.Year, p.Month, p.Day, p.Hour,
                              p.Minute, p.Second, p.MilliSecond);
            else
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                              p.Minute, p.Second);
            return buf;
        }
        case vkString: return v.AsString();
    }
    return {};
}

std::int32_t VarToInt32(const TVariant& v) {
    switch (v.Kind()) {
        case vkInteger: {
            const std::int64_t i = v.AsInt64();
            if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
                ConversionError(v, "Integer");
            return static_cast<std::int32_t>(i);
        }
        case vkFloat: return RoundToInt32(v.AsDouble(), v);
        case vkDate: return RoundToInt32(v.AsDate().Value, v);
        case vkString: {
            std::int64_t i = 0;
            double d = 0;
            // Whole numbers go back through the integer branch for the range check, so the error
            // for "3000000000" names Integer as the source type. Text such as "2.5" takes the next
            // line and gives 2.
            if (ParseInt(v.AsString(), i)) return VarToInt32(TVariant(i));
            if (ParseFloat(v.AsString(), d)) return RoundToInt32(d, v);
            break;
        }
        case vkNull: break;
    }
    ConversionError(v, "Integer");
}

double VarToDouble(const TVariant& v) {
    if (v.Kind() == vkString) {
        double d = 0;
        if (!ParseFloat(v.AsString(), d)) ConversionError(v, "Double");
        return d;
    }
    return NumericValue(v);
}

int VarCompare(const TVariant& a, const TVariant& b) {
    const TVarKind ka = a.Kind(), kb = b.Kind();
    // Compared as integers because doubles cannot tell 9007199254740992 from 9007199254740993.
    if (ka == vkInteger && kb == vkInteger) return a.AsInt64() < b.AsInt64() ? -1 : (a.AsInt64() > b.AsInt64() ? 1 : 0);
    // Mixed kinds meet as doubles, so integer 1 and real 1.0 compare as 0 here although operator==
    // finds them different.
    if (IsNumeric(ka) && IsNumeric(kb)) {
        const double x = NumericValue(a), y = NumericValue(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ka == vkString && kb == vkString) {
        const int c = a.AsString().compare(b.AsString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (ka == vkNull && kb == vkNull) return 0;
    throw EVariantError(std::string("Invalid variant operation: cannot compare ") + KindName(ka) + " with " +
                        KindName(kb));
}

}  // namespace cvp
