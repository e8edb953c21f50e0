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

  // The test machine's screen is never cut.
  void RequireWholeScreen() override {}

  // Mouse events before the key are not waited for: dropped, as on the
  // terminal.
  uint8_t ReadKey() override {
    while (!Inputs.empty() && Inputs.front().IsMouse) Inputs.pop_front();
    // An empty queue is the end of the keyboard input: a break.
    if (Inputs.empty()) EndProcess(255);
    uint8_t key = Inputs.front().Key;
    Inputs.pop_front();
    return key;
  }

  bool KeyPressed() override { return !Inputs.empty() && !Inputs.front().IsMouse; }

  void WaitForKeyOrMouse() override {
    if (Inputs.empty()) EndProcess(255);
  }

  bool MouseEventWaiting() override { return !Inputs.empty() && Inputs.front().IsMouse; }

  MouseEvent ReadMouseEvent() override {
    MouseEvent event = Inputs.front().Mouse;
    Inputs.pop_front();
    return event;
  }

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

  struct Input {
    bool IsMouse;
    uint8_t Key;
    MouseEvent Mouse;
  };
  std::deque<Input> Inputs;
  std::vector<std::string> Presented;
};

TestMachine TheTestMachine;

}  // namespace

void StartTestMachine() {
  SetActiveMachine(TheTestMachine);
  ResetScreen();
  ResetConsole();
  TheTestMachine.Inputs.clear();
  TheTestMachine.Presented.clear();
  ThrowOnProcessEnd(true);
  SetFileMode(2);
  SetHeapSize(kDefaultHeapBytes);
}

void SetTestCell(int column, int row, uint8_t character, uint8_t attr) {
  SetScreenCell(column, row, Cell{character, attr});
}

void QueueKeys(std::string_view codes) {
  for (char code : codes) TheTestMachine.Inputs.push_back({false, uint8_t(code), {}});
}

void QueueMouseEvent(const MouseEvent& event) { TheTestMachine.Inputs.push_back({true, 0, event}); }

const std::vector<std::string>& PresentedScreens() { return TheTestMachine.Presented; }
