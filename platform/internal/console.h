// The console's side for the rest of the platform (see console.h).
#ifndef PLATFORM_INTERNAL_CONSOLE_H_
#define PLATFORM_INTERNAL_CONSOLE_H_

// Every screen operation begins with this: it fixes the attribute at start
// (if not yet read or set) and starts the screen.
void BeginScreenOperation();

// Cursor at 1,1 and the attribute taken from the start screen again (test
// machine).
void ResetConsole();

#endif  // PLATFORM_INTERNAL_CONSOLE_H_
