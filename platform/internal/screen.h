// The screen's side for the rest of the platform: the console, the video
// BIOS and the test machine (see screen.h).
#ifndef PLATFORM_INTERNAL_SCREEN_H_
#define PLATFORM_INTERNAL_SCREEN_H_

#include <cstdint>

#include "platform/screen.h"

// Marks the first screen operation (placing the cursor, reading or writing a
// cell): from then on the screen is shown (see machine.h) and console text
// goes onto it. Later calls do nothing.
void UseScreen();
bool ScreenInUse();

void SetScreenCell(int column, int row, Cell cell);

// Moves every row up by one; the new bottom row is blanks in `attr`.
void ScrollScreenUp(uint8_t attr);

// The start screen: blanks in attribute 7, not yet in use.
void ResetScreen();

#endif  // PLATFORM_INTERNAL_SCREEN_H_
