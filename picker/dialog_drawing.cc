#include "picker/dialog_drawing.h"

#include "picker/dialog_layout.h"
#include "picker/directory_scan.h"
#include "picker/picker_settings.h"
#include "picker/text_windows.h"
#include "platform/console.h"
#include "strutil/string_routines.h"

namespace {

void DrawControl(const Control& control, bool focused) {
  const Box& b = control.Frame;
  if (focused) {
    DrawDoubleBox(b.Column, b.Row, b.Width, b.Height);
  } else {
    DrawBox(b.Column, b.Row, b.Width, b.Height);
  }
  WriteAt(b.Column + 1, b.Row, control.Caption);
}

// Whole kilobytes, rounded down.
ShortStr<> KiloText(int32_t bytes) { return PadLeft(LongToText(bytes / 1024), 9, ' ') + "k"; }

// Whole megabytes, rounded up; the sum is 64-bit so that large values do not
// overflow into negative figures.
ShortStr<> MegaText(int32_t bytes) {
  const int64_t megabytes = (int64_t{bytes} + 1048575) / 1048576;
  return PadLeft(LongToText(static_cast<int32_t>(megabytes)), 9, ' ') + "M";
}

// Clears the panel and draws the entries from the cursor's, one a row, the
// cursor's highlighted: the name filled to 12, then what rest() gives.
template <typename Rest>
void DrawList(const ListPanel& list, EntryNode* cursor, Rest rest) {
  const Box& b = list.Panel.Frame;
  ClearBox(b.Column, b.Row, b.Width, b.Height);
  int16_t row = list.FirstRow();
  for (EntryNode* entry = cursor; entry != nullptr && row < list.FirstRow() + list.RowCount();
       entry = entry->Next, ++row) {
    if (entry == cursor) HighlightOn();
    WriteAt(list.TextColumn, row, PadRight(entry->Name, 12, ' '));
    rest(*entry);
    HighlightOff();
  }
}

}  // namespace

void HighlightOn() { SetTextAttr(kHighlightAttr); }
void HighlightOff() { SetTextAttr(PickerSettings.SavedAttr); }

void DrawDialogFrame() {
  const Box b = CurrentLayout().Outer;
  DrawBox(b.Column, b.Row, b.Width, b.Height);
  ClearBox(b.Column, b.Row, b.Width, b.Height);
}

// The line is cut at the frame's inner width: a longer one would overwrite
// the top-right corner and wrap into the rows below.
void DrawPathLine(ShortStr<> directory) {
  const Box b = CurrentLayout().Outer;
  DrawBox(b.Column, b.Row, b.Width, b.Height);
  ShortStr<> line = PickerSettings.Title + " - " + directory;
  line.Truncate(b.Width - 2);
  WriteAt(b.Column + 1, b.Row, line);
}

void DrawFileLabel(bool focused) { DrawControl(CurrentLayout().File.Panel, focused); }
void DrawPathLabel(bool focused) { DrawControl(CurrentLayout().Path.Panel, focused); }
void DrawDriveLabel(bool focused) { DrawControl(CurrentLayout().Drive.Panel, focused); }
void DrawOkButton(bool focused) { DrawControl(CurrentLayout().Ok, focused); }
void DrawCancelButton(bool focused) { DrawControl(CurrentLayout().Cancel, focused); }

void DrawFileList(EntryNode* cursor) {
  DrawList(CurrentLayout().File, cursor, [](const EntryNode& entry) {
    // A row without a date-time (none that a scan makes) shows no text for it.
    ShortStr<> stamp = entry.Time == 0 ? ShortStr<>() : FormatStamp(entry.Time);
    ConsoleWrite((" " + stamp + " " + KiloText(entry.Value)).view());
  });
}

void DrawDirList(EntryNode* cursor) {
  DrawList(CurrentLayout().Path, cursor, [](const EntryNode&) {});
}

void DrawDriveList(EntryNode* cursor) {
  DrawList(CurrentLayout().Drive, cursor,
           [](const EntryNode& entry) { ConsoleWrite((" " + MegaText(entry.Value)).view()); });
}
