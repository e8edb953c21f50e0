#include "platform/machine.h"

#include "platform/terminal.h"

namespace {
Machine* active = nullptr;
}  // namespace

Machine& ActiveMachine() { return active ? *active : TerminalMachine(); }

void SetActiveMachine(Machine& machine) { active = &machine; }

void PresentScreen() { ActiveMachine().Present(); }
