// Pooled buffers: taken again once given up, on any thread.
#include "platform/buffer_pool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace {

TEST(BufferPoolTest, BuffersGivenUpAreTakenAgainButOnlyThePoolsSize) {
  BufferPool pool(64, 2);
  PooledBuffer small = pool.Take(10);
  EXPECT_EQ(small.Size(), 64u);
  char* const pooled = small.Data();
  small = PooledBuffer();  // back to the pool
  // A buffer of more than the pool's size is one of its own, not kept.
  PooledBuffer large = pool.Take(65);
  EXPECT_EQ(large.Size(), 65u);
  large = PooledBuffer();
  EXPECT_EQ(pool.Take(64).Data(), pooled);
}

TEST(BufferPoolTest, AMovedBufferIsGivenUpOnce) {
  BufferPool pool(64, 4);
  PooledBuffer first = pool.Take(64), second = pool.Take(64);
  char* const firstBytes = first.Data();
  char* const secondBytes = second.Data();
  // Assigning over a buffer gives that one up; the moved one is empty.
  first = std::move(second);
  EXPECT_EQ(second.Size(), 0u);
  EXPECT_EQ(second.Data(), nullptr);
  EXPECT_EQ(first.Data(), secondBytes);
  PooledBuffer moved(std::move(first));
  EXPECT_EQ(moved.Data(), secondBytes);
  // Each buffer went back once: two takes give both, then a new one.
  PooledBuffer again = pool.Take(1);
  EXPECT_EQ(again.Data(), firstBytes);
  moved = PooledBuffer();
  PooledBuffer last = pool.Take(1), fresh = pool.Take(1);
  EXPECT_EQ(last.Data(), secondBytes);
  EXPECT_NE(fresh.Data(), firstBytes);
  EXPECT_NE(fresh.Data(), secondBytes);
}

TEST(BufferPoolTest, BuffersFlowBetweenThreadsThroughAFewBuffers) {
  // One thread fills buffers, another reads and gives them up: what it
  // reads is what was written, and the filling thread takes the same few
  // buffers again and again (but when it found the pool busy).
  constexpr int kBuffers = 2000;
  constexpr size_t kQueued = 8;
  BufferPool pool(256, kQueued + 2);
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<PooledBuffer> queue;
  std::thread reader([&] {
    for (int i = 0; i < kBuffers; ++i) {
      PooledBuffer buffer;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return !queue.empty(); });
        buffer = std::move(queue.front());
        queue.pop_front();
      }
      changed.notify_all();
      EXPECT_EQ(std::string(buffer.Data(), 200), std::string(200, char('a' + i % 26)));
    }
  });
  std::set<char*> seen;
  for (int i = 0; i < kBuffers; ++i) {
    PooledBuffer buffer = pool.Take(200);
    std::fill_n(buffer.Data(), 200, char('a' + i % 26));
    seen.insert(buffer.Data());
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return queue.size() < kQueued; });
    queue.push_back(std::move(buffer));
    changed.notify_all();
  }
  reader.join();
  EXPECT_LT(seen.size(), size_t(kBuffers / 4));
}

}  // namespace
