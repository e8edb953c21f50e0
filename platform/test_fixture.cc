/*
 * Starts each test on a fresh machine and turns the ProcessEnded thrown by an ending call into a
 * return value.
 */
#include "platform/test_fixture.h"

#include "platform/drives.h"
#include "platform/process.h"
#include "platform/test_hooks.h"
#include "platform/test_machine.h"

void PlatformTest::SetUp() {
  StartTestMachine();
  ClearDriveMap();
}

void PlatformTest::TearDown() {
  StartTestMachine();
  // Comes after StartTestMachine, which turns throwing on.
  ThrowOnProcessEnd(false);
  ResetDriveMap();
}

int ExitCodeOf(const std::function<void()>& call) {
  ThrowOnProcessEnd(true);
  try {
    call();
  } catch (const ProcessEnded& ended) {
    return ended.Code;
  }
  return -1;
}
