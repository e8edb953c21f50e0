// Where each piece of the dialog lies: the one description of its geometry,
// derived from the dialog rectangle of PickerSettings, that the drawing, the
// loop's page steps and the mouse's hit testing read. Moving a panel is a
// change here only.
#ifndef PICKER_DIALOG_LAYOUT_H_
#define PICKER_DIALOG_LAYOUT_H_

#include <cstdint>

// A rectangle as a box: column, row, width, height, frame included.
struct Box {
  int16_t Column;
  int16_t Row;
  int16_t Width;
  int16_t Height;

  int16_t Right() const { return Column + Width - 1; }
  int16_t Bottom() const { return Row + Height - 1; }
  bool Contains(int16_t column, int16_t row) const;
};

// A control's frame, and its caption, written over the frame's top border
// one column right of the top-left corner.
struct Control {
  Box Frame;
  const char* Caption;

  // The cells the caption covers.
  Box CaptionBox() const;
};

// A list panel: its control, and the rows inside the frame that show the
// list, from the cursor's entry down, each row's text starting at
// TextColumn.
struct ListPanel {
  Control Panel;
  int16_t TextColumn;

  int16_t FirstRow() const { return Panel.Frame.Row + 1; }
  int16_t RowCount() const { return Panel.Frame.Height - 2; }
  // A page move brings the entry from the last row to the first.
  int16_t PageStep() const { return RowCount() - 1; }
  // The interior cells of the rows.
  Box Rows() const;
};

struct DialogLayout {
  Box Outer;  // the top line starts at Outer.Column + 1 on Outer.Row
  ListPanel File;
  ListPanel Path;
  ListPanel Drive;
  Control Ok;
  Control Cancel;
};

// The layout of a dialog rectangle.
DialogLayout LayoutOf(Box dialog);

// The layout of the dialog rectangle in PickerSettings.
DialogLayout CurrentLayout();

#endif  // PICKER_DIALOG_LAYOUT_H_
