// The drive map's side for the rest of the platform (see drives.h): host
// directories behind the drives, and the drive-map text.
#ifndef PLATFORM_INTERNAL_DRIVES_H_
#define PLATFORM_INTERNAL_DRIVES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The host directory a drive maps to; empty when it is not mapped.
std::string DriveRoot(uint8_t drive);

// The drive's volume label (upper case, at most 11 characters); empty when
// it has none.
std::string DriveLabel(uint8_t drive);

// The host directory of the drive's current directory; empty when the drive
// is not mapped.
std::string CurrentHostDir(uint8_t drive);

// Whether the current drive's current directory is the process's working
// directory, so that a host path relative to the latter names the same file.
bool CurrentDirIsWorkingDir();

// One entry of a drive-map text as written: its first character, the host
// directory, and the label after the last colon (empty without one).
struct DriveMapEntry {
  char Letter;
  std::string HostDir;
  std::string Label;

  bool operator==(const DriveMapEntry&) const = default;
};

// The entries of a drive-map text (DOSDRIVES, see drives.h) in their order:
// each comma-separated piece of at least three characters whose second one
// is "=". Whether the letter names a drive and the directory exists is
// decided when the drive is mapped.
std::vector<DriveMapEntry> ParseDriveMapText(std::string_view text);

#endif  // PLATFORM_INTERNAL_DRIVES_H_
