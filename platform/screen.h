// The 80 x 25 screen of (character, attribute) cells: the video memory that
// the console and the video BIOS act on, and the one truth tests read. A
// renderer shows it on the user's terminal (see renderer.h).
#ifndef PLATFORM_SCREEN_H_
#define PLATFORM_SCREEN_H_

#include <cstdint>
#include <string>

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct Cell {
  uint8_t Character;
  uint8_t Attr;

  bool operator==(const Cell&) const = default;
};

// The cell at a 1-based column and row.
Cell ScreenCell(int column, int row);

// The characters of a row, 80 bytes, for tests and diagnostics.
std::string ScreenRowText(int row);

// For a program whose screen cannot be used in part (the dialog): from now
// on a terminal smaller than the screen shows a notice with the size needed
// and the size there is instead of a cut screen, and while it shows only
// Esc (and Ctrl-C, the break) reaches the keyboard; once the terminal is
// large enough the screen shows again as it is.
void RequireWholeScreen();

#endif  // PLATFORM_SCREEN_H_
