#include "platform/test_hooks.h"
#include "platform/text_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/process.h"
#include "platform/test_fixture.h"
#include "platform/test_temp_tree.h"

namespace {

namespace fs = std::filesystem;

// A private directory mapped as drive D:.
class TextFileTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    MapDrive('D', tree_.root());
  }

  TempTree tree_;
};

// The lines of a file as the reading routines give them: each piece, and
// "|" for every line end.
std::vector<std::string> ReadPieces(TextFile& file) {
  std::vector<std::string> pieces;
  while (!TextEof(file)) {
    pieces.push_back(TextReadPiece(file).str());
    if (TextEoln(file)) {
      TextReadLineEnd(file);
      pieces.push_back("|");
    }
  }
  return pieces;
}

using PieceList = std::vector<std::string>;

// The pieces as TextReadLinePiece gives them, which takes a line end with
// the piece that reaches it.
PieceList ReadLinePieces(TextFile& file) {
  PieceList pieces;
  char piece[255];
  while (!TextEof(file)) pieces.emplace_back(piece, TextReadLinePiece(file, piece));
  return pieces;
}

PieceList WithoutLineEnds(PieceList pieces) {
  pieces.erase(std::remove(pieces.begin(), pieces.end(), "|"), pieces.end());
  return pieces;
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

TEST_F(TextFileTest, RewriteReplacesAnExistingFile) {
  tree_.File("old.txt", "a long old content that must go");
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "d:/OLD.TXT"), 0);
  TextWriteLine(file, "new");
  TextClose(file);
  EXPECT_EQ(tree_.Bytes("old.txt"), "new\r\n");
}

