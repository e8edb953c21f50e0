// Opening host files for the DOS file services.
#ifndef PLATFORM_HOST_OPEN_H_
#define PLATFORM_HOST_OPEN_H_

#include "strutil/short_str.h"

// The DOS error number (process.h) for an errno value left by a failed open:
// a missing file 2, a missing or non-directory component 3, anything else
// (permission, a directory, a read-only file system...) 5.
int DosErrorOfOpen(int hostErrno);

// Opens the existing file a DOS path names with the open(2) flags given;
// sets fd and returns 0, or returns a DOS error number. A directory cannot
// be opened as a file (5).
int OpenExistingFile(ShortStr<> name, int flags, int& fd);

#endif  // PLATFORM_HOST_OPEN_H_
