#include "picker/dialog_loop.h"

#include <cstddef>

#include "picker/dialog_drawing.h"
#include "picker/dialog_layout.h"
#include "picker/directory_scan.h"
#include "picker/entry_list.h"
#include "picker/picker_settings.h"
#include "picker/text_windows.h"
#include "platform/dir_search.h"
#include "platform/drives.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "strutil/string_routines.h"

SaveArea DialogSave;

namespace {

// Focus numbers, in tab order.
constexpr int kFocusFile = 1;
constexpr int kFocusPath = 2;
constexpr int kFocusDrive = 3;
constexpr int kFocusOk = 4;
constexpr int kFocusCancel = 5;

// What the last mouse click did, for a double click that follows it.
enum class LastClick { kOther, kMovedCursor, kPressedEnter };

// The state of one run of the dialog.
struct DialogState {
  int Focus;
  EntryNode* FileCursor;
  EntryNode* PathCursor;
  EntryNode* DriveCursor;
  bool Done;
  LastClick Click = LastClick::kOther;
};

// The extended keys that have internal codes, by scan code; every other
// extended key is KeyNone.
struct ScanCodeKey {
  uint8_t ScanCode;
  uint8_t Key;
};
// clang-format off
constexpr ScanCodeKey kScanCodeKeys[] = {
    {kScanHome,     KeyHome},
    {kScanLeft,     KeyLeft},
    {kScanDelete,   KeyDelete},
    {kScanEnd,      KeyEnd},
    {kScanRight,    KeyRight},
    {kScanDown,     KeyDown},
    {kScanUp,       KeyUp},
    {kScanPgUp,     KeyPageUp},
    {kScanPgDn,     KeyPageDown},
    {kScanF1,       KeyHelp},
    {kScanShiftTab, KeyBackTab},
    {kScanAltF,     KeyAltF},
    {kScanAltP,     KeyAltP},
    {kScanAltD,     KeyAltD},
    {kScanAltO,     KeyAltO},
    {kScanAltC,     KeyAltC},
};
// clang-format on

uint8_t CommandForScanCode(uint8_t scanCode) {
  for (const ScanCodeKey& entry : kScanCodeKeys) {
    if (entry.ScanCode == scanCode) return entry.Key;
  }
  return KeyNone;
}

void RedrawControls(const DialogState& d) {
  DrawFileLabel(d.Focus == kFocusFile);
  DrawPathLabel(d.Focus == kFocusPath);
  DrawDriveLabel(d.Focus == kFocusDrive);
  DrawOkButton(d.Focus == kFocusOk);
  DrawCancelButton(d.Focus == kFocusCancel);
}

void RedrawFocusedList(const DialogState& d) {
  if (d.Focus == kFocusFile) DrawFileList(d.FileCursor);
  if (d.Focus == kFocusPath) DrawDirList(d.PathCursor);
  if (d.Focus == kFocusDrive) DrawDriveList(d.DriveCursor);
}

// Says that a path did not fit, until a key is pressed.
void ShowPathTooLong() {
  ShowMessageBox(10, 10, "Path too long");
  ReadCommandKey();
  CloseMessageBox();
}

// Scans CurrentDir and shows its lists from their first rows.
void ShowCurrentDirectory(DialogState& d) {
  ScanDirectory();
  d.FileCursor = FileList;
  d.PathCursor = PathList;
  DrawFileList(d.FileCursor);
  DrawDirList(d.PathCursor);
}

// Whether path names what the lists showed under it. An entry created
// since the listing can give the aliases to other files: then the
// directory shown is listed again, by the name it has now, a box says so
// until a key is pressed, and the user chooses anew.
bool StillAsListed(DialogState& d, ShortStr<> path) {
  if (NamesAsListed(path)) return true;
  // The directory shown, by the name it has now: its alias may have moved.
  ShortStr<> now = PathToListedNow(PickerSettings.CurrentDir);
  if (ScanFits(now)) PickerSettings.CurrentDir = now;
  ShowCurrentDirectory(d);
  DrawPathLine(PickerSettings.CurrentDir);
  ShowMessageBox(10, 10, "Names changed: listed again");
  ReadCommandKey();
  CloseMessageBox();
  return false;
}

// A path that the result cannot hold whole is not chosen: cut, it would
// name another file or none.
void Choose(DialogState& d) {
  if (d.FileCursor == nullptr) return;
  ShortStr<> dir = WithBackslash(PickerSettings.CurrentDir);
  if (dir.size() + d.FileCursor->Name.size() > ShortStr<>::kCapacity) {
    ShowPathTooLong();
    return;
  }
  ShortStr<> path = dir + d.FileCursor->Name;
  if (!StillAsListed(d, path)) return;
  PickerSettings.Result = path;
  d.Done = true;
}

// Makes dir the current directory and shows its lists. A directory whose
// scan could not name it whole is not entered: cut, the lists would be
// those of another directory or none. True when entered.
bool GoTo(DialogState& d, ShortStr<> dir) {
  if (!ScanFits(dir)) {
    ShowPathTooLong();
    return false;
  }
  PickerSettings.CurrentDir = dir;
  ShowCurrentDirectory(d);
  return true;
}

void EnterDirectory(DialogState& d) {
  PickerSettingsRecord& s = PickerSettings;
  if (d.PathCursor == nullptr) return;
  // A name that does not fit makes a cut path, which leaves no room for
  // the scan either.
  ShortStr<> dir = d.PathCursor->Name == ".." ? ParentPath(s.CurrentDir)
                                              : WithBackslash(s.CurrentDir) + d.PathCursor->Name;
  if (ScanFits(dir) && !StillAsListed(d, dir)) return;
  if (GoTo(d, dir)) DrawPathLine(s.CurrentDir);
}

// Goes to the directory the drive had when the program started: the
// dialog never changes the system's current directories.
void ChangeDrive(DialogState& d) {
  if (d.DriveCursor == nullptr) return;
  if (GoTo(d, LowerCase(GetDir(DriveNumber(d.DriveCursor->Name[0]))))) {
    DrawDriveList(d.DriveCursor);
    DrawPathLine(PickerSettings.CurrentDir);
  }
}

// How far a turn of the mouse wheel moves a list's cursor.
constexpr int kWheelRows = 3;

// The focused list: its cursor, its chain and its page step.
struct FocusedList {
  EntryNode*& Cursor;
  EntryList List;
  int16_t PageStep;
};

FocusedList ListInFocus(DialogState& d) {
  const DialogLayout layout = CurrentLayout();
  if (d.Focus == kFocusFile) return {d.FileCursor, FileList, layout.File.PageStep()};
  if (d.Focus == kFocusPath) return {d.PathCursor, PathList, layout.Path.PageStep()};
  return {d.DriveCursor, DriveList, layout.Drive.PageStep()};
}

// The actions that keys are bound to.

void FocusOn(DialogState& d, int focus) {
  d.Focus = focus;
  RedrawControls(d);
}
void FocusNext(DialogState& d) { FocusOn(d, d.Focus == kFocusCancel ? kFocusFile : d.Focus + 1); }
void FocusPrevious(DialogState& d) {
  FocusOn(d, d.Focus == kFocusFile ? kFocusCancel : d.Focus - 1);
}
void FocusFile(DialogState& d) { FocusOn(d, kFocusFile); }
void FocusPath(DialogState& d) { FocusOn(d, kFocusPath); }
void FocusDrive(DialogState& d) { FocusOn(d, kFocusDrive); }
void Cancel(DialogState& d) { d.Done = true; }

void OnByOne(DialogState& d) { StepForward(ListInFocus(d).Cursor, 1); }
void BackByOne(DialogState& d) {
  FocusedList l = ListInFocus(d);
  StepBack(l.Cursor, l.List, 1);
}
void OnByPage(DialogState& d) {
  FocusedList l = ListInFocus(d);
  StepForward(l.Cursor, l.PageStep);
}
void BackByPage(DialogState& d) {
  FocusedList l = ListInFocus(d);
  StepBack(l.Cursor, l.List, l.PageStep);
}
void ToLastEntry(DialogState& d) {
  FocusedList l = ListInFocus(d);
  if (l.Cursor != nullptr) l.Cursor = LastRow(l.List);
}
void ToFirstEntry(DialogState& d) {
  FocusedList l = ListInFocus(d);
  l.Cursor = l.List;
}

// The controls a key binding applies to, as a set of focus numbers.
constexpr uint8_t kFileList = 1 << kFocusFile;
constexpr uint8_t kPathList = 1 << kFocusPath;
constexpr uint8_t kDriveList = 1 << kFocusDrive;
constexpr uint8_t kOkButton = 1 << kFocusOk;
constexpr uint8_t kCancelButton = 1 << kFocusCancel;
constexpr uint8_t kAnyList = kFileList | kPathList | kDriveList;
constexpr uint8_t kAnyControl = kAnyList | kOkButton | kCancelButton;

struct KeyBinding {
  uint8_t Key;
  uint8_t AppliesTo;
  void (*Action)(DialogState&);
};

// What each key does, by the control that has the focus: the first row
// whose key and control fit acts; a key with no row does nothing.
// clang-format off
constexpr KeyBinding kKeyTable[] = {
    // key         applies to     action
    {KeyTab,       kAnyControl,   FocusNext},
    {KeyBackTab,   kAnyControl,   FocusPrevious},
    {KeyAltF,      kAnyControl,   FocusFile},
    {KeyAltP,      kAnyControl,   FocusPath},
    {KeyAltD,      kAnyControl,   FocusDrive},
    {KeyAltO,      kAnyControl,   Choose},
    {KeyAltC,      kAnyControl,   Cancel},
    {KeyEscape,    kAnyControl,   Cancel},
    {KeyEnter,     kFileList,     Choose},
    {KeyEnter,     kPathList,     EnterDirectory},
    {KeyEnter,     kDriveList,    ChangeDrive},
    {KeyEnter,     kOkButton,     Choose},
    {KeySpace,     kOkButton,     Choose},
    {KeyEnter,     kCancelButton, Cancel},
    {KeySpace,     kCancelButton, Cancel},
    {KeyDown,      kAnyList,      OnByOne},
    {KeyUp,        kAnyList,      BackByOne},
    {KeyPageDown,  kAnyList,      OnByPage},
    {KeyPageUp,    kAnyList,      BackByPage},
    {KeyEnd,       kAnyList,      ToLastEntry},
    {KeyHome,      kAnyList,      ToFirstEntry},
};

// The vi keys, with -v only: only the lower-case letters.
constexpr KeyBinding kViKeyTable[] = {
    {'j',          kAnyList,      OnByOne},
    {'k',          kAnyList,      BackByOne},
};
// clang-format on

template <std::size_t n>
bool ActByTable(const KeyBinding (&table)[n], DialogState& d, uint8_t code) {
  for (const KeyBinding& binding : table) {
    if (binding.Key == code && (binding.AppliesTo & (1 << d.Focus)) != 0) {
      binding.Action(d);
      return true;
    }
  }
  return false;
}

void ActOnKey(DialogState& d, uint8_t code) {
  if (!ActByTable(kKeyTable, d, code) && PickerSettings.ViKeys) ActByTable(kViKeyTable, d, code);
}

void ActOnKeys(DialogState& d, uint8_t code, int times) {
  for (int i = 0; i < times; ++i) ActOnKey(d, code);
}

// The mouse does what keys do, at the places the layout gives: each event
// becomes the keys of the key table that the same move takes.

// A list with the key that focuses it and the cursor it is drawn from.
struct MouseList {
  const ListPanel& Panel;
  int Focus;
  uint8_t FocusKey;
  EntryNode* Cursor;
};

// Whether the list shows an entry in the row `offset` rows below the first.
bool ShowsEntryAt(EntryNode* cursor, int offset) {
  for (int i = 0; cursor != nullptr && i < offset; ++i) cursor = cursor->Next;
  return cursor != nullptr;
}

// A click on a list's row moves the focus there and the cursor to that row,
// as the arrow keys would; on the highlighted row of the focused list it is
// Enter. A click on a list's caption focuses it; on a button, presses it.
void Click(DialogState& d, const MouseList (&lists)[3], int16_t column, int16_t row) {
  for (const MouseList& list : lists) {
    if (list.Panel.Rows().Contains(column, row)) {
      const int offset = row - list.Panel.FirstRow();
      if (!ShowsEntryAt(list.Cursor, offset)) return;
      if (d.Focus == list.Focus && offset == 0) {
        ActOnKey(d, KeyEnter);
        d.Click = LastClick::kPressedEnter;
        return;
      }
      ActOnKey(d, list.FocusKey);
      ActOnKeys(d, KeyDown, offset);
      d.Click = LastClick::kMovedCursor;
      return;
    }
    if (list.Panel.Panel.CaptionBox().Contains(column, row)) ActOnKey(d, list.FocusKey);
  }
  const DialogLayout layout = CurrentLayout();
  if (layout.Ok.Frame.Contains(column, row)) ActOnKey(d, KeyAltO);
  if (layout.Cancel.Frame.Contains(column, row)) ActOnKey(d, KeyAltC);
}

void ActOnMouse(DialogState& d, const MouseEvent& event) {
  using Kind = MouseEvent::Kind;
  // Releases and motion do nothing, and leave a double click possible.
  if (event.Action == Kind::kRelease || event.Action == Kind::kMotion) return;
  const LastClick last = d.Click;
  d.Click = LastClick::kOther;
  const DialogLayout layout = CurrentLayout();
  const MouseList lists[3] = {{layout.File, kFocusFile, KeyAltF, d.FileCursor},
                              {layout.Path, kFocusPath, KeyAltP, d.PathCursor},
                              {layout.Drive, kFocusDrive, KeyAltD, d.DriveCursor}};
  if (event.Action == Kind::kPress && event.Button == 0) {
    // The first click of a double click moved the cursor to the row: the
    // second is Enter on it. Where the first was Enter already, the second
    // does nothing more.
    if (event.DoubleClick && last == LastClick::kMovedCursor) {
      ActOnKey(d, KeyEnter);
    } else if (!(event.DoubleClick && last == LastClick::kPressedEnter)) {
      Click(d, lists, event.Column, event.Row);
    }
  } else if (event.Action == Kind::kWheelUp || event.Action == Kind::kWheelDown) {
    for (const MouseList& list : lists) {
      if (!list.Panel.Panel.Frame.Contains(event.Column, event.Row)) continue;
      ActOnKey(d, list.FocusKey);
      ActOnKeys(d, event.Action == Kind::kWheelDown ? KeyDown : KeyUp, kWheelRows);
    }
  }
}

}  // namespace

