// The DOS packed date-time: high 16 bits the date (day bits 0-4, month 5-8,
// year - 1980 in 9-15), low 16 bits the time (seconds / 2 in bits 0-4,
// minutes 5-10, hours 11-15).
#ifndef PLATFORM_DOS_TIME_H_
#define PLATFORM_DOS_TIME_H_

#include <cstdint>
#include <ctime>

struct DateTime {
  uint16_t Year, Month, Day, Hour, Min, Sec;
};

DateTime UnpackTime(int32_t packed);
int32_t PackTime(const DateTime& dt);

// A host time in local time, packed; before 1980 gives 1980-01-01 00:00:00,
// after 2107 gives 2107-12-31 23:59:58.
int32_t PackHostTime(std::time_t t);

#endif  // PLATFORM_DOS_TIME_H_
