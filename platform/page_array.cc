/*
 * Maps, clears and unmaps whole pages of the host's memory for PageArray.
 */
#include "platform/page_array.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/kept_pages.h"
#include "platform/process.h"

void* MapPages(size_t bytes) {
  // mmap fails for a length of 0; PageArray never passes one, as it maps nothing for an empty
  // array.
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) RuntimeError(kHeapFull, "memory allocation");
  return block;
}

void FreePages(void* block, size_t bytes) { GivePages(block, bytes); }

void UnmapPages(void* begin, void* end) {
  // Unmapping the front of a block leaves its later pages mapped and usable.
  munmap(begin, static_cast<char*>(end) - static_cast<char*>(begin));
}

void ClearPages(void* begin, void* end) {
  madvise(begin, static_cast<char*>(end) - static_cast<char*>(begin), MADV_DONTNEED);
}

size_t PageBytes() {
  static const size_t bytes = sysconf(_SC_PAGESIZE);
  return bytes;
}
