/*
 * Converts between a vector and its three-field text, with zero written without a sign and
 * non-finite input refused.
 */
#include "workspace/uCvUtils.h"

#include <cmath>
#include <cstdio>

namespace cvp {
namespace {

double FieldToFloat(std::string field, const TFormatSettings& settings) {
    const char sep = settings.DecimalSeparator;
    // With a comma as separator, a remaining point is refused here, because the loop below would
    // make both look alike.
    if (sep != '.' && field.find('.') != std::string::npos)
        throw EConvertError("'" + field + "' is not a valid number");
    for (char& c : field)
        if (c == sep) c = '.';
    double value = 0;
    if (!TryStrToFloat(field, value) || !std::isfinite(value))
        throw EConvertError("'" + field + "' is not a valid number");
    return value;
}

void ReplaceFirst(std::string& text, char what, char by) {
    const std::size_t at = text.find(what);
    if (at != std::string::npos) text[at] = by;
}

}  // namespace

TVector3D StrToVector3D(std::string_view text, const TFormatSettings& settings) {
    std::string s(text);
    // With "." as separator, "1,5;2.25;3" becomes "1.5;2.25;3" before it is split.
    ReplaceFirst(s, '.', settings.DecimalSeparator);
    ReplaceFirst(s, ',', settings.DecimalSeparator);
    TVector3D v;
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t semi = s.find(';', start);
        // The first two fields need a semicolon after them and the third must have none: "1;2"
        // fails at the second field, "1;2;3;4" at the third.
        if ((i < 2) != (semi != std::string::npos)) throw EConvertError("'" + std::string(text) + "' is not a vector");
        v[i] = FieldToFloat(s.substr(start, i < 2 ? semi - start : std::string::npos), settings);
        start = semi + 1;
    }
    return v;
}

std::string Vector3DToStr(const TVector3D& v, const TFormatSettings& settings) {
    std::string text;
    for (int i = 0; i < 3; ++i) {
        // The longest finite value takes 309 digits, a sign, a point and 10 decimals, which fits.
        char buffer[400];
        // Negative zero equals 0, so it is replaced and prints no minus sign.
        std::snprintf(buffer, sizeof buffer, "%.10f", v[i] == 0 ? 0.0 : v[i]);
        std::string field(buffer);
        for (char& c : field)
            if (c == '.') c = settings.DecimalSeparator;
        if (i) text += ';';
        text += field;
    }
    return text;
}

}  // namespace cvp
