#include "printer/display_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "printer/printer_test_support.h"

namespace {

using LineList = std::vector<std::string>;

// The texts of the "(text) n" lines that the PostScript document's
// WriteBodyLine writes for piece, unescaped.
LineList PostScriptLines(const std::string& piece) {
  LineList texts;
  for (const std::string& line : BodyLines(piece)) {
    std::string text;
    for (size_t i = 1; i + 3 < line.size(); ++i) {
      if (line[i] == '\\') ++i;
      text += line[i];
    }
    texts.push_back(text);
  }
  return texts;
}

TEST(WrappedLinesTest, AsciiPiecesWrapAsThePostScriptDocumentWrapsThem) {
  const std::string pieces[] = {
      "",
      Repeat("x", 90),
      Repeat("x", 91),
      // Blanks at columns 10, 50 and 95: the break is after column 50.
      Repeat("a", 9) + " " + Repeat("b", 39) + " " + Repeat("c", 44) + " " + Repeat("d", 5),
      Repeat("e", 59) + "." + Repeat("f", 40),
      Repeat("g", 200),
      Repeat("h", 19) + " " + Repeat("i", 80),
      Repeat("j", 18) + " " + Repeat("k", 80),
      Repeat("l", 50) + "!" + Repeat("m", 20) + "," + Repeat("n", 30),
      Repeat("o", 40) + "," + Repeat("p", 70),
      Repeat("word ", 50),
      "(" + Repeat("a\\b)", 40),
      "\t" + Repeat("tab\t", 30),
  };
  for (const std::string& piece : pieces) {
    EXPECT_EQ(WrappedLines(piece), PostScriptLines(piece)) << piece;
  }
}

TEST(WrappedLinesTest, CountsDisplayColumnsAndKeepsClustersWhole) {
  const std::string wide = "\xe4\xb8\xad";                      // U+4E2D, two columns
  const std::string accented = "e\xcc\x81";                     // e and a combining acute: one
  const std::string flag = "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa";  // a flag: one column
  struct Case {
    std::string Piece;
    LineList Lines;
  } cases[] = {
      // 45 wide characters fill 90 columns; a 46th goes on the next line,
      // without the eight blanks, since they are letters.
      {Repeat(wide, 45), {Repeat(wide, 45)}},
      {Repeat(wide, 46), {Repeat(wide, 45), wide}},
      // A wide character that would pass column 90 starts the next line.
      {"a" + Repeat(wide, 45), {"a" + Repeat(wide, 44), wide}},
      // 90 accented letters are 90 columns, and no mark parts from its letter.
      {Repeat(accented, 90), {Repeat(accented, 90)}},
      {Repeat(accented, 91), {Repeat(accented, 90), accented}},
      {Repeat(flag, 91), {Repeat(flag, 90), "        " + flag}},
      // Letters of any script are letters; a blank among them is the break.
      {Repeat("\xc3\xbc", 30) + " " + Repeat("\xd0\x96", 70),
       {Repeat("\xc3\xbc", 30) + " ", "        " + Repeat("\xd0\x96", 70)}},
      // A symbol is no letter: the break comes after the last one.
      {Repeat("\xce\xa9", 40) + "\xe2\x82\xac" + Repeat("\xce\xa9", 60),
       {Repeat("\xce\xa9", 40) + "\xe2\x82\xac", "        " + Repeat("\xce\xa9", 60)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrappedLines(c.Piece), c.Lines) << c.Piece;
  }
}

TEST(PiecesOfTest, SplitsLinesAt255Columns) {
  const std::string wide = "\xe4\xb8\xad";
  struct Case {
    std::string Line;
    std::vector<std::string> Pieces;
  } cases[] = {
      {"", {""}},
      {Repeat("a", 255), {Repeat("a", 255)}},
      {Repeat("a", 300), {Repeat("a", 255), Repeat("a", 45)}},
      {Repeat(wide, 128), {Repeat(wide, 127), wide}},
      {Repeat("e\xcc\x81", 256), {Repeat("e\xcc\x81", 255), "e\xcc\x81"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> pieces;
    for (std::string_view piece : PiecesOf(c.Line)) pieces.emplace_back(piece);
    EXPECT_EQ(pieces, c.Pieces) << c.Line;
  }
}

TEST(ClustersOfTest, ClustersAndTheirColumns) {
  struct Case {
    std::string Text;
    std::vector<int> Widths;
  } cases[] = {
      {"ab", {1, 1}},
      {"e\xcc\x81x", {1, 1}},                                 // a mark joins its letter
      {"\xe4\xb8\xad\xef\xbc\xa1", {2, 2}},                   // CJK and a full-width A
      {"\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb", {2}},  // a ZWJ sequence
      {"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", {2}},              // an emoji and its skin tone
      {"\xcc\x81"
       "a",
       {0, 1}},  // a mark with nothing before it
      {"\xff"
       "a",
       {1, 1}},  // a byte that is no UTF-8
  };
  for (const Case& c : cases) {
    std::vector<int> widths;
    for (const Cluster& cluster : ClustersOf(c.Text)) widths.push_back(cluster.Width);
    EXPECT_EQ(widths, c.Widths) << c.Text;
  }
}

}  // namespace
