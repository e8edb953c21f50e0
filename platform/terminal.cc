#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host_io.h"
#include "platform/internal/process.h"
#include "platform/key_decoder.h"
#include "platform/process.h"
#include "platform/renderer.h"
#include "platform/screen.h"

namespace {

constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kEsc = 27;
constexpr int kBreakExitCode = 255;
// How long an Esc waits for the rest of a key's sequence.
constexpr int kEscapeWaitMs = 100;

// What the program sets on the terminal while it runs, and what undoes it:
// the one place for the terminal's modes.
constexpr char kTerminalOnSequence[] = "\x1b[?1049h";  // the alternate screen
constexpr char kTerminalOffSequence[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
// On a terminal (not on standard output in place of one): mouse reports of
// clicks (1000) in the SGR form (1006), and Alt as Esc and the key (1036).
// Their states are saved first (XTSAVE), and at the end turned off and then
// restored (XTRESTORE), so a terminal that keeps no saved states has them
// off, as they almost always were, and one that does has them as they were.
constexpr char kModesOnSequence[] = "\x1b[?1000;1006;1036s\x1b[?1000h\x1b[?1006h\x1b[?1036h";
constexpr char kModesOffSequence[] = "\x1b[?1000l\x1b[?1006l\x1b[?1036l\x1b[?1000;1006;1036r";

// The size of terminal the screen needs.
constexpr int kNeededRows = kScreenRows;
constexpr int kNeededColumns = kScreenColumns;

// What the switches below (also from signal handlers) need, set up before
// they can be needed.
int OutputFd = -1;
int InputFd = -1;
termios SavedModes;
termios RawModes;
// What the program wants of the terminal: raw modes from the first key read
// or screen operation, the alternate screen from the first screen operation.
volatile sig_atomic_t RawWanted = 0;
volatile sig_atomic_t ScreenWanted = 0;
volatile sig_atomic_t ModesWanted = 0;  // with the screen, on a terminal
// What is set on the terminal now.
volatile sig_atomic_t RawSet = 0;
volatile sig_atomic_t ScreenEntered = 0;
// The screen must be drawn whole at the next refresh (after a resize, or
// after the terminal came back).
volatile sig_atomic_t RedrawWanted = 0;
// The handlers write a byte here, so that a wait for keys wakes up to
// redraw even when the signal comes just before the wait begins.
int WakePipe[2] = {-1, -1};

void WakeToRedraw() {
  int savedErrno = errno;
  RedrawWanted = 1;
  ssize_t ignored = write(WakePipe[1], "w", 1);
  (void)ignored;
  errno = savedErrno;
}

// The terminal on: what the program wants and is not set yet gets set. Off:
// the terminal as the caller had it. Every way out and job control switch
// through these two, so whatever the program sets on the terminal is set
// and undone here. Async-signal-safe: write(2) and tcsetattr only.
void TerminalOn() {
  if (RawWanted && !RawSet) {
    RawSet = 1;
    tcsetattr(InputFd, TCSANOW, &RawModes);
  }
  if (ScreenWanted && !ScreenEntered) {
    ScreenEntered = 1;
    WriteAll(OutputFd, kTerminalOnSequence);
    if (ModesWanted) WriteAll(OutputFd, kModesOnSequence);
    WakeToRedraw();
  }
}

void TerminalOff() {
  if (ScreenEntered) {
    if (ModesWanted) WriteAll(OutputFd, kModesOffSequence);
    WriteAll(OutputFd, kTerminalOffSequence);
    ScreenEntered = 0;
  }
  if (RawSet) {
    tcsetattr(InputFd, TCSANOW, &SavedModes);
    RawSet = 0;
  }
}

// Whether something the program wants of the terminal is not set: after a
// stop, until the terminal is taken back.
bool TerminalLeftOff() { return (RawWanted && !RawSet) || (ScreenWanted && !ScreenEntered); }

// Whether this process may use the terminal: a process in the background
// that did would draw over the shell and take its modes.
bool InForeground() {
  pid_t foreground = tcgetpgrp(InputFd);
  return foreground < 0 || foreground == getpgrp();
}

// After a stop: in the foreground the terminal is taken again, its modes set
// anew (whoever had it meanwhile changed them) and the screen drawn whole;
// in the background it stays off until the program is brought back.
void TakeTerminalBack() {
  if (!InForeground()) return;
  if (RawSet) tcsetattr(InputFd, TCSANOW, &RawModes);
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
    case SIGCHLD: case SIGCONT: case SIGSTOP: case SIGTSTP: case SIGTTIN: case SIGTTOU:
    case SIGURG: case SIGWINCH: case SIGKILL:
      return false;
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

// Whether TERM names a terminal that can show a full screen: not "dumb",
// not unset or empty.
bool TermCanShowScreen() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

int64_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// What a terminal too small for the screen shows instead, centred.
std::string SmallTerminalNotice(int rows, int columns) {
  const std::string lines[] = {
      "The terminal is too small",
      "for the screen: it needs " + std::to_string(kNeededColumns) + " x " +
          std::to_string(kNeededRows) + ",",
      "and has " + std::to_string(columns) + " x " + std::to_string(rows) + ".",
      "Make it larger, or press Esc.",
  };
  const int count = sizeof lines / sizeof lines[0];
  std::string out = "\x1b[?25l\x1b[0m\x1b[2J";
  int row = rows > count ? (rows - count) / 2 + 1 : 1;
  for (const std::string& line : lines) {
    if (row > rows) break;
    const std::string shown = line.substr(0, columns);
    const int column = (columns - int(shown.size())) / 2 + 1;
    out += "\x1b[" + std::to_string(row++) + ';' + std::to_string(column) + 'H' + shown;
  }
  return out;
}

class Terminal : public Machine {
 public:
  // A terminal whose TERM cannot show the screen is refused before anything
  // is sent to it; with no terminal at all the screen goes to standard
  // output as before, for scripts and tests.
  void ShowScreen() override {
    FindTerminal();
    if (onTerminal_ && !TermCanShowScreen()) {
      const char* term = std::getenv("TERM");
      WriteErrorLine(term == nullptr || *term == '\0'
                         ? "TERM is not set: the terminal cannot show the screen"
                         : "TERM=dumb: the terminal cannot show the screen");
      EndProcess(1);
    }
    Open();
    std::fflush(stdout);  // plain lines written before come first
    ModesWanted = onTerminal_ ? 1 : 0;
    ScreenWanted = 1;
    TerminalOn();
    shown_ = true;
    renderer_.Invalidate();
  }

  // Mouse events that come while only a key is awaited are dropped.
  uint8_t ReadKey() override {
    Open();
    Refresh();
    for (;;) {
      DropWhatTheNoticeIgnores();
      if (decoder_.HasKey()) return TakeKey();
      if (decoder_.HasMouseEvent()) {
        decoder_.TakeMouseEvent();
      } else {
        WaitForInput();
      }
    }
  }

  bool KeyPressed() override {
    Open();
    Refresh();
    DropWhatTheNoticeIgnores();
    if (!decoder_.HasKey() && !decoder_.HasMouseEvent()) {
      pollfd ready = {InputFd, POLLIN, 0};
      if (poll(&ready, 1, 0) > 0) ReadInput();
      DropWhatTheNoticeIgnores();
    }
    return decoder_.HasKey();
  }

  void WaitForKeyOrMouse() override {
    Open();
    Refresh();
    for (;;) {
      DropWhatTheNoticeIgnores();
      if (decoder_.HasKey() || decoder_.HasMouseEvent()) return;
      WaitForInput();
    }
  }

  bool MouseEventWaiting() override {
    Open();
    DropWhatTheNoticeIgnores();
    return decoder_.HasMouseEvent();
  }

  MouseEvent ReadMouseEvent() override { return decoder_.TakeMouseEvent(); }

  void Present() override {
    if (opened_) Refresh();
  }

  void RequireWholeScreen() override { wholeScreen_ = true; }

 private:
  // Once: /dev/tty, or standard input and output when there is none.
  void FindTerminal() {
    if (found_) return;
    found_ = true;
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    onTerminal_ = tty >= 0;
    InputFd = tty >= 0 ? tty : STDIN_FILENO;
    OutputFd = tty >= 0 ? tty : STDOUT_FILENO;
  }

  // Once: finds the terminal, puts the keyboard into raw mode and arranges
  // for the terminal to be given back, and taken again after a stop.
  void Open() {
    if (opened_) return;
    opened_ = true;
    FindTerminal();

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
    if (pipe(WakePipe) == 0) {
      for (int fd : WakePipe) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, O_NONBLOCK);
      }
      InstallHandler(SIGWINCH, OnResize);
    }

    if (tcgetattr(InputFd, &SavedModes) == 0) {
      RawModes = SavedModes;
      RawModes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
      RawModes.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      RawModes.c_cc[VMIN] = 1;
      RawModes.c_cc[VTIME] = 0;
      RawWanted = 1;
      TerminalOn();
    }
  }

  void Send(const std::string& data) {
    if (!WriteAll(OutputFd, data)) RuntimeError(kWriteFault, "screen output");
  }

  // Brings the terminal up to date with the virtual screen, or, while the
  // terminal is smaller than the screen, shows the notice instead; nothing
  // while the terminal is off (stopped and continued in the background).
  void Refresh() {
    JobControlHeld held;
    if (!shown_ || !ScreenEntered) return;
    if (RedrawWanted) {
      RedrawWanted = 0;
      renderer_.Invalidate();
      noticeShown_ = false;
    }
    int rows = kScreenRows, columns = kScreenColumns;
    winsize size;
    if (ioctl(OutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      rows = size.ws_row;
      columns = size.ws_col;
    }
    tooSmall_ = wholeScreen_ && (rows < kNeededRows || columns < kNeededColumns);
    if (tooSmall_) {
      if (!noticeShown_) Send(SmallTerminalNotice(rows, columns));
      noticeShown_ = true;
      renderer_.Invalidate();
      return;
    }
    noticeShown_ = false;
    std::string update = renderer_.Update(CurrentScreenImage(), rows, columns);
    if (!update.empty()) Send(update);
  }

  // The second byte of an extended key follows its 0 whatever happens.
  uint8_t TakeKey() {
    uint8_t key = decoder_.TakeKey();
    inExtendedKey_ = key == 0 && !inExtendedKey_;
    return key;
  }

  // While the notice shows, only Esc acts (and Ctrl-C, which never gets
  // here): other keys and mouse events are dropped as they come.
  void DropWhatTheNoticeIgnores() {
    while (tooSmall_ && !inExtendedKey_) {
      if (decoder_.HasMouseEvent()) {
        decoder_.TakeMouseEvent();
      } else if (decoder_.HasKey() && decoder_.NextKey() != kEsc) {
        if (decoder_.TakeKey() == 0) decoder_.TakeKey();  // an extended key, both bytes
      } else {
        return;
      }
    }
  }

  // Continued in the background, the program has the terminal off. A
  // change of the terminal's modes from there stops it (SIGTTOU) until `fg`
  // continues it, and the stop handler takes the terminal back; but `fg`
  // of a job that is running sends no SIGCONT, and then the change finds
  // the program in the foreground and the terminal is taken here. A caller
  // that ignores SIGTTOU gets no stop, so the terminal stays off.
  void TakeTerminalIfBrought() {
    if (!TerminalLeftOff()) return;
    if (!InForeground() && Ignored(SIGTTOU)) return;
    if (tcsetattr(InputFd, TCSANOW, &RawModes) != 0) return;  // EIO when orphaned
    JobControlHeld held;
    if (!TerminalLeftOff()) return;  // the stop handler took it
    TakeTerminalBack();
  }

  // Waits for input bytes, redrawing after a resize or a stop; a lone Esc's
  // wait ends in a timeout.
  void WaitForInput() {
    TakeTerminalIfBrought();
    pollfd ready[2] = {{InputFd, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
    int n = poll(ready, WakePipe[0] >= 0 ? 2 : 1, decoder_.Pending() ? kEscapeWaitMs : -1);
    if (n < 0) {
      if (errno != EINTR) EndProcess(kBreakExitCode);
    } else if (n == 0) {
      decoder_.Timeout();
    } else {
      if (ready[1].revents) {
        char drained[16];
        while (read(WakePipe[0], drained, sizeof drained) > 0) {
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
    ssize_t n = read(InputFd, bytes, sizeof bytes);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      if (decoder_.Pending()) decoder_.Timeout();
      if (decoder_.HasKey() || decoder_.HasMouseEvent()) return;
      EndProcess(kBreakExitCode);
    }
    decoder_.SetTime(NowMs());
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == kCtrlC) EndProcess(kBreakExitCode);
      decoder_.Feed(bytes[i]);
    }
  }

  bool found_ = false;
  bool onTerminal_ = false;  // /dev/tty, not standard input and output
  bool opened_ = false;
  bool shown_ = false;
  bool wholeScreen_ = false;  // a smaller terminal shows the notice
  bool tooSmall_ = false;     // the notice shows instead of the screen
  bool noticeShown_ = false;
  bool inExtendedKey_ = false;
  Renderer renderer_;
  KeyDecoder decoder_;
};

}  // namespace

Machine& TerminalMachine() {
  static Terminal terminal;
  return terminal;
}
