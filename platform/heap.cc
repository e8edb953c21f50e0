#include "platform/heap.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/process.h"
#include "platform/test_hooks.h"

namespace {

constexpr size_t kChunkBytes = size_t{1} << 20;
constexpr size_t kAlignment = 16;
static_assert(kAlignment >= alignof(std::max_align_t));

struct Arena {
  size_t untaken = kDefaultHeapBytes;  // size not yet taken into chunks
  char* free = nullptr;                // the free rest of the newest chunk
  size_t freeBytes = 0;
  // Every chunk ever taken, so that blocks stay valid to the end.
  std::vector<std::unique_ptr<char[]>> chunks;
};

Arena& TheArena() {
  static Arena arena;
  return arena;
}

}  // namespace

int32_t MemAvail() {
  const Arena& arena = TheArena();
  return static_cast<int32_t>(std::min<size_t>(arena.untaken + arena.freeBytes, 2147483647));
}

void* HeapNew(size_t size) {
  Arena& arena = TheArena();
  size = (std::max<size_t>(size, 1) + kAlignment - 1) / kAlignment * kAlignment;
  if (size > arena.freeBytes) {
    if (size > arena.untaken) RuntimeError(kHeapFull, "heap allocation");
    // The rest of the old chunk is given up; at most one block's size per
    // chunk is lost that way.
    size_t chunk = std::max(size, std::min(kChunkBytes, arena.untaken));
    // new char[] leaves the memory untouched, so the host commits a page
    // only when a block on it is first written.
    arena.chunks.emplace_back(new char[chunk]);
    arena.untaken -= chunk;
    arena.free = arena.chunks.back().get();
    arena.freeBytes = chunk;
  }
  void* block = arena.free;
  arena.free += size;
  arena.freeBytes -= size;
  return block;
}

void SetHeapSize(size_t bytes) {
  Arena& arena = TheArena();
  arena.untaken = bytes / kAlignment * kAlignment;
  arena.free = nullptr;
  arena.freeBytes = 0;
}
