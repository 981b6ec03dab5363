#include "platform/DateTime.h"

#include <gtest/gtest.h>

using namespace cvp;

TEST(DateTime, DaysSince1899WithTheTimeOfDayAsFraction) {
    EXPECT_DOUBLE_EQ(EncodeDateTime({2024, 1, 1}), 45292.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime({2024, 3, 9, 12}), 45360.5);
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
