#include "printer/display_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/test_temp_tree.h"
#include "platform/text_file.h"
#include "printer/message_pages.h"
#include "printer/printer_test_support.h"

namespace {

using LineList = std::vector<std::string>;

// The texts of the "(text) n" lines that the PostScript document's
// WriteBodyLine writes for piece, unescaped.
LineList PostScriptLines(const std::string& piece) {
  TempTree tree;
  TextFile output;
  EXPECT_EQ(TextRewrite(output, std::string_view(tree.At("out.ps"))), 0);
  WriteBodyLine(output, piece);
  TextClose(output);
  LineList texts;
  for (const std::string& line : CrLfLines(tree.Bytes("out.ps"))) {
    std::string text;
    for (size_t i = 1; i + 3 < line.size(); ++i) {
      if (line[i] == '\\') ++i;
      text += line[i];
    }
    texts.push_back(text);
  }
  return texts;
}

std::string Times(std::string_view text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

TEST(WrappedLinesTest, AsciiPiecesWrapAsThePostScriptDocumentWrapsThem) {
  const std::string pieces[] = {
      "",
      Times("x", 90),
      Times("x", 91),
      // Blanks at columns 10, 50 and 95: the break is after column 50.
      Times("a", 9) + " " + Times("b", 39) + " " + Times("c", 44) + " " + Times("d", 5),
      Times("e", 59) + "." + Times("f", 40),
      Times("g", 200),
      Times("h", 19) + " " + Times("i", 80),
      Times("j", 18) + " " + Times("k", 80),
      Times("l", 50) + "!" + Times("m", 20) + "," + Times("n", 30),
      Times("o", 40) + "," + Times("p", 70),
      Times("word ", 50),
      "(" + Times("a\\b)", 40),
      "\t" + Times("tab\t", 30),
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
      {Times(wide, 45), {Times(wide, 45)}},
      {Times(wide, 46), {Times(wide, 45), wide}},
      // A wide character that would pass column 90 starts the next line.
      {"a" + Times(wide, 45), {"a" + Times(wide, 44), wide}},
      // 90 accented letters are 90 columns, and no mark parts from its letter.
      {Times(accented, 90), {Times(accented, 90)}},
      {Times(accented, 91), {Times(accented, 90), accented}},
      {Times(flag, 91), {Times(flag, 90), "        " + flag}},
      // Letters of any script are letters; a blank among them is the break.
      {Times("\xc3\xbc", 30) + " " + Times("\xd0\x96", 70),
       {Times("\xc3\xbc", 30) + " ", "        " + Times("\xd0\x96", 70)}},
      // A symbol is no letter: the break comes after the last one.
      {Times("\xce\xa9", 40) + "\xe2\x82\xac" + Times("\xce\xa9", 60),
       {Times("\xce\xa9", 40) + "\xe2\x82\xac", "        " + Times("\xce\xa9", 60)}},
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
      {Times("a", 255), {Times("a", 255)}},
      {Times("a", 300), {Times("a", 255), Times("a", 45)}},
      {Times(wide, 128), {Times(wide, 127), wide}},
      {Times("e\xcc\x81", 256), {Times("e\xcc\x81", 255), "e\xcc\x81"}},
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
