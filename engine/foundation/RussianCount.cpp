/*
 * Picks the noun form from a number's last two digits and joins number and noun with a space.
 */
#include "engine/foundation/RussianCount.h"

namespace cvp {

int RussianFormOf(std::int64_t n) {
    // The magnitude's last two digits, without negating the lowest value.
    const std::uint64_t m = n < 0 ? ~static_cast<std::uint64_t>(n) + 1 : static_cast<std::uint64_t>(n);
    const std::uint64_t tens = m % 100, units = m % 10;
    // Must precede the unit checks: 11 and 12 end in 1 and 2, yet take the many form.
    if (tens >= 11 && tens <= 14) return 2;
    if (units == 1) return 0;
    if (units >= 2 && units <= 4) return 1;
    return 2;
}

std::string RussianCount(std::int64_t n, const TRussianNoun& noun) {
    const int form = RussianFormOf(n);
    return std::to_string(n) + " " + (form == 0 ? noun.One : form == 1 ? noun.Few : noun.Many);
}

}  // namespace cvp
