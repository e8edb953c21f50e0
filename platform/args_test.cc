/*
 * Checks how host arguments are split into words, what lies outside the list, which sizes end the
 * process, and that a new command line replaces the old. The tests go through WordsOf, which sets
 * the command line and reads it back by the public calls, so later checks in a test see the words
 * it set last.
 */
#include "platform/args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/test_fixture.h"

namespace {

std::vector<std::string> WordsOf(std::vector<const char*> hostArgs) {
  // SetCommandLine skips argv[0], so a placeholder program name goes in front.
  hostArgs.insert(hostArgs.begin(), "prog");
  SetCommandLine(int(hostArgs.size()), hostArgs.data());
  std::vector<std::string> words;
  // The int counter matters at 32767 words: an int16_t could not step past the last word to end
  // the loop.
  for (int i = 1; i <= ArgCount(); ++i) words.push_back(ArgText(i).str());
  return words;
}

using WordList = std::vector<std::string>;

using ArgsTest = PlatformTest;

TEST_F(ArgsTest, SplitsHostArgumentsAtBlanksAndControlCharacters) {
  struct Case {
    std::vector<const char*> HostArgs;
    WordList Words;
  };
  // Bytes 0x1F and 0x7F split a word, while 0xE9 and 0xFF stay in it. Quotes are ordinary
  // characters and do not hold words together.
  const Case cases[] = {
      {{}, {}},
      {{"-o", "out.ps", "a.msg"}, {"-o", "out.ps", "a.msg"}},
      {{"my file.msg"}, {"my", "file.msg"}},
      {{"  lead", "trail  ", "   "}, {"lead", "trail"}},
      {{"a\tb\nc\rd"}, {"a", "b", "c", "d"}},
      {{"x\x1fy\x7fz"}, {"x", "y", "z"}},
      {{""}, {}},
      {{"\"quoted words\""}, {"\"quoted", "words\""}},
      {{"caf\xe9", "\xff"}, {"caf\xe9", "\xff"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordsOf(c.HostArgs), c.Words);
  }
}

TEST_F(ArgsTest, OutsideTheWordsIsEmpty) {
  WordsOf({"one", "two"});
  EXPECT_EQ(ArgCount(), 2);
  EXPECT_EQ(ArgText(0), "");
  EXPECT_EQ(ArgText(-1), "");
  EXPECT_EQ(ArgText(3), "");
  EXPECT_EQ(ArgText(2), "two");
}

// A word or a word count the command line cannot hold ends the process,
// rather than being cut or dropped.
TEST_F(ArgsTest, OverlongWordsAndTooManyWordsAreRuntimeError8) {
  std::string longest(255, 'w');
  EXPECT_EQ(WordsOf({longest.c_str()}), WordList{longest});
  std::string tooLong(256, 'w');
  EXPECT_EQ(ExitCodeOf([&] { WordsOf({"a", tooLong.c_str()}); }), kNotEnoughMemory);

  // Both limits are tested from each side: 255 characters and 32767 words are kept whole, and one
  // more of either ends the process.
  std::vector<const char*> many(32767, "w");
  EXPECT_EQ(WordsOf(many).size(), 32767u);
  many.push_back("w");
  EXPECT_EQ(ExitCodeOf([&] { WordsOf(many); }), kNotEnoughMemory);
}

TEST_F(ArgsTest, NewCommandLineReplacesTheOld) {
  WordsOf({"a", "b", "c"});
  EXPECT_EQ(WordsOf({"d"}), WordList{"d"});
  EXPECT_EQ(ArgCount(), 1);
}

}  // namespace
