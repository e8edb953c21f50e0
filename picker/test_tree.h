// For the picker's tests: a private temporary directory tree on the host,
// mapped as drives, and a fresh test machine with empty lists.
#ifndef PICKER_TEST_TREE_H_
#define PICKER_TEST_TREE_H_

#include <ctime>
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

// A local time as the host file system stores it.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

class TestTree {
 public:
  TestTree();   // an empty temporary directory; no drive mapped
  ~TestTree();  // removes the tree and goes back to the environment's drives

  // The host path of a path relative to the tree's top.
  std::string HostPath(const std::string& relative) const;

  void AddDir(const std::string& relative);
  void AddFile(const std::string& relative, size_t size = 0,
               std::time_t modified = LocalTime(1996, 2, 2, 9, 5, 58));
  // The bytes of a file in the tree; "<missing>" when there is none.
  std::string FileBytes(const std::string& relative) const;

 private:
  std::string top_;
};

#endif  // PICKER_TEST_TREE_H_
