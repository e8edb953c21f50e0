// The heap: a bounded arena that list nodes are taken from. Blocks are never
// given back; the whole arena lives until the process ends.
//
// The arena takes host memory in chunks as blocks are asked for, so an
// arena that is never filled costs only what was handed out, rounded up to
// the host's page.
#ifndef PLATFORM_HEAP_H_
#define PLATFORM_HEAP_H_

#include <cstddef>
#include <cstdint>

// The arena's size at start: room for over a million list nodes.
inline constexpr size_t kDefaultHeapBytes = size_t{64} << 20;

// Total bytes the arena can still hand out (at most 2147483647).
int32_t MemAvail();

// A new block of `size` bytes, suitably aligned; when the arena cannot hold
// it, the process ends with runtime error 203.
void* HeapNew(size_t size);

// Up to count blocks of `size` bytes side by side, as HeapNew calls taking
// one block each while MemAvail() is at least keepFree would hand them out,
// as many as they would from one part of the arena. Returns the first and
// sets got to how many: none (nullptr) when MemAvail() is below keepFree.
void* HeapNewRun(size_t size, size_t count, int32_t keepFree, size_t& got);

// Blocks are handed out in multiples of 16 bytes, the host's alignment.

#endif  // PLATFORM_HEAP_H_
