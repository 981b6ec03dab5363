#pragma once
// `FormatFloat`: a number as text through a picture format, as desktop programs of this kind
// format grid columns and table cells.
//
//   "0"  a digit, always shown        "#"  a digit, shown when significant
//   "."  the decimal separator        ","  thousands separators in the integer part
//   "E+" "E-" "e+" "e-"  an exponent (digits after it give its least width; "+" always shows the sign)
//   'x' or "x"  literal text           ";"  sections: positive;negative;zero
//
// Rounding is half away from zero on the decimal value. Without a negative section a negative
// number gets a leading "-" (unless it rounds to zero). An empty format gives the shortest general
// form with 15 significant digits. The separators come from the settings.
#include "platform/Format.h"

#include <string>
#include <string_view>

namespace cvp {

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings = FormatSettings());

}  // namespace cvp
