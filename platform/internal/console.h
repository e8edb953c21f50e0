// The console's side for the rest of the platform (see console.h).
#ifndef PLATFORM_INTERNAL_CONSOLE_H_
#define PLATFORM_INTERNAL_CONSOLE_H_

#include <string_view>

// Every screen operation begins with this: it fixes the attribute at start
// (if not yet read or set) and starts the screen.
void BeginScreenOperation();

// Cursor at 1,1 and the attribute taken from the start screen again (test
// machine).
void ResetConsole();

// Console-device text (CON) written while the screen is shown on the
// terminal would land on its alternate screen and vanish with it: it is held
// until the process ends, and written to standard output (as glyphs on a
// terminal) once the terminal has been given back; runtime error 101 when
// standard output cannot take it.
void HoldConsoleText(std::string_view text);
void WriteHeldConsoleText();

#endif  // PLATFORM_INTERNAL_CONSOLE_H_
