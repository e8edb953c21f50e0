// DOS 8.3 names for host directory entries.
//
// A host name that is a valid 8.3 name (at most 8 + 3 characters of the DOS
// set, one dot at most, not leading, no blanks, and no other entry of the
// directory equal to it but for case) is shown in upper case. Every other
// name gets an alias BASENA~N.EXT, unique in its directory and the same on
// every listing of it.
#ifndef PLATFORM_DOS_NAMES_H_
#define PLATFORM_DOS_NAMES_H_

#include <string>
#include <vector>

#include "strutil/short_str.h"

struct DosName {
  std::string hostName;  // as the host spells it
  ShortStr<12> dosName;  // the upper-case 8.3 name or alias
};

// The names of one host directory's entries (without "." and ".."), in the
// host names' byte order, each with its DOS name.
std::vector<DosName> DosNamesOf(const std::vector<std::string>& hostNames);

// DOS wildcard match of an 8.3 name against a pattern: '*' fills the rest of
// the name or extension part, '?' matches one character or none at the end
// of a part. Case is ignored.
bool MatchesPattern(ShortStr<12> name, ShortStr<12> pattern);

#endif  // PLATFORM_DOS_NAMES_H_
