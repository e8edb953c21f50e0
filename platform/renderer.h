// Shows the virtual screen (screen.h) and its cursor on an ANSI terminal.
// Each update sends only the cells that changed since the last one; every
// byte is drawn as its CP437 glyph in UTF-8, so no byte of a text reaches
// the terminal raw. The screen sits at the terminal's top-left corner; what
// a smaller terminal cannot hold is left out, and the cursor is hidden
// while it is outside.
#ifndef PLATFORM_RENDERER_H_
#define PLATFORM_RENDERER_H_

#include <cstdint>
#include <string>

#include "platform/screen.h"

// The SGR sequence of a DOS attribute: attribute 7 is the terminal's default
// colours; the others are the DOS colours in the terminal's 16 (30-37 and
// 90-97 foreground, 40-47 background). Bit 7 (blink) is ignored.
std::string AttributeSgr(uint8_t attr);

// A screen as the renderer draws it: the cells by row and column (from 0)
// and the cursor's 1-based column and row.
struct ScreenImage {
  Cell Cells[kScreenRows][kScreenColumns];
  int CursorColumn;
  int CursorRow;
};

// The virtual screen (screen.h) and the console's cursor as they are now.
ScreenImage CurrentScreenImage();

class Renderer {
 public:
  // The output that brings a terminal of `rows` x `columns`, showing the
  // result of the last update, to `screen`. Empty when nothing changed. A
  // new size redraws everything.
  std::string Update(const ScreenImage& screen, int rows, int columns);

  // What the terminal shows is unknown (just started, or resized): the next
  // update clears it and draws everything.
  void Invalidate() { valid_ = false; }

 private:
  bool valid_ = false;
  int rows_ = 0;
  int columns_ = 0;
  Cell shown_[kScreenRows][kScreenColumns] = {};
  uint8_t sgrAttr_ = 7;  // the colours the terminal writes in
  int cursorX_ = 0;      // where the terminal's cursor is shown,
  int cursorY_ = 0;      // 0 when hidden
};

#endif  // PLATFORM_RENDERER_H_
