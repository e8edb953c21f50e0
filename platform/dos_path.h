// From a DOS path to the host file it names.
//
// '\' and '/' both separate; "X:" selects a drive; a relative path starts at
// that drive's current directory; ".." never climbs above a drive's root.
// Each component matches a directory entry by its 8.3 alias, by a
// case-insensitive 8.3 name, or by its exact host name; in a directory that
// cannot be read, the entry on the way to the drive's current directory
// also by the name GetDir gives it (see drives.h).
#ifndef PLATFORM_DOS_PATH_H_
#define PLATFORM_DOS_PATH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "strutil/short_str.h"

enum class PathUse {
  kExisting,  // every component must exist
  kCreate,    // the directories must exist; the last component is taken as
              // typed when no entry matches it
};

// Sets hostPath and returns 0, or returns a DOS error number: 2 file not
// found, 3 path not found (also for an unmapped drive). A component holding
// a NUL byte names nothing. The host path is the drive's root joined with
// the host names found; "." and ".." are resolved in the DOS path, so a
// symbolic link on the way never leads out through "..".
DosError HostPathOf(ShortStr<> dosPath, PathUse use, std::string& hostPath);

// For a DOS path that is one name (no drive, no separator, not "." or
// ".."): the host path that name has as an exact host name in the current
// directory, which names what HostPathOf gives whenever an entry has that
// host name (an exact host name is no other entry's DOS name). So a file
// can be opened there first, and looked up only when that finds nothing.
// The path is the name alone, relative to the working directory, when that
// is the current directory. False for any other path.
bool PlainHostPath(ShortStr<> dosPath, std::string& hostPath);

// As PlainHostPath for a name given as text (a file named on the command
// line): false also when the text is longer than a DOS path holds, or
// names a device (which is opened as the device).
bool PlainHostPathOfText(const std::string& name, std::string& hostPath);

// The drive a DOS path names: its "X:" prefix, else the current drive.
uint8_t DriveOfPath(ShortStr<> dosPath);

// A DOS path taken apart: its drive, whether it starts at the root, and its
// components ("." and ".." among them; empty ones left out).
struct DosPathParts {
  uint8_t Drive;
  bool FromRoot;
  std::vector<std::string> Components;
};
DosPathParts PartsOf(ShortStr<> dosPath);

// As HostPathOf, with the host directory the path starts from and the host
// path after each of its components: steps[i] after the first i components
// of PartsOf(dosPath), the host path itself last.
DosError HostPathSteps(ShortStr<> dosPath, PathUse use, std::vector<std::string>& steps);

#endif  // PLATFORM_DOS_PATH_H_
