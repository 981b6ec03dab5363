// The numerical format "Длина" the value format tests share: one integer digit, two decimals with
// trailing zeros, " мм".
#pragma once

#include "engine/annotation/ValueFormat.h"

namespace cvp {

inline TValueFormatSettings LengthFormatSettings() {
    TValueFormatSettings s;
    s.FormatType = ftNumerical;
    s.IntegerDigits = 1;
    s.DecimalDigits = 2;
    s.TrailingZeros = true;
    s.Suffix = " мм";
    return s;
}

}  // namespace cvp
