/*
 * Checks the dialog's geometry as plain arithmetic, without drawing anything. Rectangles go
 * through LayoutOf, and the resulting boxes are compared as inclusive corners with cells worked
 * out by hand. One test pins the usual rectangle, one moves and enlarges it to see which pieces
 * follow, and one tries the edges of Contains.
 */
#include "picker/dialog_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Right and Bottom are the last cells inside the box, not the first ones beyond it.
struct Corners {
  int Left, Top, Right, Bottom;
};

Corners CornersOf(const Box& b) { return {b.Column, b.Row, b.Right(), b.Bottom()}; }

bool operator==(const Corners& a, const Corners& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// Lets a failed EXPECT_EQ print the corners in readable form instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Corners& c) {
  return out << c.Left << "," << c.Top << "-" << c.Right << "," << c.Bottom;
}

TEST(DialogLayoutTest, TheFixedRectanglePutsEveryPieceAtItsCells) {
  // For example, File starts at 2 + 1 = 3 and is 44 wide, so it ends at column 46; Drive starts at
  // row 2 + 11 = 13 and is 20 - 14 = 6 high, so it ends at row 18.
  const DialogLayout layout = LayoutOf({2, 2, 74, 20});
  struct Piece {
    const char* Name;
    Box Frame;
    Corners Expected;
  };
  // clang-format off
  const Piece pieces[] = {
      {"outer",  layout.Outer,             { 2,  2, 75, 21}},
      {"File",   layout.File.Panel.Frame,  { 3,  3, 46, 20}},
      {"Path",   layout.Path.Panel.Frame,  {47,  3, 73, 12}},
      {"Drive",  layout.Drive.Panel.Frame, {47, 13, 73, 18}},
      {"OK",     layout.Ok.Frame,          {47, 19, 56, 20}},
      {"Cancel", layout.Cancel.Frame,      {57, 19, 66, 20}},
  };
  // clang-format on
  for (const Piece& piece : pieces) EXPECT_EQ(CornersOf(piece.Frame), piece.Expected) << piece.Name;

  struct List {
    // A reference into layout, which therefore has to outlive the table.
    const ListPanel& Panel;
    Corners Rows;
    int TextColumn, PageStep;
    // A std::string, so that the comparison with the panel's const char* is by text and not by
    // address.
    std::string Caption;
  };
  // clang-format off
  const List lists[] = {
      {layout.File,  { 4,  4, 45, 19},  5, 15, "File"},
      {layout.Path,  {48,  4, 72, 11}, 52,  7, "Path"},
      {layout.Drive, {48, 14, 72, 17}, 48,  3, "Drive"},
  };
  // clang-format on
  for (const List& list : lists) {
    SCOPED_TRACE(list.Caption);
    EXPECT_EQ(CornersOf(list.Panel.Rows()), list.Rows);
    EXPECT_EQ(list.Panel.TextColumn, list.TextColumn);
    // One less than the visible rows: File shows 16 and steps 15.
    EXPECT_EQ(list.Panel.PageStep(), list.PageStep);
    EXPECT_EQ(list.Panel.Panel.Caption, list.Caption);
  }
  // A caption starts one column right of its frame: Cancel's frame is at 57, so its six letters
  // cover 58 to 63.
  EXPECT_EQ(CornersOf(layout.Cancel.CaptionBox()), (Corners{58, 19, 63, 19}));
  EXPECT_EQ(CornersOf(layout.Drive.Panel.CaptionBox()), (Corners{48, 13, 52, 13}));
}

TEST(DialogLayoutTest, PiecesFollowTheDialogRectangle) {
  const DialogLayout fixed = LayoutOf({2, 2, 74, 20});
  // Moved by 3 columns and 1 row, 6 columns wider and 4 rows taller: the
  // right-hand panels widen, the File panel and the Drive panel grow down,
  // the buttons stay at the bottom.
  const DialogLayout moved = LayoutOf({5, 3, 80, 24});
  EXPECT_EQ(CornersOf(moved.File.Panel.Frame), (Corners{6, 4, 49, 25}));
  EXPECT_EQ(CornersOf(moved.Path.Panel.Frame), (Corners{50, 4, 82, 13}));
  EXPECT_EQ(CornersOf(moved.Drive.Panel.Frame), (Corners{50, 14, 82, 23}));
  EXPECT_EQ(CornersOf(moved.Ok.Frame), (Corners{50, 24, 59, 25}));
  EXPECT_EQ(moved.File.RowCount(), fixed.File.RowCount() + 4);
  // Path has a fixed height of 10, so added dialog height goes to Drive on the right-hand side.
  EXPECT_EQ(moved.Path.RowCount(), fixed.Path.RowCount());
  EXPECT_EQ(moved.Drive.RowCount(), fixed.Drive.RowCount() + 4);
  // Text columns are offsets from the dialog's left edge: the move by 3 counts, the extra width
  // does not.
  EXPECT_EQ(moved.Path.TextColumn, fixed.Path.TextColumn + 3);
}

TEST(DialogLayoutTest, BoxesContainTheirFrameCellsOnly) {
  const Box box{47, 19, 10, 2};
  EXPECT_TRUE(box.Contains(47, 19));
  EXPECT_TRUE(box.Contains(56, 20));
  // Each refused cell lies just past one edge, with its other coordinate inside the box, so every
  // one of the four bounds is tested by itself.
  EXPECT_FALSE(box.Contains(46, 19));
  EXPECT_FALSE(box.Contains(57, 20));
  EXPECT_FALSE(box.Contains(50, 18));
  EXPECT_FALSE(box.Contains(50, 21));
}

}  // namespace
