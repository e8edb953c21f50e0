/*
 * Checks AppendUtf8 on both sides of each change of encoded length, and on some characters
 * between, against literal bytes.
 */
#include "strutil/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AppendUtf8Test, EncodesEachLengthUpToItsLimits) {
  // clang-format off
  const struct {
    char32_t CodePoint;
    const char* Bytes;
  } cases[] = {
      {0x41,     "A"},
      {0x7F,     "\x7F"},
      {0x80,     "\xC2\x80"},
      {0xE9,     "\xC3\xA9"},
      {0x7FF,    "\xDF\xBF"},
      {0x800,    "\xE0\xA0\x80"},
      {0x263A,   "\xE2\x98\xBA"},
      {0xFFFD,   "\xEF\xBF\xBD"},
      {0xFFFF,   "\xEF\xBF\xBF"},
      {0x10000,  "\xF0\x90\x80\x80"},
      {0x1F600,  "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Starting from a non-empty string shows that the bytes are appended and the earlier content
    // is kept.
    std::string out = "x";
    AppendUtf8(out, c.CodePoint);
    EXPECT_EQ(out, std::string("x") + c.Bytes) << std::hex << uint32_t(c.CodePoint);
  }
}

}  // namespace
