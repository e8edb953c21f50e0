#include "platform/raw_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/drives.h"
#include "platform/process.h"
#include "platform/temp_tree.h"

namespace {

class RawFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearDriveMap();
    MapDrive('D', tree_.root());
    SetFileMode(2);
  }
  void TearDown() override {
    SetFileMode(2);
    ResetDriveMap();
  }

  TempTree tree_;
};

TEST(FileModeTest, StartsAtReadWrite) {
  EXPECT_EQ(FileMode(), 2);
  SetFileMode(64);
  EXPECT_EQ(FileMode(), 64);
  SetFileMode(2);
}

TEST_F(RawFileTest, BlockReadsDeliverWhatIsLeft) {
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
  chmod(tree_.At("ro.txt").c_str(), 0444);
  // 1: the read/write open of mode 2 failed as it must; 2: the read open of
  // mode 64 read the whole file.
  EXPECT_EQ(RunWithoutRoot(tree_, [] {
              RawFile file;
              SetFileMode(2);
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
  EXPECT_EQ(RawReset(file, "D:\\sub"), kAccessDenied);
  SetFileMode(2);
  EXPECT_EQ(RawReset(file, "D:\\sub"), kAccessDenied);
  tree_.File("f", "x");
  SetFileMode(3);
  EXPECT_EQ(RawReset(file, "D:\\f"), kInvalidAccess);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(RawFileTest, DevicesOpenAsTheyDoForText) {
  // A host file named like a device is not what the device name opens; a
  // path to it is.
  tree_.File("nul", "a file");
  SetCurrentDirectory('D', tree_.root());
  SetFileMode(64);
  {
    RawFile file;
    ASSERT_EQ(RawReset(file, "D:\\nul"), 0);
    char buffer[8];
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
  for (const char* name : {"PRN", "lpt1", "LPT3:"}) {
    RawFile file;
    EXPECT_EQ(RawReset(file, name), kAccessDenied) << name;
  }
}

TEST_F(RawFileTest, UseOfAClosedFileIsRuntimeError103) {
  ThrowOnProcessEnd(true);
  RawFile file;
  char buffer[4];
  for (int step = 0; step < 2; ++step) {
    try {
      if (step == 0) RawBlockRead(file, buffer, 4);
      if (step == 1) RawClose(file);
      ADD_FAILURE() << "step " << step << " went on";
    } catch (const ProcessEnded& ended) {
      EXPECT_EQ(ended.code, kFileNotOpen);
    }
  }
  ThrowOnProcessEnd(false);
}

}  // namespace
