// Kept pages: memory given back while a large listing is made and used is
// kept, with the host's pages already under it, and handed out again for
// the next arrays and heap chunks, which then need no fresh pages: the first
// write to a fresh page costs the host a fault, a few microseconds each.
//
// Pages are kept only while a KeepingPages lives, and only as many as the
// process can hold without going above the most memory it has held so far;
// what is left goes back to the host when the last KeepingPages ends.
#ifndef PLATFORM_KEPT_PAGES_H_
#define PLATFORM_KEPT_PAGES_H_

#include <cstddef>

class KeepingPages {
 public:
  KeepingPages();
  ~KeepingPages();
  KeepingPages(const KeepingPages&) = delete;
  KeepingPages& operator=(const KeepingPages&) = delete;
};

// Bytes from a page boundary on, their values unspecified: kept pages first
// (moved side by side where no kept block is long enough), fresh ones for
// the rest. Ends the process with runtime error 203 when the host cannot
// give them.
void* TakePages(size_t bytes);

// Gives back the pages of bytes from a page boundary on (to the end of the
// last page they touch) of a block from TakePages or MapPages: kept while a
// KeepingPages lives and there is room, else to the host. Any thread may
// call it, and TakePages, at any time.
void GivePages(void* block, size_t bytes);

#endif  // PLATFORM_KEPT_PAGES_H_
