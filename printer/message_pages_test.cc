/*
 * Checks how message text becomes lines of the PostScript document, from the bottom up: the
 * escaping of a single text, the kind of a line, the wrapping of one piece at 90 columns, and last
 * the whole output of PrintMessage. Expected output is spelled out as finished lines such as
 * "(text) n", with font names on lines of their own. The PrintMessage tests share a fixture that
 * puts the message into a temporary tree, sets the line limit, and builds the preamble and closing
 * that surround the lines under test.
 */
#include "printer/message_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_temp_tree.h"
#include "platform/text_file.h"
#include "printer/header_cache.h"
#include "printer/printer_settings.h"
#include "printer/printer_test_support.h"

namespace {

using LineList = std::vector<std::string>;

// Holds neither blanks nor punctuation, so wrapping finds no break point in it, and neighbouring
// columns differ, so a lost or doubled character shows. Letters(28) ends in "zab".
std::string Letters(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += char('a' + i % 26);
  return text;
}

TEST(EscapePsTextTest, EscapesParenthesesAndBackslashes) {
  EXPECT_EQ(EscapePsText("a(b)c\\d"), "(a\\(b\\)c\\\\d)");
  EXPECT_EQ(EscapePsText(""), "()");
  EXPECT_EQ(EscapePsText("plain text, tab\there"), "(plain text, tab\there)");
}

// A result has at most 255 characters with its two parentheses, which leaves 253 for the escaped
// text. 251 letters and "\(" just fill it; after 252 letters the pair would make 254, so it is
// dropped. 200 backslashes stop at 126 pairs, 252 characters. The closing parenthesis has to
// survive the cut, as a PostScript string without it would swallow what follows.
TEST(EscapePsTextTest, LongTextsStayCompleteStrings) {
  struct Case {
    std::string Text;
    std::string Escaped;
  } cases[] = {
      {std::string(253, 'a'), "(" + std::string(253, 'a') + ")"},
      {std::string(255, 'a'), "(" + std::string(253, 'a') + ")"},
      // An escape pair goes in whole or not at all.
      {std::string(251, 'a') + "(", "(" + std::string(251, 'a') + "\\()"},
      {std::string(252, 'a') + "(", "(" + std::string(252, 'a') + ")"},
      {std::string(200, '\\'), "(" + std::string(252, '\\') + ")"},
      {"x" + std::string(200, ')'), "(x" + Repeat("\\)", 126) + ")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapePsText(std::string_view(c.Text)), c.Escaped) << c.Text;
  }
}

// A keyword makes a bold line where it is the whole first word, in either letter case and after
// leading blanks or tabs; "Subject:no-blank" is plain because its first word runs on. The second
// field decides about ">": plain inside the header block, italics after it, and then it must stand
// in the first column.
TEST(LineKindTest, HeaderKeywordsAreBoldAndQuotesItalics) {
  struct Case {
    const char* Piece;
    bool InHeaderBlock;
    LineKind Kind;
  } cases[] = {
      {"From: someone", true, kBoldLine},
      {"FROM: someone", true, kBoldLine},
      {"\t date:\tMonday", true, kBoldLine},
      {"To: x", true, kBoldLine},
      {"subject: s", true, kBoldLine},
      {"Subject:no-blank", true, kPlainLine},
      {"From someone", true, kPlainLine},
      {"Cc: x", true, kPlainLine},
      {"  continued", true, kPlainLine},
      // The word may end the piece; longer words never match.
      {"  Subject:", true, kBoldLine},
      {"to:", true, kBoldLine},
      {" \t ", true, kPlainLine},
      {"Subject::", true, kPlainLine},
      {"xsubject:", true, kPlainLine},
      {"> quoted", true, kPlainLine},
      {"> quoted", false, kItalicsLine},
      {">> twice", false, kItalicsLine},
      {" > indented", false, kPlainLine},
      {"From: body", false, kPlainLine},
      {"", false, kPlainLine},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineKindOf(c.Piece, c.InHeaderBlock), c.Kind) << c.Piece;
  }
  // The array is indexed by LineKind, so its order has to follow the enum. The PrintMessage tests
  // below expect these same words as font lines.
  EXPECT_EQ(FontNames[kPlainLine], "plain");
  EXPECT_EQ(FontNames[kBoldLine], "bold");
  EXPECT_EQ(FontNames[kItalicsLine], "italics");
}

TEST(WriteBodyLineTest, WrapsAt90Columns) {
  // Stands before the rest of a line that was broken at a break point; a cut at column 90 for want
  // of one adds no blanks.
  const std::string blanks8(8, ' ');
  std::string spaced = std::string(100, 'x');
  // Columns 10, 50 and 95: the first is too early and the last too late, so the line breaks after
  // column 50.
  spaced[9] = spaced[49] = spaced[94] = ' ';
  std::string dotted = std::string(100, 'x');
  // With no blank in the line, the full stop in column 60 gives the break and stays at the end of
  // the first line.
  dotted[59] = '.';
  std::string marks = std::string(100, 'x');
  // The break falls after the "!" in column 40, although the comma in column 50 is further right.
  marks[29] = ',';
  marks[39] = '!';
  marks[49] = ',';
  std::string earlyBlank = std::string(100, 'x');
  earlyBlank[10] = ' ';  // before column 20: no break point
  std::string lastBlank = std::string(100, 'x');
  lastBlank[19] = lastBlank[89] = ' ';  // columns 20 and 90: both break points
  std::string firstBlank = std::string(100, 'x');
  firstBlank[19] = '!';
  firstBlank[18] = firstBlank[90] = ' ';  // columns 19 and 91: neither breaks
  std::string tabbed = std::string(100, 'x');
  tabbed[59] = '-';
  tabbed[69] = '\t';  // no blank: the tab is only a non-letter
  std::string eightBit = std::string(100, 'x');
  eightBit[44] = '\xE9';  // Latin-1 e acute: a letter only to the PDF document

  struct Case {
    std::string Piece;
    LineList Lines;
  } cases[] = {
      {"", {"() n"}},
      {"a(b)c\\d", {"(a\\(b\\)c\\\\d) n"}},
      {std::string(90, 'x'), {"(" + std::string(90, 'x') + ") n"}},
      {std::string(91, 'x'), {"(" + std::string(90, 'x') + ") n", "(x) n"}},
      {spaced, {"(" + spaced.substr(0, 50) + ") n", "(" + blanks8 + spaced.substr(50) + ") n"}},
      {dotted, {"(" + dotted.substr(0, 60) + ") n", "(" + blanks8 + dotted.substr(60) + ") n"}},
      {marks, {"(" + marks.substr(0, 40) + ") n", "(" + blanks8 + marks.substr(40) + ") n"}},
      {earlyBlank, {"(" + earlyBlank.substr(0, 90) + ") n", "(" + earlyBlank.substr(90) + ") n"}},
      {Letters(200),
       {"(" + Letters(200).substr(0, 90) + ") n", "(" + Letters(200).substr(90, 90) + ") n",
        "(" + Letters(200).substr(180) + ") n"}},
      // A prefixed continuation is wrapped again; its blanks lie before
      // column 20 and never become a break point.
      {std::string(20, 'y') + " " + std::string(234, 'x'),
       {"(" + std::string(20, 'y') + " ) n", "(" + blanks8 + std::string(82, 'x') + ") n",
        "(" + std::string(90, 'x') + ") n", "(" + std::string(62, 'x') + ") n"}},
      {lastBlank,
       {"(" + lastBlank.substr(0, 90) + ") n", "(" + blanks8 + lastBlank.substr(90) + ") n"}},
      {firstBlank,
       {"(" + firstBlank.substr(0, 20) + ") n", "(" + blanks8 + firstBlank.substr(20) + ") n"}},
      {tabbed, {"(" + tabbed.substr(0, 70) + ") n", "(" + blanks8 + tabbed.substr(70) + ") n"}},
      {eightBit,
       {"(" + eightBit.substr(0, 45) + ") n", "(" + blanks8 + eightBit.substr(45) + ") n"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BodyLines(c.Piece), c.Lines) << c.Piece;
  }
}

TEST(WriteBodyLineTest, EscapesEveryParenthesisAndBackslashWhereverItStands) {
  // Each special character at every column of lines of many lengths, two
  // at every pair of columns, and all three in a row, written one after
  // the other into one document.
  TempTree tree;
  TextFile output;
  ASSERT_EQ(TextRewrite(output, std::string_view(tree.At("out.ps"))), 0);
  LineList expected;
  // Apart from 1, 2 and 90 the lengths lie just below, at and just above 8, 16, 32 and 48. None
  // exceeds 90, so a piece gives exactly one output line and expected grows by one entry per call.
  for (int length : {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 90}) {
    for (int column = 0; column < length; ++column) {
      for (char special : {'(', ')', '\\'}) {
        std::string piece(length, 'q');
        piece[column] = special;
        WriteBodyLine(output, piece);
        // For length 2, column 1 and "(" the piece is "q(" and the expected line is "(q\() n".
        expected.push_back("(" + piece.substr(0, column) + '\\' + piece.substr(column) + ") n");
      }
    }
  }
  // Two of them at every pair of columns, several in one half chunk.
  for (int length : {16, 33}) {
    // Since second starts after first, no pair comes twice: 16 columns give 120 lines, 33 give
    // 528.
    for (int first = 0; first < length; ++first) {
      for (int second = first + 1; second < length; ++second) {
        std::string piece(length, 'q');
        piece[first] = '(';
        piece[second] = '\\';
        WriteBodyLine(output, piece);
        // With first 3 and second 4 the middle part is the parenthesis alone, so the line starts
        // "(qqq\(\\" and goes on with letters.
        expected.push_back("(" + piece.substr(0, first) + '\\' +
                           piece.substr(first, second - first) + '\\' + piece.substr(second) +
                           ") n");
      }
    }
  }
  // Wrapping counts the columns before escaping: 30 times 3 characters are 90 columns and stay on
  // one line, though the escaped text has 180 characters.
  WriteBodyLine(output, Repeat("()\\", 30));
  expected.push_back("(" + Repeat("\\(\\)\\\\", 30) + ") n");
  TextClose(output);
  EXPECT_EQ(CrLfLines(tree.Bytes("out.ps")), expected);
}

// Runs PrintMessage on a fixture message under the given line limit and
// returns what it wrote.
class PrintMessageTest : public ::testing::Test {
 protected:
  // Keeps header texts of an earlier test's message out of the preamble of this one.
  void SetUp() override { ResetHeaderCache(); }

  // The limit goes into the global settings on each call, so the default of 0 also undoes a limit
  // left by an earlier call.
  LineList Print(const std::string& bytes, int32_t maxLines = 0) {
    tree_.File("msg", bytes);
    PrinterSettings.MaxLines = maxLines;
    TextFile output;
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
    // function returns a list.
    EXPECT_EQ(TextRewrite(output, std::string_view(tree_.At("out.ps"))), 0);
    PrintMessage(output, std::string_view(tree_.At("msg")));
    TextClose(output);
    return CrLfLines(tree_.Bytes("out.ps"));
  }

  // The preamble for the fixture with the given escaped header texts.
  LineList Preamble(const std::string& from, const std::string& date, const std::string& subject) {
    // The header texts come in escaped and with their parentheses, "()" for a missing header. The
    // subject is entry 6, which LongHeaderTextsStayCompleteDefinitions relies on.
    return {"% begin " + tree_.At("msg"),
            "",
            "/pageno 0 def",
            "",
            "/headerfrom " + from + " def",
            "/headerdate " + date + " def",
            "/headersubject " + subject + " def",
            "",
            "startpage",
            ""};
  }

  LineList Closing() { return {"showpage", "", "% end " + tree_.At("msg"), ""}; }

  // Empty parts add nothing, so a case without text lines expects the closing right after the
  // preamble.
  static LineList Join(std::initializer_list<LineList> parts) {
    LineList all;
    for (const LineList& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }

  // googletest builds a new fixture object for each test, so the tests do not see each other's
  // files. Preamble and Closing take the message's path from it.
  TempTree tree_;
};

TEST_F(PrintMessageTest, EmptyMessageGivesOnePageWithoutText) {
  EXPECT_EQ(Print(""), Join({Preamble("()", "()", "()"), Closing()}));
}

TEST_F(PrintMessageTest, FontLinesComeAtChangesOfKind) {
  // Printing starts in the plain font, so "bold" comes before the From line and nothing before the
  // Date line. The empty line and "Hello" share one "plain", and the three quoted lines share one
  // "italics". The header definitions hold the text after the keyword, while the page shows the
  // whole line.
  const std::string message =
      "From: Ann (A) <ann@example.org>\n"
      "Date: Mon, 5 Feb 1996\n"
      "X-Mailer: x\n"
      "Subject: about \\ this\n"
      "\n"
      "Hello\n"
      "> one\n"
      ">> two\n"
      "> three\n"
      "Bye\n";
  EXPECT_EQ(
      Print(message),
      Join({Preamble("(Ann \\(A\\) <ann@example.org>)", "(Mon, 5 Feb 1996)", "(about \\\\ this)"),
            {"bold", "(From: Ann \\(A\\) <ann@example.org>) n", "(Date: Mon, 5 Feb 1996) n",
             "plain", "(X-Mailer: x) n", "bold", "(Subject: about \\\\ this) n", "plain", "() n",
             "(Hello) n", "italics", "(> one) n", "(>> two) n", "(> three) n", "plain", "(Bye) n"},
            Closing()}));
}

// Inside the header block a ">" line is plain, not italics, and a keyword after it switches back
// to bold.
TEST_F(PrintMessageTest, HeaderKeywordsAfterTheEmptyLineArePlain) {
  // Without an empty line the whole message is header block.
  EXPECT_EQ(Print("To: a\n> b\nTo: c\n"),
            Join({Preamble("()", "()", "()"),
                  {"bold", "(To: a) n", "plain", "(> b) n", "bold", "(To: c) n"},
                  Closing()}));
  // No font line appears at all: "X: a" is plain like the start, and "To:" has lost its meaning
  // after the empty line.
  EXPECT_EQ(Print("X: a\n\nTo: c\n"),
            Join({Preamble("()", "()", "()"), {"(X: a) n", "() n", "(To: c) n"}, Closing()}));
}

TEST_F(PrintMessageTest, LongLinesAreReadInPiecesOf255) {
  // 300 characters are read as 255 and 45. The first piece wraps into 90, 90 and 75 columns; the
  // second lacks the ">" and so turns plain.
  const std::string quoted = ">" + std::string(299, 'q');
  const LineList lines = Print("X: a\n\n" + quoted + "\n");
  const std::string first = quoted.substr(0, 255);
  const std::string second = quoted.substr(255);
  // The first piece is quoted and wrapped; the second is plain on its own.
  EXPECT_EQ(lines, Join({Preamble("()", "()", "()"),
                         {"(X: a) n", "() n", "italics", "(" + first.substr(0, 90) + ") n",
                          "(" + first.substr(90, 90) + ") n", "(" + first.substr(180) + ") n",
                          "plain", "(" + second + ") n"},
                         Closing()}));
}

TEST_F(PrintMessageTest, LineOfExactly255CharactersIsOnePiece) {
  // No empty piece follows it, so the header block goes on.
  const std::string header = "X: " + std::string(252, 'a');
  // The 255 characters wrap into 90, 90 and 75 columns, as the blank in column 3 is too early for
  // a break.
  const LineList lines = Print(header + "\nTo: b\n");
  EXPECT_EQ(lines, Join({Preamble("()", "()", "()"),
                         {"(" + header.substr(0, 90) + ") n", "(" + header.substr(90, 90) + ") n",
                          "(" + header.substr(180) + ") n", "bold", "(To: b) n"},
                         Closing()}));
}

TEST_F(PrintMessageTest, LineEndsAreCrLfCrOrLf) {
  // CR LF counts as one line end, otherwise an empty line would follow "X: a". The last line, "d",
  // is printed though no line end closes it.
  EXPECT_EQ(Print("X: a\r\nY: b\rZ: c\n\r\nd"),
            Join({Preamble("()", "()", "()"),
                  {"(X: a) n", "(Y: b) n", "(Z: c) n", "() n", "(d) n"},
                  Closing()}));
  // Byte 26 ends the file.
  EXPECT_EQ(Print("X: a\n\x1a"
                  "after\n"),
            Join({Preamble("()", "()", "()"), {"(X: a) n"}, Closing()}));
}

TEST_F(PrintMessageTest, LineLimitCountsEveryPiece) {
  // Five pieces, counting the empty line. Font lines are not counted: a limit of 3 gives five
  // output lines, two of them font names. A negative limit prints no piece, and the preamble still
  // has its header text.
  const std::string message = "From: f\n\none\ntwo\nthree\n";
  const LineList all = {"bold", "(From: f) n", "plain", "() n", "(one) n", "(two) n", "(three) n"};
  struct Case {
    int32_t MaxLines;
    LineList Text;
  } cases[] = {
      {0, all},
      {1, {"bold", "(From: f) n"}},
      {3, {"bold", "(From: f) n", "plain", "() n", "(one) n"}},
      {5, all},
      {6, all},
      {-1, {}},
      {-2147483647 - 1, {}},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole table, so each round has to clear the cache itself.
    ResetHeaderCache();
    EXPECT_EQ(Print(message, c.MaxLines), Join({Preamble("(f)", "()", "()"), c.Text, Closing()}))
        << c.MaxLines;
  }
}

TEST_F(PrintMessageTest, LongHeaderTextsStayCompleteDefinitions) {
  // Each parenthesis takes two characters when escaped, so 126 of the 300 fit: 252 characters and
  // the enclosing pair make 254, and one more would make 256.
  const std::string subject(300, '(');
  const LineList lines = Print("Subject: " + subject + "\n\n");
  // Stops the test here when the output is too short, before lines[6] would read past its end.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[6], "/headersubject (" + Repeat("\\(", 126) + ") def");
}

}  // namespace
