#include "platform/naming_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"

namespace {

std::string HostOf(const TempTree& tree, std::string_view dosName) {
  std::string host;
  // clang-format off
  switch (FindByDosName(tree.root(), dosName, host)) {
    case NamingLookup::kFound: return host;
    case NamingLookup::kNoEntry: return "(none)";
    case NamingLookup::kNoDirectory: return "(no directory)";
  }
  // clang-format on
  return "";
}

std::string DosOf(const TempTree& tree, std::string_view hostName) {
  ShortStr<12> dos;
  // clang-format off
  switch (DosNameOfEntry(tree.root(), hostName, dos)) {
    case NamingLookup::kFound: return dos.str();
    case NamingLookup::kNoEntry: return "(none)";
    case NamingLookup::kNoDirectory: return "(no directory)";
  }
  // clang-format on
  return "";
}

TEST(NamingCacheTest, LooksUpBothWays) {
  TempTree tree;
  tree.File("long file name.txt");
  tree.File("short.c");
  EXPECT_EQ(HostOf(tree, "LONGFI~1.TXT"), "long file name.txt");
  EXPECT_EQ(HostOf(tree, "longfi~1.txt"), "long file name.txt");
  EXPECT_EQ(HostOf(tree, "SHORT.C"), "short.c");
  EXPECT_EQ(HostOf(tree, "LONGFI~2.TXT"), "(none)");
  EXPECT_EQ(HostOf(tree, "long file name.txt"), "(none)");  // not a DOS name
  EXPECT_EQ(HostOf(tree, "LONGFI~1.TXT "), "(none)");
  EXPECT_EQ(DosOf(tree, "long file name.txt"), "LONGFI~1.TXT");
  EXPECT_EQ(DosOf(tree, "short.c"), "SHORT.C");
  EXPECT_EQ(DosOf(tree, "SHORT.C"), "(none)");
  std::string host;
  EXPECT_EQ(FindByDosName(tree.At("missing"), "X", host), NamingLookup::kNoDirectory);
}

// How far the clock the cache judges settling by runs ahead of the host's.
time_t ClockAhead = 0;
// The change and modification time the cache sees of every directory, as
// a file system's coarse clock would show changes within one tick.
timespec FrozenTimes = {};

// The clock and the directory status: set by each test, given back after
// it.
class NamingCacheSeamTest : public testing::Test {
 protected:
  void TearDown() override { SetNamingCacheHost({}); }

  static timespec RealNow() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
  }
  static timespec AheadNow() {
    timespec now = RealNow();
    now.tv_sec += ClockAhead;
    return now;
  }
  static int FrozenTimesStatus(const char* path, struct stat* st) {
    int result = stat(path, st);
    st->st_ctim = st->st_mtim = FrozenTimes;
    return result;
  }
};

// With the clock ahead, the directory has not changed for long, so its
// naming is kept; each change, which gives other entries the aliases
// looked up before, is followed all the same.
TEST_F(NamingCacheSeamTest, AKeptNamingFollowsEveryChangeOfItsDirectory) {
  ClockAhead = 10;
  SetNamingCacheHost({AheadNow, nullptr});
  TempTree tree;
  tree.File("long file b.txt");
  tree.File("long file c.txt");
  EXPECT_EQ(HostOf(tree, "LONGFI~1.TXT"), "long file b.txt");
  EXPECT_EQ(HostOf(tree, "LONGFI~1.TXT"), "long file b.txt");
  EXPECT_EQ(DosOf(tree, "long file c.txt"), "LONGFI~2.TXT");

  tree.File("long file a.txt");
  EXPECT_EQ(HostOf(tree, "LONGFI~1.TXT"), "long file a.txt");
  EXPECT_EQ(DosOf(tree, "long file c.txt"), "LONGFI~3.TXT");
  ASSERT_EQ(std::rename(tree.At("long file a.txt").c_str(), tree.At("long file d.txt").c_str()), 0);
  EXPECT_EQ(HostOf(tree, "LONGFI~1.TXT"), "long file b.txt");
  EXPECT_EQ(HostOf(tree, "LONGFI~3.TXT"), "long file d.txt");
  ASSERT_EQ(unlink(tree.At("long file b.txt").c_str()), 0);
  EXPECT_EQ(HostOf(tree, "LONGFI~1.TXT"), "long file c.txt");
  EXPECT_EQ(DosOf(tree, "long file b.txt"), "(none)");

  // A rename with the directory's modification time put back after it, as
  // rsync -t and tar do: the change time still tells.
  struct stat before;
  ASSERT_EQ(stat(tree.root().c_str(), &before), 0);
  ASSERT_EQ(std::rename(tree.At("long file c.txt").c_str(), tree.At("long file e.txt").c_str()), 0);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.root().c_str(), times, 0), 0);
  EXPECT_EQ(HostOf(tree, "LONGFI~1.TXT"), "long file d.txt");
  EXPECT_EQ(HostOf(tree, "LONGFI~2.TXT"), "long file e.txt");
}

// A directory whose change time is less than two seconds old when it is
// read may change again within the same tick of its times, so its naming
// serves that lookup only; once the times are older the naming is kept,
// and a change that left them as they were goes unseen (the times are what
// the cache trusts).
TEST_F(NamingCacheSeamTest, OnlyANamingReadAfterTheSettlingTimeIsKept) {
  TempTree tree;
  tree.File("long file b.txt");
  FrozenTimes = RealNow();
  ClockAhead = 1;
  SetNamingCacheHost({AheadNow, FrozenTimesStatus});
  EXPECT_EQ(HostOf(tree, "LONGFI~1.TXT"), "long file b.txt");
  tree.File("long file a.txt");
  EXPECT_EQ(HostOf(tree, "LONGFI~1.TXT"), "long file a.txt");

  ClockAhead = 3;
  EXPECT_EQ(HostOf(tree, "LONGFI~2.TXT"), "long file b.txt");
  tree.File("long file 0.txt");
  EXPECT_EQ(HostOf(tree, "LONGFI~2.TXT"), "long file b.txt");
}

}  // namespace
