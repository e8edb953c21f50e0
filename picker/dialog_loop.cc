#include "picker/dialog_loop.h"

#include "picker/dialog_drawing.h"
#include "picker/directory_scan.h"
#include "picker/entry_list.h"
#include "picker/picker_settings.h"
#include "picker/text_windows.h"
#include "platform/drives.h"
#include "platform/keyboard.h"
#include "strutil/string_routines.h"

SaveArea DialogSave;

namespace {

// Focus numbers, in tab order.
constexpr int kFocusFile = 1;
constexpr int kFocusPath = 2;
constexpr int kFocusDrive = 3;
constexpr int kFocusOk = 4;
constexpr int kFocusCancel = 5;

// The vi keys j and k, active with -v only.
constexpr uint8_t kViDown = 'j';
constexpr uint8_t kViUp = 'k';

// The state of one run of the dialog.
struct DialogState {
  int Focus;
  EntryNode* FileCursor;
  EntryNode* PathCursor;
  EntryNode* DriveCursor;
  bool Done;
};

uint8_t CommandForScanCode(uint8_t scanCode) {
  switch (scanCode) {
    case kScanHome: return KeyHome;
    case kScanLeft: return KeyLeft;
    case kScanDelete: return KeyDelete;
    case kScanEnd: return KeyEnd;
    case kScanRight: return KeyRight;
    case kScanDown: return KeyDown;
    case kScanUp: return KeyUp;
    case kScanPgUp: return KeyPageUp;
    case kScanPgDn: return KeyPageDown;
    case kScanF1: return KeyHelp;
    case kScanShiftTab: return KeyBackTab;
    case kScanAltF: return KeyAltF;
    case kScanAltP: return KeyAltP;
    case kScanAltD: return KeyAltD;
    case kScanAltO: return KeyAltO;
    case kScanAltC: return KeyAltC;
    default: return KeyNone;
  }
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

// A path that the result cannot hold whole is not chosen: cut, it would
// name another file or none.
void Choose(DialogState& d) {
  if (d.FileCursor == nullptr) return;
  ShortStr<> dir = WithBackslash(PickerSettings.CurrentDir);
  if (dir.size() + d.FileCursor->Name.size() > ShortStr<>::kCapacity) {
    ShowPathTooLong();
    return;
  }
  PickerSettings.Result = dir + d.FileCursor->Name;
  d.Done = true;
}

// Scans CurrentDir and shows its lists from their first rows.
void ShowCurrentDirectory(DialogState& d) {
  ScanDirectory();
  d.FileCursor = FileList;
  d.PathCursor = PathList;
  DrawFileList(d.FileCursor);
  DrawDirList(d.PathCursor);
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
  if (GoTo(d, d.PathCursor->Name == ".." ? ParentPath(s.CurrentDir)
                                         : WithBackslash(s.CurrentDir) + d.PathCursor->Name)) {
    DrawPathLine(s.CurrentDir);
  }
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

// The movement keys of a list; pageStep is one less than its visible rows.
void MoveListCursor(EntryNode*& cursor, EntryList list, int16_t pageStep, uint8_t code) {
  bool vi = PickerSettings.ViKeys;
  if (code == KeyDown || (vi && code == kViDown)) {
    StepForward(cursor, 1);
  } else if (code == KeyUp || (vi && code == kViUp)) {
    StepBack(cursor, list, 1);
  } else if (code == KeyPageDown) {
    StepForward(cursor, pageStep);
  } else if (code == KeyPageUp) {
    StepBack(cursor, list, pageStep);
  } else if (code == KeyEnd) {
    while (cursor != nullptr && cursor->Next != nullptr) cursor = cursor->Next;
  } else if (code == KeyHome) {
    cursor = list;
  }
}

void ActOnFocusedControl(DialogState& d, uint8_t code) {
  switch (d.Focus) {
    case kFocusFile:
      if (code == KeyEnter) Choose(d);
      else MoveListCursor(d.FileCursor, FileList, 15, code);
      break;
    case kFocusPath:
      if (code == KeyEnter) EnterDirectory(d);
      else MoveListCursor(d.PathCursor, PathList, 7, code);
      break;
    case kFocusDrive:
      if (code == KeyEnter) ChangeDrive(d);
      else MoveListCursor(d.DriveCursor, DriveList, 3, code);
      break;
    case kFocusOk:
      if (code == KeyEnter || code == KeySpace) Choose(d);
      break;
    case kFocusCancel:
      if (code == KeyEnter || code == KeySpace) d.Done = true;
      break;
  }
}

void ActOnKey(DialogState& d, uint8_t code) {
  switch (code) {
    case KeyTab:
      d.Focus = d.Focus == kFocusCancel ? kFocusFile : d.Focus + 1;
      RedrawControls(d);
      break;
    case KeyBackTab:
      d.Focus = d.Focus == kFocusFile ? kFocusCancel : d.Focus - 1;
      RedrawControls(d);
      break;
    case KeyAltF:
      d.Focus = kFocusFile;
      RedrawControls(d);
      break;
    case KeyAltP:
      d.Focus = kFocusPath;
      RedrawControls(d);
      break;
    case KeyAltD:
      d.Focus = kFocusDrive;
      RedrawControls(d);
      break;
    case KeyAltO:
      Choose(d);
      break;
    case KeyAltC:
    case KeyEscape:
      d.Done = true;
      break;
    default:
      ActOnFocusedControl(d, code);
      break;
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
    ActOnKey(d, ReadCommandKey());
  }
  RestoreScreen(DialogSave);
}
