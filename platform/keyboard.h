// The keyboard.
//
// Extended keys arrive as two reads: 0, then the DOS scan code (Home 71,
// Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81, Del 83,
// F1 59, Shift-Tab 15, Alt-F 33, Alt-P 25, Alt-D 32, Alt-O 24, Alt-C 46).
// Ctrl-Break (Ctrl-C, SIGINT) while waiting ends the process with exit code
// 255, and so does the end of the keyboard input.
#ifndef PLATFORM_KEYBOARD_H_
#define PLATFORM_KEYBOARD_H_

#include <cstdint>

// Waits for a key and returns its code.
uint8_t ReadKey();

// True when ReadKey would return at once.
bool KeyPressed();

#endif  // PLATFORM_KEYBOARD_H_
