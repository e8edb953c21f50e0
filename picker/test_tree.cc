/*
 * Gives a test a directory of its own on the host, a fresh machine and a patterned screen. A
 * TestTree makes its directory and clears the drive map when constructed, and its destructor
 * undoes both, so its lifetime brackets the test's file work. The screen helpers store nothing:
 * filling and checking compute the same cell from its position.
 */
#include "picker/test_tree.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "picker/entry_list.h"
#include "platform/drives.h"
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
  // Columns count from 1, string offsets from 0. A width that runs past the row's end is cut there
  // by substr.
  std::string text = ScreenRowText(row).substr(column - 1, width);
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so February 1996 is stored as 96 and 1.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value makes mktime work out for itself whether daylight saving applies on that
  // date.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TestTree::TestTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "picker-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so the name is final only after this call and
  // top_ is set below it.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  top_ = pattern;
  ClearDriveMap();
}

TestTree::~TestTree() {
  // With an error code passed in, a file that cannot be removed is reported here instead of thrown
  // out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(top_, ignored);
  ResetDriveMap();
}

std::string TestTree::HostPath(const std::string& relative) const {
  return relative.empty() ? top_ : top_ + "/" + relative;
}

void TestTree::AddDir(const std::string& relative) {
  std::filesystem::create_directories(HostPath(relative));
}

void TestTree::AddFile(const std::string& relative, size_t size, std::time_t modified) {
  std::string path = HostPath(relative);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The unnamed stream is flushed and closed at the end of this statement, so the times set next
  // are not overtaken by a late write.
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  struct timespec times[2] = {{modified, 0}, {modified, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string TestTree::FileBytes(const std::string& relative) const {
  std::ifstream in(HostPath(relative), std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
