#include "platform/naming_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/test_temp_tree.h"

namespace {

std::string HostOf(const TempTree& tree, std::string_view dosName) {
  std::string host;
  switch (FindByDosName(tree.root(), dosName, host)) {
    case NamingLookup::kFound: return host;
    case NamingLookup::kNoEntry: return "(none)";
    case NamingLookup::kNoDirectory: return "(no directory)";
  }
  return "";
}

std::string DosOf(const TempTree& tree, std::string_view hostName) {
  ShortStr<12> dos;
  switch (DosNameOfEntry(tree.root(), hostName, dos)) {
    case NamingLookup::kFound: return dos.str();
    case NamingLookup::kNoEntry: return "(none)";
    case NamingLookup::kNoDirectory: return "(no directory)";
  }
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

// A directory is kept only once it has not changed for a while; the test
// waits for that, then changes it in ways that give other entries the
// aliases looked up before.
TEST(NamingCacheTest, AKeptNamingFollowsEveryChangeOfItsDirectory) {
  TempTree tree;
  tree.File("long file b.txt");
  tree.File("long file c.txt");
  struct stat st;
  ASSERT_EQ(stat(tree.root().c_str(), &st), 0);
  while (std::time(nullptr) <= st.st_ctime + 3) usleep(100 * 1000);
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
}

}  // namespace
