// For the unit tests of the file services: a private directory mapped as
// drive D:.
#ifndef PLATFORM_TEXT_FILE_TEST_SUPPORT_H_
#define PLATFORM_TEXT_FILE_TEST_SUPPORT_H_

#include "platform/test_fixture.h"
#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"

class TextFileTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    MapDrive('D', tree_.root());
  }

  TempTree tree_;
};

#endif  // PLATFORM_TEXT_FILE_TEST_SUPPORT_H_
