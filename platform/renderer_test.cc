/*
 * Plays the renderer's output into a small terminal model and compares what the model then shows
 * with the screen image that was drawn. The model keeps its state between calls to Receive, so a
 * test of successive updates must pass on each non-empty one in order. The expected glyphs and
 * colours come from Cp437Glyph and AttributeSgr; a table of literal sequences checks AttributeSgr
 * on its own. The last test covers the step before the renderer, from console output to screen
 * image.
 */
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/test_fixture.h"

namespace {

// A small terminal that understands what the renderer sends: cursor moves,
// clearing, SGR and cursor visibility. Anything else, a control byte or a
// glyph off its edge, fails the test.
class FakeTerminal {
 public:
  // Cells start as "?" with no colours, so one that is neither cleared nor drawn fails the
  // comparison even where a blank is expected.
  FakeTerminal(int rows, int columns)
      : rows_(rows), columns_(columns), glyphs_(rows * columns, "?"), sgrs_(rows * columns, "") {}

  void Receive(const std::string& out) {
    size_t i = 0;
    while (i < out.size()) {
      unsigned char c = out[i];
      if (c == 0x1b) {
        ASSERT_LT(i + 1, out.size());
        ASSERT_EQ(out[i + 1], '[');
        // The first of these letters ends the sequence: "\x1b[12;40H" gives the parameters "12;40"
        // and the final byte 'H'.
        size_t end = out.find_first_of("HJmhl", i + 2);
        ASSERT_NE(end, std::string::npos);
        Sequence(out.substr(i + 2, end - i - 2), out[end]);
        i = end + 1;
      } else {
        ASSERT_GE(c, 0x20) << "raw control byte sent";
        ASSERT_NE(c, 0x7F) << "raw control byte sent";
        // The lead byte tells the length of the UTF-8 glyph. "╔" starts with 0xE2, so its three
        // bytes fill one cell and move the cursor one column.
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The cursor may rest one column past the right edge, but a glyph sent there fails: the
        // model does not wrap, so the renderer has to move to each new row.
        ASSERT_TRUE(row_ >= 1 && row_ <= rows_ && column_ >= 1 && column_ <= columns_)
            << "glyph off the terminal at " << row_ << "," << column_;
        glyphs_[Index(row_, column_)] = out.substr(i, length);
        sgrs_[Index(row_, column_)] = sgr_;
        ++column_;
        i += length;
      }
    }
  }

  std::string Glyph(int row, int column) const { return glyphs_[Index(row, column)]; }
  std::string Sgr(int row, int column) const { return sgrs_[Index(row, column)]; }
  bool cursor_visible() const { return cursorVisible_; }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  // Positions are 1-based and the vectors 0-based, row after row: on 80 columns, row 2, column 1
  // is index 80.
  int Index(int row, int column) const { return (row - 1) * columns_ + column - 1; }

  void Sequence(const std::string& params, char finalByte) {
    if (finalByte == 'H') {
      row_ = std::stoi(params.substr(0, params.find(';')));
      column_ = std::stoi(params.substr(params.find(';') + 1));
    } else if (finalByte == 'J') {
      ASSERT_EQ(params, "2");
      // Clearing leaves blanks in the colours now in force and does not move the cursor, so the
      // colours have to be reset before the clear.
      for (size_t i = 0; i < glyphs_.size(); ++i) {
        glyphs_[i] = " ";
        sgrs_[i] = sgr_;
      }
    } else if (finalByte == 'm') {
      // The sequence is kept as text and replaces the one before. That is enough because those
      // from AttributeSgr begin with a reset, and it lets Sgr be compared with them directly.
      sgr_ = "\x1b[" + params + "m";
    } else {
      ASSERT_EQ(params, "?25");
      cursorVisible_ = finalByte == 'h';
    }
  }

