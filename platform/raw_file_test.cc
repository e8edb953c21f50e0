#include "platform/raw_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/drives.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

class RawFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/raw_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ClearDriveMap();
    MapDrive('D', dir_);
    SetFileMode(2);
  }
  void TearDown() override {
    SetFileMode(2);
    ResetDriveMap();
    fs::remove_all(dir_);
  }

  void PutHostFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }

  std::string dir_;
};

TEST(FileModeTest, StartsAtReadWrite) {
  EXPECT_EQ(FileMode(), 2);
  SetFileMode(64);
  EXPECT_EQ(FileMode(), 64);
  SetFileMode(2);
}

TEST_F(RawFileTest, BlockReadsDeliverWhatIsLeft) {
  PutHostFile("msg.txt", std::string("0123456789\x1a\r\n", 13));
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
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  PutHostFile("ro.txt", "read only");
  chmod((dir_ + "/ro.txt").c_str(), 0444);
  RawFile file;
  EXPECT_EQ(RawReset(file, "D:\\ro.txt"), kAccessDenied);
  SetFileMode(64);
  ASSERT_EQ(RawReset(file, "D:\\ro.txt"), 0);
  char buffer[9];
  EXPECT_EQ(RawBlockRead(file, buffer, 9), 9);
  RawClose(file);
}

TEST_F(RawFileTest, OpenFailuresAreReturned) {
  fs::create_directory(dir_ + "/sub");
  RawFile file;
  SetFileMode(64);
  EXPECT_EQ(RawReset(file, "D:\\missing"), kFileNotFound);
  EXPECT_EQ(RawReset(file, "D:\\nodir\\x"), kPathNotFound);
  EXPECT_EQ(RawReset(file, "D:\\sub"), kAccessDenied);
  SetFileMode(2);
  EXPECT_EQ(RawReset(file, "D:\\sub"), kAccessDenied);
  PutHostFile("f", "x");
  SetFileMode(3);
  EXPECT_NE(RawReset(file, "D:\\f"), 0);
  EXPECT_FALSE(file.state);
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
