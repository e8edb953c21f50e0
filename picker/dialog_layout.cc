#include "picker/dialog_layout.h"

#include <cstring>

#include "picker/picker_settings.h"

bool Box::Contains(int16_t column, int16_t row) const {
  return column >= Column && column <= Right() && row >= Row && row <= Bottom();
}

Box Control::CaptionBox() const {
  return {int16_t(Frame.Column + 1), Frame.Row, int16_t(std::strlen(Caption)), 1};
}

Box ListPanel::Rows() const {
  const Box& frame = Panel.Frame;
  return {int16_t(frame.Column + 1), FirstRow(), int16_t(frame.Width - 2), RowCount()};
}

// The File panel fills the left of the frame's interior; the Path and Drive
// panels and the buttons are stacked on the right, with one blank column
// between them and the frame.
DialogLayout LayoutOf(Box dialog) {
  const int16_t l = dialog.Column, t = dialog.Row, w = dialog.Width, h = dialog.Height;
  const int16_t right = l + 45;  // the right-hand column of panels
  DialogLayout layout;
  layout.Outer = dialog;
  layout.File = {{{int16_t(l + 1), int16_t(t + 1), 44, int16_t(h - 2)}, "File"}, int16_t(l + 3)};
  layout.Path = {{{right, int16_t(t + 1), int16_t(w - 47), 10}, "Path"}, int16_t(l + 50)};
  layout.Drive = {{{right, int16_t(t + 11), int16_t(w - 47), int16_t(h - 14)}, "Drive"},
                  int16_t(l + 46)};
  layout.Ok = {{right, int16_t(t + h - 3), 10, 2}, "OK"};
  layout.Cancel = {{int16_t(right + 10), int16_t(t + h - 3), 10, 2}, "Cancel"};
  return layout;
}

DialogLayout CurrentLayout() {
  const PickerSettingsRecord& s = PickerSettings;
  return LayoutOf({s.DialogLeft, s.DialogTop, s.DialogWidth, s.DialogHeight});
}