TEST_F(TextFileTest, ReadsLinesEndedByCrCrLfOrLf) {
  struct Case {
    std::string Bytes;
    PieceList Pieces;
  };
  // clang-format off
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\nc\rd", {"a", "|", "b", "|", "c", "|", "d", "|"}},
      {"a\r\r\nb\n", {"a", "|", "", "|", "b", "|"}},
      {"\n\n", {"", "|", "", "|"}},
      {"a\n\rb", {"a", "|", "", "|", "b", "|"}},
      {"\r\n", {"", "|"}},
      {"ab\x1a" "cd\r\nef", {"ab", "|"}},
      {"\x1a" "all hidden", {}},
      {"x\r\n\x1a\r\n", {"x", "|"}},
      {"tab\there\x01\xff", {"tab\there\x01\xff", "|"}},
      {std::string(300, 'l') + "\nz", {std::string(255, 'l'), std::string(45, 'l'), "|", "z", "|"}},
      {std::string(255, 'l') + "\n", {std::string(255, 'l'), "|"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    tree_.File("in.txt", c.Bytes);
    TextFile file;
    ASSERT_EQ(TextReset(file, "D:\\IN.TXT"), 0);
    EXPECT_EQ(ReadPieces(file), c.Pieces) << testing::PrintToString(c.Bytes);
    ASSERT_EQ(TextReset(file, "D:\\IN.TXT"), 0);
    EXPECT_EQ(ReadLinePieces(file), WithoutLineEnds(c.Pieces)) << testing::PrintToString(c.Bytes);
    TextClose(file);
  }
}

TEST_F(TextFileTest, EolnAndEofAtTheEnd) {
  tree_.File("in.txt", "ab");
  TextFile file;
  ASSERT_EQ(TextReset(file, "D:\\in.txt"), 0);
  EXPECT_FALSE(TextEoln(file));
  EXPECT_FALSE(TextEof(file));
  EXPECT_EQ(TextReadPiece(file), "ab");
  EXPECT_TRUE(TextEoln(file));
  EXPECT_TRUE(TextEof(file));
  EXPECT_EQ(TextReadPiece(file), "");
  TextReadLineEnd(file);
  EXPECT_TRUE(TextEof(file));
  TextClose(file);
}

TEST_F(TextFileTest, LineEndInTheMiddleOfALineSkipsItsRest) {
  tree_.File("in.txt", "first line\r\nsecond\n");
  TextFile file;
  ASSERT_EQ(TextReset(file, "D:\\in.txt"), 0);
  TextReadLineEnd(file);
  EXPECT_EQ(TextReadPiece(file), "second");
  TextClose(file);
}

TEST_F(TextFileTest, LongFilesPassTheBuffersWhole) {
  // Lines of many lengths, so that line ends, CR LF pairs among them, fall
  // on every side of the block boundaries.
  std::string expected;
  std::string crlfFile;
  std::string lfFile;
  for (int i = 0; i < 3000; ++i) {
    std::string line(i % 251, char('a' + i % 26));
    expected += line + "|";
    crlfFile += line + "\r\n";
    lfFile += line + "\n";
  }
  TextFile out;
  ASSERT_EQ(TextRewrite(out, "D:\\big.txt"), 0);
  for (int i = 0; i < 3000; ++i) TextWriteLine(out, std::string(i % 251, char('a' + i % 26)));
  TextClose(out);
  ASSERT_GT(crlfFile.size(), 3u * 65536);
  EXPECT_TRUE(tree_.Bytes("big.txt") == crlfFile);

  tree_.File("lf.txt", lfFile);
  for (const char* name : {"D:\\big.txt", "D:\\lf.txt"}) {
    TextFile in;
    ASSERT_EQ(TextReset(in, name), 0);
    std::string read;
    for (const std::string& piece : ReadPieces(in)) read += piece;
    EXPECT_TRUE(read == expected) << name;
    ASSERT_EQ(TextReset(in, name), 0);
    read.clear();
    for (const std::string& piece : ReadLinePieces(in)) read += piece + "|";
    TextClose(in);
    EXPECT_TRUE(read == expected) << name << " read by TextReadLinePiece";
  }
}

TEST_F(TextFileTest, PeekedBytesAreLeftForTheReads) {
  // Raw bytes: the line ends and a byte 26 with what follows it.
  tree_.File("in.txt", "ab\r\ncd\x1a" "ef");
  TextFile file;
  ASSERT_EQ(TextReset(file, "D:\\in.txt"), 0);
  char head[16];
  ASSERT_EQ(TextPeekBytes(file, head, 4), 4);
  EXPECT_EQ(std::string(head, 4), "ab\r\n");
  ASSERT_EQ(TextPeekBytes(file, head, sizeof head), 9);
  EXPECT_EQ(std::string(head, 9), "ab\r\ncd\x1a" "ef");
  EXPECT_EQ(ReadPieces(file), (PieceList{"ab", "|", "cd", "|"}));
  TextClose(file);
}

TEST_F(TextFileTest, AFileOpenForWritingCannotBeRead) {
  tree_.File("long name.txt", "old");
  ASSERT_EQ(symlink(tree_.At("long name.txt").c_str(), tree_.At("link").c_str()), 0);
  TextFile output;
  ASSERT_EQ(TextRewrite(output, "D:\\long name.txt"), 0);
  for (const char* name : {"D:\\long name.txt", "D:\\LONGNA~1.TXT", "D:\\link"}) {
    TextFile input;
    EXPECT_EQ(TextReset(input, name), kAccessDenied) << name;
  }
  TextClose(output);
  TextFile input;
  EXPECT_EQ(TextReset(input, "D:\\link"), 0);
  TextClose(input);
}

TEST_F(TextFileTest, FileIdsAreEqualForTheNamesOfOneFile) {
  tree_.File("long name.txt", "x");
  tree_.File("short.txt", "y");
  tree_.File("nul", "a file called nul");
  ASSERT_EQ(symlink(tree_.At("long name.txt").c_str(), tree_.At("link").c_str()), 0);
  SetCurrentDirectory('D', tree_.root());
  struct Case {
    const char* A;
    const char* B;
    bool Same;
  };
  const Case cases[] = {
      {"D:\\long name.txt", "D:\\LONGNA~1.TXT", true},  // by its alias
      {"D:\\SHORT.TXT", "d:/short.txt", true},          // in another case
      {"D:\\link", "LONGNA~1.TXT", true},               // through a link
      {"D:\\short.txt", "D:\\long name.txt", false},
      {"NUL", "D:\\nul", false},  // the device is not the file named like it
      {"nul", "nul", false},      // a device has no identity
      {"D:\\missing", "D:\\missing", false},
      {"D:\\missing", "D:\\other", false},
  };
  for (const Case& c : cases) {
    FileId a{1, 1}, b{1, 1};
    const bool found = FileIdOf(c.A, a) && FileIdOf(c.B, b);
    EXPECT_EQ(found && a == b, c.Same) << c.A << " and " << c.B;
  }
}

TEST_F(TextFileTest, OpenFailuresAreReturned) {
  tree_.Dir("sub");
  TextFile file;
  EXPECT_EQ(TextReset(file, "D:\\missing.txt"), kFileNotFound);
  EXPECT_EQ(TextReset(file, "D:\\nodir\\x.txt"), kPathNotFound);
  EXPECT_EQ(TextRewrite(file, "D:\\nodir\\x.txt"), kPathNotFound);
  EXPECT_EQ(TextReset(file, "D:\\sub"), kAccessDenied);
  EXPECT_EQ(TextRewrite(file, "D:\\sub"), kAccessDenied);
  EXPECT_EQ(TextRewrite(file, "Q:\\x.txt"), kPathNotFound);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(fs::is_directory(tree_.At("sub")));
}

TEST_F(TextFileTest, ReadOnlyFileCannotBeRewritten) {
  tree_.File("ro.txt", "keep");
  chmod(tree_.At("ro.txt").c_str(), 0444);
  EXPECT_EQ(RunWithoutRoot(tree_, []() -> int {
              TextFile file;
              return TextRewrite(file, "D:\\ro.txt");
            }),
            kAccessDenied);
  EXPECT_EQ(tree_.Bytes("ro.txt"), "keep");
}

TEST_F(TextFileTest, UseOfAClosedFileIsRuntimeError103) {
  TextFile file;
  EXPECT_EQ(ExitCodeOf([&] { TextWriteLine(file, "x"); }), kFileNotOpen);
  EXPECT_EQ(ExitCodeOf([&] { TextReadPiece(file); }), kFileNotOpen);
  EXPECT_EQ(ExitCodeOf([&] { TextClose(file); }), kFileNotOpen);
  ASSERT_EQ(TextRewrite(file, "D:\\once.txt"), 0);
  TextClose(file);
  EXPECT_EQ(ExitCodeOf([&] { TextWrite(file, "x"); }), kFileNotOpen);
  EXPECT_EQ(ExitCodeOf([&] { TextEof(file); }), kFileNotOpen);
}

// A process's own memory opens, but reading it at offset 0 fails (EIO).
TEST_F(TextFileTest, ReadFailureIsRuntimeError100NamingTheFile) {
  MapDrive('P', "/proc/self");
  TextFile file;
  ASSERT_EQ(TextReset(file, "P:\\mem"), kNoError);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([&] { TextEof(file); }), kReadFault);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 100 at TextEof P:\\mem.\r\n");
}

