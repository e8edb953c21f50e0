// Reading and writing host descriptors.
#ifndef PLATFORM_HOST_WRITE_H_
#define PLATFORM_HOST_WRITE_H_

#include <sys/types.h>

#include <cstddef>
#include <string_view>

// Reads what is there, up to count bytes, going on after a signal: the
// count read, 0 at the end, -1 on a host failure (errno tells).
ssize_t ReadSome(int fd, void* into, size_t count);

// Writes all of text, going on after a signal; false on a host failure
// (a full disk, a broken pipe...).
bool WriteAll(int fd, std::string_view text);

// As WriteAll, but a terminal gets every byte as its code page 437 glyph in
// UTF-8, apart from CR, LF and tab, so that no byte of a file name or a
// message can act on it as a control sequence; a file or pipe gets the
// bytes as they are. Takes no heap memory, so a report of exhausted memory
// can use it.
bool WriteShown(int fd, std::string_view text);

#endif  // PLATFORM_HOST_WRITE_H_
