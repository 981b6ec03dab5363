#pragma once
// Windows-1251 ("ANSI" Cyrillic) text to and from UTF-8, on iconv.
// A character that Windows-1251 cannot hold becomes "?"; malformed UTF-8 bytes too.
#include <string>
#include <string_view>

namespace cvp {

std::string Cp1251ToUtf8(std::string_view text);
std::string Utf8ToCp1251(std::string_view text);
// The characters of a UTF-8 text that Windows-1251 cannot hold (each once, in the order met),
// joined by ", "; empty when the whole text can be stored.
std::string Cp1251Unstorable(std::string_view text);

}  // namespace cvp