TEST_F(TextFileTest, NullDeviceSwallowsAndIsEmpty) {
  for (const char* name : {"NUL", "nul", "Nul:", "NUL:"}) {
    TextFile out;
    ASSERT_EQ(TextRewrite(out, name), 0) << name;
    TextWriteLine(out, std::string(100000, 'n'));
    TextClose(out);
    TextFile in;
    ASSERT_EQ(TextReset(in, name), 0) << name;
    EXPECT_TRUE(TextEof(in));
    EXPECT_TRUE(TextEoln(in));
    EXPECT_EQ(TextReadPiece(in), "");
    TextClose(in);
  }
  EXPECT_TRUE(fs::is_empty(tree_.root()));
}

TEST_F(TextFileTest, ConsoleIsStandardOutput) {
  testing::internal::CaptureStdout();
  TextFile out;
  ASSERT_EQ(TextRewrite(out, "con:"), 0);
  TextWriteLine(out, "to the console");
  TextWrite(out, "no line end");
  TextClose(out);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the console\r\nno line end");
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
    // Detected at the close, when the last of the buffer goes out.
    TextFile file;
    ASSERT_EQ(TextRewrite(file, "E:\\FULL"), 0);
    TextWriteLine(file, "one line");
    EXPECT_EQ(ExitCodeOf([&] { TextClose(file); }), kWriteFault);
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_F(TextFileTest, OpenFilesAreFlushedWhenTheProcessEnds) {
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "D:\\partial.ps"), 0);
  TextWriteLine(file, "written so far");
  EXPECT_EQ(ExitCodeOf([] { EndProcess(1); }), 1);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(tree_.Bytes("partial.ps"), "written so far\r\n");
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

