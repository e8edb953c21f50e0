// Writing behind on a thread: order, and failures reported.
#include "platform/background_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host_io.h"

namespace {

TEST(BackgroundWriterTest, WritesTheBuffersInOrderAndReportsAFailure) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const auto oldPipeAction = signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> buffers;
  std::string all;
  for (int i = 0; i < 20; ++i) {
    buffers.push_back(std::string(1000 + i, char('a' + i)));
    all += buffers.back();
  }
  {
    // More buffers than may be in flight, so that Hand also waits.
    BackgroundWriter writer(ends[1], 3);
    for (const std::string& buffer : buffers) EXPECT_TRUE(writer.Hand(buffer));
    EXPECT_TRUE(writer.Finish());
    std::string read(all.size(), '\0');
    size_t got = 0;
    while (got < read.size()) {
      const ssize_t count = ReadSome(ends[0], read.data() + got, read.size() - got);
      ASSERT_GT(count, 0);
      got += size_t(count);
    }
    EXPECT_TRUE(read == all);

    // Nobody reads any more: the write fails behind, and Finish says so.
    close(ends[0]);
    EXPECT_TRUE(writer.Hand(buffers[0]));
    EXPECT_FALSE(writer.Finish());
    EXPECT_FALSE(writer.Hand(buffers[1]));
    EXPECT_FALSE(writer.Finish());
  }
  close(ends[1]);
  signal(SIGPIPE, oldPipeAction);
}

}  // namespace
