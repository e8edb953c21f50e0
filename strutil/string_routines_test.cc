/*
 * Checks the short-string helpers against literal inputs and results: padding, number texts and
 * parsing, case change, trimming and word splitting. The tests share no state, since each builds
 * its own texts, so they can run in any order. The default ShortStr<> holds at most 255 bytes, and
 * several checks sit at that limit or at the edges of 16-bit and 32-bit integers. Where many
 * inputs follow one rule, a test walks a table or the byte values and prints the failing input.
 */
#include "strutil/string_routines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MaxOfTest, ComparesSigned) {
  EXPECT_EQ(MaxOf(1, 2), 2);
  EXPECT_EQ(MaxOf(-1, -5), -1);
  // These are the ends of the signed 16-bit range. Compared as unsigned, -32768 would count as
  // 32768 and win.
  EXPECT_EQ(MaxOf(-32768, 32767), 32767);
}

TEST(PadTest, PadsWithoutEverCutting) {
  EXPECT_EQ(PadRight("abc", 2, ' '), "abc");
  EXPECT_EQ(PadRight("abc", 6, ' '), "abc   ");
  EXPECT_EQ(PadRight("abc", 0, '.'), "abc");
  // The width is signed: a negative one adds nothing. Taken as unsigned it would be huge and fill
  // the text to capacity.
  EXPECT_EQ(PadRight("abc", -4, '.'), "abc");
  EXPECT_EQ(PadLeft("", 3, '0'), "000");
  EXPECT_EQ(PadLeft("ab", 5, '*'), "***ab");
  EXPECT_EQ(PadLeft("abc", 3, '*'), "abc");
  EXPECT_EQ(PadLeft("abc", -1, '*'), "abc");
}

TEST(PadTest, WidthBeyondCapacityStopsAtCapacity) {
  ShortStr<> right = PadRight("abc", 1000, '.');
  EXPECT_EQ(right.size(), 255);
  EXPECT_EQ(right.view().substr(0, 4), "abc.");
  // Three text bytes leave room for 255 - 3 = 252 fill bytes, so the text is looked for at index
  // 252.
  ShortStr<> left = PadLeft("abc", 32767, '.');
  EXPECT_EQ(left.size(), 255);
  // The text stays whole at the end; only fill goes in front.
  EXPECT_EQ(left.view().substr(252), "abc");
}

TEST(NumberTextTest, ZeroPadsAndPlainTexts) {
  EXPECT_EQ(ZeroPadInt(7, 3), "007");
  EXPECT_EQ(ZeroPadInt(12345, 3), "12345");
  // The cast makes -1 into 65535, and the text shows that unsigned value. Width 0 adds no zeros.
  EXPECT_EQ(ZeroPadInt(uint16_t(-1), 0), "65535");
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(uint16_t(int16_t(-1))), "65535");
  // Zeros go in front of the finished text, sign included: "-5" has two characters, so width 4
  // puts two zeros before the minus.
  EXPECT_EQ(ZeroPadLong(-5, 4), "00-5");
  EXPECT_EQ(ZeroPadLong(42, 5), "00042");
  EXPECT_EQ(LongToText(-5), "-5");
  EXPECT_EQ(LongToText(0), "0");
  EXPECT_EQ(LongToText(2147483647), "2147483647");
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that negates first and then
  // writes digits would overflow here.
  EXPECT_EQ(LongToText(INT32_MIN), "-2147483648");
}

TEST(CountCharTest, CountsEqualBytes) {
  EXPECT_EQ(CountChar('\\', "C:\\A\\B"), 2);
  EXPECT_EQ(CountChar('x', ""), 0);
  EXPECT_EQ(CountChar('\xe9', "\xe9t\xe9"), 2);
}

// One text and the number it must give. 0 is expected both for a real zero and for a text that is
// no number, as the result does not tell them apart.
struct NumberCase {
  const char* Text;
  int32_t AsLong;
};

TEST(HexDigitValueTest, ReadsDigitsOfEitherCaseOnly) {
  const std::string digits = "0123456789abcdef";
  for (int value = 0; value < 16; ++value) {
    EXPECT_EQ(HexDigitValue(digits[value]), value) << digits[value];
    EXPECT_EQ(HexDigitValue(UpperChar(digits[value])), value) << digits[value];
  }
  // The neighbours of each digit range, and bytes that wrap round to them.
  for (char c : {'/', ':', '@', 'G', '`', 'g', ' ', '\0', char(0xB0), char(0xC1), char(0xE1)}) {
    // 0xB0, 0xC1 and 0xE1 are '0', 'A' and 'a' with the top bit set, so a lookup that ignored that
    // bit would accept them.
    EXPECT_EQ(HexDigitValue(c), -1) << int(c);
  }
}

