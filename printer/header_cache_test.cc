/*
 * Checks header lookup by writing small message files into a temporary tree and asking GetHeader
 * for values, so that filling the buffer, indexing the lines and joining continuations are
 * exercised together. A few tests look directly at the global HeaderCache or step through its
 * buffer with ReadBufferLine. The cache is shared by all tests and recognises a file by its name
 * alone, so a file rewritten under the same name is read again only after a reset or a lookup in
 * another file.
 */
#include "printer/header_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/raw_file.h"
#include "platform/test_temp_tree.h"

namespace {

// Each test starts with an empty cache and its own fixture directory.
class HeaderCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetHeaderCache(); }

  TempTree tree_;
};

ShortStr<> Lookup(std::string_view file, std::string_view name) { return GetHeader(file, name); }

std::string WithCrLf(std::string text) {
  std::string converted;
  for (char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

// Of two Date lines the first counts. The value of "to:" keeps two blanks at its end, because the
// header's own line is trimmed on both sides but a continuation only on the left.
TEST_F(HeaderCacheTest, CrLfAndLfFilesGiveTheSameValues) {
  const std::string message =
      "From: someone\n"
      "Date: Mon, 5 Feb 1996 10:00:00\n"
      "Date: second date\n"
      "subject:foo \t \n"
      "to: a\n"
      "  b  \n"
      "\n"
      "X-Body: not a header\n";
  // clang-format off
  struct Case {
    const char* Name;
    const char* Value;
  } cases[] = {
      {"from:", "someone"},       {"FROM:", "someone"},
      {"From:", "someone"},       {"date:", "Mon, 5 Feb 1996 10:00:00"},
      {"subject:", "foo"},        {"to:", "a b  "},
      {"x-body:", ""},            {"cc:", ""},
  };
  // clang-format on
  for (const std::string& bytes : {message, WithCrLf(message)}) {
    const std::string file = tree_.File("msg", bytes);
    // Both versions are written under the name "msg"; without the reset the second would be
    // answered from the first one's bytes.
    ResetHeaderCache();
    for (const Case& c : cases) {
      EXPECT_EQ(Lookup(file, c.Name), c.Value) << c.Name << " in " << bytes;
    }
  }
}

// The joining blank is added even to an empty value, so "Subject:" followed by "   x" gives " x".
// "Subjects: no" fails to match because the colon is part of the wanted name.
TEST_F(HeaderCacheTest, ContinuationLinesAreJoinedWithSingleBlanks) {
  struct Case {
    const char* Bytes;
    const char* Value;
  } cases[] = {
      {"Subject: a\n  b\n\tc\n\nd\n", "a b c"},
      {"Subject: a\n b  \n\n", "a b  "},
      {"Subject:\n   x\n\n", " x"},
      // The end of the bytes read ends the continuation too.
      {"Subject: a\n b", "a b"},
      {"Subject: a\r\n b\r\nTo: c\r\n\r\n", "a b"},
      {"Subjects: no\n\n", ""},
      {"Subject: head\n\nSubject: body\n", "head"},
      {"From: head\n\nSubject: body\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    ResetHeaderCache();
    EXPECT_EQ(Lookup(tree_.File("msg", c.Bytes), "subject:"), c.Value) << c.Bytes;
  }
}

// The index holds only first letters, so every line here that starts with S is a candidate and
// must be compared with the whole name. In the third case the bare CR ends the line after
// "Subject", which leaves the colon on a line of its own.
TEST_F(HeaderCacheTest, LinesThatBeginLikeTheNameAreSkippedInAnyCase) {
  struct Case {
    const char* Bytes;
    const char* Value;
  } cases[] = {
      {"Sender: x\nSub\nsUbJeCt: mixed\n\n", "mixed"},
      {"Subject\nSUBJECT:x\n\n", "x"},
      {"Subject\r: cut\nSubj\r\nSubject: s\n\n", "s"},
      // The bytes read end inside the name.
      {"From: f\nSubject", ""},
      {"From: f\nSubject:", ""},
  };
  for (const Case& c : cases) {
    ResetHeaderCache();
    EXPECT_EQ(Lookup(tree_.File("msg", c.Bytes), "subject:"), c.Value) << c.Bytes;
  }
}

TEST_F(HeaderCacheTest, AMessageThatBeginsWithAnEmptyLineHasNoHeaders) {
  for (const char* bytes :
       {"\nSubject: body\n", "\r\nSubject: body\r\n", "\rSubject: body\r", "\n\nSubject: body\n"}) {
    ResetHeaderCache();
    EXPECT_EQ(Lookup(tree_.File("msg", bytes), "subject:"), "") << testing::PrintToString(bytes);
  }
  ResetHeaderCache();
  // A first line of one character does not end the block, since only a line end can start the
  // check for the block's end and none stands before the X.
  EXPECT_EQ(Lookup(tree_.File("msg", "X\nSubject: head\n\n"), "subject:"), "head");
}

TEST_F(HeaderCacheTest, AShorterIndexKeepsNoLineOfTheOneBefore) {
  // The first message's Subject line starts at position 9; in each of the
  // others a body line's "Subject:" starts there.
  const std::string first = tree_.File("first", "From: a\nSubject: s\n\n");
  for (const char* bytes : {"X: 1\n\n..Subject: fake\n", "\n.......Subject: fake\n"}) {
    // Looking in the first file again replaces the cached name, so "second" is read anew in each
    // round, and it puts an entry for position 9 back into the index. The second messages index
    // one line and none, so that entry has to be emptied.
    EXPECT_EQ(Lookup(first, "subject:"), "s");
    EXPECT_EQ(Lookup(tree_.File("second", bytes), "subject:"), "") << testing::PrintToString(bytes);
  }
}

// After a line end the next two bytes are tested. With bare line feeds the second of them is the
// LF after X, which ends the block; with CR LF it is a CR before an LF, which is no line end.
TEST_F(HeaderCacheTest, OneCharacterLineEndsTheBlockOnlyWithBareLineFeeds) {
  const std::string lf = tree_.File("lf", "Subject: s\nX\nFrom: f\n\n");
  EXPECT_EQ(Lookup(lf, "subject:"), "s");
  EXPECT_EQ(Lookup(lf, "from:"), "");
  const std::string crlf = tree_.File("crlf", "Subject: s\r\nX\r\nFrom: f\r\n\r\n");
  EXPECT_EQ(Lookup(crlf, "from:"), "f");
}

// 256 lines of about 7 bytes stay far below the 6144 bytes of the buffer, so it is the size of the
// index that hides the From line in the second file.
TEST_F(HeaderCacheTest, IndexHoldsTheFirst256Lines) {
  std::string filler;
  for (int i = 0; i < 254; ++i) filler += "X-A: 1\n";
  // The first line and 255 more are indexed.
  EXPECT_EQ(Lookup(tree_.File("256", "X-A: 0\n" + filler + "From: yes\n\n"), "from:"), "yes");
  EXPECT_EQ(Lookup(tree_.File("257", "X-A: 0\nX-A: 1\n" + filler + "From: no\n\n"), "from:"), "");
}

TEST_F(HeaderCacheTest, LongLinesAreCutAt255Characters) {
  const std::string file = tree_.File("long", "Subject: " + std::string(300, 'a') + "\n\n");
  // The 255 characters are counted on the whole line, so the 9 of "Subject: " come off the value.
  EXPECT_EQ(Lookup(file, "subject:"), std::string(255 - 9, 'a'));

  // Joining stops at 255 characters as well.
  const std::string joined = tree_.File(
      "joined", "Subject: " + std::string(200, 'a') + "\n " + std::string(100, 'b') + "\n\n");
  // 200 characters and the joining blank leave room for 54 of the 100.
  EXPECT_EQ(Lookup(joined, "subject:"), std::string(200, 'a') + " " + std::string(54, 'b'));
}

TEST_F(HeaderCacheTest, ReferencesDropTheirFirstWordPast200Characters) {
  const std::string value = "<w1> " + std::string(95, 'x');  // 100 characters
  const std::string at200 =
      tree_.File("at200", "References: " + value + "\n " + std::string(100, 'y') + "\n\n");
  // 100 and 100 make exactly 200, which is not past the limit. The joining blank is not counted,
  // so the result has 201 characters.
  EXPECT_EQ(Lookup(at200, "references:"), value + " " + std::string(100, 'y'));

  const std::string at201 =
      tree_.File("at201", "References: " + value + "\n " + std::string(101, 'y') + "\n\n");
  // 100 and 101 make 201, so "<w1>" goes before the line is joined.
  EXPECT_EQ(Lookup(at201, "references:"), std::string(95, 'x') + " " + std::string(101, 'y'));

  // One word at most per continuation line, and only for References.
  const std::string twice =
      tree_.File("twice", "References: <a> <b> <c>\n " + std::string(197, 'y') + "\n " +
                              std::string(190, 'z') + "\n\n");
  // 11 and 197 pass the limit and drop <a>, leaving 205 characters after the join; the next line
  // drops <b>. That makes 201 characters, and with a blank 53 of the 190 fit into 255. Dropping
  // one word need not bring the value under 200.
  EXPECT_EQ(Lookup(twice, "references:"),
            "<c> " + std::string(197, 'y') + " " + std::string(53, 'z'));
  const std::string subject =
      tree_.File("subject", "Subject: " + value + "\n " + std::string(101, 'y') + "\n\n");
  EXPECT_EQ(Lookup(subject, "subject:"), value + " " + std::string(101, 'y'));
}

TEST_F(HeaderCacheTest, OnlyTheFirst6144BytesCount) {
  // 40 filler lines of 150 bytes end at byte 6000.
  std::string head;
  for (int i = 0; i < 40; ++i) head += "X-Pad: " + std::string(142, 'p') + "\n";
  ASSERT_EQ(head.size(), 6000u);
  // The Subject line straddles byte 6144; the From line starts past it.
  const std::string subject = "Subject: " + std::string(200, 's') + "\n";
  const std::string file = tree_.File("big", head + subject + "From: late\n\n");
  // The buffer holds 144 bytes of the Subject line, 9 of them the name and its blank, so 135
  // remain.
  EXPECT_EQ(Lookup(file, "subject:"), std::string(6144 - 6000 - 9, 's'));
  EXPECT_EQ(Lookup(file, "from:"), "");
  EXPECT_EQ(HeaderCache.BytesRead, 6144);
}

// A folder cannot be opened as a file either, and gives the same text as a missing one.
TEST_F(HeaderCacheTest, UnreadableFilesGiveTheSameTextForEveryName) {
  const std::string missing = tree_.At("missing");
  const std::string folder = tree_.Dir("folder");
  for (const std::string& file : {missing, folder}) {
    for (const char* name : {"from:", "date:", "subject:"}) {
      EXPECT_EQ(Lookup(file, name), "(could not read file)") << file << " " << name;
    }
  }
  // The failed open left no file cached, so the next lookup opens again.
  tree_.File("missing", "From: now here\n\n");
  EXPECT_EQ(Lookup(missing, "from:"), "now here");
}

TEST_F(HeaderCacheTest, LookupsForTheCachedFileDoNotReadItAgain) {
  // Filling the buffer sets a file mode of its own for the open, so a different one is put in
  // force here to see that it comes back.
  SetFileMode(2);
  const std::string file = tree_.File("msg", "From: old\n\n");
  EXPECT_EQ(Lookup(file, "from:"), "old");
  EXPECT_EQ(FileMode(), 2) << "the file mode in force is put back";
  tree_.File("msg", "From: new\n\n");
  EXPECT_EQ(Lookup(file, "from:"), "old");
  ResetHeaderCache();
  EXPECT_EQ(Lookup(file, "from:"), "new");
}

TEST_F(HeaderCacheTest, ReadBufferLineStopsOnTheByteThatEndsTheLine) {
  tree_.File("msg", "ab\r\ncd\re\n\r\r\n" + std::string(300, 'z'));
  // The name does not matter; the lookup only loads the file into the buffer.
  Lookup(tree_.At("msg"), "x:");
  // ReadPos counts the positions consumed, which is also the 1-based position of the byte that
  // ended the line. At 10 a CR followed by another CR ends an empty line; the CR at 11 stands
  // before an LF and is dropped, so the next empty line ends at 12.
  struct Step {
    const char* Line;
    int16_t ReadPos;
  } steps[] = {{"ab", 4}, {"cd", 7}, {"e", 9}, {"", 10}, {"", 12}};
  int16_t readPos = 0;
  for (const Step& step : steps) {
    EXPECT_EQ(ReadBufferLine(readPos), step.Line);
    EXPECT_EQ(readPos, step.ReadPos) << step.Line;
  }
  // The rest of the long line is consumed though only 255 characters are kept, so no later call
  // returns its tail.
  EXPECT_EQ(ReadBufferLine(readPos), std::string(255, 'z'));
  EXPECT_EQ(readPos, HeaderCache.BytesRead);
  EXPECT_EQ(ReadBufferLine(readPos), "");
}

TEST_F(HeaderCacheTest, BareCarriageReturnsEndLines) {
  struct Case {
    const char* Bytes;
    const char* Name;
    const char* Value;
  } cases[] = {
      {"From: Mac\rDate: old\rSubject: cr\r\rbody\r", "from:", "Mac"},
      {"From: Mac\rDate: old\rSubject: cr\r\rbody\r", "date:", "old"},
      {"From: Mac\rDate: old\rSubject: cr\r\rbody\r", "subject:", "cr"},
      {"Subject: a\r b\r\tc\r\rd\r", "subject:", "a b c"},
      {"Subject: head\r\rFrom: body\r", "from:", ""},
      // Mixed line ends; CR LF stays one line end.
      {"From: x\r\nDate: y\rSubject: z\n\nTo: body\n", "date:", "y"},
      {"From: x\r\nDate: y\rSubject: z\n\nTo: body\n", "subject:", "z"},
      {"From: x\r\nDate: y\rSubject: z\n\nTo: body\n", "to:", ""},
      // A one-character line ends the block, as with bare line feeds.
      {"Subject: s\rX\rFrom: f\r\r", "from:", ""},
  };
  for (const Case& c : cases) {
    ResetHeaderCache();
    EXPECT_EQ(Lookup(tree_.File("msg", c.Bytes), c.Name), c.Value) << c.Bytes << " " << c.Name;
  }
}

TEST_F(HeaderCacheTest, CarriageReturnInTheLastBufferPositionIsDropped) {
  // Position 6144 holds the CR of a CR LF pair whose LF lies past the
  // buffer: it is no line end, so the one-character line before it does not
  // end the block and is indexed.
  std::string head;
  // 42 lines of 146 bytes make 6132; the X-Last line fills up to 6142, which puts the X at 6143
  // and its CR at 6144.
  for (int i = 0; i < 42; ++i) head += "X-Pad: " + std::string(137, 'p') + "\r\n";
  head += "X-Last: " + std::string(6142 - 2 - head.size() - 8, 'q') + "\r\n";
  ASSERT_EQ(head.size(), 6142u);
  Lookup(tree_.File("msg", head + "X\r\nFrom: late\r\n\r\n"), "from:");
  ASSERT_EQ(HeaderCache.BytesRead, 6144);
  // The 42 X-Pad lines and X-Last take entries 0 to 42.
  const IndexEntry& last = HeaderCache.LineIndex[43];
  EXPECT_EQ(last.Key, 'X');
  EXPECT_EQ(last.Start, 6143);
  int16_t readPos = last.Start - 1;
  EXPECT_EQ(ReadBufferLine(readPos), "X");
  EXPECT_EQ(readPos, 6144);
}

TEST_F(HeaderCacheTest, NameStartingWithByteZeroMatchesNoUnusedEntry) {
  // Unused index entries have Key 0; only a real line starting with byte 0
  // may match such a name.
  const std::string nul(1, '\0');
  const std::string file = tree_.File("msg", "From: a\n" + nul + "x: real\n\n");
  EXPECT_EQ(Lookup(file, nul + "x:"), "real");
  // The real line has the right first byte but another name, so the search goes on to the unused
  // entries and must stop there.
  EXPECT_EQ(Lookup(file, nul + "y:"), "");
  EXPECT_EQ(Lookup(tree_.File("short", "From: a\n\n"), nul + "x:"), "");
}

}  // namespace