// The printer devices with a fake spooler first in PATH.
class SpoolerTest : public TextFileTest {
 protected:
  void SetUp() override {
    TextFileTest::SetUp();
    oldPath_ = getenv("PATH");
    tree_.Dir("bin");
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    TextFileTest::TearDown();
  }

  // Installs `lp` running script, with $OUT the test directory.
  void FakeSpooler(const std::string& script) {
    std::string lp = tree_.File("bin/lp", "#!/bin/sh\nOUT='" + tree_.root() + "'\n" + script + "\n");
    chmod(lp.c_str(), 0755);
    setenv("PATH", (tree_.At("bin") + ":" + oldPath_).c_str(), 1);
  }

  std::string oldPath_;
};

TEST_F(SpoolerTest, PrinterDevicesPipeToLp) {
  FakeSpooler("echo \"$@\" >> \"$OUT/args\"; cat >> \"$OUT/printed\"");
  for (const char* name : {"lpt1", "LPT2:", "Lpt3", "prn", "PRN:"}) {
    TextFile file;
    ASSERT_EQ(TextRewrite(file, name), 0) << name;
    TextWriteLine(file, name);
    TextClose(file);
  }
  EXPECT_EQ(tree_.Bytes("printed"), "lpt1\r\nLPT2:\r\nLpt3\r\nprn\r\nPRN:\r\n");
  EXPECT_EQ(tree_.Bytes("args"), "-s\n-s\n-s\n-s\n-s\n");
}

TEST_F(SpoolerTest, LargeDocumentReachesTheSpoolerWhole) {
  FakeSpooler("cat > \"$OUT/printed\"");
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "LPT1"), 0);
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    std::string line = std::to_string(i) + std::string(70, 'p');
    TextWriteLine(file, line);
    expected += line + "\r\n";
  }
  TextClose(file);
  EXPECT_TRUE(tree_.Bytes("printed") == expected);
}

TEST_F(SpoolerTest, SpoolerFailingIsRuntimeError101AtClose) {
  FakeSpooler("cat > /dev/null; exit 1");
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "lpt1"), 0);
  TextWriteLine(file, "lost");
  EXPECT_EQ(ExitCodeOf([&] { TextClose(file); }), kWriteFault);
}

TEST_F(SpoolerTest, ASpoolerGivenNothingEndsWithoutAJob) {
  // As lp does, the job is queued at the end of the input, and an empty one
  // is refused with a complaint and a failure.
  FakeSpooler(
      "cat > \"$OUT/input\"; : > \"$OUT/end\"\n"
      "[ -s \"$OUT/input\" ] || { echo 'No file in print request.' >&2; exit 1; }");
  struct Case {
    const char* Name;
    std::function<void(TextFile&)> Close;
    int ExitCode;
  } cases[] = {
      {"closed", [](TextFile& file) { TextClose(file); }, -1},
      {"closed at the end", [](TextFile&) { EndProcess(0); }, 0},
      {"written empty, closed", [](TextFile& file) { TextWrite(file, ""); TextClose(file); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TextFile file;
    ASSERT_EQ(TextRewrite(file, "lpt1"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExitCodeOf([&] { c.Close(file); }), c.ExitCode);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(fs::exists(tree_.At("end")));
  }
}

TEST_F(SpoolerTest, SpoolerGoneIsRuntimeError101OnWrite) {
  FakeSpooler("exit 0");
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "lpt1"), 0);
  EXPECT_EQ(ExitCodeOf([&] {
              for (int i = 0; i < 100000; ++i) TextWriteLine(file, std::string(80, 'x'));
              TextClose(file);
            }),
            kWriteFault);
}

TEST_F(SpoolerTest, MissingSpoolerFailsTheOpen) {
  setenv("PATH", tree_.At("bin").c_str(), 1);
  TextFile file;
  EXPECT_EQ(TextRewrite(file, "lpt1"), kFileNotFound);  // no lp on PATH
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(SpoolerTest, PrinterCannotBeRead) {
  FakeSpooler("exit 0");
  TextFile file;
  EXPECT_EQ(TextReset(file, "lpt1"), kAccessDenied);
  EXPECT_FALSE(fs::exists(tree_.At("printed")));
}

}  // namespace
