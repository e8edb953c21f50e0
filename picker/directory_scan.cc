#include "picker/directory_scan.h"

#include <utility>

#include "picker/entry_list.h"
#include "picker/picker_settings.h"
#include "picker/text_windows.h"
#include "platform/dir_search.h"
#include "platform/dos_time.h"
#include "platform/drives.h"
#include "strutil/string_routines.h"

void ScanDirectory() {
  PickerSettingsRecord& s = PickerSettings;
  ShowMessageBox(10, 10, "Searching directory...");
  RecycleList(FileList);
  RecycleList(PathList);
  SearchRec entry;
  int code = FindFirst(WithBackslash(s.CurrentDir) + s.Pattern, kAttrDirectory, entry);
  while (code == 0) {
    bool added = true;
    if ((entry.Attr & kAttrDirectory) == 0) {
      added = AddEntry(FileList, LowerCase(entry.Name), entry.Time, entry.Size);
    } else if (entry.Name != "." && entry.Name != "..") {
      added = AddEntry(PathList, LowerCase(entry.Name), 0, 0);
    }
    if (!added) break;
    code = FindNext(entry);
  }
  SortByName(FileList);
  SortByName(PathList);
  // Added last and so in front: the way up is always the first Path row.
  if (RightChars(s.CurrentDir, 2) != ":\\") AddEntry(PathList, "..", 0, 0);
  CloseMessageBox();
}

bool ScanFits(ShortStr<> dir) {
  int length = dir.size() + (dir.empty() || dir.back() == '\\' ? 0 : 1);
  return length + PickerSettings.Pattern.size() <= ShortStr<>::kCapacity;
}

void ScanDrives() {
  ShowMessageBox(10, 10, "Finding valid drives...");
  RecycleList(DriveList);
  ShortStr<> letters = UpperCase(PickerSettings.DriveLetters);
  // From Z down: every row goes in front, so the list ends up A to Z.
  for (uint8_t drive = 26; drive >= 1; --drive) {
    char letter = char(64 + drive);
    if (letters.view().find(letter) == std::string_view::npos) continue;
    int32_t freeBytes = DiskFree(drive);
    if (freeBytes < 0) continue;
    ShortStr<> row = ShortStr<>() + letter + ':';
    SearchRec label;
    if (FindFirst(row + "\\*.*", kAttrVolumeId, label) == 0) {
      row = row + ' ' + LowerCase(VolumeLabelText(label.Name));
    }
    if (!AddEntry(DriveList, row, 0, freeBytes)) break;
  }
  CloseMessageBox();
}

ShortStr<> ParentPath(ShortStr<> path) {
  if (CountChar('\\', WithBackslash(path)) <= 1) return path;
  int lastBackslash = int(path.view().rfind('\\'));
  path.Truncate(lastBackslash);
  // The parent of a first-level directory is the root, with its backslash:
  // c:\work gives c:\, and \work gives \ rather than an empty text.
  if (path.empty() || path.back() == ':') path.Append('\\');
  return path;
}

// Every file row drawn takes one: the parts are appended to one text, rather
// than joined by + into a new whole text for each part.
ShortStr<> FormatStamp(int32_t stamp) {
  DateTime t = UnpackTime(stamp);
  ShortStr<> text = IntToText(t.Year);
  const std::pair<char, uint16_t> parts[] = {
      {'-', t.Month}, {'-', t.Day}, {' ', t.Hour}, {':', t.Min}};
  for (auto [separator, value] : parts) {
    text.Append(separator);
    text.Append(TwoDigits(value).view());
  }
  return text;
}

ShortStr<> TwoDigits(int16_t n) {
  ShortStr<> digits;
  digits.Append(char('0' + n / 10));
  digits.Append(char('0' + n % 10));
  return digits;
}

ShortStr<> VolumeLabelText(ShortStr<> label) {
  label.Erase(8, 1);
  return label;
}
