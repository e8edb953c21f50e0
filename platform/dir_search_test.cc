#include "platform/dir_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_path.h"
#include "platform/dos_time.h"
#include "platform/drives.h"
#include "platform/test_fixture.h"
#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"

namespace {

// "NAME" for a file, "NAME/" for a directory, "NAME!" for a read-only file.
std::vector<std::string> Search(ShortStr<> pathAndPattern, uint8_t attr) {
  std::vector<std::string> found;
  SearchRec rec;
  for (int error = FindFirst(pathAndPattern, attr, rec); error == 0; error = FindNext(rec)) {
    std::string text = rec.Name.str();
    if (rec.Attr & kAttrDirectory) text += '/';
    if (rec.Attr & kAttrReadOnly) text += '!';
    if (rec.Attr & kAttrVolumeId) text += " (label)";
    found.push_back(text);
  }
  return found;
}

using Names = std::vector<std::string>;

class DirSearchTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    tree_.File("readme.txt", "hello");
    tree_.File("Long File Name.txt", "0123456789");
    tree_.File("sub/inner.txt");
    tree_.Dir("docs");
    tree_.Dir("old.txt");
    tree_.File(".hidden");
    tree_.Dir(".hiddendir");
    chmod(tree_.File("locked.doc").c_str(), 0444);
    ASSERT_EQ(mkfifo(tree_.At("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("nowhere", tree_.At("broken").c_str()), 0);
    ASSERT_EQ(symlink("readme.txt", tree_.At("filelink").c_str()), 0);
    ASSERT_EQ(symlink("sub", tree_.At("dirlink").c_str()), 0);
    MakeSocket(tree_.At("socket"));
    MapDrive('D', tree_.root(), "DataVolume1");
    MapDrive('E', other_.root(), "MYDISK");
    MapDrive('F', other_.root());
    SetCurrentDirectory('D', tree_.At("sub"));
  }
  void TearDown() override {
    if (socketFd_ >= 0) close(socketFd_);
    PlatformTest::TearDown();
  }

  void MakeSocket(const std::string& path) {
    socketFd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd_, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(bind(socketFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  }

  TempTree tree_, other_;
  int socketFd_ = -1;
};

TEST_F(DirSearchTest, DirectoryAttributeFindsFilesAndDirectoriesButNoHiddenOrSystemEntries) {
  // Byte order of the host names: Long File Name.txt, dirlink, docs,
  // filelink, locked.doc, old.txt, readme.txt, sub.
  EXPECT_EQ(Search("D:\\*.*", kAttrDirectory),
            (Names{"LONGFI~1.TXT", "DIRLINK/", "DOCS/", "FILELINK", "LOCKED.DOC!", "OLD.TXT/",
                   "README.TXT", "SUB/"}));
  EXPECT_EQ(Search("D:\\*.*", 0), (Names{"LONGFI~1.TXT", "FILELINK", "LOCKED.DOC!", "README.TXT"}));
}

TEST_F(DirSearchTest, DotEntriesComeFirstExceptInADrivesRoot) {
  EXPECT_EQ(Search("D:\\SUB\\*.*", kAttrDirectory), (Names{"./", "../", "INNER.TXT"}));
  EXPECT_EQ(Search("D:\\SUB\\*.*", 0), (Names{"INNER.TXT"}));
  EXPECT_EQ(Search("D:\\SUB\\*.TXT", kAttrDirectory), (Names{"INNER.TXT"}));
  EXPECT_EQ(Search("D:\\DOCS\\*.*", kAttrDirectory), (Names{"./", "../"}));
  EXPECT_EQ(Search("D:\\SUB\\..\\*.*", kAttrDirectory).front(), "LONGFI~1.TXT");
  EXPECT_EQ(Search("E:\\*.*", kAttrDirectory), Names{});
}

TEST_F(DirSearchTest, PatternsApplyToTheEightDotThreeNamesOfFilesAndDirectories) {
  EXPECT_EQ(Search("D:\\*.TXT", kAttrDirectory), (Names{"LONGFI~1.TXT", "OLD.TXT/", "README.TXT"}));
  EXPECT_EQ(Search("D:\\*.txt", 0), (Names{"LONGFI~1.TXT", "README.TXT"}));
  EXPECT_EQ(Search("D:\\????.*", kAttrDirectory), (Names{"DOCS/", "OLD.TXT/", "SUB/"}));
  EXPECT_EQ(Search("D:\\*", kAttrDirectory), (Names{"DIRLINK/", "DOCS/", "FILELINK", "SUB/"}));
  EXPECT_EQ(Search("D:/longfi~1.txt", 0), (Names{"LONGFI~1.TXT"}));
  EXPECT_EQ(Search("D:\\*.XYZ", kAttrDirectory), Names{});
}

// What FindAll's parts hold, read last part first and put together by
// their starts: "NAME" or "NAME/" as Search gives them.
Names FoundInParts(ShortStr<> pathAndPattern, uint8_t attr, int& error) {
  FoundEntries entries;
  error = FindAll(pathAndPattern, attr, entries);
  Names found(entries.size());
  for (size_t part = entries.Parts(); part-- > 0;) {
    size_t place = entries.PartStart(part);
    entries.ReadPart(part, [&](const SearchRec& rec) {
      std::string text = rec.Name.str();
      if (rec.Attr & kAttrDirectory) text += '/';
      if (rec.Attr & kAttrReadOnly) text += '!';
      found.at(place++) = text;
    });
    EXPECT_EQ(place, entries.PartStart(part + 1)) << pathAndPattern.str();
  }
  return found;
}

Names WithoutDots(Names names) {
  std::erase_if(names, [](const std::string& name) { return name == "./" || name == "../"; });
  return names;
}

// FindAll finds what FindFirst and FindNext do, in the same order, but for
// "." and ".."; in a large directory, in parts of their own, some of which
// the pattern leaves empty.
TEST_F(DirSearchTest, FindAllFindsWhatTheSearchFindsOneByOne) {
  for (int i = 0; i < 17000; ++i) {
    const char* kind = i < 5000 ? "a%05d.txt" : i < 14000 ? "b%05d.dat" : "c%05d.txt";
    char name[16];
    std::snprintf(name, sizeof name, kind, i);
    int fd = open(tree_.At("sub/" + std::string(name)).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  struct Case {
    const char* Search;
    uint8_t Attr;
    int Error;
  } cases[] = {
      {"D:\\*.*", kAttrDirectory, 0},
      {"D:\\*.*", 0, 0},
      {"D:\\SUB\\*.*", kAttrDirectory, 0},
      {"D:\\SUB\\*.TXT", 0, 0},
      {"D:\\SUB\\*.DAT", 0, 0},
      {"D:\\DOCS\\*.*", kAttrDirectory, 18},
      {"D:\\*.XYZ", 0, 18},
      {"D:\\NOWHERE\\*.*", 0, 3},
      {"D:\\*.*", kAttrVolumeId, 18},
  };
  for (const Case& c : cases) {
    int error;
    Names found = FoundInParts(c.Search, c.Attr, error);
    EXPECT_EQ(error, c.Error) << c.Search;
    if (c.Attr != kAttrVolumeId) {
      EXPECT_EQ(found, WithoutDots(Search(c.Search, c.Attr))) << c.Search;
    }
    EXPECT_EQ(found.empty(), error != 0) << c.Search;
  }
}

TEST_F(DirSearchTest, RelativeSearchesStartAtTheCurrentDirectory) {
  EXPECT_EQ(Search("*.*", 0), (Names{"INNER.TXT"}));
  EXPECT_EQ(Search("D:*.*", 0), (Names{"INNER.TXT"}));
  EXPECT_EQ(Search("..\\R*.*", 0), (Names{"README.TXT"}));
  EXPECT_EQ(Search("\\R*.*", 0), (Names{"README.TXT"}));
}

TEST_F(DirSearchTest, VolumeLabelOnlyWithAttributeEightExactly) {
  EXPECT_EQ(Search("D:\\*.*", kAttrVolumeId), (Names{"DATAVOLU.ME1 (label)"}));
  EXPECT_EQ(Search("E:\\*.*", kAttrVolumeId), (Names{"MYDISK (label)"}));
  EXPECT_EQ(Search("F:\\*.*", kAttrVolumeId), Names{});
  // The label is no directory entry: other attribute sets never find it.
  for (const std::string& name : Search("D:\\*.*", kAttrVolumeId | kAttrDirectory)) {
    EXPECT_EQ(name.find("(label)"), std::string::npos);
  }
  EXPECT_EQ(Search("D:\\*.TXT", kAttrVolumeId), Names{});
}

TEST_F(DirSearchTest, FailuresGivePathNotFoundOrNoMoreFiles) {
  SearchRec rec;
  EXPECT_EQ(FindFirst("D:\\NODIR\\*.*", kAttrDirectory, rec), 3);
  EXPECT_EQ(FindFirst("D:\\README.TXT\\*.*", kAttrDirectory, rec), 3);
  EXPECT_EQ(FindFirst("Q:\\*.*", kAttrDirectory, rec), 3);
  EXPECT_EQ(FindFirst("Q:\\*.*", kAttrVolumeId, rec), 3);
  EXPECT_EQ(FindFirst("D:\\*.XYZ", kAttrDirectory, rec), 18);
  EXPECT_EQ(FindNext(rec), 18);
  ASSERT_EQ(FindFirst("D:\\README.TXT", 0, rec), 0);
  EXPECT_EQ(FindNext(rec), 18);
  EXPECT_EQ(FindNext(rec), 18);
}

TEST_F(DirSearchTest, RecordsCarrySizeAndLocalDateTime) {
  tree_.SetModified("readme.txt", LocalTime(1996, 2, 2, 9, 5, 58));
  // A sparse file beyond 2 GiB.
  int fd = open(tree_.At("huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t{3} << 30), 0);
  close(fd);

  SearchRec rec;
  ASSERT_EQ(FindFirst("D:\\README.TXT", kAttrDirectory, rec), 0);
  EXPECT_EQ(rec.Size, 5);
  EXPECT_EQ(rec.Attr, 0);
  DateTime dt = UnpackTime(rec.Time);
  EXPECT_EQ(std::vector<int>({dt.Year, dt.Month, dt.Day, dt.Hour, dt.Min, dt.Sec}),
            std::vector<int>({1996, 2, 2, 9, 5, 58}));
  ASSERT_EQ(FindFirst("D:\\HUGE.BIN", 0, rec), 0);
  EXPECT_EQ(rec.Size, 2147483647);
  ASSERT_EQ(FindFirst("D:\\FILELINK", 0, rec), 0);
  EXPECT_EQ(rec.Size, 5);  // the link's target
  ASSERT_EQ(FindFirst("D:\\SUB", kAttrDirectory, rec), 0);
  EXPECT_EQ(rec.Size, 0);
  EXPECT_EQ(rec.Attr, kAttrDirectory);
}

TEST_F(DirSearchTest, AliasesAreStableAndLeadBackToTheHostFile) {
  for (int i = 0; i < 300; ++i) tree_.File("report for week " + std::to_string(i) + ".text");
  // REPORT~1.TEX ... REPOR~10.TEX ... REPO~100.TEX
  Names first = Search("D:\\*.TEX", 0);
  ASSERT_EQ(first.size(), 300u);
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 300u);
  EXPECT_EQ(Search("D:\\*.TEX", 0), first);
  for (const std::string& alias : {first.front(), first[150], first.back()}) {
    std::string host;
    ASSERT_EQ(HostPathOf("D:\\" + ShortStr<>(alias), PathUse::kExisting, host), 0) << alias;
    EXPECT_EQ(host.substr(0, tree_.root().size() + 8), tree_.root() + "/report ") << alias;
    EXPECT_EQ(Search("D:\\" + ShortStr<>(alias), 0), Names{alias});
  }
}

TEST_F(DirSearchTest, EachEntryOfALargeDirectoryComesWithItsOwnFacts) {
  // More names than one batch of stat calls, whose facts are found in the
  // order the host hands the names out and reported in byte order: each
  // entry's size tells which it is; some are read-only, some directories.
  std::map<std::string, std::string> byName;  // in byte order
  for (int i = 0; i < 10000; ++i) {
    std::string number = std::to_string(100000 + i).substr(1);
    if (i % 250 == 7) {
      tree_.Dir("big/dir " + number + " of many");
      byName["dir " + number] = "0/";
      continue;
    }
    std::string file = tree_.File("big/entry " + number + " of many.dat", std::string(i % 13, 'x'));
    if (i % 100 == 3) chmod(file.c_str(), 0444);
    byName["entry " + number] = std::to_string(i % 13) + (i % 100 == 3 ? "!" : "");
  }
  std::vector<std::string> expected;
  for (const auto& [name, facts] : byName) expected.push_back(facts);
  std::vector<std::string> found;
  SearchRec rec;
  for (int error = FindFirst("D:\\BIG\\*.*", kAttrDirectory, rec); error == 0;
       error = FindNext(rec)) {
    if (rec.Name == "." || rec.Name == "..") continue;
    std::string text = std::to_string(rec.Size);
    if (rec.Attr & kAttrDirectory) text += '/';
    if (rec.Attr & kAttrReadOnly) text += '!';
    found.push_back(text);
  }
  EXPECT_EQ(found, expected);
}

// Aliases go in byte order, so a new entry moves them: the last listing
// tells which paths still name what it listed, and the directory's path
// by the names it has now.
TEST_F(DirSearchTest, TheLastListingTellsWhetherItsNamesStillHold) {
  tree_.File("sub/long dir b/x.txt");
  ASSERT_EQ(Search("d:\\Sub\\longdi~1\\*.*", kAttrDirectory), (Names{"./", "../", "X.TXT"}));
  // clang-format off
  const std::pair<const char*, bool> before[] = {
      {"d:\\Sub\\longdi~1\\x.txt", true},    // a listed entry
      {"d:\\Sub\\longdi~1\\y.txt", false},   // not listed, and not there
      {"d:\\Sub\\longdi~1", true},           // the directory
      {"d:\\Sub", true},                      // one on its way
      {"d:\\", true},
      {"d:\\sub\\longdi~1\\x.txt", true},    // another path: the listing cannot tell
  };
  // clang-format on
  for (auto [path, named] : before) EXPECT_EQ(NamesAsListed(path), named) << path;
  EXPECT_EQ(PathToListedNow("d:\\Sub\\longdi~1"), "d:\\Sub\\longdi~1");

  tree_.Dir("sub/long dir a");
  EXPECT_FALSE(NamesAsListed("d:\\Sub\\longdi~1\\x.txt"));
  EXPECT_FALSE(NamesAsListed("d:\\Sub\\longdi~1"));
  EXPECT_TRUE(NamesAsListed("d:\\Sub"));
  // The moved alias follows its directory; the typed Sub stays as it is.
  EXPECT_EQ(PathToListedNow("d:\\Sub\\longdi~1"), "d:\\Sub\\longdi~2");
  EXPECT_EQ(PathToListedNow("d:\\Sub"), "d:\\Sub");
  EXPECT_EQ(PathToListedNow("d:\\Other"), "d:\\Other");

  // A listing of a path through "..": the way up is taken as typed.
  ASSERT_EQ(Search("d:\\Sub\\longdi~2\\..\\longdi~2\\*.*", kAttrDirectory).size(), 3u);
  EXPECT_TRUE(NamesAsListed("d:\\Sub\\longdi~2\\..\\longdi~2\\x.txt"));
  EXPECT_TRUE(NamesAsListed("d:\\Sub\\longdi~2\\.."));
  tree_.Dir("sub/long dir 0");
  EXPECT_FALSE(NamesAsListed("d:\\Sub\\longdi~2\\..\\longdi~2\\x.txt"));
  EXPECT_EQ(PathToListedNow("d:\\Sub\\longdi~2\\..\\longdi~2"), "d:\\Sub\\longdi~3\\..\\longdi~3");

  // In a directory changed since its listing, a file's alias holds where
  // it names the same host file as then, and not where it moved on.
  tree_.File("sub/files/long name 1.txt");
  tree_.File("sub/files/long name 2.txt");
  ASSERT_EQ(Search("d:\\sub\\files\\*.*", 0), (Names{"LONGNA~1.TXT", "LONGNA~2.TXT"}));
  tree_.File("sub/files/long name 3.txt");
  EXPECT_TRUE(NamesAsListed("d:\\sub\\files\\longna~2.txt"));
  EXPECT_FALSE(NamesAsListed("d:\\sub\\files\\longna~3.txt"));  // not listed
  tree_.File("sub/files/long name 0.txt");
  EXPECT_FALSE(NamesAsListed("d:\\sub\\files\\longna~1.txt"));
  EXPECT_FALSE(NamesAsListed("d:\\sub\\files\\longna~2.txt"));

  // A failed listing leaves none: nothing to tell.
  SearchRec rec;
  EXPECT_NE(FindFirst("d:\\missing\\*.*", kAttrDirectory, rec), 0);
  EXPECT_TRUE(NamesAsListed("d:\\Sub\\longdi~2\\..\\longdi~2\\x.txt"));
}

timespec TenSecondsAhead() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec += 10;
  return now;
}

// A directory's times as a coarse file-system clock shows changes within
// one tick: as they were before.
timespec FrozenTimes = {};
int FrozenTimesStatus(const char* path, struct stat* st) {
  int result = stat(path, st);
  st->st_ctim = st->st_mtim = FrozenTimes;
  return result;
}

// A directory that had settled when it was listed and has the same times
// at the check is taken as listed without naming it again, as the naming
// cache does; a change of its times sends the check to the names.
TEST_F(DirSearchTest, TheCheckTrustsASettledListingWhoseDirectoryKeptItsTimes) {
  tree_.File("sub/files/long name 1.txt");
  tree_.File("sub/files/long name 2.txt");
  struct stat st;
  ASSERT_EQ(stat(tree_.At("sub/files").c_str(), &st), 0);
  FrozenTimes = st.st_mtim;
  struct Host {
    const char* What;
    NamingCacheHost Seam;
    bool SeenAfterTheChange;  // longna~1 named as listed after "long name 0" came
  };
  // clang-format off
  const Host hosts[] = {
      {"settled, times as they were", {TenSecondsAhead, FrozenTimesStatus}, true},
      {"settled, times changed",      {TenSecondsAhead, nullptr},           false},
  };
  // clang-format on
  for (const Host& host : hosts) {
    SetNamingCacheHost(host.Seam);
    std::remove(tree_.At("sub/files/long name 0.txt").c_str());
    ASSERT_EQ(Search("d:\\sub\\files\\*.*", 0), (Names{"LONGNA~1.TXT", "LONGNA~2.TXT"}))
        << host.What;
    tree_.File("sub/files/long name 0.txt");
    EXPECT_EQ(NamesAsListed("d:\\sub\\files\\longna~1.txt"), host.SeenAfterTheChange) << host.What;
    EXPECT_FALSE(NamesAsListed("d:\\sub\\files\\longna~3.txt")) << host.What;  // not listed
    EXPECT_FALSE(NamesAsListed("d:\\sub\\files\\y.txt")) << host.What;
    EXPECT_TRUE(NamesAsListed("d:\\sub\\files")) << host.What;
  }
  SetNamingCacheHost({});
}

}  // namespace
