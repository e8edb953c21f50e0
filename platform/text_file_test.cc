// Opening and closing text files: replacing, refusing, failures of use.

#include "platform/text_file.h"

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
#include "platform/text_file_test_support.h"

namespace {

namespace fs = std::filesystem;

TEST_F(TextFileTest, RewriteReplacesAnExistingFile) {
  // The old content is longer than the five bytes written below, so a rewrite that did not cut the
  // file to zero length would leave a visible tail.
  tree_.File("old.txt", "a long old content that must go");
  TextFile file;
  // The small drive letter, the forward slash and the capitals must all lead to the host's
  // old.txt, not create a second file beside it.
  ASSERT_EQ(TextRewrite(file, "d:/OLD.TXT"), 0);
  TextWriteLine(file, "new");
  TextClose(file);
  EXPECT_EQ(tree_.Bytes("old.txt"), "new\r\n");
}

TEST_F(TextFileTest, AFileOpenForWritingCannotBeRead) {
  tree_.File("long name.txt", "old");
  ASSERT_EQ(symlink(tree_.At("long name.txt").c_str(), tree_.At("link").c_str()), 0);
  TextFile output;
  ASSERT_EQ(TextRewrite(output, "D:\\long name.txt"), 0);
  // One host file under its long name, its 8.3 alias and a symbolic link: the refusal has to
  // follow the file, not the spelling of its name.
  for (const char* name : {"D:\\long name.txt", "D:\\LONGNA~1.TXT", "D:\\link"}) {
    TextFile input;
    EXPECT_EQ(TextReset(input, name), kAccessDenied) << name;
  }
  TextClose(output);
  TextFile input;
  // A name refused above opens once the writer is closed.
  EXPECT_EQ(TextReset(input, "D:\\link"), 0);
  TextClose(input);
}

TEST_F(TextFileTest, ANameInTheCurrentDirectoryOpensWhatItsFullPathOpens) {
  // A plain name is opened as an exact host name first; the result must be
  // the file (or the error) that the same name on the drive's path gives.
  tree_.File("long name.txt", "long");
  tree_.File("short.txt", "short");
  tree_.File("Mixed.TXT", "mixed");
  // FOO must find this file, while "foo." is reached by the alias FOO~1; FOO~2 in the table checks
  // that there is no further alias.
  tree_.File("foo", "foo");
  tree_.File("foo.", "foo with a dot");  // no 8.3 name: an alias
  tree_.Dir("sub");
  ASSERT_EQ(symlink(tree_.At("long name.txt").c_str(), tree_.At("link").c_str()), 0);
  // The target is never created, so opening the link has to fail as a missing name does, with
  // error 2.
  ASSERT_EQ(symlink(tree_.At("gone").c_str(), tree_.At("dangling").c_str()), 0);
  SetCurrentDirectory('D', tree_.root());
  // The result of a TextReset of name: the file's first line, or the error.
  auto opened = [](const std::string& name) {
    TextFile file;
    DosError error = TextReset(file, name);
    if (error != kNoError) return "error " + std::to_string(error);
    // One piece is the whole text here, as each file holds a single line far shorter than 255
    // characters.
    std::string text = TextReadPiece(file).str();
    TextClose(file);
    return text;
  };
  struct Case {
    const char* Name;
    const char* Opens;  // the file's text, or the error
  };
  // clang-format off
  const Case cases[] = {
      {"short.txt",     "short"},          {"SHORT.TXT",    "short"},
      {"long name.txt", "long"},           {"LONGNA~1.TXT", "long"},
      {"Mixed.TXT",     "mixed"},          {"mixed.txt",    "mixed"},
      {"foo",           "foo"},            {"FOO",          "foo"},
      {"foo.",          "foo with a dot"}, {"FOO~1",        "foo with a dot"},
      {"link",          "long"},           {"FOO~2",        "error 2"},
      {"dangling",      "error 2"},        {"missing",      "error 2"},
      {"sub",           "error 5"},        {".",            "error 5"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(opened(c.Name), c.Opens) << c.Name;
    // The same name by its full path: both forms must agree, for errors as well as for text.
    EXPECT_EQ(opened(std::string("D:\\") + c.Name), c.Opens) << c.Name;
  }
}

TEST_F(TextFileTest, OpenFailuresAreReturned) {
  tree_.Dir("sub");
  TextFile file;
  EXPECT_EQ(TextReset(file, "D:\\missing.txt"), kFileNotFound);
  // A missing directory on the way is told apart from a missing file in a directory that exists.
  EXPECT_EQ(TextReset(file, "D:\\nodir\\x.txt"), kPathNotFound);
  EXPECT_EQ(TextRewrite(file, "D:\\nodir\\x.txt"), kPathNotFound);
  EXPECT_EQ(TextReset(file, "D:\\sub"), kAccessDenied);
  EXPECT_EQ(TextRewrite(file, "D:\\sub"), kAccessDenied);
  EXPECT_EQ(TextRewrite(file, "Q:\\x.txt"), kPathNotFound);
  // Six failed opens on the same TextFile must leave it closed.
  EXPECT_FALSE(file.IsOpen());
  // The refused rewrite must not have put a file in the directory's place.
  EXPECT_TRUE(fs::is_directory(tree_.At("sub")));
}

TEST_F(TextFileTest, ReadOnlyFileCannotBeRewritten) {
  tree_.File("ro.txt", "keep");
  chmod(tree_.At("ro.txt").c_str(), 0444);
  // Root is not bound by the permission bits, so the open has to run without root to be refused;
  // the lambda passes the DosError out as its int result.
  EXPECT_EQ(RunWithoutRoot(tree_,
                           []() -> int {
                             TextFile file;
                             return TextRewrite(file, "D:\\ro.txt");
                           }),
            kAccessDenied);
  EXPECT_EQ(tree_.Bytes("ro.txt"), "keep");
}

TEST_F(TextFileTest, UseOfAClosedFileIsRuntimeError103) {
  TextFile file;
  EXPECT_EQ(ExitCodeOf([&] { TextWriteLine(file, "x"); }), kFileNotOpen);
  EXPECT_EQ(ExitCodeOf([&] { TextReadPiece(file); }), kFileNotOpen);
  EXPECT_EQ(ExitCodeOf([&] { TextClose(file); }), kFileNotOpen);
  // A file that was opened and closed must be refused in the same way as one that was never
  // opened.
  ASSERT_EQ(TextRewrite(file, "D:\\once.txt"), 0);
  TextClose(file);
  EXPECT_EQ(ExitCodeOf([&] { TextWrite(file, "x"); }), kFileNotOpen);
  EXPECT_EQ(ExitCodeOf([&] { TextEof(file); }), kFileNotOpen);
}

// A process's own memory opens, but reading it at offset 0 fails (EIO).

}  // namespace
