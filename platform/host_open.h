// Opening host files for the DOS file services.
#ifndef PLATFORM_HOST_OPEN_H_
#define PLATFORM_HOST_OPEN_H_

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/dos_error.h"
#include "strutil/short_str.h"

// The DOS error number (process.h) for an errno value left by a failed open:
// a missing file 2, a missing or non-directory component 3, anything else
// (permission, a directory, a read-only file system...) 5.
DosError DosErrorOfOpen(int hostErrno);

// Opens the existing file a DOS path names with the open(2) flags given;
// sets fd and size (the file's size in bytes as it is opened) and returns
// 0, or returns a DOS error number. A directory cannot be opened as a file
// (5), nor, for reading, a file open for writing as an output (5): a
// program never reads its own output.
DosError OpenExistingFile(ShortStr<> name, int flags, int& fd, off_t& size);

// The identity of the existing host file a DOS path names; false for a
// device name or a name that names nothing.
bool HostFileIdentity(ShortStr<> name, dev_t& device, ino_t& inode);

// The identity of what reading CON reads (below); false when that cannot be
// opened.
bool ConsoleInputIdentity(dev_t& device, ino_t& inode);

// The console read as a file: the terminal, or standard input without one;
// -1 when that is an output (above). The descriptor is the caller's to close.
int OpenConsoleForReading();

// Outputs: host files and pipes open for writing, which reads refuse.
// AddOutput records fd's file or pipe (nothing for a device: reading a
// terminal reads its keyboard); RemoveOutput forgets it, before fd is closed.
void AddOutput(int fd);
void RemoveOutput(int fd);

// Whether the file info describes is an output.
bool IsOutputFile(const struct stat& info);

#endif  // PLATFORM_HOST_OPEN_H_
