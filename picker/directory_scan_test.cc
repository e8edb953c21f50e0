#include "picker/directory_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "picker/entry_list.h"
#include "picker/picker_settings.h"
#include "picker/picker_test_support.h"
#include "platform/dir_search.h"
#include "platform/dos_time.h"
#include "platform/drives.h"
#include "platform/heap.h"
#include "platform/screen.h"
#include "platform/test_hooks.h"
#include "platform/test_machine.h"
#include "platform/test_temp_tree.h"
#include "strutil/string_routines.h"

namespace {

struct Row {
  std::string Name;
  std::string Info;
  int32_t Value;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.Name << ", " << row.Info << ", " << row.Value << "}";
}

std::vector<Row> RowsOf(EntryList list) {
  std::vector<Row> rows;
  for (EntryNode* node = list; node != nullptr; node = node->Next) {
    // The date-time as the File list draws it.
    std::string info = node->Time == 0 ? "" : FormatStamp(node->Time).str();
    rows.push_back({node->Name.str(), info, node->Value});
  }
  return rows;
}

std::vector<std::string> NamesOf(EntryList list) {
  std::vector<std::string> names;
  for (EntryNode* node = list; node != nullptr; node = node->Next)
    names.push_back(node->Name.str());
  return names;
}

TEST(TextRoutinesTest, StampsDigitsLabelsAndParents) {
  EXPECT_EQ(FormatStamp(PackTime({1996, 2, 2, 9, 5, 58})), "1996-02-02 09:05");
  EXPECT_EQ(FormatStamp(PackTime({2107, 12, 31, 23, 59, 58})), "2107-12-31 23:59");
  EXPECT_EQ(FormatStamp(PackTime({1980, 1, 1, 0, 0, 0})), "1980-01-01 00:00");

  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(42), "42");
  EXPECT_EQ(TwoDigits(99), "99");

  EXPECT_EQ(VolumeLabelText("MYDISK"), "MYDISK");
  EXPECT_EQ(VolumeLabelText("ABCDEFGH"), "ABCDEFGH");
  EXPECT_EQ(VolumeLabelText("DATAVOLU.ME1"), "DATAVOLUME1");
  EXPECT_EQ(VolumeLabelText(""), "");

  struct Case {
    const char* Path;
    const char* Parent;
  } cases[] = {
      {"c:\\", "c:\\"},
      {"c:\\a", "c:\\"},
      {"c:\\a\\b", "c:\\a"},
      {"c:\\work\\src", "c:\\work"},
      {"c:\\work\\", "c:\\work"},
      {"D:\\Work\\Sub", "D:\\Work"},
      {"c:", "c:"},
      {"work", "work"},
      {"work\\src", "work"},
      // A rooted path without a drive climbs to the root, not to nothing.
      {"\\work", "\\"},
      {"\\", "\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParentPath(c.Path), c.Parent) << c.Path;
}

class DirectoryScanTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    tree_.Dir("work/src");
    tree_.File("work/readme.txt", std::string(2500, 'x'));
    tree_.SetModified("work/readme.txt", LocalTime(1996, 2, 2, 9, 5, 58));
    MapDrive('C', tree_.root());
    SetCurrentDirectory('C', tree_.At("work"));
    PickerSettings.Pattern = "*.*";
    PickerSettings.DriveLetters = "cdefghijklmnopqrstuvwxyz";
  }
  void Scan(const char* directory) {
    PickerSettings.CurrentDir = directory;
    ScanDirectory();
  }

  TempTree tree_;
};

TEST_F(DirectoryScanTest, ListsFilesWithStampsAndDirectoriesBelowTheWayUp) {
  FillStartScreen();
  Scan("c:\\work");
  EXPECT_EQ(RowsOf(FileList), (std::vector<Row>{{"readme.txt", "1996-02-02 09:05", 2500}}));
  EXPECT_EQ(RowsOf(PathList), (std::vector<Row>{{"..", "", 0}, {"src", "", 0}}));
  // The "Searching directory..." box is gone again.
  EXPECT_TRUE(ScreenShowsStartPattern());
}

