/*
 * Turns the command line into the global PrinterSettings. ParsePrinterCommandLine sets the
 * defaults, then reads options from left to right until the first file name or "--", and leaves in
 * FirstFile the argument number where the files begin. Wrong input goes through PrinterUsageError
 * to the usage text, which ends the process with code 1, so the parser has no error result.
 */
#include "printer/printer_settings.h"

#include <string_view>

#include "platform/args.h"
#include "platform/console.h"
#include "platform/process.h"
#include "strutil/string_routines.h"

PrinterSettingsRecord PrinterSettings;

// Matched entry by entry and printed as it stands in the usage text; a space after a comma would
// become part of the name.
const char KnownLanguages[] = "ps,pdf";

namespace {

// The defaults, also shown by the usage text.
constexpr char kDefaultOutput[] = "lpt1";
constexpr char kDefaultLanguage[] = "ps";

// Whether language is one whole entry of KnownLanguages. Looking for
// "," + language + "," in the list between commas would also take a run of
// entries such as "ps,pdf", which names no one language.
bool IsKnownLanguage(const ShortStr<>& language) {
  std::string_view rest = KnownLanguages;
  for (;;) {
    const size_t comma = rest.find(',');
    // Compared before the test for a missing comma, so the last entry counts too: for "pdf" the
    // first pass compares "ps", the second the whole rest.
    if (rest.substr(0, comma) == language.view()) return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace

void ShowPrinterUsage() {
  ConsoleWriteLine("pscribe -- print message");
  ConsoleWriteLine("");
  ConsoleWriteLine("usage:");
  ConsoleWriteLine("  pscribe [optional-parameters] file [file ...]");
  ConsoleWriteLine("");
  ConsoleWriteLine("options:");
  ConsoleWrite("  -o file     send output to filename, default ");
  ConsoleWriteLine(kDefaultOutput);
  ConsoleWrite("  -l language select printer language from \"");
  ConsoleWrite(KnownLanguages);
  ConsoleWrite("\", default: ");
  ConsoleWriteLine(kDefaultLanguage);
  ConsoleWriteLine("  -m lines    specify maxinum number of lines to print");
  ConsoleWriteLine("");
  ConsoleWriteLine("pscribe@users.noreply.invalid (960202)");
  // The parser has no returns after its error calls and relies on control not coming back from
  // here.
  EndProcess(1);
}

void PrinterUsageError(ShortStr<> message) {
  ConsoleWriteLine(message);
  ShowPrinterUsage();
}

void ParsePrinterCommandLine() {
  PrinterSettings.OutputName = kDefaultOutput;
  PrinterSettings.Language = kDefaultLanguage;
  PrinterSettings.MaxLines = 0;

  const int count = ArgCount();
  if (count == 0) ShowPrinterUsage();

  bool fileFound = false;
  for (int i = 1; i <= count && !fileFound; ++i) {
    ShortStr<> word = ArgText(i);
    // Empty both when word is the last argument and when the next one is an empty string, so
    // options reject either.
    ShortStr<> next = i < count ? ArgText(i + 1) : ShortStr<>();
    if (word == "-?") {
      ShowPrinterUsage();
    } else if (word == "-o") {
      if (next.empty()) PrinterUsageError("-o requires a filename");
      PrinterSettings.OutputName = next;
      ++i;
    } else if (word == "-l") {
      if (next.empty()) PrinterUsageError("-l requires a language");
      PrinterSettings.Language = next;
      ++i;
      if (!IsKnownLanguage(PrinterSettings.Language)) {
        PrinterUsageError("language " + PrinterSettings.Language + " not recognized");
      }
    } else if (word == "-m") {
      if (next.empty()) PrinterUsageError("-m requires an integer");
      PrinterSettings.MaxLines = TextToLong(next);
      ++i;
    } else if (word == "--") {
      PrinterSettings.FirstFile = i + 1;
      fileFound = true;
    } else if (word.empty() || word[0] != '-') {
      PrinterSettings.FirstFile = i;
      fileFound = true;
    } else {
      PrinterUsageError("unknown parameter: " + word);
    }
  }

  // A closing "--" sets fileFound with no file after it: with one argument, FirstFile is 2 and
  // count 1.
  if (!fileFound || PrinterSettings.FirstFile > count) {
    PrinterUsageError("at least one filename must be specified");
  }
}
