#include "platform/page_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Of an odd size, so that values straddle page boundaries.
struct Odd {
  uint32_t Number;
  char Bytes[7];
};

TEST(PageArrayTest, StartsZeroedAndKeepsEveryValueFromTheReleasePointOn) {
  PageArray<Odd> values(100000);
  ASSERT_EQ(values.size(), 100000u);
  for (size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(values[i].Number, 0u);
    values[i].Number = uint32_t(i);
    values[i].Bytes[6] = char(i);
  }
  // Walking from the front, as a reader does; a release before an earlier
  // point changes nothing.
  for (size_t at = 0; at < values.size(); at += 997) {
    values.ReleaseBefore(at);
    values.ReleaseBefore(at / 2);
    for (size_t i = at; i < std::min(at + 997, values.size()); ++i) {
      ASSERT_EQ(values[i].Number, i);
      ASSERT_EQ(values[i].Bytes[6], char(i));
    }
  }
  values.ReleaseBefore(values.size());
  PageArray<Odd> none(0);
  none.ReleaseBefore(0);
  EXPECT_EQ(none.size(), 0u);
}

// Parts released side by side, as readers on several threads give back
// theirs: a page shared with a part not released stays, so every value
// outside the parts released so far is kept.
TEST(PageArrayTest, ReleasingPartsKeepsTheValuesAroundThem) {
  PageArray<Odd> values(100000);
  for (size_t i = 0; i < values.size(); ++i) values[i].Number = uint32_t(i);
  std::vector<bool> released(values.size());
  // Parts of odd lengths, every other one first, then the rest; the last
  // part reaches the end.
  for (size_t round = 0; round < 2; ++round) {
    for (size_t begin = round * 1231, end; begin < values.size(); begin = end + 1231) {
      end = std::min(begin + 1231, values.size());
      values.Release(begin, end);
      for (size_t i = begin; i < end; ++i) released[i] = true;
      for (size_t i = 0; i < values.size(); ++i) {
        if (!released[i]) {
          ASSERT_EQ(values[i].Number, i) << "after releasing " << begin;
        }
      }
    }
  }
  values.Release(5, 5);
  // The pages stay the array's, cleared, so that no other block of memory
  // gets their addresses before the array is gone.
  values.Release(0, values.size());
  for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i].Number, 0u) << i;
}

}  // namespace
