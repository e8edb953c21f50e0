// The printer's command line: the settings record, the option loop that
// fills it, the usage text and the reporting of usage errors.
#ifndef PRINTER_PRINTER_SETTINGS_H_
#define PRINTER_PRINTER_SETTINGS_H_

#include <cstdint>

#include "strutil/short_str.h"

struct PrinterSettingsRecord {
  int FirstFile;          // argument position of the first message file
  ShortStr<> OutputName;  // file or device the document goes to
  ShortStr<> Language;    // printer language: "ps" or "pdf"
  int32_t MaxLines;       // pieces printed per message; 0 no limit
};

// Filled once by ParsePrinterCommandLine, only read afterwards.
extern PrinterSettingsRecord PrinterSettings;

// The recognised printer languages, comma-separated.
extern const char KnownLanguages[];

// Writes the usage text to standard output and ends the process with exit
// code 1.
[[noreturn]] void ShowPrinterUsage();

// Writes message as one line, then the usage text; exit code 1.
[[noreturn]] void PrinterUsageError(ShortStr<> message);

// Sets the defaults and reads the options. Returns only when at least one
// message file is left (from FirstFile to the last argument); every error
// ends the process through PrinterUsageError.
void ParsePrinterCommandLine();

#endif  // PRINTER_PRINTER_SETTINGS_H_
