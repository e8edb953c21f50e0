#include "platform/heap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "platform/process.h"
#include "platform/test_hooks.h"

namespace {

// A chunk is one huge page of the host where it has them: a walk along a
// list of a million nodes then touches a few dozen pages, not thousands.
constexpr size_t kChunkBytes = size_t{2} << 20;
constexpr size_t kAlignment = 16;
static_assert(kAlignment >= alignof(std::max_align_t));

struct Arena {
  size_t Untaken = kDefaultHeapBytes;  // size not yet taken into chunks
  char* Free = nullptr;                // the free rest of the newest chunk
  size_t FreeBytes = 0;
  size_t ChunksTaken = 0;
};

// A chunk of memory at a multiple of its size, untouched: the host commits
// it only as blocks on it are written, a huge page at a time if `huge`.
char* NewChunk(size_t bytes, bool huge) {
  size_t mapped = bytes + kChunkBytes;
  void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) RuntimeError(kHeapFull, "memory allocation");
  char* start = static_cast<char*>(block);
  char* aligned = start + (kChunkBytes - reinterpret_cast<uintptr_t>(start) % kChunkBytes) % kChunkBytes;
  if (aligned > start) munmap(start, aligned - start);
  char* end = start + mapped;
  if (end > aligned + bytes) munmap(aligned + bytes, end - (aligned + bytes));
  if (huge) madvise(aligned, bytes, MADV_HUGEPAGE);
  return aligned;
}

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
    // The first chunk keeps small pages, so that a short list costs only
    // the pages it writes.
    arena.Free = NewChunk(chunk, arena.ChunksTaken++ > 0);
    arena.FreeBytes = chunk;
  }
  void* block = arena.Free;
  arena.Free += size;
  arena.FreeBytes -= size;
  return block;
}

void SetHeapSize(size_t bytes) {
  Arena& arena = TheArena();
  arena.Untaken = bytes / kAlignment * kAlignment;
  arena.Free = nullptr;
  arena.FreeBytes = 0;
}
