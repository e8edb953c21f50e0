// Overlays: parts of a program kept in files of their own and loaded only
// in the runs that use them, as DOS programs kept theirs, so that the host
// libraries an overlay needs are loaded and started only then. An overlay
// NAME is the shared module NAME.so beside the program (a build tree) or in
// the program's module directory (an installation). It calls back into the
// program, whose functions it finds among the program's exported symbols.
#ifndef PLATFORM_OVERLAY_H_
#define PLATFORM_OVERLAY_H_

#include <string>

// The address of the function with C linkage `entry` in overlay `name`,
// which is loaded at the first call. An overlay that cannot be loaded, or
// has no such entry, ends the process with runtime error 2, after the
// loader's reason on standard error.
void* OverlayEntry(const std::string& name, const char* entry);

#endif  // PLATFORM_OVERLAY_H_
