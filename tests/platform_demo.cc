// Shows the platform's screen and keyboard for the terminal test: a double
// frame with a single frame inside, texts in colours, the glyphs of control
// and upper bytes, and the code of the last key read (with its count, so
// that each key shows as new). q ends the run, e ends it with a runtime
// error; every other key is shown and read on. An argument is first written
// as a plain line, before the screen is in use.
#include <unistd.h>

#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video_bios.h"

namespace {

void WriteAt(int column, int row, const std::string& text) {
  GotoXY(column, row);
  ConsoleWrite(text);
}

void Frame(int left, int top, int right, int bottom, const char* pieces) {
  // pieces: horizontal, vertical, top-left, top-right, bottom-left, bottom-right
  for (int column = left + 1; column < right; ++column) {
    WriteAt(column, top, std::string(1, pieces[0]));
    WriteAt(column, bottom, std::string(1, pieces[0]));
  }
  for (int row = top + 1; row < bottom; ++row) {
    WriteAt(left, row, std::string(1, pieces[1]));
    WriteAt(right, row, std::string(1, pieces[1]));
  }
  WriteAt(left, top, std::string(1, pieces[2]));
  WriteAt(right, top, std::string(1, pieces[3]));
  WriteAt(left, bottom, std::string(1, pieces[4]));
  WriteAt(right, bottom, std::string(1, pieces[5]));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) ConsoleWriteLine(argv[1]);
  Frame(2, 2, 41, 8, "\xcd\xba\xc9\xbb\xc8\xbc");
  Frame(4, 4, 20, 7, "\xc4\xb3\xda\xbf\xc0\xd9");
  SetTextAttr(0x1E);
  WriteAt(5, 3, "Platform demo");
  SetTextAttr(120);
  WriteAt(6, 5, "grey box");
  SetTextAttr(7);
  WriteAt(22, 5, "ESC:");
  GotoXY(26, 5);
  BiosWriteCell(27, 0x4F);
  WriteAt(22, 6, std::string("\xb0\xb1\xb2\xdb\x82\x01\x7f\x00|", 9));
  WriteAt(3, 20, "PID " + std::to_string(getpid()));
  WriteAt(3, 22, "q quits, e ends with a runtime error");

  for (int count = 1;; ++count) {
    GotoXY(1, 24);
    uint8_t key = ReadKey();
    if (key == 'q') EndProcess(0);
    if (key == 'e') RuntimeError(kWriteFault, "demo");
    std::string shown = std::to_string(key);
    if (key == 0) shown += " " + std::to_string(ReadKey());
    SetTextAttr(0x1F);
    WriteAt(3, 12, "Key " + std::to_string(count) + ": " + shown + "          ");
  }
}
