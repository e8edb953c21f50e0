/*
 * Checks raw opens and block reads against files in a temporary tree reached as drive D, against
 * devices, and against a file that opens but cannot be read. The file mode is shared by the whole
 * process, so tests that depend on a particular access set it before they open.
 */
#include "platform/raw_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/drives.h"
#include "platform/process.h"
#include "platform/test_fixture.h"
#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"
#include "platform/text_file_test_support.h"

namespace {

using RawFileTest = TextFileTest;

TEST(FileModeTest, StartsAtReadWrite) {
  EXPECT_EQ(FileMode(), 2);
  SetFileMode(64);
  EXPECT_EQ(FileMode(), 64);
  // Puts the starting value back, as the mode outlives the test.
  SetFileMode(2);
}

TEST_F(RawFileTest, BlockReadsDeliverWhatIsLeft) {
  // 13 bytes, read as 8, then 5, then 0. The 0x1a that ends a DOS text file is delivered here like
  // any other byte.
  tree_.File("msg.txt", std::string("0123456789\x1a\r\n", 13));
  RawFile file;
  ASSERT_EQ(RawReset(file, "D:\\MSG.TXT"), 0);
  char buffer[16] = {};
  EXPECT_EQ(RawBlockRead(file, buffer, 8), 8);
  EXPECT_EQ(std::string(buffer, 8), "01234567");
  EXPECT_EQ(RawBlockRead(file, buffer, 8), 5);
  EXPECT_EQ(std::string(buffer, 5), "89\x1a\r\n");
  EXPECT_EQ(RawBlockRead(file, buffer, 8), 0);
  RawClose(file);
}

TEST_F(RawFileTest, OpensUseTheModeInForce) {
  tree_.File("ro.txt", "read only");
  // File permissions do not bind root, so the opens run under RunWithoutRoot.
  chmod(tree_.At("ro.txt").c_str(), 0444);
  // 1: the read/write open of mode 2 failed as it must; 2: the read open of
  // mode 64 read the whole file.
  EXPECT_EQ(RunWithoutRoot(tree_,
                           [] {
                             RawFile file;
                             SetFileMode(2);
                             // 0 means that the read/write open did not fail with access denied,
                             // and 1 below that the read-only open or its read went wrong.
                             if (RawReset(file, "D:\\ro.txt") != kAccessDenied) return 0;
                             SetFileMode(64);
                             if (RawReset(file, "D:\\ro.txt") != 0) return 1;
                             char buffer[9];
                             int read = RawBlockRead(file, buffer, 9);
                             RawClose(file);
                             return read == 9 ? 2 : 1;
                           }),
            2);
}

TEST_F(RawFileTest, OpenFailuresAreReturned) {
  tree_.Dir("sub");
  RawFile file;
  SetFileMode(64);
  EXPECT_EQ(RawReset(file, "D:\\missing"), kFileNotFound);
  EXPECT_EQ(RawReset(file, "D:\\nodir\\x"), kPathNotFound);
  // The host's open accepts a directory for reading, so this refusal needs a check of its own; for
  // mode 2 the host itself refuses.
  EXPECT_EQ(RawReset(file, "D:\\sub"), kAccessDenied);
  SetFileMode(2);
  EXPECT_EQ(RawReset(file, "D:\\sub"), kAccessDenied);
  tree_.File("f", "x");
  // Both access bits set name no access, so the open fails although the file exists.
  SetFileMode(3);
  EXPECT_EQ(RawReset(file, "D:\\f"), kInvalidAccess);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(RawFileTest, DevicesOpenAsTheyDoForText) {
  // A host file named like a device is not what the device name opens; a
  // path to it is.
  tree_.File("nul", "a file");
  // Makes the plain name NUL lead to the host file nul unless devices are looked up first.
  SetCurrentDirectory('D', tree_.root());
  SetFileMode(64);
  {
    RawFile file;
    ASSERT_EQ(RawReset(file, "D:\\nul"), 0);
    char buffer[8];
    // The 6 bytes of "a file" show that the path reached the host file; the device would give 0.
    EXPECT_EQ(RawBlockRead(file, buffer, 8), 6);
    RawClose(file);
  }
  for (const char* name : {"NUL", "nul:", "Nul"}) {
    RawFile file;
    ASSERT_EQ(RawReset(file, name), 0) << name;
    char buffer[8];
    EXPECT_EQ(RawBlockRead(file, buffer, 8), 0) << name;
    RawClose(file);
  }
  // The mode allows reading, so it is the printer that refuses.
  for (const char* name : {"PRN", "lpt1", "LPT3:"}) {
    RawFile file;
    EXPECT_EQ(RawReset(file, name), kAccessDenied) << name;
  }
}

TEST_F(RawFileTest, UseOfAClosedFileIsRuntimeError103) {
  RawFile file;
  char buffer[4];
  EXPECT_EQ(ExitCodeOf([&] { RawBlockRead(file, buffer, 4); }), kFileNotOpen);
  EXPECT_EQ(ExitCodeOf([&] { RawClose(file); }), kFileNotOpen);
}

// A process's own memory opens, but reading it at offset 0 fails (EIO).
TEST_F(RawFileTest, ReadFailureIsRuntimeError100NamingTheFile) {
  MapDrive('P', "/proc/self");
  SetFileMode(64);
  RawFile file;
  // The open has to succeed, or the read below would end with error 103 instead of 100.
  ASSERT_EQ(RawReset(file, "P:\\mem"), kNoError);
  char buffer[16];
  testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([&] { RawBlockRead(file, buffer, 16); }), kReadFault);
  // The report gives the name as passed to RawReset, not the host path behind it.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Runtime error 100 at RawBlockRead P:\\mem.\r\n");
}

}  // namespace
