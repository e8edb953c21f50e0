#include "platform/drives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/internal/drives.h"
#include "platform/test_fixture.h"
#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"

namespace {

// Runs with DOSDRIVES set (or unset, for nullptr) and the working directory
// at workDir; puts the process back as it was.
class EnvironmentMap {
 public:
  EnvironmentMap(const char* dosDrives, const std::string& workDir) {
    char* cwd = getcwd(nullptr, 0);
    saved_ = cwd;
    std::free(cwd);
    if (dosDrives)
      setenv("DOSDRIVES", dosDrives, 1);
    else
      unsetenv("DOSDRIVES");
    EXPECT_EQ(chdir(workDir.c_str()), 0);
    ResetDriveMap();
  }
  ~EnvironmentMap() {
    unsetenv("DOSDRIVES");
    EXPECT_EQ(chdir(saved_.c_str()), 0);
    ResetDriveMap();
  }

 private:
  std::string saved_;
};

using DrivesTest = PlatformTest;

TEST(ParseDriveMapTextTest, TakesEntriesThatReadAsLetterEqualsDirectory) {
  using MapEntries = std::vector<DriveMapEntry>;
  struct Case {
    const char* Text;
    MapEntries Entries;
  };
  const Case cases[] = {
      {"", {}},
      {"C=/", {{'C', "/", ""}}},
      {"C=/,D=/srv/data:ARCHIVE", {{'C', "/", ""}, {'D', "/srv/data", "ARCHIVE"}}},
      // The label follows the last colon; what is before it is the directory.
      {"d=/a:b:Label Two", {{'d', "/a:b", "Label Two"}}},
      {"E=/x:", {{'E', "/x", ""}}},
      {"F=:lab", {{'F', "", "lab"}}},
      // Too short, or no "=" second: skipped; the rest is still read.
      {"C=,X,=/a,CC=/b,,G=/g", {{'G', "/g", ""}}},
      {"nonsense", {}},
      {",", {}},
      // The letter is not judged here.
      {"1=/x,?=/y", {{'1', "/x", ""}, {'?', "/y", ""}}},
      {"C=/a,C=/b", {{'C', "/a", ""}, {'C', "/b", ""}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDriveMapText(c.Text), c.Entries) << c.Text;
  }
}

TEST_F(DrivesTest, MapComesFromDosDrives) {
  TempTree tree;
  tree.Dir("sub/deeper");
  tree.File("file.txt");
  std::string mapText = "D=" + tree.root() + ":archive disk," + "E=" + tree.At("sub/") +
                        ",bad,1=/x,F=,g=" + tree.At("sub") + ",H=" + tree.At("missing") +
                        ",I=" + tree.At("file.txt") + ":LABEL,D=" + tree.At("missing");
  EnvironmentMap env(mapText.c_str(), tree.At("sub/deeper"));
  EXPECT_EQ(DriveRoot(4), tree.root());
  EXPECT_EQ(DriveLabel(4), "ARCHIVE DIS");
  EXPECT_EQ(DriveRoot(5), tree.At("sub"));
  EXPECT_EQ(DriveLabel(5), "");
  EXPECT_EQ(DriveRoot(6), "");
  EXPECT_EQ(DriveRoot(7), tree.At("sub"));
  // Only directories are drives: a missing path or a file maps nothing (and
  // the last entry, D= a missing path, left D: as above).
  EXPECT_EQ(DriveRoot(8), "");
  EXPECT_EQ(DriveRoot(9), "");
  EXPECT_EQ(DriveLabel(9), "");
  EXPECT_EQ(DriveRoot(3), "");  // C: is not the default once DOSDRIVES maps a drive
  // E: and G: hold the working directory equally deep; the first one wins.
  EXPECT_EQ(CurrentDrive(), 5);
  EXPECT_EQ(GetDir(0), "E:\\DEEPER");
  EXPECT_EQ(GetDir(5), "E:\\DEEPER");
  EXPECT_EQ(CurrentHostDir(5), tree.At("sub/deeper"));
  EXPECT_EQ(GetDir(4), "D:\\");
  EXPECT_EQ(GetDir(7), "G:\\");
  EXPECT_EQ(CurrentHostDir(7), tree.At("sub"));
}

TEST_F(DrivesTest, DefaultIsTheHostRootAsC) {
  TempTree tree;
  tree.Dir("Long Directory");
  for (const char* mapText : {static_cast<const char*>(nullptr), "", "nonsense"}) {
    EnvironmentMap env(mapText, tree.At("Long Directory"));
    EXPECT_EQ(DriveRoot(3), "/");
    EXPECT_EQ(DriveLabel(3), "");
    EXPECT_EQ(CurrentDrive(), 3);
    EXPECT_EQ(CurrentHostDir(0), tree.At("Long Directory"));
    std::string dir = GetDir(0).str();
    EXPECT_EQ(dir.substr(0, 3), "C:\\");
    EXPECT_EQ(dir.substr(dir.size() - 9), "\\LONGDI~1") << dir;
  }
}

TEST_F(DrivesTest, WorkingDirectoryOutsideEveryDriveLeavesTheLowestAtItsRoot) {
  TempTree tree, elsewhere;
  std::string mapText = "K=" + tree.root() + ",H=" + tree.root();
  EnvironmentMap env(mapText.c_str(), elsewhere.root());
  EXPECT_EQ(CurrentDrive(), 8);
  EXPECT_EQ(GetDir(0), "H:\\");
  EXPECT_EQ(CurrentHostDir(0), tree.root());
}

TEST_F(DrivesTest, CurrentDirectoryIsShownInDosNames) {
  TempTree tree;
  tree.Dir("Long Directory/sub dir/src");
  EXPECT_EQ(CurrentDrive(), 3);
  EXPECT_EQ(GetDir(0), "C:\\");
  MapDrive('d', tree.root(), "work");
  EXPECT_EQ(CurrentDrive(), 4);
  EXPECT_EQ(GetDir(0), "D:\\");
  SetCurrentDirectory('D', tree.At("Long Directory/sub dir/src"));
  EXPECT_EQ(GetDir(0), "D:\\LONGDI~1\\SUBDIR~1\\SRC");
  EXPECT_EQ(GetDir(4), "D:\\LONGDI~1\\SUBDIR~1\\SRC");
  EXPECT_EQ(GetDir(17), "Q:\\");
  EXPECT_EQ(DriveLabel(4), "WORK");
  SetCurrentDirectory('D', "Long Directory");
  EXPECT_EQ(GetDir(0), "D:\\LONGDI~1");
  // A directory outside the drive leaves it at its root.
  SetCurrentDirectory('D', "/");
  EXPECT_EQ(GetDir(0), "D:\\");
}

TEST_F(DrivesTest, DiskFreeIsClampedAndMinusOneWhenUnmapped) {
  TempTree tree;
  MapDrive('D', tree.root());
  MapDrive('E', tree.At("missing"));
  EXPECT_GE(DiskFree(4), 0);
  EXPECT_LE(DiskFree(4), 2147483647);
  EXPECT_EQ(DiskFree(0), DiskFree(4));
  EXPECT_EQ(DiskFree(5), -1);
  EXPECT_EQ(DiskFree(3), -1);
  EXPECT_EQ(DiskFree(27), -1);
}

TEST_F(DrivesTest, DriveNumbersOfLettersInEitherCaseOnly) {
  EXPECT_EQ(DriveNumber('a'), 1);
  EXPECT_EQ(DriveNumber('A'), 1);
  EXPECT_EQ(DriveNumber('d'), 4);
  EXPECT_EQ(DriveNumber('z'), 26);
  EXPECT_EQ(DriveNumber('Z'), 26);
  // The neighbours of the letters and other bytes name no drive.
  for (char c : {'@', '[', '`', '{', '1', ':', '\x80', '\xff'}) {
    uint8_t number = DriveNumber(c);
    EXPECT_TRUE(number < 1 || number > 26) << int(c);
  }
}

}  // namespace
