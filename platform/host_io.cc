/*
 * Retries host reads and writes that a signal interrupts, and tells a file's end from byte counts.
 * WriteShown gathers glyphs in a stack buffer that WriteAll sends.
 */
#include "platform/host_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/cp437.h"

ssize_t ReadSome(int fd, void* into, size_t count) {
  ssize_t got;
  do {
    got = read(fd, into, count);
  } while (got < 0 && errno == EINTR);
  return got;
}

bool SizedEnd::Ended(size_t asked, size_t got) {
  if (!sized_) return false;
  // Clamped so that a file grown since its open leaves unread_ at 0, not negative: size 100 read
  // as 64 and 64 goes 100, 36, 0.
  unread_ -= std::min(off_t(got), unread_);
  return asked > 0 && (got == 0 || (unread_ == 0 && got < asked));
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(size_t(written));
  }
  return true;
}

bool WriteShown(int fd, std::string_view text) {
  if (!isatty(fd)) return WriteAll(fd, text);
  // Room for a line of several hundred characters as glyphs, so that a
  // line of an error report goes out in one write.
  char shown[4096];
  size_t used = 0;
  for (char c : text) {
    std::string_view glyph =
        c == '\r' || c == '\n' || c == '\t' ? std::string_view(&c, 1) : Cp437Glyph(uint8_t(c));
    // Flushes before a glyph that would not fit, so none is cut at the buffer's end.
    if (used + glyph.size() > sizeof shown) {
      if (!WriteAll(fd, std::string_view(shown, used))) return false;
      used = 0;
    }
    glyph.copy(shown + used, glyph.size());
    used += glyph.size();
  }
  return WriteAll(fd, std::string_view(shown, used));
}
