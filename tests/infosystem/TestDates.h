#pragma once
// A date and time as the client keeps it (days since 1899-12-30).
#include "platform/DateTime.h"

namespace cvp::test {

inline double Date(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return EncodeDateTime(TDateTimeParts{y, m, d, h, mi, s, 0});
}

}  // namespace cvp::test
