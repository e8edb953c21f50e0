// For the picker's tests: the fixture of every picker test, a fresh test
// machine with empty lists, and the one start screen, whose every cell can be
// told apart from its neighbours.
#ifndef PICKER_PICKER_TEST_SUPPORT_H_
#define PICKER_PICKER_TEST_SUPPORT_H_

#include <string>

#include "platform/screen.h"
#include "platform/test_fixture.h"

// Starts the test machine (blank screen, empty key queue, default heap) and
// empties the four list chains, so that every test takes its nodes from a
// fresh heap.
void StartPickerTest();

// PlatformTest (no drive mapped, everything restored afterwards) that
// begins with StartPickerTest.
class PickerTest : public PlatformTest {
 protected:
  void SetUp() override;
};

// Fills every cell of the start screen with StartScreenCell, as a user's
// screen would hold it: neighbouring cells differ in character and in
// attribute.
void FillStartScreen();
Cell StartScreenCell(int column, int row);

// True when the cell at column, row shows what FillStartScreen put there.
bool ShowsStartPattern(int column, int row);

// True when every cell shows what FillStartScreen put there.
bool ScreenShowsStartPattern();

// The trimmed text of `width` cells from column, row.
std::string ScreenText(int column, int row, int width);

#endif  // PICKER_PICKER_TEST_SUPPORT_H_