TEST(TextToLongTest, ReadsWholeTextNumbers) {
  // Leading blanks are skipped, but a trailing blank or a tab spoils the number. Decimal digits
  // may reach 2147483647 under either sign, so "-2147483648" gives 0. Hex digits fill all 32 bits
  // and are then read as signed: $FFFFFFFF is -1, and a minus in front makes it 1. Leading hex
  // zeros do not count towards the limit.
  const NumberCase cases[] = {
      {"42", 42},
      {"  42", 42},
      {"42 ", 0},
      {"+7", 7},
      {"-7", -7},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"+$10", 16},
      {"$", 0},
      {"-", 0},
      {"+", 0},
      {"-$", 0},
      {"", 0},
      {"   ", 0},
      {"12ab", 0},
      {"\t42", 0},
      {"4 2", 0},
      {"--4", 0},
      {"$g", 0},
      {"0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483647", -2147483647},
      {"2147483648", 0},
      {"-2147483648", 0},
      {"99999999999999999999", 0},
      {"$7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"-$FFFFFFFF", 1},
      {"$00000000FF", 255},
      {"$100000000", 0},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(TextToLong(c.Text), c.AsLong) << '"' << c.Text << '"';
  }
}

TEST(TextToIntTest, KeepsLowSixteenBits) {
  // 70000 - 65536 = 4464. In the next line the low 16 bits of 40000 have the sign bit set, giving
  // 40000 - 65536 = -25536.
  EXPECT_EQ(TextToInt("70000"), 4464);
  EXPECT_EQ(TextToInt("40000"), -25536);
  EXPECT_EQ(TextToInt("65535"), -1);
  EXPECT_EQ(TextToInt("-32768"), -32768);
  EXPECT_EQ(TextToInt("12"), 12);
  EXPECT_EQ(TextToInt("x"), 0);
}

