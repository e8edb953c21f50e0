#include "platform/internal/slow_work.h"

namespace {
void (*slowWorkRoutine)() = nullptr;
}  // namespace

void BeforeSlowWork() {
  if (slowWorkRoutine) slowWorkRoutine();
}

void OnSlowWork(void (*routine)()) { slowWorkRoutine = routine; }
