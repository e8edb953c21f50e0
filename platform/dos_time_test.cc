#include "platform/dos_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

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
  for (std::time_t before :
       {std::time_t{0}, LocalTime(1979, 12, 31, 23, 59, 59), std::time_t{-1} << 40}) {
    ExpectDateTime(UnpackTime(PackHostTime(before)), 1980, 1, 1, 0, 0, 0);
  }
  for (std::time_t after : {LocalTime(2108, 1, 1, 0, 0, 0), std::time_t{1} << 60}) {
    ExpectDateTime(UnpackTime(PackHostTime(after)), 2107, 12, 31, 23, 59, 58);
  }
}

// Sets the local time zone for one test and puts the old one back.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    had_ = tz != nullptr;
    if (had_) old_ = tz;
  }
  void TearDown() override {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Offsets change at instants that need not start an hour of UTC; times
// converted one after another in the same hour, on both sides of a change,
// still each get their own offset.
TEST_F(ZoneTest, HostTimesFollowChangesOfTheZonesOffset) {
  struct Case {
    const char* Zone;
    std::time_t Utc;
    int Year, Month, Day, Hour, Min, Sec;
  };
  // 2021-03-28 01:00 UTC and 2021-10-31 01:00 UTC: Central European summer
  // time begins and ends. 1616894100 is 2021-03-28 01:15 UTC.
  const char* europe = "CET-1CEST,M3.5.0,M10.5.0/3";
  // India-like +05:30 with a made-up summer time from 02:15 local time, that
  // is 20:45 UTC the day before.
  const char* odd = "XST-5:30XDT,M3.5.0/2:15,M10.5.0/3";
  const Case cases[] = {
      {europe, 1616893200 - 1800, 2021, 3, 28, 1, 30, 0},
      {europe, 1616893200 - 1, 2021, 3, 28, 1, 59, 58},
      {europe, 1616893200, 2021, 3, 28, 3, 0, 0},
      {europe, 1616894100, 2021, 3, 28, 3, 15, 0},
      {europe, 1635642000 - 1800, 2021, 10, 31, 2, 30, 0},
      {europe, 1635642000 - 2, 2021, 10, 31, 2, 59, 58},
      {europe, 1635642000, 2021, 10, 31, 2, 0, 0},
      {europe, 1635642000 + 1800, 2021, 10, 31, 2, 30, 0},
      // 2021-03-27 20:45 UTC is 1616877900.
      {odd, 1616877900 - 2700, 2021, 3, 28, 1, 30, 0},
      {odd, 1616877900 - 2, 2021, 3, 28, 2, 14, 58},
      {odd, 1616877900, 2021, 3, 28, 3, 15, 0},
      {odd, 1616877900 + 600, 2021, 3, 28, 3, 25, 0},
      {"UTC0", 1616877900, 2021, 3, 27, 20, 45, 0},
      // A new zone within an hour just converted in another.
      {europe, 1616894100, 2021, 3, 28, 3, 15, 0},
      {"UTC0", 1616894100 + 60, 2021, 3, 28, 1, 16, 0},
  };
  for (const Case& c : cases) {
    UseZone(c.Zone);
    ExpectDateTime(UnpackTime(PackHostTime(c.Utc)), c.Year, c.Month, c.Day, c.Hour, c.Min, c.Sec);
  }
}

}  // namespace
