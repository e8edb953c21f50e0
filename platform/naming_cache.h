// Lookups in the naming of host directories (their entries' DOS names).
//
// A directory is named once and its naming kept for later lookups while the
// directory is unchanged: same device, inode, change and modification time.
// A change time only tells changes apart that fall in different ticks of
// the file system's clock, so a naming is kept only when the directory had
// not changed for two seconds when it was read (more than the coarsest
// tick, FAT's two seconds); any later change then carries a newer time. A
// directory changed more recently is named again at every lookup. This
// trusts the host's clock and the file system's to agree, as they do for
// local file systems. (Tests can set the clock and the status read,
// test_hooks.h.)
#ifndef PLATFORM_NAMING_CACHE_H_
#define PLATFORM_NAMING_CACHE_H_

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

#include "strutil/short_str.h"

enum class NamingLookup { kFound, kNoEntry, kNoDirectory };

// The host name of the entry of hostDir whose DOS name is dosName (any
// case); kNoDirectory when the directory cannot be read.
NamingLookup FindByDosName(const std::string& hostDir, std::string_view dosName,
                           std::string& hostName);

// As FindByDosName, from a kept naming of hostDir only: false when none is
// kept, or the kept one is out of date or holds no such entry. Costs no
// naming.
bool FindInKeptNaming(const std::string& hostDir, std::string_view dosName, std::string& hostName);

// What tells later whether a directory's names are still those read after
// it was taken: its identity and times, and whether it had not changed for
// two seconds then (only then does every later change carry other times).
struct NamingStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  timespec Changed = {}, Modified = {};
  bool Settled = false;
};

// hostDir's stamp, taken before its names are read; false (errno set) when
// its status cannot be read.
bool StampOf(const std::string& hostDir, NamingStamp& stamp);

// Whether hostDir has not changed since stamp was taken; false when the
// stamp cannot tell (not settled).
bool UnchangedSince(const std::string& hostDir, const NamingStamp& stamp);

// The DOS name of the entry hostName of hostDir.
NamingLookup DosNameOfEntry(const std::string& hostDir, std::string_view hostName,
                            ShortStr<12>& dosName);

#endif  // PLATFORM_NAMING_CACHE_H_
