// The text console: cursor, text attribute and text output on the 80 x 25
// screen (see screen.h). Positions are 1-based, column first.
//
// Until the first screen operation (placing the cursor, or reading or
// writing a cell) the screen is not shown, and text output goes to standard
// output as plain lines; that is how usage texts reach the caller. (On a
// terminal those lines are shown as CP437 glyphs too, apart from CR, LF and
// tab; to a file or pipe the bytes go as they are.)
#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

#include <cstdint>
#include <string_view>

// Places the cursor; a position off the screen is ignored, as on DOS.
void GotoXY(int16_t column, int16_t row);
int16_t WhereX();
int16_t WhereY();

// The attribute text is written in. At start: the attribute of the cell
// under the cursor with bit 7 cleared (light grey on black, 7).
uint8_t TextAttr();
void SetTextAttr(uint8_t attr);

// Writes text at the cursor in the current attribute and moves the cursor
// on; wraps at column 80 and scrolls at row 25; CR and LF act as on a DOS
// console (column 1; next row). Every other byte is put on the screen as its
// character. ConsoleWriteLine adds CR LF.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);

#endif  // PLATFORM_CONSOLE_H_
