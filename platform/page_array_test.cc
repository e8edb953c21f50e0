#include "platform/page_array.h"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
