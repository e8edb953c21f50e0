/*
 * Turns a screen image into the escape sequences and UTF-8 glyphs that bring a terminal up to
 * date. Update compares the image with what it remembers of the terminal: its cells, colours,
 * cursor and size. That memory changes before the caller has sent anything, so each returned
 * string must be sent, in order, or Invalidate called.
 */
#include "platform/renderer.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/cp437.h"

namespace {

// ANSI colour numbers of the DOS colours 0-7 (DOS has blue first, ANSI red).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

void MoveTo(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

}  // namespace

std::string AttributeSgr(uint8_t attr) {
  attr &= 0x7F;
  if (attr == 7) return "\x1b[0m";
  int foreground = attr & 0x0F;
  int background = attr >> 4;
  // For attribute 0x1E the foreground is 14 and the background 1: 90 + kAnsiColour[6] gives 93,
  // and 40 + kAnsiColour[1] gives 44.
  int fg = (foreground & 8 ? 90 : 30) + kAnsiColour[foreground & 7];
  int bg = 40 + kAnsiColour[background];
  return "\x1b[0;" + std::to_string(fg) + ';' + std::to_string(bg) + 'm';
}

ScreenImage CurrentScreenImage() {
  ScreenImage image;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      image.Cells[row - 1][column - 1] = ScreenCell(column, row);
    }
  }
  image.CursorColumn = WhereX();
  image.CursorRow = WhereY();
  return image;
}

std::string Renderer::Update(const ScreenImage& screen, int rows, int columns) {
  std::string out;
  bool full = !valid_ || rows != rows_ || columns != columns_;
  if (full) {
    out = std::string(kHideCursor) + "\x1b[0m\x1b[2J";
    valid_ = true;
    rows_ = rows;
    columns_ = columns;
    sgrAttr_ = 7;
    cursorX_ = cursorY_ = 0;
  }
  const int visibleRows = std::min(rows, kScreenRows);
  const int visibleColumns = std::min(columns, kScreenColumns);

  int atRow = 0, atColumn = 0;  // where the next glyph lands, 0 unknown
  bool drawn = false;
  for (int row = 1; row <= visibleRows; ++row) {
    for (int column = 1; column <= visibleColumns; ++column) {
      Cell cell = screen.Cells[row - 1][column - 1];
      Cell& shown = shown_[row - 1][column - 1];
      if (!full && cell == shown) continue;
      if (!drawn && cursorY_ != 0) out += kHideCursor;
      drawn = true;
      // After a glyph in the last column atColumn is one past the edge and matches no cell, so a
      // row never relies on how the terminal wraps.
      if (row != atRow || column != atColumn) MoveTo(out, row, column);
      uint8_t attr = cell.Attr & 0x7F;
      if (attr != sgrAttr_) {
        out += AttributeSgr(attr);
        sgrAttr_ = attr;
      }
      out += Cp437Glyph(cell.Character);
      shown = cell;
      atRow = row;
      atColumn = column + 1;
    }
  }

  bool inside = screen.CursorColumn <= visibleColumns && screen.CursorRow <= visibleRows;
  int wantX = inside ? screen.CursorColumn : 0;
  int wantY = inside ? screen.CursorRow : 0;
  // Drawing moved the terminal's cursor and hid it, so its old place is forgotten; otherwise a
  // cursor wanted at that same place would stay hidden.
  if (drawn && cursorY_ != 0) cursorX_ = cursorY_ = 0;  // hidden above
  if (wantX != cursorX_ || wantY != cursorY_) {
    if (inside) {
      MoveTo(out, wantY, wantX);
      if (cursorY_ == 0) out += kShowCursor;
    } else {
      out += kHideCursor;
    }
    cursorX_ = wantX;
    cursorY_ = wantY;
  }
  return out;
}
