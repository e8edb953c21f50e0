#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host_io.h"
#include "platform/internal/process.h"
#include "platform/key_decoder.h"
#include "platform/process.h"
#include "platform/renderer.h"

namespace {

constexpr uint8_t kCtrlC = 3;
constexpr int kBreakExitCode = 255;
// How long an Esc waits for the rest of a key's sequence.
constexpr int kEscapeWaitMs = 100;

// What the program sets on the terminal while it runs, and what undoes it:
// the one place for the terminal's modes.
constexpr char kTerminalOnSequence[] = "\x1b[?1049h";  // the alternate screen
constexpr char kTerminalOffSequence[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// What the switches below (also from signal handlers) need, set up before
// they can be needed.
int output_fd = -1;
int input_fd = -1;
termios saved_modes;
termios raw_modes;
// What the program wants of the terminal: raw modes from the first key read
// or screen operation, the alternate screen from the first screen operation.
volatile sig_atomic_t raw_wanted = 0;
volatile sig_atomic_t screen_wanted = 0;
// What is set on the terminal now.
volatile sig_atomic_t raw_set = 0;
volatile sig_atomic_t screen_entered = 0;
// The screen must be drawn whole at the next refresh (after a resize, or
// after the terminal came back).
volatile sig_atomic_t redraw_wanted = 0;
// The handlers write a byte here, so that a wait for keys wakes up to
// redraw even when the signal comes just before the wait begins.
int wake_pipe[2] = {-1, -1};

void WakeToRedraw() {
  int savedErrno = errno;
  redraw_wanted = 1;
  ssize_t ignored = write(wake_pipe[1], "w", 1);
  (void)ignored;
  errno = savedErrno;
}

// The terminal on: what the program wants and is not set yet gets set. Off:
// the terminal as the caller had it. Every way out and job control switch
// through these two, so whatever the program sets on the terminal is set
// and undone here. Async-signal-safe: write(2) and tcsetattr only.
void TerminalOn() {
  if (raw_wanted && !raw_set) {
    raw_set = 1;
    tcsetattr(input_fd, TCSANOW, &raw_modes);
  }
  if (screen_wanted && !screen_entered) {
    screen_entered = 1;
    WriteAll(output_fd, kTerminalOnSequence);
    WakeToRedraw();
  }
}

void TerminalOff() {
  if (screen_entered) {
    WriteAll(output_fd, kTerminalOffSequence);
    screen_entered = 0;
  }
  if (raw_set) {
    tcsetattr(input_fd, TCSANOW, &saved_modes);
    raw_set = 0;
  }
}

// Whether this process may use the terminal: a process in the background
// that did would draw over the shell and take its modes.
bool InForeground() {
  pid_t foreground = tcgetpgrp(input_fd);
  return foreground < 0 || foreground == getpgrp();
}

// After a stop: in the foreground the terminal is taken again, its modes set
// anew (whoever had it meanwhile changed them) and the screen drawn whole;
// in the background it stays off until the program is brought back.
void TakeTerminalBack() {
  if (!InForeground()) return;
  if (raw_set) tcsetattr(input_fd, TCSANOW, &raw_modes);
  TerminalOn();
  WakeToRedraw();
}

void OnEndSignal(int signalNumber) {
  RunFatalSignalRoutines();
  _exit(signalNumber == SIGINT ? kBreakExitCode : 128 + signalNumber);
}

// Any other signal that would end the process: the terminal comes back,
// then the signal ends it as it would have (its status, a core dump).
void OnFatalSignal(int signalNumber) {
  RunFatalSignalRoutines();
  signal(signalNumber, SIG_DFL);
  // Blocked while this handler runs; delivered as it returns.
  raise(signalNumber);
}

void InstallHandler(int signalNumber, void (*handler)(int), int flags = 0);
void InstallStopHandler(int signalNumber);

// SIGTSTP, SIGTTIN, SIGTTOU: the terminal is given back, then the process
// stops as the signal's default would; once continued it takes the
// terminal back (SIGCONT's handler does too: after SIGSTOP it is the only
// one to run).
void OnStopSignal(int signalNumber) {
  int savedErrno = errno;
  TerminalOff();
  signal(signalNumber, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signalNumber);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(signalNumber);  // stops here until continued
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  InstallStopHandler(signalNumber);
  TakeTerminalBack();
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  TakeTerminalBack();
  errno = savedErrno;
}

// Whether a signal's default action ends the process.
bool EndsProcess(int signalNumber) {
  // clang-format off
  switch (signalNumber) {
    // clang-format off
    case SIGCHLD: case SIGCONT: case SIGSTOP: case SIGTSTP: case SIGTTIN: case SIGTTOU:
    case SIGURG: case SIGWINCH: case SIGKILL:
      return false;
    // clang-format on
    default:
      return true;
  }
  // clang-format on
}

void OnResize(int) { WakeToRedraw(); }

void InstallHandler(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

// A read stopped by SIGTTIN is not taken up again: the input it was woken
// for may have gone to the shell meanwhile, and the wait for keys redraws.
void InstallStopHandler(int signalNumber) {
  InstallHandler(signalNumber, OnStopSignal, signalNumber == SIGTTIN ? 0 : SA_RESTART);
}

// A signal the caller had ignored stays ignored.
bool Ignored(int signalNumber) {
  struct sigaction current;
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The signals that stop the process, with SIGCONT, held off while an update
// is sent, so that the terminal is never switched in the middle of one.
class JobControlHeld {
 public:
  JobControlHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signalNumber : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) sigaddset(&held, signalNumber);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~JobControlHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  JobControlHeld(const JobControlHeld&) = delete;
  JobControlHeld& operator=(const JobControlHeld&) = delete;

 private:
  sigset_t before_;
};

class Terminal : public Machine {
 public:
  void ShowScreen() override {
    Open();
    std::fflush(stdout);  // plain lines written before come first
    screen_wanted = 1;
    TerminalOn();
    shown_ = true;
    renderer_.Invalidate();
  }

  uint8_t ReadKey() override {
    Open();
    Refresh();
    while (!decoder_.HasKey()) WaitForInput();
    return decoder_.TakeKey();
  }

  bool KeyPressed() override {
    Open();
    Refresh();
    if (!decoder_.HasKey()) {
      pollfd ready = {input_fd, POLLIN, 0};
      if (poll(&ready, 1, 0) > 0) ReadInput();
    }
    return decoder_.HasKey();
  }

  void Present() override {
    if (opened_) Refresh();
  }

 private:
  // Once: finds the terminal, puts the keyboard into raw mode and arranges
  // for the terminal to be given back, and taken again after a stop.
  void Open() {
    if (opened_) return;
    opened_ = true;
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    input_fd = tty >= 0 ? tty : STDIN_FILENO;
    output_fd = tty >= 0 ? tty : STDOUT_FILENO;

    AtProcessEnd(TerminalOff);
    AtFatalSignal(TerminalOff);
    std::atexit(TerminalOff);  // also when main returns
    // A signal the caller ignores stays ignored (nohup, trap '' TERM).
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
      if (!Ignored(signalNumber)) InstallHandler(signalNumber, OnEndSignal);
    }
    for (int signalNumber : {SIGTSTP, SIGTTIN, SIGTTOU}) {
      if (!Ignored(signalNumber)) InstallStopHandler(signalNumber);
    }
    if (!Ignored(SIGCONT)) InstallHandler(SIGCONT, OnContinue, SA_RESTART);
    // The others only where their default is in force, so that a
    // sanitizer's handlers stay too.
    for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
      struct sigaction current;
      if (signalNumber == SIGINT || signalNumber == SIGTERM || signalNumber == SIGHUP ||
          !EndsProcess(signalNumber) || sigaction(signalNumber, nullptr, &current) != 0 ||
          current.sa_handler != SIG_DFL) {
        continue;
      }
      InstallHandler(signalNumber, OnFatalSignal);
    }
    if (pipe(wake_pipe) == 0) {
      for (int fd : wake_pipe) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, O_NONBLOCK);
      }
      InstallHandler(SIGWINCH, OnResize);
    }

