/*
 * Selects the machine in use, the terminal unless one was set.
 */
#include "platform/machine.h"

#include "platform/terminal.h"

namespace {
// Not owned: the machine set must outlive its use.
Machine* Active = nullptr;
}  // namespace

Machine& ActiveMachine() { return Active ? *Active : TerminalMachine(); }

void SetActiveMachine(Machine& machine) { Active = &machine; }

void PresentScreen() { ActiveMachine().Present(); }
