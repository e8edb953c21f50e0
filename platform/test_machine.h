// The in-process test backend: the same platform, with keys and mouse
// events from a queue, the screen never shown, and EndProcess throwing
// ProcessEnded.
#ifndef PLATFORM_TEST_MACHINE_H_
#define PLATFORM_TEST_MACHINE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mouse.h"

// Starts a fresh machine: blank screen (blanks in attribute 7), cursor at
// 1,1, attribute 7, empty key queue, nothing presented yet, default heap,
// file mode 2. Drives are left as they are (see drives.h to map test
// directories).
void StartTestMachine();

// Puts a cell on the start screen, as a user's screen would hold it.
void SetTestCell(int column, int row, uint8_t character, uint8_t attr);

// Queues raw key codes as ReadKey delivers them (0 then the scan code for an
// extended key). When the queue is empty, ReadKey ends the process as a
// break does (exit code 255).
void QueueKeys(std::string_view codes);

// Queues a mouse event after the keys and events queued so far.
void QueueMouseEvent(const MouseEvent& event);

// The screens brought to the user before slow disk work (PresentScreen in
// machine.h), oldest first, each as its 25 rows of 80 characters joined by
// line feeds.
const std::vector<std::string>& PresentedScreens();

#endif  // PLATFORM_TEST_MACHINE_H_