TEST(CaseTest, ChangesAsciiLettersOnly) {
  const std::string all = [] {
    std::string bytes;
    // Starting at 1 gives 255 bytes, exactly what a ShortStr<> holds, with byte b at index b - 1.
    // NUL is left out here and gets its own IsLetter check below.
    for (int b = 1; b < 256; ++b) bytes += char(b);
    return bytes;
  }();
  ShortStr<> upper = UpperCase(ShortStr<>(all));
  ShortStr<> lower = LowerCase(ShortStr<>(all));
  ASSERT_EQ(upper.size(), 255);
  ASSERT_EQ(lower.size(), 255);
  for (int i = 0; i < 255; ++i) {
    unsigned char b = all[i];
    unsigned char wantUpper = b >= 'a' && b <= 'z' ? b - 32 : b;
    unsigned char wantLower = b >= 'A' && b <= 'Z' ? b + 32 : b;
    EXPECT_EQ((unsigned char)upper[i], wantUpper) << int(b);
    EXPECT_EQ((unsigned char)lower[i], wantLower) << int(b);
    EXPECT_EQ((unsigned char)UpperChar(char(b)), wantUpper) << int(b);
    EXPECT_EQ((unsigned char)LowerChar(char(b)), wantLower) << int(b);
    EXPECT_EQ(IsLetter(char(b)), (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) << int(b);
  }
  EXPECT_FALSE(IsLetter('\0'));
}

// The 12-character form works on whole words: every byte value at every
// place, in texts of every length, and the bytes past the length (left by a
// longer text before) must come out as they went in.
TEST(CaseTest, ARowNameIsLoweredAsAnyTextIs) {
  for (int length = 0; length <= 12; ++length) {
    for (int place = 0; place < 12; ++place) {
      for (int b = 0; b < 256; ++b) {
        // Twelve characters that fill the text. '@', '[', '`' and '{' lie just outside the letter
        // ranges and 0xC1 is 'A' with the top bit set, so a carry from one byte into the next
        // would show.
        ShortStr<12> name = "QZ@[`{AZaz~\xc1";
        name[place] = char(b);
        // Copied before Truncate, so it still holds all twelve bytes and gives the expected value
        // for those past the length too.
        ShortStr<12> tail = name;
        name.Truncate(length);
        ShortStr<12> lowered = LowerCase(name);
        ASSERT_EQ(lowered.size(), length);
        for (int i = 0; i < 12; ++i) {
          char want = i < length ? LowerChar(tail[i]) : tail[i];
          // ASSERT stops at the first mismatch; the loops make 13 * 12 * 256 * 12 = 479232
          // comparisons, too many to report one by one.
          ASSERT_EQ(lowered[i], want) << "length " << length << " place " << place << " byte " << b;
        }
      }
    }
  }
}

TEST(RightCharsTest, TakesTheTail) {
  EXPECT_EQ(RightChars("c:", 1), ":");
  EXPECT_EQ(RightChars("c:", 2), "c:");
  // A count above the length takes the whole text; zero or a negative count takes nothing.
  EXPECT_EQ(RightChars("c:", 5), "c:");
  EXPECT_EQ(RightChars("c:", 0), "");
  EXPECT_EQ(RightChars("c:", -3), "");
  EXPECT_EQ(RightChars("", 3), "");
  EXPECT_EQ(RightChars("abcdef", 3), "def");
}

TEST(WithBackslashTest, AppendsOneBackslashOnly) {
  EXPECT_EQ(WithBackslash("c:"), "c:\\");
  // An empty text stays empty: a lone backslash would name the root directory instead of no
  // directory.
  EXPECT_EQ(WithBackslash(""), "");
  EXPECT_EQ(WithBackslash("c:\\dos\\"), "c:\\dos\\");
  // Only a backslash counts as the ending, so a text ending in '/' still gets one.
  EXPECT_EQ(WithBackslash("c:/"), "c:/\\");
  // A full text has no room left: it stays as it is.
  ShortStr<> full(std::string(255, 'a'));
  EXPECT_EQ(WithBackslash(full).size(), 255);
}

TEST(ReplaceCharTest, ReplacesEveryOccurrence) {
  EXPECT_EQ(ReplaceChar("a.b.c", '.', '_'), "a_b_c");
  EXPECT_EQ(SlashesToBackslashes("/usr/mail/x"), "\\usr\\mail\\x");
  EXPECT_EQ(SlashesToBackslashes("c:\\x"), "c:\\x");
}

TEST(TrimTest, RemovesBlanksAndTabsOnly) {
  EXPECT_EQ(TrimLeft(" \t \t"), "");
  EXPECT_EQ(TrimRight(" \t \t"), "");
  EXPECT_EQ(TrimLeft(" \tab c \t"), "ab c \t");
  EXPECT_EQ(TrimRight(" \tab c \t"), " \tab c");
  EXPECT_EQ(TrimLeft("\rx"), "\rx");
  EXPECT_EQ(TrimRight("x\r"), "x\r");
  // The blank goes, then trimming stops at the carriage return, which is kept like any other
  // character.
  EXPECT_EQ(TrimRight("x\r "), "x\r");
  EXPECT_EQ(TrimLeft("\nx"), "\nx");
}

TEST(FirstWordTest, EndsAtBlankOrTab) {
  EXPECT_EQ(FirstWord("\tfrom: x"), "from:");
  EXPECT_EQ(FirstWord("a\tb c"), "a");
  EXPECT_EQ(FirstWord("a b\tc"), "a");
  EXPECT_EQ(FirstWord(""), "");
  EXPECT_EQ(FirstWord("  \t "), "");
  EXPECT_EQ(FirstWord("  word  "), "word");
  // A carriage return does not end a word, so it stays inside.
  EXPECT_EQ(FirstWord("a\rb c"), "a\rb");
}

TEST(SplitFirstWordTest, LeavesTheTrimmedRest) {
  struct Case {
    const char* Text;
    const char* Word;
    const char* Rest;
  };
  // clang-format off
  const Case cases[] = {
      {"  To:   someone  ", "To:", "someone"},
      {"word", "word", ""},
      {"", "", ""},
      {" \t ", "", ""},
      {"a\t\tb  c d ", "a", "b  c d"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A named variable, because SplitFirstWord returns the word and leaves the rest in its
    // argument. The call must come before the check of the rest, where inner blanks are kept: "b
    // c d " becomes "b  c d".
    ShortStr<> text = c.Text;
    EXPECT_EQ(SplitFirstWord(text), c.Word) << '"' << c.Text << '"';
    EXPECT_EQ(text, c.Rest) << '"' << c.Text << '"';
  }
}

}  // namespace
