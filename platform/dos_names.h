// DOS 8.3 names for host directory entries.
//
// A host name that is a valid 8.3 name (at most 8 + 3 characters of the DOS
// set, one dot at most, not leading, no blanks, and no other entry of the
// directory equal to it but for case) is shown in upper case. Every other
// name gets an alias BASENA~N.EXT, unique in its directory and the same on
// every listing of it.
//
// The DOS set is the ASCII letters and digits and ! # $ % & ' ( ) - @ ^ _ `
// { } ~; bytes above 127 are outside it (host names are UTF-8, not code page
// 437). An alias takes the host name without its leading dots, its last dot
// separating the extension, blanks and other dots dropped, characters
// outside the set as '_', upper case; then as much of the base as fits
// before "~N" (N from 1, as many digits as needed). No alias equals any
// other entry's host name but for case.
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

// Reads the host directory's entry names and names them as DosNamesOf does;
// false when the directory cannot be read.
bool ReadDosNames(const std::string& hostDir, std::vector<DosName>& names);

// The DOS name of a host name alone in its directory: its 8.3 name, or its
// alias with ~1. What an entry is called where its directory cannot be read.
ShortStr<12> LoneDosName(const std::string& hostName);

// DOS wildcard match of an 8.3 name against a pattern: '*' fills the rest of
// the name or extension part, '?' matches one character or none at the end
// of a part. Case is ignored. Each part of the pattern counts up to its
// length (8, 3); a pattern without a dot has an empty extension part, which
// matches only names without an extension.
bool MatchesPattern(ShortStr<12> name, ShortStr<> pattern);

#endif  // PLATFORM_DOS_NAMES_H_
