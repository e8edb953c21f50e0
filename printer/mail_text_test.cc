#include "printer/mail_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The lines of text as NextLine reads them, one after another.
std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) lines.emplace_back(NextLine(text, pos));
  return lines;
}

TEST(NextLineTest, LinesEndAtCrLfLfOrABareCr) {
  struct Case {
    const char* Name;
    std::string_view Text;
    std::vector<std::string> Lines;
  };
  // clang-format off
  const Case cases[] = {
      {"LF",                "a\nbc\n",              {"a", "bc"}},
      {"CR LF",             "a\r\nbc\r\n",          {"a", "bc"}},
      {"bare CR",           "a\rbc\r",              {"a", "bc"}},
      {"mixed",             "a\r\n\nb\r\rc\n\r",    {"a", "", "b", "", "c", ""}},
      {"LF CR is two ends", "a\n\rb",               {"a", "", "b"}},
      {"no final line end", "a\nlast",              {"a", "last"}},
      {"only a line end",   "\r\n",                 {""}},
      {"empty input",       "",                     {}},
      // Past the sixteen bytes read at a time, and a CR LF split across two of them.
      {"long lines",        "0123456789abcde\r\n0123456789abcdef0123456789abcdef\nz",
                            {"0123456789abcde", "0123456789abcdef0123456789abcdef", "z"}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.Text), c.Lines) << c.Name;
}

}  // namespace
