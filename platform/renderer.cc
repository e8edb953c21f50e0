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
    sgr_attr_ = 7;
    cursor_x_ = cursor_y_ = 0;
  }
  const int visible_rows = std::min(rows, kScreenRows);
  const int visible_columns = std::min(columns, kScreenColumns);

  int at_row = 0, at_column = 0;  // where the next glyph lands, 0 unknown
  bool drawn = false;
  for (int row = 1; row <= visible_rows; ++row) {
    for (int column = 1; column <= visible_columns; ++column) {
      Cell cell = screen.Cells[row - 1][column - 1];
      Cell& shown = shown_[row - 1][column - 1];
      if (!full && cell == shown) continue;
      if (!drawn && cursor_y_ != 0) out += kHideCursor;
      drawn = true;
      if (row != at_row || column != at_column) MoveTo(out, row, column);
      uint8_t attr = cell.attr & 0x7F;
      if (attr != sgr_attr_) {
        out += AttributeSgr(attr);
        sgr_attr_ = attr;
      }
      out += Cp437Glyph(cell.character);
      shown = cell;
      at_row = row;
      at_column = column + 1;
    }
  }

  bool inside = screen.CursorColumn <= visible_columns && screen.CursorRow <= visible_rows;
  int want_x = inside ? screen.CursorColumn : 0;
  int want_y = inside ? screen.CursorRow : 0;
  if (drawn && cursor_y_ != 0) cursor_x_ = cursor_y_ = 0;  // hidden above
  if (want_x != cursor_x_ || want_y != cursor_y_) {
    if (inside) {
      MoveTo(out, want_y, want_x);
      if (cursor_y_ == 0) out += kShowCursor;
    } else {
      out += kHideCursor;
    }
    cursor_x_ = want_x;
    cursor_y_ = want_y;
  }
  return out;
}
