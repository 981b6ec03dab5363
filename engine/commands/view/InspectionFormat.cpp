/*
 * Turns a double into display text: InspectionNumber rounds, then hands over to
 * InspectionNumberExact, which formats and puts in the separator both share.
 */
#include "engine/commands/view/InspectionFormat.h"

#include <cmath>
#include <cstdio>
#include <locale>

namespace cvp {

namespace {
char& Separator() {
    static char sep = [] {
        try {
            return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
        } catch (const std::exception&) {
            // An environment naming an unknown locale makes std::locale throw; numbers then use a
            // point.
            return '.';
        }
    }();
    return sep;
}
}  // namespace

char InspectionDecimalSeparator() { return Separator(); }
void SetInspectionDecimalSeparator(char separator) { Separator() = separator; }

std::string InspectionNumberExact(double value) {
    if (value == 0) value = 0;  // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s(buf);
    for (char& c : s)
        if (c == '.') c = Separator();
    return s;
}

std::string InspectionNumber(double value) {
    if (!std::isfinite(value)) return InspectionNumberExact(value);
    // -0.00001 rounds to -0, which the exact form writes as 0.
    return InspectionNumberExact(std::nearbyint(value * 1e4) / 1e4);
}

}  // namespace cvp
