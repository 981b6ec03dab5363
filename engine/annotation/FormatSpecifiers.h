// The specifiers of the two format languages of value formats (FormatLanguage.h), each with
// what it means and an example on the sample value that value-format editors show (the number
// 12345.678, the moment 01.01.2013 12:34:56), and the help text built from them.
#pragma once

#include "engine/annotation/FormatLanguage.h"

#include <string>
#include <vector>

namespace cvp {

struct TFormatSpecifier {
    std::string Specifier;  // as typed in a format string
    std::string Meaning;    // Russian, as the help text shows it
    std::string Example;    // a format string that uses it
    std::string Result;     // the example applied to the sample value
};

// The sample values.
inline constexpr double SpecifierSampleNumber = 12345.678;
double SpecifierSampleDateTime();

const std::vector<TFormatSpecifier>& NumberFormatSpecifiers();
const std::vector<TFormatSpecifier>& DateTimeFormatSpecifiers();

// "Спецификаторы:" and one entry per specifier between lines of dashes: the specifier, its
// meaning and its example with the result.
std::string SpecifiersHelpText(const std::vector<TFormatSpecifier>& specifiers);

// An example applied to the sample value of its language with the given settings.
std::string ApplyNumberExample(const std::string& format, const TValueFormatLocale& fs = InvariantValueFormatLocale());
std::string ApplyDateTimeExample(const std::string& format,
                                 const TValueFormatLocale& fs = InvariantValueFormatLocale());

}  // namespace cvp
