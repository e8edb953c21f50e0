// Writing text files: CR LF line ends and write failures.
#include "platform/write_buffer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/process.h"
#include "platform/test_fixture.h"
#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"
#include "platform/text_file.h"
#include "platform/text_file_test_support.h"

namespace {

namespace fs = std::filesystem;

// A stream that records each write it is given.
class RecordingStream : public Stream {
 public:
  explicit RecordingStream(bool eachLine) : eachLine_(eachLine) {}
  bool Write(std::string_view text) override {
    writes_.emplace_back(text);
    return true;
  }
  ssize_t Read(void*, size_t) override { return -1; }
  bool Close() override { return true; }
  bool WritesEachLine() const override { return eachLine_; }

  const std::vector<std::string>& writes() const { return writes_; }

 private:
  bool eachLine_;
  std::vector<std::string> writes_;
};

TEST(WriteBufferTest, WritesWholeBuffersAndEachLineWhereTheStreamShowsLines) {
  const ShortStr<> name = "D:\\OUT.TXT";
  const std::string big(2 * WriteBuffer::kBufferSize + 100, 'x');
  for (bool eachLine : {false, true}) {
    RecordingStream stream(eachLine);
    WriteBuffer buffer(stream, name);
    buffer.Put("ab", "TextWrite");
    char* room = buffer.LineRoom(3, "TextLineRoom");
    std::copy_n("cde", 3, room);
    buffer.LineDone(3, "TextLineDone");
    buffer.Put(big, "TextWrite");
    EXPECT_TRUE(buffer.Flush());
    EXPECT_TRUE(buffer.Flush());  // nothing left: no write
    std::string all;
    for (const std::string& write : stream.writes()) all += write;
    EXPECT_EQ(all, "abcde\r\n" + big);
    const std::vector<size_t> sizes = [&] {
      std::vector<size_t> s;
      for (const std::string& write : stream.writes()) s.push_back(write.size());
      return s;
    }();
    const size_t full = WriteBuffer::kBufferSize;
    if (eachLine) {
      EXPECT_EQ(sizes, (std::vector<size_t>{7, full, full, 100}));
    } else {
      EXPECT_EQ(sizes, (std::vector<size_t>{full, full, 107}));
    }
  }
}

TEST_F(TextFileTest, WrittenLinesEndInCrLf) {
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "D:\\out.txt"), 0);
  TextWrite(file, "one ");
  TextWriteLine(file, "line");
  TextWriteLine(file, "");
  TextWrite(file, "tail");
  TextClose(file);
  EXPECT_EQ(tree_.Bytes("out.txt"), "one line\r\n\r\ntail");
}

TEST_F(TextFileTest, WriteFailureIsRuntimeError101) {
  ASSERT_TRUE(fs::exists("/dev/full"));
  MapDrive('E', "/dev");
  {
    // Detected when the buffer fills.
    TextFile file;
    ASSERT_EQ(TextRewrite(file, "E:\\full"), 0);
    EXPECT_EQ(ExitCodeOf([&] {
                for (int i = 0; i < 10000; ++i) TextWriteLine(file, std::string(80, 'x'));
              }),
              kWriteFault);
  }
  {
    // Detected in the write of a text longer than the buffer, which goes to
    // the stream without it.
    TextFile file;
    ASSERT_EQ(TextRewrite(file, "E:\\full"), 0);
    EXPECT_EQ(ExitCodeOf([&] { TextWrite(file, std::string(3 * WriteBuffer::kBufferSize, 'x')); }),
              kWriteFault);
  }
  {
    // Detected at the close, when the last of the buffer goes out.
    TextFile file;
    ASSERT_EQ(TextRewrite(file, "E:\\FULL"), 0);
    TextWriteLine(file, "one line");
    EXPECT_EQ(ExitCodeOf([&] { TextClose(file); }), kWriteFault);
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST(TextFileDeathTest, WriteFailureExitsWith101) {
  EXPECT_EXIT(
      {
        ClearDriveMap();
        MapDrive('E', "/dev");
        TextFile file;
        if (TextRewrite(file, "E:\\full") == 0) {
          TextWriteLine(file, "x");
          TextClose(file);
        }
        EndProcess(0);
      },
      testing::ExitedWithCode(101), "Runtime error 101 at TextClose E:\\\\full\\.");
}

// A regular file is written on a thread of its own, buffers behind: a write
// that fails there is reported all the same, by a later write or by the
// close, with the same exit code. The host refuses bytes past 100000 here.
TEST(TextFileDeathTest, AFailedWriteBehindIsReported) {
  TempTree tree;
  struct Case {
    int Lines;  // of 80 characters and CR LF
    const char* Report;
  };
  const Case cases[] = {
      {30000, "Runtime error 101 at Text[A-Za-z]+ D:\\\\big\\.txt\\."},
      // The second buffer fails behind; the third goes out at the close.
      {1700, "Runtime error 101 at TextClose D:\\\\big\\.txt\\."},
  };
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = 100000;
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          ClearDriveMap();
          MapDrive('D', tree.root());
          signal(SIGXFSZ, SIG_IGN);
          setrlimit(RLIMIT_FSIZE, &limit);
          TextFile file;
          if (TextRewrite(file, "D:\\big.txt") == 0) {
            for (int i = 0; i < c.Lines; ++i) TextWriteLine(file, std::string(80, 'x'));
            TextClose(file);
          }
          EndProcess(0);
        },
        testing::ExitedWithCode(101), c.Report)
        << c.Lines << " lines";
  }
}

// The printer devices with a fake spooler first in PATH.

}  // namespace
