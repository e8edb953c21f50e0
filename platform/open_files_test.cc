// Text files still open when the process ends.
#include "platform/open_files.h"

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

TEST_F(TextFileTest, OpenFilesAreFlushedWhenTheProcessEnds) {
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "D:\\partial.ps"), 0);
  TextWriteLine(file, "written so far");
  // No close precedes this call, so the closing has to come from the routines run at the process's
  // end.
  EXPECT_EQ(ExitCodeOf([] { EndProcess(1); }), 1);
  // The object belongs to the test itself, so a closing done in a child process would not show
  // here.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(tree_.Bytes("partial.ps"), "written so far\r\n");
}

}  // namespace