    if (tcgetattr(input_fd, &saved_modes) == 0) {
      raw_modes = saved_modes;
      raw_modes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
      raw_modes.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      raw_modes.c_cc[VMIN] = 1;
      raw_modes.c_cc[VTIME] = 0;
      raw_wanted = 1;
      TerminalOn();
    }
  }

  void Send(const std::string& data) {
    if (!WriteAll(output_fd, data)) RuntimeError(kWriteFault, "screen output");
  }

  // Brings the terminal up to date with the virtual screen; nothing while
  // the terminal is off (stopped and continued in the background).
  void Refresh() {
    JobControlHeld held;
    if (!shown_ || !screen_entered) return;
    if (redraw_wanted) {
      redraw_wanted = 0;
      renderer_.Invalidate();
    }
    int rows = kScreenRows, columns = kScreenColumns;
    winsize size;
    if (ioctl(output_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      rows = size.ws_row;
      columns = size.ws_col;
    }
    std::string update = renderer_.Update(CurrentScreenImage(), rows, columns);
    if (!update.empty()) Send(update);
  }

  // Waits for input bytes, redrawing after a resize or a stop; a lone Esc's
  // wait ends in a timeout.
  void WaitForInput() {
    pollfd ready[2] = {{input_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    int n = poll(ready, wake_pipe[0] >= 0 ? 2 : 1, decoder_.Pending() ? kEscapeWaitMs : -1);
    if (n < 0) {
      if (errno != EINTR) EndProcess(kBreakExitCode);
    } else if (n == 0) {
      decoder_.Timeout();
    } else {
      if (ready[1].revents) {
        char drained[16];
        while (read(wake_pipe[0], drained, sizeof drained) > 0) {
        }
        Refresh();
      }
      if (ready[0].revents) ReadInput();
    }
  }

  // Reads what is there. The end of the input, or a failing read, ends the
  // process as a break does, so a lost terminal never leaves it spinning;
  // but a waiting Esc is the Escape key first, and the end comes with the
  // read after it.
  void ReadInput() {
    unsigned char bytes[64];
    ssize_t n = read(input_fd, bytes, sizeof bytes);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      if (decoder_.Pending()) decoder_.Timeout();
      if (decoder_.HasKey()) return;
      EndProcess(kBreakExitCode);
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == kCtrlC) EndProcess(kBreakExitCode);
      decoder_.Feed(bytes[i]);
    }
  }

  bool opened_ = false;
  bool shown_ = false;
  Renderer renderer_;
  KeyDecoder decoder_;
};

}  // namespace

Machine& TerminalMachine() {
  static Terminal terminal;
  return terminal;
}
