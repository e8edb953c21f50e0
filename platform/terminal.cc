#include "platform/terminal.h"

#include <poll.h>
#include <unistd.h>

#include "platform/process.h"

namespace {

// First stage: keys are the bytes of standard input; the screen is not shown.
class Terminal : public Machine {
 public:
  void ShowScreen() override {}

  uint8_t ReadKey() override {
    unsigned char byte;
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n <= 0) EndProcess(255);
    return byte;
  }

  bool KeyPressed() override {
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }
};

}  // namespace

Machine& TerminalMachine() {
  static Terminal terminal;
  return terminal;
}
