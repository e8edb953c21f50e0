#include "platform/dos_time.h"

#include <optional>

namespace {

constexpr DateTime kEarliest = {1980, 1, 1, 0, 0, 0};
constexpr DateTime kLatest = {2107, 12, 31, 23, 59, 58};

// Times this far from 1970 (some 34,000 years) are converted one by one.
constexpr int64_t kFarSeconds = int64_t{1} << 40;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back (the algorithms of H. Hinnant's chrono-compatible date library).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  unsigned shifted = (5 * dayOfYear + 2) / 153;  // March = 0
  day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  month = shifted < 10 ? shifted + 3 : shifted - 9;
  year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2);
}

// How far the local time is ahead of UTC at t, as the calendar counts it.
std::optional<int64_t> OffsetAt(std::time_t t) {
  std::tm local;
  if (!localtime_r(&t, &local)) return std::nullopt;
  int64_t days = DaysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday);
  return days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec - t;
}

int32_t PackLocalTime(std::time_t t) {
  std::tm local;
  if (!localtime_r(&t, &local)) return PackTime(t < 0 ? kEarliest : kLatest);
  long long year = local.tm_year + 1900LL;
  if (year < 1980) return PackTime(kEarliest);
  if (year > 2107) return PackTime(kLatest);
  return PackTime({static_cast<uint16_t>(year), static_cast<uint16_t>(local.tm_mon + 1),
                   static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_hour),
                   static_cast<uint16_t>(local.tm_min), static_cast<uint16_t>(local.tm_sec)});
}

}  // namespace

DateTime UnpackTime(int32_t packed) {
  // The year field reaches bit 31, so the value is taken apart unsigned.
  uint32_t bits = static_cast<uint32_t>(packed);
  DateTime dt;
  dt.Year = static_cast<uint16_t>((bits >> 25) + 1980);
  dt.Month = (bits >> 21) & 0x0F;
  dt.Day = (bits >> 16) & 0x1F;
  dt.Hour = (bits >> 11) & 0x1F;
  dt.Min = (bits >> 5) & 0x3F;
  dt.Sec = (bits & 0x1F) * 2;
  return dt;
}

int32_t PackTime(const DateTime& dt) {
  uint32_t date = (uint32_t(dt.Year - 1980) & 0x7F) << 9 | (dt.Month & 0x0F) << 5 | (dt.Day & 0x1F);
  uint32_t time = (dt.Hour & 0x1F) << 11 | (dt.Min & 0x3F) << 5 | ((dt.Sec / 2) & 0x1F);
  return static_cast<int32_t>(date << 16 | time);
}

int32_t PackHostTime(std::time_t t) {
  // localtime_r holds a lock that all threads share (a directory search
  // stats its entries on several), and costs more than arithmetic. So the
  // local time's offset from UTC, found once for an hour of UTC over which
  // it stays the same, converts every time of that hour.
  // The zone as tzset() leaves it, so that a change of zone is seen too.
  struct Hour {
    std::time_t Start = 0, End = 0;  // empty
    int64_t Offset = 0;
    const char* Zone[2] = {};
    long Standard = 0;
  };
  thread_local Hour hour;
  if (t < hour.Start || t >= hour.End || hour.Zone[0] != tzname[0] || hour.Zone[1] != tzname[1] ||
      hour.Standard != timezone) {
    hour = {};
    if (t <= -kFarSeconds || t >= kFarSeconds) return PackLocalTime(t);
    std::time_t start = t - ((t % 3600) + 3600) % 3600;
    std::optional<int64_t> first = OffsetAt(start), last = OffsetAt(start + 3599);
    // A change of offset within the hour (daylight saving time, a leap
    // second) shows at its ends: such an hour takes the slow way.
    if (!first || first != last) return PackLocalTime(t);
    hour = {start, start + 3600, *first, {tzname[0], tzname[1]}, timezone};
  }
  int64_t local = t + hour.Offset;
  int64_t days = local / 86400 - (local % 86400 < 0);
  int64_t seconds = local - days * 86400;
  int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  if (year < 1980) return PackTime(kEarliest);
  if (year > 2107) return PackTime(kLatest);
  return PackTime({static_cast<uint16_t>(year), static_cast<uint16_t>(month),
                   static_cast<uint16_t>(day), static_cast<uint16_t>(seconds / 3600),
                   static_cast<uint16_t>(seconds / 60 % 60), static_cast<uint16_t>(seconds % 60)});
}
