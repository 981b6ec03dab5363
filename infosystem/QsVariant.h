#pragma once
// `TQsVariant`, the loosely typed value of the information-system client (attribute
// values, search values, host values), and the date-time text form of the REST API.
// Date-times are the platform's TDateTime values (platform/DateTime.h).
#include <cstdint>
#include <string>
#include <variant>

namespace cvp {

// A date and time as days since 1899-12-30, the fraction being the time of day.
struct TQsDateTime {
    double Value = 0;
    bool operator==(const TQsDateTime&) const = default;
};

// Null, Boolean, integer, number, date-time or text.
using TQsVariant = std::variant<std::monostate, bool, int64_t, double, TQsDateTime, std::string>;

inline bool QsIsNull(const TQsVariant& v) { return std::holds_alternative<std::monostate>(v); }

// "YYYY-MM-DDThh:mm:ss" of a date-time (no fraction, no zone).
std::string QsDateTimeToText(double dateTime);

}  // namespace cvp
