// Host files as streams (stream.h): any name that is no device.
#ifndef PLATFORM_FILE_DEVICE_H_
#define PLATFORM_FILE_DEVICE_H_

#include <memory>

#include "platform/dos_error.h"
#include "platform/read_ahead.h"
#include "platform/stream.h"
#include "strutil/short_str.h"

// Creates the file a DOS path names, or cuts an existing one to zero
// length, for writing, recorded as an output (host_open.h): sets stream and
// returns 0, or returns a DOS error number.
DosError OpenFileForWriting(ShortStr<> name, std::unique_ptr<Stream>& stream);

// Opens the existing file a DOS path names with the open(2) access flags
// given (see OpenExistingFile in host_open.h).
DosError OpenFileForReading(ShortStr<> name, int flags, std::unique_ptr<Stream>& stream);

// The stream of a file read ahead (read_ahead.h), as OpenFileForReading
// with O_RDONLY would have opened it: refused (5) when it is an output.
DosError OpenFileReadAhead(FileReadAhead file, std::unique_ptr<Stream>& stream);

// The stream of an open descriptor, which it closes; an output's record is
// removed first. A terminal written gets glyphs (WriteShown in host_io.h),
// by whatever name it was opened.
std::unique_ptr<Stream> HostFileStream(int fd, bool output);

#endif  // PLATFORM_FILE_DEVICE_H_
