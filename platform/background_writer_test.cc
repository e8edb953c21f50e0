// Writing behind on a thread: order, and failures reported.
#include "platform/background_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/host_io.h"
#include "platform/test_temp_tree.h"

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

TEST(BackgroundWriterTest, AFileOfSeveralMegabytesIsWrittenWhole) {
  // Past the points where the thread starts the host's writeback, which
  // must neither lose nor reorder anything; a pipe, which refuses that
  // request, gets every byte as well.
  TempTree tree;
  const std::string path = tree.File("out.bin");
  std::vector<std::string> buffers;
  std::string all;
  for (int i = 0; i < 150; ++i) {
    buffers.push_back(std::string(64 * 1024 - i, char('a' + i % 26)));
    all += buffers.back();
  }
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    BackgroundWriter writer(fd, 15);
    for (const std::string& buffer : buffers) EXPECT_TRUE(writer.Hand(buffer));
    EXPECT_TRUE(writer.Finish());
  }
  EXPECT_EQ(close(fd), 0);
  EXPECT_TRUE(tree.Bytes("out.bin") == all);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string read;
  std::thread reader([&] {
    char chunk[65536];
    for (ssize_t count; (count = ReadSome(ends[0], chunk, sizeof chunk)) > 0;) {
      read.append(chunk, size_t(count));
    }
  });
  {
    BackgroundWriter writer(ends[1], 15);
    for (const std::string& buffer : buffers) EXPECT_TRUE(writer.Hand(buffer));
    EXPECT_TRUE(writer.Finish());
  }
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(read == all);
}

}  // namespace
