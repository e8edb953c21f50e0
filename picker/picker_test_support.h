// For the picker's tests: a fresh test machine with empty lists, and a
// start screen whose every cell can be told apart.
#ifndef PICKER_PICKER_TEST_SUPPORT_H_
#define PICKER_PICKER_TEST_SUPPORT_H_

#include <string>

// Starts the test machine (blank screen, empty key queue) and empties the
// four list chains, so that every test takes its nodes from a fresh heap.
void StartPickerTest();

// Fills every cell of the start screen with a pattern of characters and
// attributes, as a user's screen would hold it.
void FillStartScreen();

// True when the cell at column, row shows what FillStartScreen put there.
bool ShowsStartPattern(int column, int row);

// True when every cell shows what FillStartScreen put there.
bool ScreenShowsStartPattern();

// The trimmed text of `width` cells from column, row.
std::string ScreenText(int column, int row, int width);

#endif  // PICKER_PICKER_TEST_SUPPORT_H_
