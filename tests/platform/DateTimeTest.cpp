/*
 * Checks the conversion between calendar parts and a day count held as a double, in both
 * directions, along with the range of values accepted as dates.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace cvp;

TEST(DateTime, DaysSince1899WithTheTimeOfDayAsFraction) {
    EXPECT_DOUBLE_EQ(EncodeDateTime({2024, 1, 1}), 45292.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime({2024, 3, 9, 12}), 45360.5);
    // Before day zero the fraction still counts forward in time: -1.25 is day -1 plus a quarter
    // day, so 06:00 on 29 December, not 18:00 on the 28th.
    EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 29, 6}), -1.25);
    TDateTimeParts p = DecodeDateTime(EncodeDateTime({2024, 2, 29, 23, 59, 59, 999}));
    EXPECT_EQ((std::vector<int>{p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MilliSecond}),
              (std::vector<int>{2024, 2, 29, 23, 59, 59, 999}));
    p = DecodeDateTime(-1.25);
    EXPECT_EQ((std::vector<int>{p.Year, p.Month, p.Day, p.Hour}), (std::vector<int>{1899, 12, 29, 6}));
    // Rounding to the millisecond may carry into the next day.
    p = DecodeDateTime(45292.0 - 1e-10);
    EXPECT_EQ((std::vector<int>{p.Year, p.Month, p.Day, p.Hour}), (std::vector<int>{2024, 1, 1, 0}));
}

TEST(DateTime, ValuesThatAreNoDateDecodeToZero) {
    // The last two values lie one day outside the range, past 31 December 9999 and before 1
    // January 0001; what is refused decodes as 0 would, to midnight on 30 December 1899.
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 1e300, -1e300, 9.3e18, 2958466.0, -693594.0}) {
        SCOPED_TRACE(v);
        EXPECT_FALSE(IsValidDateTime(v));
        TDateTimeParts p = DecodeDateTime(v);
        EXPECT_EQ((std::vector<int>{p.Year, p.Month, p.Day, p.Hour}), (std::vector<int>{1899, 12, 30, 0}));
    }
    EXPECT_TRUE(IsValidDateTime(0));
    EXPECT_TRUE(IsValidDateTime(EncodeDateTime({9999, 12, 31, 23, 59, 59, 999})));
    EXPECT_TRUE(IsValidDateTime(EncodeDateTime({1, 1, 1})));
}
