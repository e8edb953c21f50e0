// Where the screen is shown and keys come from: the user's terminal (the
// default, see terminal.h) or the in-process test machine (test_machine.h).
#ifndef PLATFORM_MACHINE_H_
#define PLATFORM_MACHINE_H_

#include <cstdint>

class Machine {
 public:
  virtual ~Machine() = default;

  // Called once, at the first screen operation.
  virtual void ShowScreen() = 0;

  // The keyboard (see keyboard.h): waits for a key; true when one is waiting.
  virtual uint8_t ReadKey() = 0;
  virtual bool KeyPressed() = 0;
};

Machine& ActiveMachine();
void SetActiveMachine(Machine& machine);

#endif  // PLATFORM_MACHINE_H_
