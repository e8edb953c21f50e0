#include "platform/parallel_work.h"

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
