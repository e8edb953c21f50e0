// The heap: a bounded arena that list nodes are taken from. Blocks are never
// given back; the whole arena lives until the process ends.
#ifndef PLATFORM_HEAP_H_
#define PLATFORM_HEAP_H_

#include <cstddef>
#include <cstdint>

// Total bytes the arena can still hand out (at most 2147483647).
int32_t MemAvail();

// A new block of `size` bytes, suitably aligned; when the arena cannot hold
// it, the process ends with runtime error 203.
void* HeapNew(size_t size);

// For tests: a fresh, empty arena of `bytes` bytes. (Earlier blocks stay
// valid but no longer count.)
void SetHeapSize(size_t bytes);

#endif  // PLATFORM_HEAP_H_
