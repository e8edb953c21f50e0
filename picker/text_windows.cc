/*
 * Draws lines, frames and texts through the console, and saves and restores screen rectangles
 * through the video BIOS. The public line and frame functions only pick a character set; the
 * shared helpers do the drawing, and the box forms convert width and height to corners first. Each
 * cell is reached by moving the one cursor, so these calls leave it moved. A message box combines
 * the parts: save, frame, write, and later restore from MessageBoxSave.
 */
#include "picker/text_windows.h"

#include <string>

#include "platform/console.h"
#include "platform/video_bios.h"

SaveArea MessageBoxSave;

namespace {

// Code page 437 line-drawing characters of one frame style.
struct FrameChars {
  char Horizontal;
  char Vertical;
  char TopLeft;
  char TopRight;
  char BottomLeft;
  char BottomRight;
};

constexpr FrameChars kSingleFrame = {'\xC4', '\xB3', '\xDA', '\xBF', '\xC0', '\xD9'};
constexpr FrameChars kDoubleFrame = {'\xCD', '\xBA', '\xC9', '\xBB', '\xC8', '\xBC'};

void WriteCharAt(int16_t column, int16_t row, char c) {
  WriteAt(column, row, std::string_view(&c, 1));
}

void DrawAnyLine(const FrameChars& chars, int16_t left, int16_t top, int16_t right,
                 int16_t bottom) {
  // Equal columns mean vertical, so a horizontal line one column wide cannot be asked for: it
  // comes out as a vertical one. A reversed range draws nothing.
  if (left == right) {
    for (int row = top; row <= bottom; ++row) WriteCharAt(left, row, chars.Vertical);
  } else {
    for (int column = left; column <= right; ++column) WriteCharAt(column, top, chars.Horizontal);
  }
}

void DrawAnyFrame(const FrameChars& chars, int16_t left, int16_t top, int16_t right,
                  int16_t bottom) {
  DrawAnyLine(chars, left, top, right, top);
  DrawAnyLine(chars, left, bottom, right, bottom);
  DrawAnyLine(chars, left, top, left, bottom);
  DrawAnyLine(chars, right, top, right, bottom);
  // The corners come last because the four lines run the full length of the sides and have already
  // written line characters there.
  WriteCharAt(left, top, chars.TopLeft);
  WriteCharAt(right, top, chars.TopRight);
  WriteCharAt(left, bottom, chars.BottomLeft);
  WriteCharAt(right, bottom, chars.BottomRight);
}

}  // namespace

void WriteAt(int16_t column, int16_t row, ShortStr<> text) {
  GotoXY(column, row);
  ConsoleWrite(text.view());
}

void DrawLine(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  DrawAnyLine(kSingleFrame, left, top, right, bottom);
}

void DrawDoubleLine(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  DrawAnyLine(kDoubleFrame, left, top, right, bottom);
}

void DrawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  DrawAnyFrame(kSingleFrame, left, top, right, bottom);
}

void DrawDoubleFrame(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  DrawAnyFrame(kDoubleFrame, left, top, right, bottom);
}

void DrawBox(int16_t column, int16_t row, int16_t width, int16_t height) {
  // Both corners belong to the box, hence the - 1: column 10 with width 24 ends at column 33.
  DrawFrame(column, row, column + width - 1, row + height - 1);
}

void DrawDoubleBox(int16_t column, int16_t row, int16_t width, int16_t height) {
  DrawDoubleFrame(column, row, column + width - 1, row + height - 1);
}

void ClearInside(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  // With fewer than three columns there is nothing between the sides. With left equal to right the
  // length below would be -1, which turns into a huge size and makes the string constructor throw.
  if (right - left < 2) return;
  const std::string blanks(right - left - 1, ' ');
  for (int row = top + 1; row <= bottom - 1; ++row) {
    GotoXY(left + 1, row);
    ConsoleWrite(blanks);
  }
}

void ClearBox(int16_t column, int16_t row, int16_t width, int16_t height) {
  ClearInside(column, row, column + width - 1, row + height - 1);
}

void SaveScreenRect(int16_t left, int16_t top, int16_t right, int16_t bottom, SaveArea& area) {
  area.Left = left;
  area.Top = top;
  area.Right = right;
  area.Bottom = bottom;
  area.Used = 0;
  for (int column = left; column <= right; ++column) {
    for (int row = top; row <= bottom; ++row) {
      // Used grows by two from 0, so the last pair accepted goes to bytes 4094 and 4095. After
      // that the loops run on without saving or moving the cursor.
      if (area.Used < 4095) {
        GotoXY(column, row);
        uint8_t character;
        uint8_t attr;
        BiosReadCell(character, attr);
        area.Cells[area.Used] = character;
        area.Cells[area.Used + 1] = attr;
        area.Used += 2;
      }
    }
  }
}

void SaveScreenBox(int16_t column, int16_t row, int16_t width, int16_t height, SaveArea& area) {
  SaveScreenRect(column, row, column + width - 1, row + height - 1, area);
}

void RestoreScreen(const SaveArea& area) {
  int read = 0;
  for (int column = area.Left; column <= area.Right; ++column) {
    for (int row = area.Top; row <= area.Bottom; ++row) {
      // The walk must visit cells in the same order as SaveScreenRect, since only the order ties
      // bytes to positions. Cells that did not fit in the save are left as they are.
      if (read < area.Used) {
        GotoXY(column, row);
        BiosWriteCell(area.Cells[read], area.Cells[read + 1]);
        read += 2;
      }
    }
  }
}

void ShowMessageBox(int16_t column, int16_t row, ShortStr<> text) {
  // A text of 22 characters gives width 24, so 24 x 3 cells take 144 bytes of the save area.
  const int16_t width = text.size() + 2;
  // This has to come before the drawing, or the box itself would be saved. Showing a second box
  // before closing the first overwrites the first one's saved cells.
  SaveScreenBox(column, row, width, 3, MessageBoxSave);
  DrawBox(column, row, width, 3);
  WriteAt(column + 1, row + 1, text);
}

void CloseMessageBox() { RestoreScreen(MessageBoxSave); }
