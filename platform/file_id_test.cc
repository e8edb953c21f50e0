// File identities through names, aliases and links.
#include "platform/file_id.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/process.h"
#include "platform/test_fixture.h"
#include "platform/test_hooks.h"
#include "platform/text_file.h"
#include "platform/text_file_test_support.h"

namespace {

namespace fs = std::filesystem;

TEST_F(TextFileTest, FileIdsAreEqualForTheNamesOfOneFile) {
  tree_.File("long name.txt", "x");
  tree_.File("short.txt", "y");
  tree_.File("nul", "a file called nul");
  ASSERT_EQ(symlink(tree_.At("long name.txt").c_str(), tree_.At("link").c_str()), 0);
  ASSERT_EQ(symlink(tree_.At("missing").c_str(), tree_.At("dangling").c_str()), 0);
  SetCurrentDirectory('D', tree_.root());
  struct Case {
    const char* A;
    const char* B;
    bool Same;
  };
  const Case cases[] = {
      {"D:\\long name.txt", "D:\\LONGNA~1.TXT", true},  // by its alias
      {"D:\\SHORT.TXT", "d:/short.txt", true},          // in another case
      {"D:\\link", "LONGNA~1.TXT", true},               // through a link
      {"D:\\short.txt", "D:\\long name.txt", false},
      // Names in the current directory: exact host names, or looked up.
      {"long name.txt", "D:\\LONGNA~1.TXT", true},
      {"short.txt", "SHORT.TXT", true},
      {"link", "long name.txt", true},
      {"dangling", "dangling", false},  // a link to nothing names nothing
      {"NUL", "D:\\nul", false},        // the device is not the file named like it
      {"nul", "nul", false},            // a device has no identity
      {"D:\\missing", "D:\\missing", false},
      {"D:\\missing", "D:\\other", false},
  };
  for (const Case& c : cases) {
    FileId a{1, 1}, b{1, 1};
    const bool found = FileIdOf(c.A, a) && FileIdOf(c.B, b);
    EXPECT_EQ(found && a == b, c.Same) << c.A << " and " << c.B;
  }
}

TEST_F(TextFileTest, AnyInputIsFindsTheFileByAnyOfItsNames) {
  tree_.File("long name.txt", "x");
  tree_.File("sub/file.txt", "y");
  ASSERT_EQ(symlink(tree_.At("long name.txt").c_str(), tree_.At("link").c_str()), 0);
  // Enough other files that the names are looked at in several pieces.
  std::vector<std::string> others;
  for (int i = 0; i < 3000; ++i) {
    others.push_back("m" + std::to_string(i));
    tree_.File(others.back(), "z");
  }
  SetCurrentDirectory('D', tree_.root());
  FileId wanted, inSub;
  ASSERT_TRUE(FileIdOf("long name.txt", wanted));
  ASSERT_TRUE(FileIdOf("sub\\file.txt", inSub));
  struct Case {
    const char* Name;  // put among the others, last
    bool Found;
  };
  const Case cases[] = {
      {"long name.txt", true}, {"LONGNA~1.TXT", true}, {"link", true}, {"D:\\long name.txt", true},
      {"sub\\..\\link", true}, {"missing", false},     {"nul", false}, {"sub\\file.txt", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names = others;
    names.push_back(c.Name);
    EXPECT_EQ(AnyInputIs(names, wanted), c.Found) << c.Name;
  }
  FileId last;
  ASSERT_TRUE(FileIdOf("m2999", last));
  EXPECT_TRUE(AnyInputIs(others, last));
  EXPECT_FALSE(AnyInputIs({}, inSub));
}

}  // namespace
