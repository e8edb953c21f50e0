// The picker's settings and run state, its command line, and the result file.
#ifndef PICKER_PICKER_SETTINGS_H_
#define PICKER_PICKER_SETTINGS_H_

#include <cstdint>

#include "platform/text_file.h"
#include "strutil/short_str.h"

struct PickerSettingsRecord {
  ShortStr<> OutputName;
  ShortStr<> Title;
  bool MustExist;     // -e: accepted, no effect
  int16_t MaxFiles;   // -m: accepted, no effect
  bool WarnIfExists;  // -w: accepted, no effect
  bool AllowMkdir;    // -n clears it: accepted, no effect
  ShortStr<> Pattern;
  ShortStr<> CurrentDir;
  ShortStr<> DriveLetters;
  bool ViKeys;
  int16_t DialogLeft;  // the dialog rectangle: always 2, 2, 74, 20
  int16_t DialogTop;
  int16_t DialogWidth;
  int16_t DialogHeight;
  uint8_t SavedAttr;  // the console as it was at start
  TextFile OutputFile;
  ShortStr<> Result;  // the chosen path; empty after a cancel
  int16_t SavedX;
  int16_t SavedY;
};

extern PickerSettingsRecord PickerSettings;

// Write the usage text at the cursor and end the process with exit code 1.
[[noreturn]] void ShowPickerUsage();
// Write message as one line, then the usage text; exit code 1.
[[noreturn]] void PickerUsageError(ShortStr<> message);

// Saves the console state, fills PickerSettings from the defaults and the
// command line, resolves CurrentDir and creates the result file, empty.
// Returns only when every check passed.
void ParsePickerCommandLine();

// Writes Result (if any) as one line into the result file, closes it and
// puts the cursor and the text attribute back.
void FinishPickerRun();

#endif  // PICKER_PICKER_SETTINGS_H_
