// Drawing the dialog: the outer frame and its top line, the File, Path and
// Drive panels with their rows, and the OK and Cancel buttons, each where
// the dialog's layout (dialog_layout.h) puts it. A control with the focus is
// framed double, the others single.
#ifndef PICKER_DIALOG_DRAWING_H_
#define PICKER_DIALOG_DRAWING_H_

#include <cstdint>

#include "picker/entry_list.h"
#include "strutil/short_str.h"

// The attribute of a list's cursor row: dark grey on light grey.
constexpr uint8_t kHighlightAttr = 120;

void DrawDialogFrame();
void DrawPathLine(ShortStr<> directory);

void DrawFileLabel(bool focused);
void DrawPathLabel(bool focused);
void DrawDriveLabel(bool focused);
void DrawOkButton(bool focused);
void DrawCancelButton(bool focused);

// Each list is drawn from its cursor: the cursor's row first, highlighted,
// the following rows below it.
void DrawFileList(EntryNode* cursor);
void DrawDirList(EntryNode* cursor);
void DrawDriveList(EntryNode* cursor);

void HighlightOn();
void HighlightOff();

#endif  // PICKER_DIALOG_DRAWING_H_
