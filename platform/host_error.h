// DOS error numbers for the host's failures of opening a file.
#ifndef PLATFORM_HOST_ERROR_H_
#define PLATFORM_HOST_ERROR_H_

// The DOS error number (process.h) for an errno value left by a failed open:
// a missing file 2, a missing or non-directory component 3, anything else
// (permission, a directory, a read-only file system...) 5.
int DosErrorOfOpen(int hostErrno);

#endif  // PLATFORM_HOST_ERROR_H_
