// What tests may change in the platform beyond the DOS services: the drive
// map, the heap's size, and how the process ends. Never called by the
// programs; implemented beside what they change.
#ifndef PLATFORM_TEST_HOOKS_H_
#define PLATFORM_TEST_HOOKS_H_

#include <sys/stat.h>

#include <cstddef>
#include <ctime>
#include <string>

// Replace the drive map (see drives.h). ClearDriveMap leaves no drive mapped
// and the current directory unknown (the current drive is then the lowest
// mapped one, at its root, or C: while none is mapped); MapDrive adds one
// drive (a directory only, as in the map); SetCurrentDirectory makes the
// drive current with the given host directory (absolute, or relative to the
// drive's root) as its current directory. ResetDriveMap goes back to the
// environment's map.
void ClearDriveMap();
void MapDrive(char letter, const std::string& hostDir, const std::string& label = "");
void SetCurrentDirectory(char letter, const std::string& hostDir);
void ResetDriveMap();

// A fresh, empty heap arena of `bytes` bytes, rounded down to a multiple of
// 16; SetHeapSize(kDefaultHeapBytes) gives the arena of the start back.
// (Earlier blocks stay valid but no longer count.)
void SetHeapSize(size_t bytes);

// What the naming cache (naming_cache.h) reads of the host to judge whether
// a directory is settled and unchanged: the clock (CLOCK_REALTIME) and a
// directory's status (stat(2)). Tests set their own, so that a directory
// counts as settled, or its times as unchanged, without waiting for the
// clock; SetNamingCacheHost({}) gives the host's back. Kept namings are
// forgotten either way.
struct NamingCacheHost {
  timespec (*Now)() = nullptr;
  int (*Status)(const char* path, struct stat* st) = nullptr;
};
void SetNamingCacheHost(NamingCacheHost host);

// While on, EndProcess throws ProcessEnded (after the end-of-process
// routines) instead of exiting.
struct ProcessEnded {
  int Code;
};
void ThrowOnProcessEnd(bool on);

#endif  // PLATFORM_TEST_HOOKS_H_