uint8_t ReadCommandKey() {
  uint8_t key = ReadKey();
  if (key != 0) return key;
  if (!KeyPressed()) return KeyNone;
  return CommandForScanCode(ReadKey());
}

void RunDialog() {
  PickerSettingsRecord& s = PickerSettings;
  // The drive scan's message box comes and goes over the user's screen
  // before the dialog is drawn.
  RecycleList(DriveList);
  ScanDrives();
  SaveScreenBox(s.DialogLeft, s.DialogTop, s.DialogWidth, s.DialogHeight, DialogSave);
  DrawDialogFrame();
  DialogState d{kFocusFile, nullptr, nullptr, nullptr, false};
  RedrawControls(d);
  RecycleList(FileList);
  RecycleList(PathList);
  ShowCurrentDirectory(d);
  d.DriveCursor = DriveList;
  DrawDriveList(d.DriveCursor);
  DrawPathLine(s.CurrentDir);
  while (!d.Done) {
    RedrawFocusedList(d);
    WaitForKeyOrMouse();
    if (MouseEventWaiting()) {
      ActOnMouse(d, ReadMouseEvent());
    } else {
      d.Click = LastClick::kOther;
      ActOnKey(d, ReadCommandKey());
    }
  }
  RestoreScreen(DialogSave);
}
