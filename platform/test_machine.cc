#include "platform/test_machine.h"

#include <deque>

#include "platform/console.h"
#include "platform/heap.h"
#include "platform/internal/console.h"
#include "platform/internal/screen.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/raw_file.h"
#include "platform/screen.h"
#include "platform/test_hooks.h"

namespace {

class TestMachine : public Machine {
 public:
  void ShowScreen() override {}

  uint8_t ReadKey() override {
    // An empty queue is the end of the keyboard input: a break.
    if (Keys.empty()) EndProcess(255);
    uint8_t key = Keys.front();
    Keys.pop_front();
    return key;
  }

  bool KeyPressed() override { return !Keys.empty(); }

  // As on the terminal, only a screen in use is shown.
  void Present() override {
    if (!ScreenInUse()) return;
    std::string screen;
    for (int row = 1; row <= kScreenRows; ++row) {
      if (row > 1) screen += '\n';
      screen += ScreenRowText(row);
    }
    Presented.push_back(screen);
  }

  std::deque<uint8_t> Keys;
  std::vector<std::string> Presented;
};

TestMachine test_machine;

}  // namespace

void StartTestMachine() {
  SetActiveMachine(test_machine);
  ResetScreen();
  ResetConsole();
  test_machine.Keys.clear();
  test_machine.Presented.clear();
  ThrowOnProcessEnd(true);
  SetFileMode(2);
  SetHeapSize(kDefaultHeapBytes);
}

void SetTestCell(int column, int row, uint8_t character, uint8_t attr) {
  SetScreenCell(column, row, Cell{character, attr});
}

void QueueKeys(std::string_view codes) {
  test_machine.Keys.insert(test_machine.Keys.end(), codes.begin(), codes.end());
}

const std::vector<std::string>& PresentedScreens() { return test_machine.Presented; }
