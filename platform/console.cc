#include "platform/console.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_io.h"
#include "platform/internal/console.h"
#include "platform/internal/process.h"
#include "platform/internal/screen.h"
#include "platform/process.h"
#include "platform/screen.h"

namespace {

int16_t CursorX = 1;
int16_t CursorY = 1;
// Empty until set or first used: then taken from the cell under the cursor.
std::optional<uint8_t> CurrentAttr;

void LineFeed() {
  if (CursorY < kScreenRows) {
    ++CursorY;
  } else {
    ScrollScreenUp(TextAttr());
  }
}

void WriteOnScreen(std::string_view text) {
  uint8_t attr = TextAttr();
  for (char c : text) {
    if (c == '\r') {
      CursorX = 1;
    } else if (c == '\n') {
      LineFeed();
    } else {
      SetScreenCell(CursorX, CursorY, Cell{uint8_t(c), attr});
      if (++CursorX > kScreenColumns) {
        CursorX = 1;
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

// Text held for a terminal, in the order it was written. Fd stays open for
// as long as its entry lives (its stream's, or the entry's own once
// Closed), so no two entries share a descriptor.
struct HeldText {
  int Fd;
  std::string Text;
  bool Closed = false;
};

// Never destroyed: the end-of-process routines may run during static
// destruction.
std::vector<HeldText>& HeldTexts() {
  static auto* held = new std::vector<HeldText>;
  return *held;
}

HeldText* HeldTextOf(int fd) {
  for (HeldText& held : HeldTexts()) {
    if (held.Fd == fd) return &held;
  }
  return nullptr;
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
  CursorX = column;
  CursorY = row;
}

int16_t WhereX() { return CursorX; }
int16_t WhereY() { return CursorY; }

uint8_t TextAttr() {
  if (!CurrentAttr) CurrentAttr = ScreenCell(CursorX, CursorY).Attr & 0x7F;
  return *CurrentAttr;
}

void SetTextAttr(uint8_t attr) { CurrentAttr = attr; }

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
  CursorX = 1;
  CursorY = 1;
  CurrentAttr.reset();
}

bool HeldWhileScreenShown(int fd, std::string_view text) {
  if (!ScreenInUse() || !isatty(fd)) return false;
  if (HeldText* held = HeldTextOf(fd)) {
    held->Text.append(text);
  } else {
    HeldTexts().push_back({fd, std::string(text)});
  }
  return true;
}

int CloseAfterHeldText(int fd) {
  if (HeldText* held = HeldTextOf(fd)) {
    held->Closed = true;
    return 0;
  }
  return close(fd);
}

void WriteHeldTerminalText() {
  std::vector<HeldText> texts;
  texts.swap(HeldTexts());
  bool written = true;
  for (const HeldText& held : texts) {
    written = WriteShown(held.Fd, held.Text) && written;
    if (held.Closed && close(held.Fd) != 0) written = false;
  }
  if (!written) RuntimeError(kWriteFault, "console output");
}
