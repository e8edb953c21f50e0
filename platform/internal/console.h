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

// Text for a terminal (CON's standard output, or an output file that is a
// terminal, such as dirpick -o /dev/tty) written while the screen is shown
// on the terminal would land on its alternate screen and vanish with it: it
// is held until the process ends, and written to its descriptor (as glyphs)
// once the terminal has been given back; runtime error 101 when the
// descriptor cannot take it. Returns whether text was held: false when the
// screen is not shown or fd is no terminal, for the caller to write it.
bool HeldWhileScreenShown(int fd, std::string_view text);
// Closes fd, an output that may have text held; when it has, fd stays open
// until that text is written, then is closed. Returns what close returns.
int CloseAfterHeldText(int fd);
void WriteHeldTerminalText();

#endif  // PLATFORM_INTERNAL_CONSOLE_H_
