#include "platform/dos_time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/test_temp_tree.h"

namespace {

void ExpectDateTime(const DateTime& dt, int year, int month, int day, int hour, int min, int sec) {
  EXPECT_EQ(dt.Year, year);
  EXPECT_EQ(dt.Month, month);
  EXPECT_EQ(dt.Day, day);
  EXPECT_EQ(dt.Hour, hour);
  EXPECT_EQ(dt.Min, min);
  EXPECT_EQ(dt.Sec, sec);
}

TEST(DosTimeTest, PackedFieldsSitWhereDosPutsThem) {
  // 1996-02-02 09:05:58: date (16 << 9) | (2 << 5) | 2, time (9 << 11) | (5 << 5) | 29.
  int32_t packed = PackTime({1996, 2, 2, 9, 5, 58});
  EXPECT_EQ(packed, (16 << 9 | 2 << 5 | 2) << 16 | (9 << 11 | 5 << 5 | 29));
  ExpectDateTime(UnpackTime(packed), 1996, 2, 2, 9, 5, 58);
  // Odd seconds lose their last bit.
  ExpectDateTime(UnpackTime(PackTime({2001, 12, 31, 23, 59, 59})), 2001, 12, 31, 23, 59, 58);
}

TEST(DosTimeTest, YearsFrom2044SetTheSignBitAndStillUnpack) {
  int32_t packed = PackTime({2107, 12, 31, 23, 59, 58});
  EXPECT_LT(packed, 0);
  ExpectDateTime(UnpackTime(packed), 2107, 12, 31, 23, 59, 58);
  ExpectDateTime(UnpackTime(PackTime({2044, 1, 1, 0, 0, 0})), 2044, 1, 1, 0, 0, 0);
  ExpectDateTime(UnpackTime(0x00210000), 1980, 1, 1, 0, 0, 0);
}

TEST(DosTimeTest, HostTimesPackInLocalTimeWithinTheDosRange) {
  ExpectDateTime(UnpackTime(PackHostTime(LocalTime(1996, 2, 2, 9, 5, 58))), 1996, 2, 2, 9, 5, 58);
  ExpectDateTime(UnpackTime(PackHostTime(LocalTime(1980, 1, 1, 0, 0, 0))), 1980, 1, 1, 0, 0, 0);
  ExpectDateTime(UnpackTime(PackHostTime(LocalTime(2107, 12, 31, 23, 59, 59))), 2107, 12, 31, 23,
                 59, 58);
  for (std::time_t before : {std::time_t{0}, LocalTime(1979, 12, 31, 23, 59, 59), std::time_t{-1} << 40}) {
    ExpectDateTime(UnpackTime(PackHostTime(before)), 1980, 1, 1, 0, 0, 0);
  }
  for (std::time_t after : {LocalTime(2108, 1, 1, 0, 0, 0), std::time_t{1} << 60}) {
    ExpectDateTime(UnpackTime(PackHostTime(after)), 2107, 12, 31, 23, 59, 58);
  }
}

}  // namespace
