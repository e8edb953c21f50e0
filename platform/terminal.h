// The user's terminal as the machine's screen and keyboard: /dev/tty when it
// can be opened, so that standard input and output stay free for the
// caller; otherwise standard output and standard input.
#ifndef PLATFORM_TERMINAL_H_
#define PLATFORM_TERMINAL_H_

#include "platform/machine.h"

Machine& TerminalMachine();

#endif  // PLATFORM_TERMINAL_H_