// The message box is on the screen the user sees while the disk works.
TEST_F(DirectoryScanTest, MessageBoxesArePresentedDuringTheScans) {
  FillStartScreen();
  Scan("c:\\work");
  ASSERT_FALSE(PresentedScreens().empty());
  for (const std::string& screen : PresentedScreens()) {
    EXPECT_NE(screen.find("Searching directory..."), std::string::npos) << screen;
  }
  StartPickerTest();
  FillStartScreen();
  ScanDrives();
  ASSERT_FALSE(PresentedScreens().empty());
  for (const std::string& screen : PresentedScreens()) {
    EXPECT_NE(screen.find("Finding valid drives..."), std::string::npos) << screen;
  }
}

TEST_F(DirectoryScanTest, TheRootHasNoWayUp) {
  tree_.Dir("tools");
  tree_.File("autoexec.bat");
  Scan("c:\\");
  EXPECT_EQ(NamesOf(FileList), (std::vector<std::string>{"autoexec.bat"}));
  EXPECT_EQ(NamesOf(PathList), (std::vector<std::string>{"tools", "work"}));
}

TEST_F(DirectoryScanTest, NamesAreLowerCaseAndSortedAsBytes) {
  for (const char* name : {"ZETA.TXT", "alpha", "_X", "1ST.DOC", "Mid.c"})
    tree_.File(std::string("work/") + name);
  tree_.Dir("work/ZDIR");
  tree_.Dir("work/adir");
  Scan("c:\\work");
  EXPECT_EQ(NamesOf(FileList), (std::vector<std::string>{"1st.doc", "_x", "alpha", "mid.c",
                                                         "readme.txt", "zeta.txt"}));
  EXPECT_EQ(NamesOf(PathList), (std::vector<std::string>{"..", "adir", "src", "zdir"}));
}

TEST_F(DirectoryScanTest, ThePatternAppliesToDirectoriesToo) {
  tree_.Dir("work/docs");
  tree_.Dir("work/old.txt");
  tree_.File("work/notes.doc");
  PickerSettings.Pattern = "*.txt";
  Scan("c:\\work");
  EXPECT_EQ(NamesOf(FileList), (std::vector<std::string>{"readme.txt"}));
  EXPECT_EQ(NamesOf(PathList), (std::vector<std::string>{"..", "old.txt"}));
}

TEST_F(DirectoryScanTest, HiddenAndSystemEntriesAreNeverListed) {
  tree_.File("work/.profile");
  tree_.Dir("work/.cache");
  ASSERT_EQ(mkfifo(tree_.At("work/pipe").c_str(), 0600), 0);
  Scan("c:\\work");
  EXPECT_EQ(NamesOf(FileList), (std::vector<std::string>{"readme.txt"}));
  EXPECT_EQ(NamesOf(PathList), (std::vector<std::string>{"..", "src"}));
}

TEST_F(DirectoryScanTest, AMissingDirectoryGivesOnlyTheWayUp) {
  Scan("c:\\work\\nothere");
  EXPECT_EQ(FileList, nullptr);
  EXPECT_EQ(NamesOf(PathList), (std::vector<std::string>{".."}));
}

TEST_F(DirectoryScanTest, RescanningReusesTheNodes) {
  Scan("c:\\work");
  std::vector<EntryNode*> before = {FileList, PathList, PathList->Next};
  Scan("c:\\work");
  EXPECT_EQ(FreeNodes, nullptr);
  std::vector<EntryNode*> after = {FileList, PathList, PathList->Next};
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);
}

