#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace {

std::vector<void (*)()>& EndRoutines() {
  static std::vector<void (*)()> routines;
  return routines;
}

bool throwOnEnd = false;

// Each routine is taken off the list before it runs, so that a routine that
// itself ends the process does not run again.
void RunEndRoutines() {
  std::vector<void (*)()>& routines = EndRoutines();
  while (!routines.empty()) {
    void (*routine)() = routines.back();
    routines.pop_back();
    routine();
  }
}

}  // namespace

void AtProcessEnd(void (*routine)()) { EndRoutines().push_back(routine); }

void ThrowOnProcessEnd(bool on) { throwOnEnd = on; }

void EndProcess(int code) {
  std::cout.flush();
  std::fflush(stdout);
  RunEndRoutines();
  std::cout.flush();
  std::fflush(stdout);
  if (throwOnEnd) throw ProcessEnded{code};
  std::exit(code);
}

void RuntimeError(int code, std::string_view where) {
  // The terminal comes back first, so that the report stays readable.
  std::cout.flush();
  std::fflush(stdout);
  RunEndRoutines();
  std::fprintf(stderr, "Runtime error %03d at %.*s.\r\n", code, int(where.size()), where.data());
  std::fflush(stderr);
  EndProcess(code);
}
