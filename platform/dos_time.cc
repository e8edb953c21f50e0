#include "platform/dos_time.h"

namespace {

constexpr DateTime kEarliest = {1980, 1, 1, 0, 0, 0};
constexpr DateTime kLatest = {2107, 12, 31, 23, 59, 58};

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
  std::tm local;
  if (!localtime_r(&t, &local)) return PackTime(t < 0 ? kEarliest : kLatest);
  long long year = local.tm_year + 1900LL;
  if (year < 1980) return PackTime(kEarliest);
  if (year > 2107) return PackTime(kLatest);
  return PackTime({static_cast<uint16_t>(year), static_cast<uint16_t>(local.tm_mon + 1),
                   static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_hour),
                   static_cast<uint16_t>(local.tm_min), static_cast<uint16_t>(local.tm_sec)});
}
