#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/drives.h"
#include "platform/test_fixture.h"
#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"

namespace {

class DosPathTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    tree_.File("top.txt");
    tree_.File("sub/file.txt");
    tree_.File("long directory/long file name.txt");
    tree_.File("readme");
    tree_.File("README");
    ASSERT_EQ(symlink("/", tree_.At("link").c_str()), 0);
    other_.File("x.txt");
    MapDrive('D', tree_.root());
    MapDrive('E', other_.root());
    SetCurrentDirectory('D', tree_.At("sub"));
  }

  // The host path below tree's root, or the error number as text.
  std::string Resolve(ShortStr<> dosPath, PathUse use = PathUse::kExisting) {
    std::string host;
    int error = HostPathOf(dosPath, use, host);
    if (error != 0) return "error " + std::to_string(error);
    if (host.compare(0, tree_.root().size(), tree_.root()) == 0)
      return "D" + host.substr(tree_.root().size());
    if (host.compare(0, other_.root().size(), other_.root()) == 0)
      return "E" + host.substr(other_.root().size());
    return host;
  }

  TempTree tree_, other_;
};

TEST_F(DosPathTest, ComponentsMatchByAliasByEightDotThreeOrByHostName) {
  EXPECT_EQ(Resolve("D:\\SUB\\FILE.TXT"), "D/sub/file.txt");
  EXPECT_EQ(Resolve("d:\\Sub\\File.Txt"), "D/sub/file.txt");
  EXPECT_EQ(Resolve("D:\\LONGDI~1\\LONGFI~1.TXT"), "D/long directory/long file name.txt");
  EXPECT_EQ(Resolve("D:\\longdi~1\\long file name.txt"), "D/long directory/long file name.txt");
  EXPECT_EQ(Resolve("D:/long directory/LONGFI~1.TXT"), "D/long directory/long file name.txt");
  // readme and README clash: each by its alias or its exact host name.
  EXPECT_EQ(Resolve("D:\\README~1"), "D/README");
  EXPECT_EQ(Resolve("D:\\README~2"), "D/readme");
  EXPECT_EQ(Resolve("D:\\readme"), "D/readme");
  EXPECT_EQ(Resolve("D:\\ReadMe"), "error 2");
}

TEST_F(DosPathTest, RelativePathsStartAtTheDrivesCurrentDirectory) {
  EXPECT_EQ(Resolve("FILE.TXT"), "D/sub/file.txt");
  EXPECT_EQ(Resolve("D:FILE.TXT"), "D/sub/file.txt");
  EXPECT_EQ(Resolve("..\\TOP.TXT"), "D/top.txt");
  EXPECT_EQ(Resolve("\\TOP.TXT"), "D/top.txt");
  EXPECT_EQ(Resolve(""), "D/sub");
  EXPECT_EQ(Resolve("D:"), "D/sub");
  EXPECT_EQ(Resolve("D:\\"), "D");
  EXPECT_EQ(Resolve(".\\.\\file.txt"), "D/sub/file.txt");
  // Every drive but the current one stands at its root.
  EXPECT_EQ(Resolve("E:X.TXT"), "E/x.txt");
  EXPECT_EQ(Resolve("e:"), "E");
}

TEST_F(DosPathTest, DotDotNeverClimbsAboveTheRoot) {
  EXPECT_EQ(Resolve("D:\\..\\..\\TOP.TXT"), "D/top.txt");
  EXPECT_EQ(Resolve("..\\..\\..\\SUB\\FILE.TXT"), "D/sub/file.txt");
  EXPECT_EQ(Resolve("D:\\SUB\\..\\.."), "D");
  // A link to the host root does not lead out of the drive by "..".
  EXPECT_EQ(Resolve("D:\\LINK\\..\\TOP.TXT"), "D/top.txt");
}

TEST_F(DosPathTest, MissingEntriesGiveFileOrPathNotFound) {
  EXPECT_EQ(Resolve("D:\\MISSING.TXT"), "error 2");
  EXPECT_EQ(Resolve("D:\\NODIR\\FILE.TXT"), "error 3");
  EXPECT_EQ(Resolve("D:\\TOP.TXT\\FILE.TXT"), "error 3");
  EXPECT_EQ(Resolve("Q:\\FILE.TXT"), "error 3");
  EXPECT_EQ(Resolve("Q:\\NEW.TXT", PathUse::kCreate), "error 3");
  // A NUL byte must not cut the name short to an existing file.
  EXPECT_EQ(Resolve(std::string_view("FILE.TXT\0.bak", 13)), "error 2");
  EXPECT_EQ(Resolve(std::string_view("FILE.TXT\0.bak", 13), PathUse::kCreate), "error 3");
}

TEST_F(DosPathTest, CreateKeepsAMissingLastComponentAsTyped) {
  EXPECT_EQ(Resolve("D:\\SUB\\New File.TXT", PathUse::kCreate), "D/sub/New File.TXT");
  EXPECT_EQ(Resolve("D:\\SUB\\FILE.TXT", PathUse::kCreate), "D/sub/file.txt");
  EXPECT_EQ(Resolve("D:\\LONGDI~1\\OUT.PS", PathUse::kCreate), "D/long directory/OUT.PS");
  EXPECT_EQ(Resolve("D:\\NODIR\\NEW.TXT", PathUse::kCreate), "error 3");
  EXPECT_EQ(Resolve("D:\\TOP.TXT\\NEW.TXT", PathUse::kCreate), "error 3");
}

TEST_F(DosPathTest, DriveOfPathIsThePrefixOrTheCurrentDrive) {
  EXPECT_EQ(DriveOfPath("e:\\x"), 5);
  EXPECT_EQ(DriveOfPath("Z:"), 26);
  EXPECT_EQ(DriveOfPath("\\x"), 4);
  EXPECT_EQ(DriveOfPath("1:x"), 4);
}

// A plain name's host path, which may be relative, names the file that
// HostPathOf finds, whether or not the current directory is the process's
// working directory.
TEST_F(DosPathTest, PlainHostPathNamesTheFileHostPathOfFinds) {
  const std::string saved = std::filesystem::current_path();
  ASSERT_EQ(chdir(tree_.At("sub").c_str()), 0);
  ResetDriveMap();  // the working directory's drive is current again
  struct Case {
    const char* Name;
    std::string CurrentDir;  // empty: the working directory
  };
  const Case cases[] = {{"file.txt", ""}, {"x.txt", other_.root()}};
  for (const Case& c : cases) {
    if (!c.CurrentDir.empty()) SetCurrentDirectory(char('A' + CurrentDrive() - 1), c.CurrentDir);
    std::string plain, found;
    ASSERT_TRUE(PlainHostPath(c.Name, plain)) << c.Name;
    ASSERT_EQ(HostPathOf(c.Name, PathUse::kExisting, found), 0) << c.Name;
    struct stat a, b;
    ASSERT_EQ(stat(plain.c_str(), &a), 0) << plain;
    ASSERT_EQ(stat(found.c_str(), &b), 0) << found;
    EXPECT_TRUE(a.st_dev == b.st_dev && a.st_ino == b.st_ino) << plain << " and " << found;
  }
  ASSERT_EQ(chdir(saved.c_str()), 0);
}

}  // namespace