TEST_F(DirectoryScanTest, OutOfMemoryKeepsTheRowsFoundSorted) {
  for (int i = 0; i < 30; ++i) tree_.File("work/f" + std::to_string(100 + i));
  SetHeapSize(kHeapReserve + 8 * sizeof(EntryNode));
  FillStartScreen();
  Scan("c:\\work");
  std::vector<std::string> files = NamesOf(FileList);
  EXPECT_GT(files.size(), 0u);
  EXPECT_LT(files.size(), 31u);
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
  EXPECT_EQ(ScreenRowText(1).substr(0, 13), "out of memory");
  // Only the message is left behind; the box is gone.
  for (int row = 2; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) ASSERT_TRUE(ShowsStartPattern(column, row));
  }
}

// The rows of a large directory are built in parts on several threads; they
// must be those a search reports one by one, sorted as SortByName sorts
// them, whether the nodes come from the heap, from the last scan's rows or
// from both, and up to the last node memory gives.
class LargeDirectoryScanTest : public DirectoryScanTest {
 protected:
  void SetUp() override {
    DirectoryScanTest::SetUp();
    // Aliases of one prefix in long runs, 8.3 names of both cases (and the
    // same name in both, which takes aliases), '_' and '~' that lower case
    // moves past the letters, names outside the DOS set, hidden names, and
    // directories among them all; sizes and times that differ.
    tree_.Dir("big");
    for (int i = 0; i < 40000; ++i) {
      std::string name;
      switch (i % 10) {
        case 0:
          name = "meeting notes " + std::to_string(i) + ".txt";
          break;
        case 1:
          name = "F" + std::to_string(i);
          break;
        case 2:
          name = "ab" + std::to_string(i / 20) + (i % 20 < 10 ? ".c" : ".C");
          break;
        case 3:
          name = "_Z" + std::to_string(i) + ".x";
          break;
        case 4:
          name = "Zz~" + std::to_string(i);
          break;
        case 5:
          name = "\xC3\xA9t\xC3\xA9 " + std::to_string(i) + ".jpeg";
          break;
        case 6:
          name = ".hidden" + std::to_string(i);
          break;
        default:
          name = "holiday " + std::to_string(i);
          break;
      }
      std::string path = tree_.At("big/" + name);
      if (i % 7 == 0) {
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        continue;
      }
      int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
      ASSERT_GE(fd, 0) << path;
      ASSERT_EQ(ftruncate(fd, i % 5000), 0);
      timespec times[2] = {{0, UTIME_OMIT}, {LocalTime(1990 + i % 30, 1 + i % 12, 1, 0, 0, 0), 0}};
      ASSERT_EQ(futimens(fd, times), 0);
      close(fd);
    }
  }

  // The rows of c:\big as they were built before: a node per entry the
  // search reports, in front of its list, until memory runs out; then each
  // list sorted. At most `limit` rows, and the way up in front when there
  // was memory for it.
  static void RowsOneByOne(size_t limit, bool wayUp, std::vector<Row>& files,
                           std::vector<Row>& paths) {
    EntryList fileList = nullptr, pathList = nullptr;
    std::deque<EntryNode> nodes;
    SearchRec entry;
    for (int code = FindFirst("c:\\big\\*.*", kAttrDirectory, entry);
         code == 0 && nodes.size() < limit; code = FindNext(entry)) {
      if (entry.Name == "." || entry.Name == "..") continue;
      bool isPath = entry.Attr & kAttrDirectory;
      EntryNode& node = nodes.emplace_back();
      node = {LowerCase(entry.Name), isPath ? 0 : entry.Time, isPath ? 0 : entry.Size,
              isPath ? pathList : fileList};
      (isPath ? pathList : fileList) = &node;
    }
    SortByName(fileList);
    SortByName(pathList);
    files = RowsOf(fileList);
    paths = RowsOf(pathList);
    if (wayUp) paths.insert(paths.begin(), {"..", "", 0});
  }

