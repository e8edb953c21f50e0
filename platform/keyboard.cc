/*
 * Passes keyboard calls to whichever machine is active at that moment.
 */
#include "platform/keyboard.h"

#include "platform/machine.h"

uint8_t ReadKey() { return ActiveMachine().ReadKey(); }

bool KeyPressed() { return ActiveMachine().KeyPressed(); }
