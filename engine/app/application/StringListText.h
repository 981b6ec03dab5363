#pragma once
// The delimited form of a string list as the settings store keeps it: the items joined by one
// delimiter; an item holding the delimiter or a double quote is enclosed in double quotes with
// inner quotes doubled; a list of one empty item is two double quotes. Blanks do not split items.
#include <string>
#include <string_view>
#include <vector>

namespace cvp {

std::string JoinDelimited(const std::vector<std::string>& items, char delimiter);
std::vector<std::string> SplitDelimited(std::string_view text, char delimiter);

}  // namespace cvp
