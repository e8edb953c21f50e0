#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/process.h"
#include "platform/test_fixture.h"
#include "platform/test_hooks.h"

namespace {

using HeapTest = PlatformTest;

TEST_F(HeapTest, BlocksAreAlignedDistinctAndCounted) {
  SetHeapSize(1000);
  EXPECT_EQ(MemAvail(), 992);
  std::set<char*> blocks;
  for (size_t size : {1, 10, 16, 17, 48}) {
    int32_t before = MemAvail();
    char* block = static_cast<char*>(HeapNew(size));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
    EXPECT_LT(MemAvail(), before);
    EXPECT_LE(MemAvail(), before - static_cast<int32_t>(size));
    std::memset(block, 0x55, size);
    EXPECT_TRUE(blocks.insert(block).second);
  }
  EXPECT_EQ(MemAvail(), 992 - (16 + 16 + 16 + 32 + 48));
}

TEST_F(HeapTest, FullArenaEndsTheProcessWithError203) {
  SetHeapSize(1000);
  int taken = 0;
  while (MemAvail() >= 48) {
    HeapNew(48);
    ++taken;
  }
  EXPECT_EQ(taken, 20);
  EXPECT_EQ(MemAvail(), 32);
  testing::internal::CaptureStderr();
  int code = ExitCodeOf([] { HeapNew(48); });
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 203);
  EXPECT_EQ(report, "Runtime error 203 at heap allocation.\r\n");
  // What is left still serves a block that fits.
  HeapNew(32);
  EXPECT_EQ(MemAvail(), 0);
}

TEST_F(HeapTest, MemAvailCountsWhatTheChunksCanStillHandOut) {
  // Several host chunks; every byte counted must be handed out, but for at
  // most one block's size lost at the end of each chunk.
  const size_t total = (size_t{3} << 20) + 96;
  SetHeapSize(total);
  EXPECT_EQ(MemAvail(), static_cast<int32_t>(total));
  size_t handedOut = 0;
  while (MemAvail() >= 64) {
    int32_t before = MemAvail();
    HeapNew(64);
    handedOut += 64;
    EXPECT_LE(MemAvail(), before - 64);
  }
  EXPECT_GE(handedOut + MemAvail(), total - 4 * 64);
}

// A run is what HeapNew would hand out one block at a time while MemAvail()
// is at least keepFree: the same number of blocks, the same bytes left after
// each, side by side, and a new run wherever the blocks one by one would
// not lie side by side (a new chunk of the arena).
TEST_F(HeapTest, RunsHandOutWhatBlocksOneByOneWould) {
  struct Case {
    size_t Total, Size, Step;
    int32_t KeepFree;
  } cases[] = {
      {(size_t{2} << 20) + 5000, 32, 100000, 10240},  // two chunks, the last short
      {(size_t{4} << 20) + 16, 32, 7, 10240},         // a chunk's end mid-step
      {(size_t{2} << 20) + 4096, 48, 70000, 100},     // a block's rest lost per chunk
      {5000, 17, 1000, 40},
      {5000, 32, 1000, 6000},  // nothing passes
  };
  for (const Case& c : cases) {
    SetHeapSize(c.Total);
    std::vector<int32_t> leftOneByOne;  // MemAvail() after each block
    std::vector<bool> besideLast;       // whether each block follows the one before
    char* last = nullptr;
    while (MemAvail() >= c.KeepFree) {
      char* block = static_cast<char*>(HeapNew(c.Size));
      besideLast.push_back(last != nullptr && block == last + (c.Size + 15) / 16 * 16);
      last = block;
      leftOneByOne.push_back(MemAvail());
    }
    SetHeapSize(c.Total);
    size_t taken = 0;
    for (;;) {
      size_t got;
      void* first = HeapNewRun(c.Size, c.Step, c.KeepFree, got);
      if (got == 0) {
        EXPECT_EQ(first, nullptr);
        break;
      }
      ASSERT_LE(taken + got, leftOneByOne.size()) << c.Total;
      EXPECT_LE(got, c.Step);
      for (size_t i = taken + 1; i < taken + got; ++i) ASSERT_TRUE(besideLast[i]) << c.Total;
      taken += got;
      EXPECT_EQ(MemAvail(), leftOneByOne[taken - 1]) << c.Total << " at " << taken;
      std::memset(first, 0x55, got * c.Size);
      // A run shorter than asked for ends where a chunk does.
      if (taken < leftOneByOne.size() && got < c.Step) {
        EXPECT_FALSE(besideLast[taken]) << c.Total << " at " << taken;
      }
    }
    EXPECT_EQ(taken, leftOneByOne.size()) << c.Total;
  }
}

TEST_F(HeapTest, DefaultArenaHoldsHalfAMillionListNodes) {
  SetHeapSize(kDefaultHeapBytes);
  EXPECT_EQ(MemAvail(), static_cast<int32_t>(kDefaultHeapBytes));
  for (int i = 0; i < 500000; ++i) HeapNew(64);
  EXPECT_GE(MemAvail(), 10240);
}

TEST_F(HeapTest, EarlierBlocksStayValidAfterANewArena) {
  SetHeapSize(4096);
  char* block = static_cast<char*>(HeapNew(100));
  std::memset(block, 'x', 100);
  SetHeapSize(208);
  EXPECT_EQ(MemAvail(), 208);
  char* fresh = static_cast<char*>(HeapNew(100));
  std::memset(fresh, 'y', 100);
  EXPECT_EQ(block[99], 'x');
}

}  // namespace
