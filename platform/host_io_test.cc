// The end of a file told by its size at the open.
#include "platform/host_io.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(SizedEndTest, AReadEndsTheFileWhenItComesShortOnceTheSizeIsRead) {
  struct Case {
    off_t size;
    std::vector<std::pair<size_t, size_t>> reads;  // asked, got
    int endingRead;                                // -1: none ends it
  };
  // clang-format off
  const Case cases[] = {
      {100, {{101, 100}},                        0},   // one byte more asked
      {100, {{100, 100}, {100, 0}},              1},   // asked exactly: the next finds nothing
      {100, {{60, 50}, {60, 50}},                1},   // short before the size: more follows
      {100, {{64, 64}, {64, 64}, {64, 10}},      2},   // grown since the open
      {100, {{0, 0}, {101, 100}},                1},   // a read of nothing asked ends nothing
      {0,   {{64, 10}, {64, 0}, {64, 5}},        -1},  // no size: never
  };
  // clang-format on
  for (const Case& c : cases) {
    SizedEnd end(c.size);
    int ending = -1;
    for (size_t i = 0; i < c.reads.size() && ending < 0; ++i) {
      if (end.Ended(c.reads[i].first, c.reads[i].second)) ending = int(i);
    }
    EXPECT_EQ(ending, c.endingRead) << "size " << c.size << ", first read " << c.reads[0].first;
  }
}

}  // namespace
