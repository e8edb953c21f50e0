// The keyboard.
//
// Extended keys arrive as two reads: 0, then the DOS scan code (ScanCode).
// Ctrl-Break (Ctrl-C, SIGINT) while waiting ends the process with exit code
// 255, and so does the end of the keyboard input.
#ifndef PLATFORM_KEYBOARD_H_
#define PLATFORM_KEYBOARD_H_

#include <cstdint>

// The DOS scan codes of the extended keys.
enum ScanCode : uint8_t {
  kScanCtrlAt = 3,
  kScanShiftTab = 15,
  // Alt with a letter, by keyboard row: Q to P, A to L, Z to M.
  kScanAltQ = 16,
  kScanAltO = 24,
  kScanAltP = 25,
  kScanAltA = 30,
  kScanAltD = 32,
  kScanAltF = 33,
  kScanAltZ = 44,
  kScanAltC = 46,
  kScanF1 = 59,  // F2 to F10 follow
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanInsert = 82,
  kScanDelete = 83,
  kScanAlt1 = 120,  // Alt-2 to Alt-9 follow
  kScanAlt0 = 129,
  kScanF11 = 133,
  kScanF12 = 134,
};

// Waits for a key and returns its code.
uint8_t ReadKey();

// True when ReadKey would return at once.
bool KeyPressed();

#endif  // PLATFORM_KEYBOARD_H_
