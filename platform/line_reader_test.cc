// Reading text files: line ends, pieces, peeking, long files, read failures.
#include "platform/line_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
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
#include "platform/text_file.h"
#include "platform/text_file_test_support.h"

namespace {

namespace fs = std::filesystem;

// A stream that gives its bytes at most `step` at a time, as a pipe or a
// terminal may, after lending the first `lent` of them (as a file read
// ahead does).
class TricklingStream : public Stream {
 public:
  TricklingStream(std::string bytes, size_t step, size_t lent = 0)
      : bytes_(std::move(bytes)), step_(step), lent_(bytes_.substr(0, lent)) {}
  bool Write(std::string_view) override { return false; }
  std::string_view Lend(size_t most) override {
    // Lent from a copy of their own, as a file read ahead holds them.
    if (at_ >= lent_.size()) return {};
    const std::string_view lent = std::string_view(lent_).substr(at_, most);
    at_ += lent.size();
    return lent;
  }
  ssize_t Read(void* into, size_t count) override {
    const size_t n = std::min({count, step_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, n, static_cast<char*>(into));
    at_ += n;
    return ssize_t(n);
  }
  bool Close() override { return true; }

 private:
  std::string bytes_;
  size_t step_;
  std::string lent_;
  size_t at_ = 0;
};

TEST(LineReaderTest, ShortReadsReadAsTheSameBytesReadWhole) {
  std::string bytes = "From: a\r\n\r\nshort\rlf\n";
  for (int i = 0; i < 400; ++i) bytes += std::string(i % 300, char('a' + i % 26)) + "\r\n";
  bytes +=
      "last\x1a"
      "after";
  const ShortStr<> name = "D:\\PIPE";
  std::vector<std::string> whole;
  for (size_t step : {bytes.size(), size_t(1), size_t(7), size_t(4096)}) {
    TricklingStream stream(bytes, step);
    LineReader reader(stream, name);
    char head[6144];
    const int peeked = reader.PeekBytes(head, sizeof head, "TextPeekBytes");
    EXPECT_EQ(std::string(head, peeked), bytes.substr(0, sizeof head)) << step;
    std::vector<std::string> lines;
    char piece[255];
    while (!reader.Eof("TextEof")) {
      lines.emplace_back(piece, reader.ReadLinePiece(piece, "TextReadLinePiece"));
    }
    if (whole.empty()) {
      whole = lines;
      EXPECT_EQ(lines.back(), "last");
    } else {
      EXPECT_EQ(lines, whole) << "read " << step << " bytes at a time";
    }
    // Viewed pieces, in the buffer or copied where a line crosses its end,
    // and after lent bytes of several sizes, also looked at first.
    for (size_t lent : {size_t(0), size_t(1), size_t(100), size_t(7000), bytes.size()}) {
      TricklingStream again(bytes, step, lent);
      LineReader viewer(again, name);
      const int viewedHead = viewer.PeekBytes(head, sizeof head, "TextPeekBytes");
      EXPECT_EQ(std::string(head, viewedHead), bytes.substr(0, sizeof head)) << step << " " << lent;
      lines.clear();
      std::string_view viewed;
      while (viewer.NextLinePiece(viewed, "TextNextLinePiece")) lines.emplace_back(viewed);
      EXPECT_EQ(lines, whole) << "viewed " << step << " bytes at a time after " << lent << " lent";
    }
  }
}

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

// The same as TextNextLinePiece views them.
PieceList NextLinePieces(TextFile& file) {
  PieceList pieces;
  std::string_view piece;
  while (TextNextLinePiece(file, piece)) pieces.emplace_back(piece);
  return pieces;
}

PieceList WithoutLineEnds(PieceList pieces) {
  pieces.erase(std::remove(pieces.begin(), pieces.end(), "|"), pieces.end());
  return pieces;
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
    ASSERT_EQ(TextReset(file, "D:\\IN.TXT"), 0);
    EXPECT_EQ(NextLinePieces(file), WithoutLineEnds(c.Pieces)) << testing::PrintToString(c.Bytes);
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
    EXPECT_TRUE(read == expected) << name << " read by TextReadLinePiece";
    ASSERT_EQ(TextReset(in, name), 0);
    read.clear();
    for (const std::string& piece : NextLinePieces(in)) read += piece + "|";
    TextClose(in);
    EXPECT_TRUE(read == expected) << name << " read by TextNextLinePiece";
  }
}

TEST_F(TextFileTest, PeekedBytesAreLeftForTheReads) {
  // Raw bytes: the line ends and a byte 26 with what follows it.
  tree_.File("in.txt",
             "ab\r\ncd\x1a"
             "ef");
  TextFile file;
  ASSERT_EQ(TextReset(file, "D:\\in.txt"), 0);
  char head[16];
  ASSERT_EQ(TextPeekBytes(file, head, 4), 4);
  EXPECT_EQ(std::string(head, 4), "ab\r\n");
  ASSERT_EQ(TextPeekBytes(file, head, sizeof head), 9);
  EXPECT_EQ(std::string(head, 9),
            "ab\r\ncd\x1a"
            "ef");
  EXPECT_EQ(ReadPieces(file), (PieceList{"ab", "|", "cd", "|"}));
  TextClose(file);
}

TEST_F(TextFileTest, ReadFailureIsRuntimeError100NamingTheFile) {
  MapDrive('P', "/proc/self");
  TextFile file;
  ASSERT_EQ(TextReset(file, "P:\\mem"), kNoError);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([&] { TextEof(file); }), kReadFault);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 100 at TextEof P:\\mem.\r\n");
}

}  // namespace
