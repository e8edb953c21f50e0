#include "picker/picker_settings.h"

#include "picker/directory_scan.h"
#include "platform/args.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "strutil/string_routines.h"

PickerSettingsRecord PickerSettings;

namespace {

constexpr const char* kUsageLines[] = {
    "usage:  dirpick [options] required",
    "",
    "required:",
    "  -o output-filename",
    "",
    "options:",
    "  -t title",
    "  -e file must exist",
    "  -m maximum # of files to return (now can only be 1)",
    "  -w warn if it exists",
    "  -i initial pattern",
    "  -n don't allow mkdir",
    "  -p path to start in",
    "  -d drive letters to check (e.g., CDZ)",
    "  -v use vi keys (j and k; but not ^F and ^B, sorry)",
    "",
    "dirpick@users.noreply.invalid (960202)",
};

void SetDefaults() {
  PickerSettingsRecord& s = PickerSettings;
  s.OutputName = "";
  s.Title = "Open";
  s.MustExist = false;
  s.MaxFiles = 1;
  s.WarnIfExists = false;
  s.AllowMkdir = true;
  s.Pattern = "*.*";
  s.CurrentDir = "";
  s.DriveLetters = "cdefghijklmnopqrstuvwxyz";
  s.ViKeys = false;
  s.DialogLeft = 2;
  s.DialogTop = 2;
  s.DialogWidth = 74;
  s.DialogHeight = 20;
  s.Result = "";
}

// An option that takes a value: the value must not be empty. Returns it.
ShortStr<> RequiredValue(ShortStr<> value, const char* message) {
  if (value.empty()) PickerUsageError(message);
  return value;
}

// Walks the arguments in order, the first matching option wins; a value is
// whatever the next argument is, even when it starts with a minus sign.
void ReadOptions() {
  PickerSettingsRecord& s = PickerSettings;
  int count = ArgCount();
  for (int i = 1; i <= count; ++i) {
    ShortStr<> arg = ArgText(i);
    ShortStr<> value = i + 1 <= count ? ArgText(i + 1) : ShortStr<>();
    if (arg == "-?") {
      ShowPickerUsage();
    } else if (arg == "-o") {
      s.OutputName = RequiredValue(value, "-o requires a filename");
      ++i;
    } else if (arg == "-t") {
      s.Title = RequiredValue(value, "-t requires a string");
      ++i;
    } else if (arg == "-e") {
      s.MustExist = true;
    } else if (arg == "-m") {
      int16_t maxFiles = TextToInt(RequiredValue(value, "-m requires an integer"));
      if (maxFiles == 0) PickerUsageError("-m requires an integer");
      s.MaxFiles = maxFiles;
      ++i;
    } else if (arg == "-w") {
      s.WarnIfExists = true;
    } else if (arg == "-n") {
      s.AllowMkdir = false;
    } else if (arg == "-i") {
      s.Pattern = RequiredValue(value, "-i requires a pattern");
      ++i;
    } else if (arg == "-p") {
      s.CurrentDir = RequiredValue(value, "-p requires a path");
      ++i;
    } else if (arg == "-d") {
      s.DriveLetters = RequiredValue(value, "-d requires a list of letters");
      ++i;
    } else if (arg == "-v") {
      s.ViKeys = true;
    } else {
      PickerUsageError("unknown parameter: " + arg);
    }
  }
}

}  // namespace

void ShowPickerUsage() {
  for (const char* line : kUsageLines) ConsoleWriteLine(line);
  EndProcess(1);
}

void PickerUsageError(ShortStr<> message) {
  ConsoleWriteLine(message);
  ShowPickerUsage();
}

void ParsePickerCommandLine() {
  PickerSettingsRecord& s = PickerSettings;
  s.SavedAttr = TextAttr();
  s.SavedX = WhereX();
  s.SavedY = WhereY();
  if (ArgCount() == 0) ShowPickerUsage();
  SetDefaults();
  ReadOptions();
  if (s.OutputName.empty()) PickerUsageError("-o is required");
  // The scan would list the directory the pattern names, while the top
  // line and every chosen path name the start directory.
  if (s.Pattern.view().find_first_of("\\/:") != std::string_view::npos) {
    PickerUsageError("-i pattern holds a path");
  }
  if (s.CurrentDir.empty()) s.CurrentDir = LowerCase(GetDir(0));
  // A drive alone ("d:") starts in that drive's current directory; any
  // other path is taken exactly as typed.
  if (s.CurrentDir.back() == ':') {
    s.CurrentDir = LowerCase(GetDir(DriveNumber(s.CurrentDir[0])));
  }
  // Cut, the start directory's scan would list another directory or none.
  if (!ScanFits(s.CurrentDir)) PickerUsageError("start path too long");
  if (TextRewrite(s.OutputFile, s.OutputName) != 0) {
    PickerUsageError("could not write to " + s.OutputName);
  }
  s.Result = "";
}

void FinishPickerRun() {
  PickerSettingsRecord& s = PickerSettings;
  if (!s.Result.empty()) TextWriteLine(s.OutputFile, s.Result);
  TextClose(s.OutputFile);
  GotoXY(s.SavedX, s.SavedY);
  SetTextAttr(s.SavedAttr);
}
