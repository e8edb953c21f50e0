// Reading and writing host descriptors.
#ifndef PLATFORM_HOST_WRITE_H_
#define PLATFORM_HOST_WRITE_H_

#include <sys/types.h>

#include <cstddef>
#include <string_view>

// Reads what is there, up to count bytes, going on after a signal: the
// count read, 0 at the end, -1 on a host failure (errno tells).
ssize_t ReadSome(int fd, void* into, size_t count);

// The end of a file read in order from its start, told by the size it had
// at its open: a read that comes short once that size is read ends it, so
// that no read follows only to find the end, and so does a read that finds
// nothing. A size of 0 tells nothing (a file of /proc comes in short reads
// and has none): such a file ends only where a read finds nothing, each
// time one does.
class SizedEnd {
 public:
  explicit SizedEnd(off_t size = 0) : unread_(size), sized_(size > 0) {}

  // Counts a read that asked for asked bytes and got got of them: whether
  // the file ended there.
  bool Ended(size_t asked, size_t got);

 private:
  off_t unread_;  // of the size
  bool sized_;
};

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
