#include "strutil/byte_chunk.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ByteChunkTest, MarksTheWantedBytesWhereverTheyStand) {
  for (int position = 0; position < kChunkSize; ++position) {
    for (char wanted : {'(', ')', '\\'}) {
      std::string chunk(kChunkSize, 'x');
      chunk[position] = wanted;
      // A later mark does not hide the first one.
      if (position + 3 < kChunkSize) chunk[position + 3] = '(';
      const ChunkMarks marks = MarkBytes(chunk.data(), '(', ')', '\\');
      ASSERT_TRUE(marks.Any()) << position;
      EXPECT_EQ(marks.First(), position) << chunk;
      for (int i = 0; i < kChunkSize; ++i) {
        EXPECT_EQ(marks.At(i), i == position || (i == position + 3 && i < kChunkSize))
            << chunk << " " << i;
      }
    }
  }
  EXPECT_FALSE(MarkBytes(std::string(kChunkSize, 'x').data(), '(', ')', '\\').Any());
  // Cleared marks give way to the next one, and at last to none.
  ChunkMarks marks = MarkBytes("a(b)c\\ddddddddddd", '(', ')', '\\');
  for (int expected : {1, 3, 5}) {
    ASSERT_TRUE(marks.Any());
    EXPECT_EQ(marks.First(), expected);
    marks.Clear(expected);
  }
  EXPECT_FALSE(marks.Any());
  // Bytes above 127 compare as themselves.
  const std::string high(kChunkSize, '\xff');
  EXPECT_EQ(MarkBytes(high.data(), '\xff', 'a', 'b').First(), 0);
  EXPECT_FALSE(MarkBytes(high.data(), '\x7f', 'a', 'b').Any());
}

}  // namespace
