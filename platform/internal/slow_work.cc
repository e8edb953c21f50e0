/*
 * Holds a single routine: registering another replaces it, and null clears it.
 */
#include "platform/internal/slow_work.h"

namespace {
void (*SlowWorkRoutine)() = nullptr;
}  // namespace

void BeforeSlowWork() {
  if (SlowWorkRoutine) SlowWorkRoutine();
}

void OnSlowWork(void (*routine)()) { SlowWorkRoutine = routine; }
