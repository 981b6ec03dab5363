#pragma once
// `FormatFloat`: a number as text through a picture format, the one number language of grid
// columns, table cells, value formats and labels.
//
//   "0"  a digit, always shown        "#"  a digit, shown when significant
//   "."  the decimal separator        ","  thousands separators in the integer part
//   "E+" "E-" "e+" "e-"  an exponent (the zeros after it give its least width, "+" always shows
//   the sign)                          'x' or "x"  literal text, any other character as it is
//   ";"  sections: positive;negative;zero
//
// The value is taken on its 15 significant decimal digits (the decimal a user typed, so 2.675
// is 2.675, not the binary 2.67499…) and rounded half away from zero. Without a negative section
// a negative number gets a leading "-" (unless it rounds to zero). An empty format gives the
// general form. Infinite and NaN values give "INF", "-INF" and "NAN". The separators come from
// the settings (a thousands separator of 0 groups nothing).
#include "platform/Format.h"

#include <string>
#include <string_view>

namespace cvp {

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings = FormatSettings());

// The general text of a number: up to 15 significant digits without trailing zeros, the
// exponent form ("1E20", "1.5E-7") for very large or small magnitudes.
std::string FloatToGeneral(double value, const TFormatSettings& settings = FormatSettings());

}  // namespace cvp
