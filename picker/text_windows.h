// Text-screen drawing: texts at positions, single and double frames, blanked
// interiors, saved and restored screen rectangles, a one-line message box.
//
// Positions are 1-based, column first, and are not checked. Everything is
// written through the console at the cursor in the current attribute; saves
// and restores go cell by cell through the video BIOS with each cell's own
// attribute. A rectangle is given by its corners (left, top, right, bottom)
// or as a box (column, row, width, height; frame included).
#ifndef PICKER_TEXT_WINDOWS_H_
#define PICKER_TEXT_WINDOWS_H_

#include <cstdint>

#include "strutil/short_str.h"

// Moves the cursor to column, row and writes text; the cursor ends after it.
void WriteAt(int16_t column, int16_t row, ShortStr<> text);

// A line: vertical when left == right (rows top..bottom), else horizontal on
// row top (columns left..right; bottom unused).
void DrawLine(int16_t left, int16_t top, int16_t right, int16_t bottom);
void DrawDoubleLine(int16_t left, int16_t top, int16_t right, int16_t bottom);

// A frame on the rectangle's border; the cells inside are not touched.
void DrawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom);
void DrawDoubleFrame(int16_t left, int16_t top, int16_t right, int16_t bottom);
void DrawBox(int16_t column, int16_t row, int16_t width, int16_t height);
void DrawDoubleBox(int16_t column, int16_t row, int16_t width, int16_t height);

// Blanks every cell strictly inside the rectangle.
void ClearInside(int16_t left, int16_t top, int16_t right, int16_t bottom);
void ClearBox(int16_t column, int16_t row, int16_t width, int16_t height);

// A saved screen rectangle of at most 2048 cells (character, attribute).
struct SaveArea {
  uint8_t Cells[4096];
  int16_t Used;  // bytes of Cells in use, always even
  int16_t Left;
  int16_t Top;
  int16_t Right;
  int16_t Bottom;
};

// Saves the rectangle column by column, each top to bottom; cells past the
// 2048th are not saved.
void SaveScreenRect(int16_t left, int16_t top, int16_t right, int16_t bottom, SaveArea& area);
void SaveScreenBox(int16_t column, int16_t row, int16_t width, int16_t height, SaveArea& area);

// Writes the saved cells back where they came from; the area is unchanged.
void RestoreScreen(const SaveArea& area);

// The screen under the last message box shown.
extern SaveArea MessageBoxSave;

// Saves the screen under a box of width text length + 2 and height 3 at
// column, row, frames it and writes text inside. One box at a time.
void ShowMessageBox(int16_t column, int16_t row, ShortStr<> text);
void CloseMessageBox();

#endif  // PICKER_TEXT_WINDOWS_H_
