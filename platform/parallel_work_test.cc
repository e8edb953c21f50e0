#include "platform/parallel_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(ParallelWorkTest, InPiecesDoesEachPlaceOnceInPiecesOfAtMostTheSize) {
  // clang-format off
  const struct { size_t Count, Piece; } cases[] = {
    {0, 4}, {1, 4}, {3, 4}, {4, 4}, {5, 4}, {1000, 1}, {100000, 4096}, {100001, 4096},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::vector<std::atomic<int>> done(c.Count);
    std::atomic<bool> tooLarge{false};
    InPieces(c.Count, c.Piece, [&](size_t begin, size_t end) {
      if (begin >= end || end - begin > c.Piece || end > c.Count) tooLarge = true;
      for (size_t i = begin; i < end; ++i) ++done[i];
    });
    EXPECT_FALSE(tooLarge) << c.Count << " in pieces of " << c.Piece;
    for (size_t i = 0; i < c.Count; ++i) ASSERT_EQ(done[i], 1) << i << " of " << c.Count;
  }
}

// Work that shares out work of its own, from several threads at once, while
// the helpers are busy with the outer pieces: every place is done once, and
// no call waits for a helper that is not coming.
TEST(ParallelWorkTest, InPiecesInsideInPiecesDoesEachPlaceOnce) {
  constexpr size_t kOuter = 16, kInner = 5000;
  std::vector<std::atomic<int>> done(kOuter * kInner);
  for (int round = 0; round < 20; ++round) {
    InPieces(kOuter, 1, [&](size_t outer, size_t) {
      InPieces(kInner, 64, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) ++done[outer * kInner + i];
      });
    });
  }
  for (size_t i = 0; i < done.size(); ++i) ASSERT_EQ(done[i], 20) << i;
}

TEST(ParallelWorkTest, AJobQueueRunsEveryJobOnceByFinish) {
  for (size_t jobs : {0, 1, 2, 50, 2000}) {
    std::vector<std::atomic<int>> done(jobs);
    {
      JobQueue queue;
      for (size_t j = 0; j < jobs; ++j) queue.Put([&done, j] { ++done[j]; });
      queue.Finish();
      for (size_t j = 0; j < jobs; ++j) ASSERT_EQ(done[j], 1) << j << " of " << jobs;
    }  // a second Finish, by the destructor, runs nothing again
    for (size_t j = 0; j < jobs; ++j) ASSERT_EQ(done[j], 1) << j << " of " << jobs;
  }
}

// Jobs put while the helpers sleep, a few at a time with pauses longer than
// a helper looks for work, as a directory's batches are read: the helpers
// are woken for them, and they are all done without Finish.
TEST(ParallelWorkTest, AJobQueuesHelpersWakeForJobsPutWhileTheySleep) {
  if (WorkThreads() < 2) GTEST_SKIP() << "no helpers on one core";
  static constexpr size_t kRounds = 20, kJobs = 16;
  std::atomic<size_t> done{0};
  JobQueue queue;
  for (size_t round = 1; round <= kRounds; ++round) {
    for (size_t job = 0; job < kJobs; ++job) queue.Put([&done] { ++done; });
    // Not a measure of speed: a bound on waiting for jobs left asleep.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (done < round * kJobs && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(done, round * kJobs) << "round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  queue.Finish();
}

// Queues filled and finished inside the pieces of InPieces, on several
// threads at once, with jobs that share out work of their own: the queues'
// helpers are InPieces' helpers, busy elsewhere part of the time. Every
// job is done once, and no Finish waits for a helper that is not coming.
TEST(ParallelWorkTest, JobQueuesInsideInPiecesDoEachJobOnce) {
  static constexpr size_t kQueues = 8, kJobs = 100, kPlaces = 64;
  std::vector<std::atomic<int>> done(kQueues * kJobs * kPlaces);
  for (int round = 0; round < 10; ++round) {
    InPieces(kQueues, 1, [&](size_t queueAt, size_t) {
      JobQueue queue;
      for (size_t job = 0; job < kJobs; ++job) {
        queue.Put([&done, queueAt, job] {
          InPieces(kPlaces, 8, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) ++done[(queueAt * kJobs + job) * kPlaces + i];
          });
        });
      }
      queue.Finish();
    });
  }
  for (size_t i = 0; i < done.size(); ++i) ASSERT_EQ(done[i], 10) << i;
}

}  // namespace
