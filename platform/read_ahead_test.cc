// Reading files ahead: each file opened as it would be without, at its turn.
#include "platform/read_ahead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/text_file.h"
#include "platform/text_file_test_support.h"

namespace {

// What TextReset gives for name: the error, or the first bytes as the
// header lookup peeks at them and every piece of every line.
std::string Opened(const std::string& name) {
  TextFile file;
  if (DosError error = TextReset(file, name); error != kNoError) {
    return name + ": error " + std::to_string(error);
  }
  std::string head(6144, '\0');
  head.resize(TextPeekBytes(file, head.data(), int(head.size())));
  std::string text = name + ": " + head + "|";
  std::string_view piece;
  while (TextNextLinePiece(file, piece)) text.append(piece).append("|");
  TextClose(file);
  return text;
}

class ReadAheadTest : public TextFileTest {
 protected:
  void SetUp() override {
    TextFileTest::SetUp();
    tree_.File("small.txt", "From: a\r\n\r\nbody (1)\nlast");
    // About the edge of what is read ahead: the rest comes at its turn.
    tree_.File("under.txt", Lines(64 * 1024 - 1));
    // About the edge of the heads' pooled buffers.
    tree_.File("pooled.txt", Lines(16 * 1024 - 1));
    tree_.File("unpooled.txt", Lines(16 * 1024));
    tree_.File("edge.txt", Lines(64 * 1024));
    tree_.File("big.txt", Lines(200 * 1000));
    tree_.File("empty.txt");
    tree_.File("long name.txt", "by its alias");
    tree_.File("sub/inner.txt", "in a directory");
  }

  static std::string Lines(size_t size) {
    std::string bytes;
    for (int i = 0; bytes.size() < size; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    bytes.resize(size);
    return bytes;
  }

  // Opens each of opened in turn after reading names ahead (or not), with
  // OUT.TXT open as an output that has had bytes written to it.
  std::vector<std::string> OpenAll(const std::vector<std::string>& names,
                                   const std::vector<std::string>& opened, bool readAhead) {
    TextFile output;
    EXPECT_EQ(TextRewrite(output, "OUT.TXT"), 0);
    for (int i = 0; i < 2000; ++i) TextWriteLine(output, Lines(80));
    if (readAhead) TextReadAhead(names);
    std::vector<std::string> results;
    for (const std::string& name : opened) results.push_back(Opened(name));
    TextClose(output);
    return results;
  }
};

TEST_F(ReadAheadTest, EachFileOpensAsWithoutAtItsTurn) {
  // Files read ahead whole or in part, and names that are not: empty, by
  // alias, with a path, a directory, missing, a device, the output, twice.
  const std::vector<std::string> names = {
      "small.txt", "under.txt",    "edge.txt",       "pooled.txt", "unpooled.txt", "big.txt",
      "empty.txt", "LONGNA~1.TXT", "sub\\inner.txt", "sub",        "missing",      "small.txt",
      "NUL",       "out.txt",      "OUT.TXT",        "edge.txt"};
  const std::vector<std::string> expected = OpenAll(names, names, false);
  EXPECT_EQ(OpenAll(names, names, true), expected);
  // Out of order, the rest opens without reading ahead.
  std::vector<std::string> shuffled = names;
  std::swap(shuffled[2], shuffled[5]);
  EXPECT_EQ(OpenAll(names, shuffled, true), OpenAll(names, shuffled, false));
}

TEST_F(ReadAheadTest, ManyMoreFilesThanAreReadAheadOpenAsWithout) {
  // Each file's head takes the place and the buffer of one read before:
  // none may show another's bytes.
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    names.push_back("m" + std::to_string(i) + ".txt");
    tree_.File(names.back(), names.back() + "\r\n" + Lines(size_t(i) * 997 % 40000));
  }
  EXPECT_EQ(OpenAll(names, names, true), OpenAll(names, names, false));
}

TEST_F(ReadAheadTest, APipeIsNotOpenedAhead) {
  // An open of a pipe would wait for a writer: the list, ended out of
  // order, joins its thread only once that has gone past it.
  ASSERT_EQ(mkfifo(tree_.At("pipe").c_str(), 0600), 0);
  TextReadAhead({"small.txt", "pipe", "under.txt"});
  EXPECT_EQ(Opened("small.txt"), OpenAll({}, {"small.txt"}, false)[0]);
  EXPECT_EQ(Opened("under.txt"), OpenAll({}, {"under.txt"}, false)[0]);
}

}  // namespace