  int rows_, columns_;
  std::vector<std::string> glyphs_, sgrs_;
  std::string sgr_ = "\x1b[0m";
  int row_ = 1, column_ = 1;
  bool cursorVisible_ = true;
};

// The terminal shows exactly the screen's visible part and cursor.
void ExpectShowsScreen(const FakeTerminal& terminal, const ScreenImage& screen, int rows,
                       int columns) {
  for (int row = 1; row <= std::min(rows, kScreenRows); ++row) {
    for (int column = 1; column <= std::min(columns, kScreenColumns); ++column) {
      Cell cell = screen.Cells[row - 1][column - 1];
      ASSERT_EQ(terminal.Glyph(row, column), Cp437Glyph(cell.Character)) << row << "," << column;
      ASSERT_EQ(terminal.Sgr(row, column), AttributeSgr(cell.Attr)) << row << "," << column;
    }
  }
  bool inside = screen.CursorColumn <= columns && screen.CursorRow <= rows;
  EXPECT_EQ(terminal.cursor_visible(), inside);
  if (inside) {
    EXPECT_EQ(terminal.row(), screen.CursorRow);
    EXPECT_EQ(terminal.column(), screen.CursorColumn);
  }
}

// A blank screen (blanks in attribute 7) with the cursor at 1,1.
ScreenImage BlankScreen() {
  ScreenImage screen;
  for (auto& row : screen.Cells) {
    for (Cell& cell : row) cell = Cell{' ', 7};
  }
  screen.CursorColumn = 1;
  screen.CursorRow = 1;
  return screen;
}

// Puts text on the screen from column, row in attr, going on in the next row
// at the right edge.
void Put(ScreenImage& screen, int column, int row, std::string_view text, uint8_t attr = 7) {
  // The text must end by the last cell of row 25, as the row is not checked. "edge" from column 78
  // of row 24 puts "edg" there and the last "e" at column 1 of row 25.
  for (char c : text) {
    screen.Cells[row - 1][column - 1] = Cell{uint8_t(c), attr};
    if (++column > kScreenColumns) {
      column = 1;
      ++row;
    }
  }
}

TEST(AttributeSgrTest, DosColoursMapToAnsiColours) {
  struct Case {
    int Attr;
    const char* Sgr;
  };
  // 0x87 and 0xF0 have the blink bit set and must give the same as 0x07 and 0x70. 120 is 0x78:
  // bright black, 90, on white, 47.
  const Case cases[] = {
      {0x07, "\x1b[0m"},       {0x87, "\x1b[0m"},       {120, "\x1b[0;90;47m"},
      {0x1E, "\x1b[0;93;44m"}, {0x4F, "\x1b[0;97;41m"}, {0x00, "\x1b[0;30;40m"},
      {0x31, "\x1b[0;34;46m"}, {0x62, "\x1b[0;32;43m"}, {0x5C, "\x1b[0;91;45m"},
      {0x0F, "\x1b[0;97;40m"}, {0x70, "\x1b[0;30;47m"}, {0xF0, "\x1b[0;30;47m"},
  };
  for (const Case& c : cases) EXPECT_EQ(AttributeSgr(c.Attr), c.Sgr) << c.Attr;
}

TEST(RendererTest, FirstUpdateDrawsEveryCellAsItsGlyph) {
  ScreenImage screen = BlankScreen();
  // Every byte value serves as both character and attribute, filling rows 1 to 3 and the first 16
  // cells of row 4.
  for (int b = 0; b < 256; ++b) screen.Cells[b / 80][b % 80] = Cell{uint8_t(b), uint8_t(b)};
  // The text holds terminal sequences, which must show as glyphs and not act: its fifth byte,
  // 0x1b, has to appear as "←".
  Put(screen, 1, 5, std::string("\xc9\xcd\xbb \x1b[2J \x1b]0;t\a", 15), 0x1F);
  screen.CursorColumn = 7;
  screen.CursorRow = 9;
  Renderer renderer;
  FakeTerminal terminal(25, 80);
  terminal.Receive(renderer.Update(screen, 25, 80));
  ExpectShowsScreen(terminal, screen, 25, 80);
  EXPECT_EQ(terminal.Glyph(5, 1), "╔");
  EXPECT_EQ(terminal.Glyph(5, 5), "←");
}

TEST(RendererTest, UpdatesSendOnlyWhatChanged) {
  Renderer renderer;
  FakeTerminal terminal(25, 80);
  ScreenImage screen = BlankScreen();
  Put(screen, 1, 1, "hello");
  screen.CursorColumn = 6;
  terminal.Receive(renderer.Update(screen, 25, 80));
  EXPECT_EQ(renderer.Update(screen, 25, 80), "");

  Put(screen, 40, 12, "\xb3", 0x4E);
  screen.CursorColumn = 41;
  screen.CursorRow = 12;
  std::string out = renderer.Update(screen, 25, 80);
  // One changed cell takes 41 bytes here: hide 6, move 8, colours 10, glyph 3, move 8, show 6. A
  // full redraw would be far over the limit.
  EXPECT_LT(out.size(), 60u) << out;
  terminal.Receive(out);
  ExpectShowsScreen(terminal, screen, 25, 80);

  screen.CursorColumn = 3;  // only the cursor moves
  screen.CursorRow = 3;
  out = renderer.Update(screen, 25, 80);
  // With no cell drawn the cursor stays visible, so a bare move is enough, without hiding and
  // showing it.
  EXPECT_EQ(out, "\x1b[3;3H");
  terminal.Receive(out);
  ExpectShowsScreen(terminal, screen, 25, 80);

  // Scrolled up by a row: every row changes.
  for (int row = 0; row + 1 < kScreenRows; ++row) {
    // Going down from the top, each row is read before it is overwritten.
    std::copy(std::begin(screen.Cells[row + 1]), std::end(screen.Cells[row + 1]),
              std::begin(screen.Cells[row]));
  }
  for (Cell& cell : screen.Cells[kScreenRows - 1]) cell = Cell{' ', 7};
  Put(screen, 1, 24, "last");
  screen.CursorColumn = 1;
  screen.CursorRow = 25;
  terminal.Receive(renderer.Update(screen, 25, 80));
  ExpectShowsScreen(terminal, screen, 25, 80);
}

TEST(RendererTest, InvalidateAndNewSizesRedrawEverything) {
  Renderer renderer;
  ScreenImage screen = BlankScreen();
  Put(screen, 78, 24, "edge");
  screen.CursorColumn = 2;
  screen.CursorRow = 25;
  renderer.Update(screen, 25, 80);
  // The cursor at column 2 of row 25 is inside only for 25 x 80, 30 x 100 and 25 x 79, so both its
  // states are covered.
  for (auto [rows, columns] : {std::pair{25, 80}, {10, 40}, {30, 100}, {1, 1}, {25, 79}}) {
    renderer.Invalidate();
    FakeTerminal terminal(rows, columns);
    terminal.Receive(renderer.Update(screen, rows, columns));
    ExpectShowsScreen(terminal, screen, rows, columns);
    // A failed ASSERT in a helper leaves only that helper, so the loop has to stop itself.
    if (testing::Test::HasFatalFailure()) return;
  }
  // A size change alone also redraws.
  FakeTerminal terminal(24, 80);
  // The last update was for 25 x 79 and Invalidate is not called, so the new size alone must fill
  // this fresh terminal.
  terminal.Receive(renderer.Update(screen, 24, 80));
  ExpectShowsScreen(terminal, screen, 24, 80);
  EXPECT_FALSE(terminal.cursor_visible());  // the cursor is on row 25
}

// The screen drawn is the console's: its cells and its cursor.
using CurrentScreenImageTest = PlatformTest;

TEST_F(CurrentScreenImageTest, HoldsTheCellsAndTheConsoleCursor) {
  GotoXY(78, 24);
  SetTextAttr(0x1E);
  ConsoleWrite("edge");
  const ScreenImage screen = CurrentScreenImage();
  // The text wraps after column 80, so its last letter lands at column 1 of row 25 and leaves the
  // cursor at column 2.
  EXPECT_EQ(screen.Cells[23][77], (Cell{'e', 0x1E}));
  EXPECT_EQ(screen.Cells[24][0], (Cell{'e', 0x1E}));
  EXPECT_EQ(screen.Cells[0][0], (Cell{' ', 7}));
  EXPECT_EQ(screen.CursorColumn, 2);
  EXPECT_EQ(screen.CursorRow, 25);
}

}  // namespace
