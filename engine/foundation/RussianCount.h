#pragma once
// A count with its noun in the Russian form that the number takes: "1 байт", "4 байта", "5 байт".
#include <cstdint>
#include <string>

namespace cvp {

// The three forms of a noun after a number: one ("1 байт", "21 байт"), few ("2 байта", "34 байта")
// and many ("5 байт", "11 байт", "0 байт").
struct TRussianNoun {
    const char* One;
    const char* Few;
    const char* Many;
};

inline constexpr TRussianNoun BytesNoun{"байт", "байта", "байт"};

// Which of the three forms follows n: 0 one, 1 few, 2 many (by the last two digits of |n|).
int RussianFormOf(std::int64_t n);
// n and the noun in its form, "4 байта".
std::string RussianCount(std::int64_t n, const TRussianNoun& noun);

}  // namespace cvp
