#pragma once
// `TVariant`, the engine's loosely typed value: null, integer, real, date or text. Keys of the
// variant collections and the keys and values of element attributes are variants. Conversions
// and comparisons raise `EVariantError` when the kinds do not allow them.
#include "platform/Exception.h"
#include "platform/VariantError.h"

#include <cstdint>
#include <string>
#include <variant>

namespace cvp {

// A date and time: days since 30 December 1899.
struct TVarDate {
    double Value = 0;
    bool operator==(const TVarDate&) const = default;
};

enum TVarKind : std::uint8_t { vkNull, vkInteger, vkFloat, vkDate, vkString };

class TVariant {
public:
    TVariant() = default;  // null
    TVariant(int v) : FValue(std::int64_t(v)) {}
    TVariant(std::int64_t v) : FValue(v) {}
    TVariant(double v) : FValue(v) {}
    TVariant(TVarDate v) : FValue(v) {}
    TVariant(std::string v) : FValue(std::move(v)) {}
    TVariant(const char* v) : FValue(std::string(v)) {}

    TVarKind Kind() const { return static_cast<TVarKind>(FValue.index()); }
    bool IsNull() const { return Kind() == vkNull; }
    std::int64_t AsInt64() const { return std::get<std::int64_t>(FValue); }
    double AsDouble() const { return std::get<double>(FValue); }
    TVarDate AsDate() const { return std::get<TVarDate>(FValue); }
    const std::string& AsString() const { return std::get<std::string>(FValue); }

    // Same kind and same value (no conversion).
    bool operator==(const TVariant&) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, TVarDate, std::string> FValue;
};

// Text form: the empty text for null; integers in decimal; reals with up to 15 significant
// digits and "." as separator; dates as "yyyy-mm-dd hh:nn:ss" (with ".zzz" when the
// milliseconds are not 0).
std::string VarToStr(const TVariant& v);
// A 32-bit integer: reals and dates rounded half to even, texts parsed as a number; null,
// text that is no number and values outside the range raise `EVariantError`.
std::int32_t VarToInt32(const TVariant& v);
// A double: texts parsed as a number (with "." or ","); null and other texts raise.
double VarToDouble(const TVariant& v);
// <0, 0, >0. Numbers and dates compare by value, texts byte by byte (case-sensitive),
// null equals null; any other pair raises `EVariantError`.
int VarCompare(const TVariant& a, const TVariant& b);

}  // namespace cvp
