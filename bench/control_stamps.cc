// Stands between a tmux control client and bench/run_all.sh: passes the
// client's lines through, each %output notification cut to
// "%output PANE MICROSECONDS", the pane and the time (CLOCK_REALTIME, as the
// shell's EPOCHREALTIME) its first bytes arrived here.
//
// A shell reads a pipe a byte at a time, a few microseconds a byte, so
// lines it reads itself are seen only after everything ahead of them has
// been read: a pane's text after a capture of 2 KB took 8 ms. Read here in
// blocks, the time is when tmux passed the pane's output on, whatever the
// runner was reading then, and the runner never reads the output's text.
//
//   tmux -C attach ... | control_stamps
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace {

long long NowMicros() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

bool WriteAll(std::string_view text) {
  while (!text.empty()) {
    ssize_t done = write(1, text.data(), text.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    text.remove_prefix(static_cast<size_t>(done));
  }
  return true;
}

// The line as the runner gets it: a pane's output as its pane and when it
// began to arrive, anything else unchanged.
void PassLine(std::string_view line, long long began, std::string& out) {
  constexpr std::string_view kOutput = "%output ";
  if (line.substr(0, kOutput.size()) == kOutput) {
    std::string_view pane = line.substr(kOutput.size());
    pane = pane.substr(0, pane.find(' '));
    out.append(kOutput).append(pane).append(" ").append(std::to_string(began));
  } else {
    out.append(line);
  }
  out.push_back('\n');
}

}  // namespace

int main() {
  std::string line;
  long long began = 0;
  bool lineBegun = false;
  char block[65536];
  for (;;) {
    ssize_t got = read(0, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    long long arrived = NowMicros();
    std::string out;
    std::string_view rest(block, static_cast<size_t>(got));
    while (!rest.empty()) {
      if (!lineBegun) began = arrived;
      lineBegun = true;
      size_t end = rest.find('\n');
      line.append(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      PassLine(line, began, out);
      line.clear();
      lineBegun = false;
      rest.remove_prefix(end + 1);
    }
    if (!WriteAll(out)) return 1;
  }
  if (lineBegun) {
    std::string out;
    PassLine(line, began, out);
    if (!WriteAll(out)) return 1;
  }
  return 0;
}
