#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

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
