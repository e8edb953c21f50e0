#include "platform/heap.h"

#include <algorithm>
#include <cstdint>

#include "platform/kept_pages.h"
#include "platform/process.h"
#include "platform/test_hooks.h"

namespace {

// Chunks of 2 MiB in the host's small pages. Huge pages would give walks
// along a long list fewer pages to touch, but a huge page that the host must
// first gather (compacting memory full of cached files) stalls the first
// write to it, up to 9 ms a megabyte: more than a scan's walks gain.
constexpr size_t kChunkBytes = size_t{2} << 20;
constexpr size_t kAlignment = 16;
static_assert(kAlignment >= alignof(std::max_align_t));

struct Arena {
  size_t Untaken = kDefaultHeapBytes;  // size not yet taken into chunks
  char* FreeStart = nullptr;           // the free rest of the newest chunk
  size_t FreeBytes = 0;
};

// A chunk of memory: pages kept (see kept_pages.h) where there are, else
// untouched ones, which the host commits only as blocks on them are
// written.
char* NewChunk(size_t bytes) { return static_cast<char*>(TakePages(bytes)); }

Arena& TheArena() {
  static Arena arena;
  return arena;
}

}  // namespace

int32_t MemAvail() {
  const Arena& arena = TheArena();
  return static_cast<int32_t>(std::min<size_t>(arena.Untaken + arena.FreeBytes, 2147483647));
}

void* HeapNew(size_t size) {
  Arena& arena = TheArena();
  size = (std::max<size_t>(size, 1) + kAlignment - 1) / kAlignment * kAlignment;
  if (size > arena.FreeBytes) {
    if (size > arena.Untaken) RuntimeError(kHeapFull, "heap allocation");
    // The rest of the old chunk is given up; at most one block's size per
    // chunk is lost that way.
    size_t chunk = std::max(size, std::min(kChunkBytes, arena.Untaken));
    // Chunks are never given back, so that blocks stay valid to the end.
    arena.Untaken -= chunk;
    arena.FreeStart = NewChunk(chunk);
    arena.FreeBytes = chunk;
  }
  void* block = arena.FreeStart;
  arena.FreeStart += size;
  arena.FreeBytes -= size;
  return block;
}

void* HeapNewRun(size_t size, size_t count, int32_t keepFree, size_t& got) {
  got = 0;
  if (count == 0 || MemAvail() < keepFree) return nullptr;
  void* first = HeapNew(size);
  got = 1;
  // In one chunk each block takes its size off the free bytes, so these
  // many more pass the test (MemAvail is the free bytes, capped where no
  // keepFree reaches).
  Arena& arena = TheArena();
  size = (std::max<size_t>(size, 1) + kAlignment - 1) / kAlignment * kAlignment;
  size_t free = arena.Untaken + arena.FreeBytes;
  size_t passing = free >= size_t(keepFree) ? (free - size_t(keepFree)) / size + 1 : 0;
  size_t more = std::min({count - 1, arena.FreeBytes / size, passing});
  arena.FreeStart += more * size;
  arena.FreeBytes -= more * size;
  got += more;
  return first;
}

void SetHeapSize(size_t bytes) {
  Arena& arena = TheArena();
  arena.Untaken = bytes / kAlignment * kAlignment;
  arena.FreeStart = nullptr;
  arena.FreeBytes = 0;
}
