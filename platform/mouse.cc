/*
 * Passes mouse calls to the active machine, looked up anew each time.
 */
#include "platform/mouse.h"

#include "platform/machine.h"

void WaitForKeyOrMouse() { ActiveMachine().WaitForKeyOrMouse(); }

bool MouseEventWaiting() { return ActiveMachine().MouseEventWaiting(); }

MouseEvent ReadMouseEvent() { return ActiveMachine().ReadMouseEvent(); }
