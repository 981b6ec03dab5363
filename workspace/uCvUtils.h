#pragma once
// The text form "X;Y;Z" of a 3D vector, in which workspace objects keep points in their
// attributes: fixed-point with 10 decimals in the given format settings.
#include "engine/foundation/Types3D.h"
#include "platform/Format.h"

#include <string>
#include <string_view>

namespace cvp {

// Replaces the first "." and then the first "," by the settings' decimal separator, splits at ";"
// into three fields and converts each in the settings. Anything else than three numbers (an empty
// text or field, a fourth field, a second separator in a field) raises EConvertError.
TVector3D StrToVector3D(std::string_view text, const TFormatSettings& settings = FormatSettings());
// "1.5000000000;2.2500000000;-3.0000000000" (with the settings' decimal separator).
std::string Vector3DToStr(const TVector3D& v, const TFormatSettings& settings = FormatSettings());

}  // namespace cvp
