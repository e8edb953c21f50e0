#include "platform/console.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/host_io.h"
#include "platform/internal/console.h"
#include "platform/internal/process.h"
#include "platform/internal/screen.h"
#include "platform/process.h"
#include "platform/screen.h"

namespace {

int16_t cursor_x = 1;
int16_t cursor_y = 1;
// Empty until set or first used: then taken from the cell under the cursor.
std::optional<uint8_t> text_attr;

void LineFeed() {
  if (cursor_y < kScreenRows) {
    ++cursor_y;
  } else {
    ScrollScreenUp(TextAttr());
  }
}

void WriteOnScreen(std::string_view text) {
  uint8_t attr = TextAttr();
  for (char c : text) {
    if (c == '\r') {
      cursor_x = 1;
    } else if (c == '\n') {
      LineFeed();
    } else {
      SetScreenCell(cursor_x, cursor_y, Cell{uint8_t(c), attr});
      if (++cursor_x > kScreenColumns) {
        cursor_x = 1;
        LineFeed();
      }
    }
  }
}

// Standard output before the screen is in use; a terminal gets glyphs.
void WriteToStandardOutput(std::string_view text) {
  LetBrokenPipesFail();
  std::fflush(stdout);  // what was written through stdio comes first
  if (!WriteShown(STDOUT_FILENO, text)) RuntimeError(kWriteFault, "console output");
}

// Never destroyed: the end-of-process routines may run during static
// destruction.
std::string& HeldConsoleText() {
  static auto* text = new std::string;
  return *text;
}

}  // namespace

void BeginScreenOperation() {
  TextAttr();
  UseScreen();
}

void GotoXY(int16_t column, int16_t row) {
  BeginScreenOperation();
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) {
    return;
  }
  cursor_x = column;
  cursor_y = row;
}

int16_t WhereX() { return cursor_x; }
int16_t WhereY() { return cursor_y; }

uint8_t TextAttr() {
  if (!text_attr) text_attr = ScreenCell(cursor_x, cursor_y).Attr & 0x7F;
  return *text_attr;
}

void SetTextAttr(uint8_t attr) { text_attr = attr; }

void ConsoleWrite(std::string_view text) {
  if (ScreenInUse()) {
    WriteOnScreen(text);
  } else {
    WriteToStandardOutput(text);
  }
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  ConsoleWrite("\r\n");
}

void ResetConsole() {
  cursor_x = 1;
  cursor_y = 1;
  text_attr.reset();
}

void HoldConsoleText(std::string_view text) { HeldConsoleText().append(text); }

void WriteHeldConsoleText() {
  std::string& held = HeldConsoleText();
  if (!held.empty() && !WriteShown(STDOUT_FILENO, held)) {
    held.clear();
    RuntimeError(kWriteFault, "console output");
  }
  held.clear();
}
