// The dialog: its keys and its loop.
#ifndef PICKER_DIALOG_LOOP_H_
#define PICKER_DIALOG_LOOP_H_

#include <cstdint>

#include "picker/text_windows.h"

// Internal key codes. Ordinary characters are their own codes; extended keys
// are mapped onto these, so Ctrl-A acts as Home, '<' as PgUp and so on.
enum KeyCode : uint8_t {
  KeyNone = 0,
  KeyHome = 1,
  KeyLeft = 2,
  KeyDelete = 4,
  KeyEnd = 5,
  KeyRight = 6,
  KeyTab = 9,
  KeyEnter = 13,
  KeyDown = 14,
  KeyUp = 16,
  KeyEscape = 27,
  KeySpace = 32,
  KeyPageUp = 60,
  KeyPageDown = 62,
  KeyHelp = 63,
  KeyBackTab = 209,
  KeyAltF = 210,
  KeyAltP = 211,
  KeyAltD = 212,
  KeyAltO = 213,
  KeyAltC = 214,
};

// The screen under the dialog rectangle while the dialog is shown.
extern SaveArea DialogSave;

// Waits for a key and returns its internal code.
uint8_t ReadCommandKey();

// Shows the dialog over the screen until the user chooses a file (Result
// holds its path) or cancels (Result stays empty); then puts the screen
// under it back.
void RunDialog();

#endif  // PICKER_DIALOG_LOOP_H_
