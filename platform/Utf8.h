#pragma once
// Code-point helpers over UTF-8 `std::string`: lengths and positions counted in characters,
// UTF-16 and UTF-32 conversion, and upper/lower case of Latin and Cyrillic letters for
// case-insensitive comparison (section and key names, user texts).
// Malformed bytes decode as U+FFFD, one per byte, so no input makes a helper fail.
#include <cstddef>
#include <string>
#include <string_view>

namespace cvp::utf8 {

std::u32string ToU32(std::string_view s);
std::string FromU32(std::u32string_view s);
std::u16string ToU16(std::string_view s);
std::string FromU16(std::u16string_view s);
std::string FromCodePoint(char32_t c);

// Number of code points.
std::size_t Length(std::string_view s);
// `count` code points from code point `start` (clamped at the end).
std::string Substr(std::string_view s, std::size_t start, std::size_t count = std::string::npos);
// The byte length of the longest start of `s` within `limit` bytes that ends after a whole
// character; bytes that are not UTF-8 are cut where they stand.
std::size_t WholePrefix(std::string_view s, std::size_t limit);

char32_t ToUpper(char32_t c);
char32_t ToLower(char32_t c);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);

// Case-insensitive comparison of two texts: <0, 0, >0 by code point after lower-casing.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// Removes blanks and control characters (<= U+0020) at both ends, as the classic Trim does.
std::string Trim(std::string_view s);
// The same in place, without a copy of the text.
void TrimInPlace(std::string& s);

}  // namespace cvp::utf8
