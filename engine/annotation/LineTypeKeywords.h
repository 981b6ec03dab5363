// The eight line-type keywords a line style of the settings may be named by, with their
// 16-bit dash patterns.
#pragma once

#include <cstdint>
#include <string_view>

namespace cvp {

// Upper-cases the keyword (Latin and Cyrillic rules) and looks it up; on a hit stores the
// pattern and answers true, otherwise answers false and leaves pattern as it was. Blanks
// around the keyword are not trimmed.
bool ParseLineTypeKeyword(std::string_view keyword, std::uint16_t& pattern);

}  // namespace cvp
