/*
 * Brings the machine and the list chains to a known start for a test, and paints and checks a
 * screen pattern that both sides compute from a cell's position, so no copy of it is kept.
 */
#include "picker/picker_test_support.h"

#include "picker/entry_list.h"
#include "platform/test_machine.h"

void StartPickerTest() {
  StartTestMachine();
  FileList = nullptr;
  PathList = nullptr;
  DriveList = nullptr;
  FreeNodes = nullptr;
}

void PickerTest::SetUp() {
  PlatformTest::SetUp();
  StartPickerTest();
}

Cell StartScreenCell(int column, int row) {
  // Column 1, row 1 gives '!' + 10, which is '+', with attribute 3; one column on gives '2' with
  // attribute 4. Characters stay within '!' to 'z', so no pattern cell is a blank.
  return Cell{uint8_t('!' + (column * 7 + row * 3) % 90), uint8_t(1 + (column + row) % 15)};
}

void FillStartScreen() {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      Cell cell = StartScreenCell(column, row);
      SetTestCell(column, row, cell.Character, cell.Attr);
    }
  }
}

bool ShowsStartPattern(int column, int row) {
  return ScreenCell(column, row) == StartScreenCell(column, row);
}

bool ScreenShowsStartPattern() {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!ShowsStartPattern(column, row)) return false;
    }
  }
  return true;
}

std::string ScreenText(int column, int row, int width) {
  std::string text = ScreenRowText(row).substr(column - 1, width);
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}
