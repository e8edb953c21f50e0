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

constexpr char kEnterScreen[] = "\x1b[?1049h";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// What the restore (also from a signal handler) needs, set up before it can
// be needed and only read there.
int output_fd = -1;
int input_fd = -1;
termios saved_modes;
volatile sig_atomic_t modes_saved = 0;
volatile sig_atomic_t screen_entered = 0;
volatile sig_atomic_t resized = 0;
// SIGWINCH writes a byte here, so that a wait for keys wakes up to redraw
// even when the signal comes just before the wait begins.
int resize_pipe[2] = {-1, -1};

// Async-signal-safe: write(2) and tcsetattr only.
void GiveTerminalBack() {
  if (screen_entered) {
    ssize_t ignored = write(output_fd, kLeaveScreen, sizeof kLeaveScreen - 1);
    (void)ignored;
    screen_entered = 0;
  }
  if (modes_saved) {
    tcsetattr(input_fd, TCSANOW, &saved_modes);
    modes_saved = 0;
  }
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

// Whether a signal's default action ends the process.
bool EndsProcess(int signalNumber) {
  switch (signalNumber) {
    case SIGCHLD: case SIGCONT: case SIGSTOP: case SIGTSTP: case SIGTTIN: case SIGTTOU:
    case SIGURG: case SIGWINCH: case SIGKILL:
      return false;
    default:
      return true;
  }
}

void OnResize(int) {
  int savedErrno = errno;
  resized = 1;
  ssize_t ignored = write(resize_pipe[1], "w", 1);
  (void)ignored;
  errno = savedErrno;
}

void InstallHandler(int signalNumber, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

class Terminal : public Machine {
 public:
  void ShowScreen() override {
    Open();
    std::fflush(stdout);  // plain lines written before come first
    screen_entered = 1;
    Send(kEnterScreen);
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
  // for the terminal to be given back.
  void Open() {
    if (opened_) return;
    opened_ = true;
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    input_fd = tty >= 0 ? tty : STDIN_FILENO;
    output_fd = tty >= 0 ? tty : STDOUT_FILENO;

    AtProcessEnd(GiveTerminalBack);
    AtFatalSignal(GiveTerminalBack);
    std::atexit(GiveTerminalBack);  // also when main returns
    InstallHandler(SIGINT, OnEndSignal);
    InstallHandler(SIGTERM, OnEndSignal);
    InstallHandler(SIGHUP, OnEndSignal);
    // The others only where their default is in force: a signal the caller
    // ignores stays ignored, and a sanitizer's handlers stay.
    for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
      struct sigaction current;
      if (signalNumber == SIGINT || signalNumber == SIGTERM || signalNumber == SIGHUP ||
          !EndsProcess(signalNumber) || sigaction(signalNumber, nullptr, &current) != 0 ||
          current.sa_handler != SIG_DFL) {
        continue;
      }
      InstallHandler(signalNumber, OnFatalSignal);
    }
    if (pipe(resize_pipe) == 0) {
      for (int fd : resize_pipe) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, O_NONBLOCK);
      }
      InstallHandler(SIGWINCH, OnResize);
    }

    if (tcgetattr(input_fd, &saved_modes) == 0) {
      termios raw = saved_modes;
      raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
      raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      modes_saved = 1;
      tcsetattr(input_fd, TCSANOW, &raw);
    }
  }

  void Send(const std::string& data) {
    if (!WriteAll(output_fd, data)) RuntimeError(kWriteFault, "screen output");
  }

  // Brings the terminal up to date with the virtual screen.
  void Refresh() {
    if (!shown_) return;
    if (resized) {
      resized = 0;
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

  // Waits for input bytes, redrawing after a resize; a lone Esc's wait
  // ends in a timeout.
  void WaitForInput() {
    pollfd ready[2] = {{input_fd, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}};
    int n = poll(ready, resize_pipe[0] >= 0 ? 2 : 1, decoder_.Pending() ? kEscapeWaitMs : -1);
    if (n < 0) {
      if (errno != EINTR) EndProcess(kBreakExitCode);
    } else if (n == 0) {
      decoder_.Timeout();
    } else {
      if (ready[1].revents) {
        char drained[16];
        while (read(resize_pipe[0], drained, sizeof drained) > 0) {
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
    ssize_t n = ReadSome(input_fd, bytes, sizeof bytes);
    if (n < 0 && errno == EAGAIN) return;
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
