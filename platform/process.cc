#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/host_io.h"
#include "platform/internal/process.h"
#include "platform/test_hooks.h"

namespace {

std::vector<void (*)()>& EndRoutines() {
  static std::vector<void (*)()> routines;
  return routines;
}

// A fixed table, as signal handlers read it: the terminal's restore and the
// spoolers' cancel.
using FatalSignalRoutine = void (*)();
FatalSignalRoutine FatalSignalRoutines[4];

bool ThrowOnEnd = false;
int EndingExitCode = 0;

// Each routine is taken off the list before it runs, so that a routine that
// itself ends the process does not run again.
void RunEndRoutines(int code) {
  EndingExitCode = code;
  std::vector<void (*)()>& routines = EndRoutines();
  while (!routines.empty()) {
    void (*routine)() = routines.back();
    routines.pop_back();
    routine();
  }
  EndingExitCode = 0;
}

// False when standard output could not take what was written to it.
bool FlushStandardOutput() {
  bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  std::clearerr(stdout);
  return written;
}

// Needs no heap memory: it also reports exhausted memory. The line goes out
// in one write, so that the reports of runs sharing standard error stay
// whole (one longer than the room here, in several).
void Report(int code, std::string_view where) {
  char line[1024];
  int length = std::snprintf(line, sizeof line, "Runtime error %03d at ", code);
  std::fflush(stderr);
  constexpr std::string_view kEnd = ".\r\n";
  if (length + where.size() + kEnd.size() <= sizeof line) {
    length += int(where.copy(line + length, where.size()));
    length += int(kEnd.copy(line + length, kEnd.size()));
    WriteShown(STDERR_FILENO, std::string_view(line, length));
  } else {
    WriteShown(STDERR_FILENO, std::string_view(line, length)) && WriteShown(STDERR_FILENO, where) &&
        WriteShown(STDERR_FILENO, kEnd);
  }
}

[[noreturn]] void Exit(int code) {
  if (ThrowOnEnd) throw ProcessEnded{code};
  std::exit(code);
}

// Ends the process instead of letting operator new throw: nothing could
// go on sensibly, and the report and the terminal's restore need no memory.
void OnHostMemoryExhausted() { RuntimeError(kHeapFull, "memory allocation"); }

}  // namespace

void StartProcess() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is taken, and the lower ones are open.
    if (open("/dev/null", O_RDWR) != fd) RuntimeError(kAccessDenied, "standard descriptors");
  }
  std::set_new_handler(OnHostMemoryExhausted);
}

void EndIfOutOfMemory(int hostErrno) {
  if (hostErrno == ENOMEM) OnHostMemoryExhausted();
}

void AtProcessEnd(void (*routine)()) { EndRoutines().push_back(routine); }

void AtFatalSignal(void (*routine)()) {
  for (FatalSignalRoutine& slot : FatalSignalRoutines) {
    if (slot == routine) return;
    if (slot == nullptr) {
      slot = routine;
      return;
    }
  }
}

void RunFatalSignalRoutines() {
  for (FatalSignalRoutine routine : FatalSignalRoutines) {
    if (routine != nullptr) routine();
  }
}

int EndingCode() { return EndingExitCode; }

void WriteErrorLine(std::string_view text) {
  // The program's own name, without bytes that could steer a terminal.
  std::string line;
  for (const char* c = program_invocation_short_name; *c != '\0'; ++c) {
    line += *c > ' ' && *c < 127 ? *c : '?';
  }
  line += ": ";
  line += text;
  line += "\r\n";
  std::fflush(stderr);
  WriteShown(STDERR_FILENO, line);
}

void LetBrokenPipesFail() { std::signal(SIGPIPE, SIG_IGN); }

void ThrowOnProcessEnd(bool on) { ThrowOnEnd = on; }

void EndProcess(int code) {
  bool written = FlushStandardOutput();
  RunEndRoutines(code);
  written = FlushStandardOutput() && written;
  // Console text that did not get out (a full disk, a closed pipe) is a
  // write failure, whatever the program meant to end with.
  if (!written) {
    Report(kWriteFault, "console output");
    code = kWriteFault;
  }
  Exit(code);
}

void RuntimeError(int code, std::string_view where) {
  // The terminal comes back first, so that the report stays readable.
  FlushStandardOutput();
  RunEndRoutines(code);
  FlushStandardOutput();
  Report(code, where);
  Exit(code);
}
