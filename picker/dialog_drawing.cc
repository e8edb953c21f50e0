#include "picker/dialog_drawing.h"

#include "picker/picker_settings.h"
#include "picker/text_windows.h"
#include "platform/console.h"
#include "strutil/string_routines.h"

namespace {

// The dialog rectangle; every piece lies at a fixed offset from it.
int16_t Left() { return PickerSettings.DialogLeft; }
int16_t Top() { return PickerSettings.DialogTop; }
int16_t Width() { return PickerSettings.DialogWidth; }
int16_t Height() { return PickerSettings.DialogHeight; }

void DrawControl(bool focused, int16_t column, int16_t row, int16_t width, int16_t height,
                 ShortStr<> caption) {
  if (focused) {
    DrawDoubleBox(column, row, width, height);
  } else {
    DrawBox(column, row, width, height);
  }
  WriteAt(column + 1, row, caption);
}

// Whole kilobytes, rounded down.
ShortStr<> KiloText(int32_t bytes) { return PadLeft(LongToText(bytes / 1024), 9, ' ') + "k"; }

// Whole megabytes, rounded up; the sum is 64-bit so that large values do not
// overflow into negative figures.
ShortStr<> MegaText(int32_t bytes) {
  const int64_t megabytes = (int64_t{bytes} + 1048575) / 1048576;
  return PadLeft(LongToText(static_cast<int32_t>(megabytes)), 9, ' ') + "M";
}

}  // namespace

void HighlightOn() { SetTextAttr(kHighlightAttr); }
void HighlightOff() { SetTextAttr(PickerSettings.SavedAttr); }

void DrawDialogFrame() {
  DrawBox(Left(), Top(), Width(), Height());
  ClearBox(Left(), Top(), Width(), Height());
}

// The line is cut at the frame's inner width: a longer one would overwrite
// the top-right corner and wrap into the rows below.
void DrawPathLine(ShortStr<> directory) {
  DrawBox(Left(), Top(), Width(), Height());
  ShortStr<> line = PickerSettings.Title + " - " + directory;
  line.Truncate(Width() - 2);
  WriteAt(Left() + 1, Top(), line);
}

void DrawFileLabel(bool focused) {
  DrawControl(focused, Left() + 1, Top() + 1, 44, Height() - 2, "File");
}

void DrawPathLabel(bool focused) {
  DrawControl(focused, Left() + 45, Top() + 1, Width() - 47, 10, "Path");
}

void DrawDriveLabel(bool focused) {
  DrawControl(focused, Left() + 45, Top() + 11, Width() - 47, Height() - 14, "Drive");
}

void DrawOkButton(bool focused) {
  DrawControl(focused, Left() + 45, Top() + Height() - 3, 10, 2, "OK");
}

void DrawCancelButton(bool focused) {
  DrawControl(focused, Left() + 55, Top() + Height() - 3, 10, 2, "Cancel");
}

void DrawFileList(EntryNode* cursor) {
  ClearBox(Left() + 1, Top() + 1, 44, Height() - 2);
  int16_t row = Top() + 2;
  for (EntryNode* entry = cursor; entry != nullptr && row < Top() + Height() - 2;
       entry = entry->Next, ++row) {
    if (entry == cursor) HighlightOn();
    WriteAt(Left() + 3, row, PadRight(entry->Name, 12, ' '));
    ConsoleWrite((" " + entry->Info + " " + KiloText(entry->Value)).view());
    HighlightOff();
  }
}

void DrawDirList(EntryNode* cursor) {
  ClearBox(Left() + 45, Top() + 1, Width() - 47, 10);
  int16_t row = Top() + 2;
  for (EntryNode* entry = cursor; entry != nullptr && row < Top() + 10;
       entry = entry->Next, ++row) {
    if (entry == cursor) HighlightOn();
    WriteAt(Left() + 50, row, PadRight(entry->Name, 12, ' '));
    HighlightOff();
  }
}

void DrawDriveList(EntryNode* cursor) {
  ClearBox(Left() + 45, Top() + 11, Width() - 47, Height() - 14);
  int16_t row = Top() + 12;
  for (EntryNode* entry = cursor; entry != nullptr && row < Top() + Height() - 4;
       entry = entry->Next, ++row) {
    if (entry == cursor) HighlightOn();
    WriteAt(Left() + 46, row, PadRight(entry->Name, 12, ' '));
    ConsoleWrite((" " + MegaText(entry->Value)).view());
    HighlightOff();
  }
}
