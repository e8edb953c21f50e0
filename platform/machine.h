// Where the screen is shown and keys come from: the user's terminal (the
// default, see terminal.h) or the in-process test machine (test_machine.h).
#ifndef PLATFORM_MACHINE_H_
#define PLATFORM_MACHINE_H_

#include <cstdint>

#include "platform/mouse.h"

class Machine {
 public:
  virtual ~Machine() = default;

  // Called once, at the first screen operation.
  virtual void ShowScreen() = 0;

  // The keyboard (see keyboard.h): waits for a key; true when one is waiting.
  virtual uint8_t ReadKey() = 0;
  virtual bool KeyPressed() = 0;

  // See RequireWholeScreen in screen.h.
  virtual void RequireWholeScreen() = 0;

  // The mouse (see mouse.h).
  virtual void WaitForKeyOrMouse() = 0;
  virtual bool MouseEventWaiting() = 0;
  virtual MouseEvent ReadMouseEvent() = 0;

  // Brings what the user sees up to date with the screen (otherwise that
  // happens only while a key is awaited).
  virtual void Present() = 0;
};

Machine& ActiveMachine();
void SetActiveMachine(Machine& machine);

// Brings what the user sees up to date with the screen now; slow disk work
// calls it once the screen is in use (internal/slow_work.h), so that a
// message box drawn for the work is seen meanwhile.
void PresentScreen();

#endif  // PLATFORM_MACHINE_H_
