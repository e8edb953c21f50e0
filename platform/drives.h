// Drive letters over host directories.
//
// The map comes from the environment variable DOSDRIVES when it is set, e.g.
// "C=/,D=/srv/data:ARCHIVE": comma-separated entries of a letter, "=", a host
// directory and optionally ":" and a volume label (after the last colon).
// Entries that do not read so, or that name no directory (a missing path, a
// file), are skipped; without any valid entry, or when
// the variable is not set, C: is the host root "/". The current drive is the
// mapped drive whose directory holds the working directory (longest match);
// its current directory is the working directory below that root. Every
// other drive's current directory is its root, and so is the lowest mapped
// drive's when no drive holds the working directory. Nothing here changes
// either.
#ifndef PLATFORM_DRIVES_H_
#define PLATFORM_DRIVES_H_

#include <cstdint>

#include "strutil/short_str.h"

// Drive numbers: 1 = A ... 26 = Z; 0 means the current drive.

// "C:\PATH\BELOW" in upper case with 8.3 names (aliases where a host name
// does not fit; in a directory that cannot be read, the name it would have
// alone there, see LoneDosName), no trailing backslash; for a root or an
// unmapped drive the letter, colon and backslash only.
ShortStr<> GetDir(uint8_t drive);

// Free bytes on the drive's file system, at most 2147483647; -1 for an
// unmapped drive.
int32_t DiskFree(uint8_t drive);

// The number of a drive letter in either case (A is 1, Z is 26); any other
// character gives a number outside 1..26, which names no drive.
uint8_t DriveNumber(char letter);

// The current drive's number (1 = A).
uint8_t CurrentDrive();

#endif  // PLATFORM_DRIVES_H_