  void ExpectRowsOneByOne(size_t limit, bool wayUp, const char* when) {
    std::vector<Row> files, paths;
    RowsOneByOne(limit, wayUp, files, paths);
    EXPECT_EQ(RowsOf(FileList), files) << when;
    EXPECT_EQ(RowsOf(PathList), paths) << when;
  }
};

TEST_F(LargeDirectoryScanTest, RowsBuiltInPartsAreThoseOfTheSearchOneByOne) {
  // Fewer rows first, so that the next scan takes their nodes and then new
  // ones; the scan after that, free nodes only.
  Scan("c:\\work");
  Scan("c:\\big");
  ExpectRowsOneByOne(SIZE_MAX, true, "after a small directory");
  ASSERT_GT(RowsOf(FileList).size(), 30000u);
  Scan("c:\\big");
  ExpectRowsOneByOne(SIZE_MAX, true, "again");
  Scan("c:\\work");
  EXPECT_EQ(RowsOf(FileList), (std::vector<Row>{{"readme.txt", "1996-02-02 09:05", 2500}}));

  // Memory for fewer rows than there are: the nodes go to the first rows
  // found, none is left for the way up.
  StartPickerTest();
  SetHeapSize(kHeapReserve + 23456 * sizeof(EntryNode));
  FillStartScreen();
  Scan("c:\\big");
  EXPECT_EQ(ScreenRowText(1).substr(0, 13), "out of memory");
  EXPECT_EQ(RowsOf(FileList).size() + RowsOf(PathList).size(), 23457u);
  ExpectRowsOneByOne(23457, false, "out of memory");
}

class DriveScanTest : public DirectoryScanTest {};

TEST_F(DriveScanTest, OnlyListedDrivesThatAnswerInLetterOrder) {
  tree_.Dir("a");
  tree_.Dir("d");
  MapDrive('A', tree_.At("a"));
  MapDrive('D', tree_.At("d"));
  for (const char* letters : {"cdz", "CDZ", "z-d,c?"}) {
    PickerSettings.DriveLetters = letters;
    ScanDrives();
    EXPECT_EQ(NamesOf(DriveList), (std::vector<std::string>{"C:", "D:"})) << letters;
  }
  PickerSettings.DriveLetters = "ad";
  ScanDrives();
  EXPECT_EQ(NamesOf(DriveList), (std::vector<std::string>{"A:", "D:"}));
  EXPECT_GT(DriveList->Value, 0);
  EXPECT_EQ(DriveList->Time, 0);
}

TEST_F(DriveScanTest, LabelsAreLowerCaseWithoutTheDotAndCutToTwelve) {
  tree_.Dir("d");
  tree_.Dir("e");
  MapDrive('C', tree_.root(), "MYDISK");
  MapDrive('D', tree_.At("d"), "DATAVOLUME1");
  MapDrive('E', tree_.At("e"), "ABCDEFGH");
  FillStartScreen();
  ScanDrives();
  EXPECT_EQ(NamesOf(DriveList),
            (std::vector<std::string>{"C: mydisk", "D: datavolum", "E: abcdefgh"}));
  EXPECT_TRUE(ScreenShowsStartPattern());
}

TEST_F(DriveScanTest, OutOfMemoryStopsTheProbing) {
  for (char letter = 'D'; letter <= 'Z'; ++letter) {
    std::string dir(1, letter);
    tree_.Dir(dir);
    MapDrive(letter, tree_.At(dir));
  }
  SetHeapSize(kHeapReserve + 3 * sizeof(EntryNode));
  ScanDrives();
  std::vector<std::string> drives = NamesOf(DriveList);
  ASSERT_GT(drives.size(), 0u);
  EXPECT_LT(drives.size(), 24u);
  // Probed from Z down: the rows that made it are the last letters.
  EXPECT_EQ(drives.back(), "Z:");
  EXPECT_EQ(ScreenRowText(1).substr(0, 13), "out of memory");
}

}  // namespace
