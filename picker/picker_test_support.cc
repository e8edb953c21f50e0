#include "picker/picker_test_support.h"

#include "picker/entry_list.h"
#include "platform/screen.h"
#include "platform/test_machine.h"

namespace {

// A pattern in which neighbouring cells differ in character and attribute.
Cell StartPatternCell(int column, int row) {
  return Cell{uint8_t('!' + (column * 7 + row * 3) % 90), uint8_t(1 + (column + row) % 15)};
}

}  // namespace

void StartPickerTest() {
  StartTestMachine();
  FileList = nullptr;
  PathList = nullptr;
  DriveList = nullptr;
  FreeNodes = nullptr;
}

void FillStartScreen() {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      Cell cell = StartPatternCell(column, row);
      SetTestCell(column, row, cell.character, cell.attr);
    }
  }
}

bool ShowsStartPattern(int column, int row) {
  Cell want = StartPatternCell(column, row);
  Cell got = ScreenCell(column, row);
  return got.character == want.character && got.attr == want.attr;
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
