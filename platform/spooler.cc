#include "platform/spooler.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/host_open.h"
#include "platform/internal/process.h"
#include "platform/process.h"

extern char** environ;

namespace {

// Spoolers running. A signal that ends the process cancels their jobs
// first: the pipes closing with the process would read to them as the end
// of a document. Written before the handlers can need them.
constexpr int kWatchedSpoolers = 8;
volatile sig_atomic_t WatchedSpoolers[kWatchedSpoolers];

void KillWatchedSpoolers() {
  for (volatile sig_atomic_t& pid : WatchedSpoolers) {
    if (pid > 0) kill(pid, SIGKILL);
  }
}

void CancelSpoolersOnSignal(int signalNumber) {
  RunFatalSignalRoutines();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);  // blocked while this handler runs; ends the process after it
}

// Handlers for the signals someone may send to end a run, where their
// default is in force (a signal the caller ignores stays ignored).
void WatchSpooler(pid_t spooler) {
  static bool handlersInstalled = false;
  if (!handlersInstalled) {
    handlersInstalled = true;
    AtFatalSignal(KillWatchedSpoolers);
    for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                             SIGXFSZ, SIGVTALRM, SIGPROF}) {
      struct sigaction action;
      if (sigaction(signalNumber, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) {
        continue;
      }
      std::memset(&action, 0, sizeof action);
      action.sa_handler = CancelSpoolersOnSignal;
      sigfillset(&action.sa_mask);
      sigaction(signalNumber, &action, nullptr);
    }
  }
  for (volatile sig_atomic_t& pid : WatchedSpoolers) {
    if (pid == 0) {
      pid = spooler;
      return;
    }
  }
}

// Before the spooler is waited for, after which its number may be reused.
void UnwatchSpooler(pid_t spooler) {
  for (volatile sig_atomic_t& pid : WatchedSpoolers) {
    if (pid == spooler) pid = 0;
  }
}

void ReportSpoolerNotStarted(int error) {
  // The DOS error alone would not tell the user that nothing can be printed.
  WriteErrorLine("cannot start the print spooler lp: " + std::string(std::strerror(error)));
}

}  // namespace

DosError FindSpooler() {
  const char* path = getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/bin:/usr/bin";
  int error = ENOENT;
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = std::min(dirs.find(':', start), dirs.size());
    std::string file(dirs.substr(start, end - start));
    file += file.empty() ? "lp" : "/lp";
    // As exec would: a file there that cannot be run (a directory, a file
    // without the right) is "access denied" unless lp is found further on.
    struct stat st;
    if (stat(file.c_str(), &st) == 0) {
      if (S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) return kNoError;
      error = EACCES;
    } else if (errno == EACCES) {
      error = EACCES;
    }
    start = end + 1;
  }
  ReportSpoolerNotStarted(error);
  return DosErrorOfOpen(error);
}

DosError StartSpooler(int& fd, pid_t& spooler) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return kAccessDenied;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  // The spooler gets the default SIGPIPE back; this process ignores it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  char program[] = "lp";
  char silent[] = "-s";
  char* argv[] = {program, silent, nullptr};
  pid_t child;
  int error = posix_spawnp(&child, program, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[0]);
  if (error != 0) {
    close(ends[1]);
    ReportSpoolerNotStarted(error);
    return DosErrorOfOpen(error);
  }
  fd = ends[1];
  spooler = child;
  WatchSpooler(child);
  return kNoError;
}

bool WaitForSpooler(pid_t spooler) {
  UnwatchSpooler(spooler);
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(spooler, &status, 0);
  } while (waited < 0 && errno == EINTR);
  return waited >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void CancelSpooler(pid_t spooler) {
  UnwatchSpooler(spooler);
  kill(spooler, SIGTERM);
  for (int tries = 0; tries < 100; ++tries) {
    if (waitpid(spooler, nullptr, WNOHANG) != 0) return;
    const timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  kill(spooler, SIGKILL);
  while (waitpid(spooler, nullptr, 0) < 0 && errno == EINTR) {
  }
}
