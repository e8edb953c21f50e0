#include "picker/text_windows.h"

#include <gtest/gtest.h>

#include <functional>

#include "picker/picker_test_support.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "platform/test_machine.h"

namespace {

constexpr uint8_t kFrameAttr = 0x1F;

// On the start screen every cell differs from its neighbours in character
// and attribute, so a cell written or restored to the wrong place shows.
class TextWindowsTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    FillStartScreen();
    SetTextAttr(kFrameAttr);
  }

  // Blanks in the frame attribute over the whole screen.
  static void BlankScreen() {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        SetTestCell(column, row, ' ', kFrameAttr);
      }
    }
  }

  // Checks every cell of the screen: expected(column, row) gives the cell,
  // or the pattern cell when it returns nothing.
  static void ExpectScreen(const std::function<int(int, int)>& expectedCharacter) {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const int character = expectedCharacter(column, row);
        const Cell want =
            character < 0 ? StartScreenCell(column, row) : Cell{uint8_t(character), kFrameAttr};
        const Cell got = ScreenCell(column, row);
        ASSERT_EQ(got.Character, want.Character) << "column " << column << " row " << row;
        ASSERT_EQ(got.Attr, want.Attr) << "column " << column << " row " << row;
      }
    }
  }
};

struct FrameStyle {
  void (*DrawBox)(int16_t, int16_t, int16_t, int16_t);
  int Horizontal, Vertical, TopLeft, TopRight, BottomLeft, BottomRight;
};
constexpr FrameStyle kSingle = {DrawBox, 0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9};
constexpr FrameStyle kDouble = {DrawDoubleBox, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC};

// The character of a frame on columns left..right, rows top..bottom at a
// cell, or -1 off the frame.
int FrameCharacter(const FrameStyle& style, int left, int top, int right, int bottom, int column,
                   int row) {
  const bool onColumn = column == left || column == right;
  const bool onRow = row == top || row == bottom;
  if (column < left || column > right || row < top || row > bottom) return -1;
  if (onColumn && onRow) {
    if (row == top) return column == left ? style.TopLeft : style.TopRight;
    return column == left ? style.BottomLeft : style.BottomRight;
  }
  if (onRow) return style.Horizontal;
  if (onColumn) return style.Vertical;
  return -1;
}

TEST_F(TextWindowsTest, BoxesDrawTheirBorderInTheCurrentAttributeAndNothingElse) {
  struct Case {
    const FrameStyle* Style;
    int Column, Row, Width, Height;
  };
  const Case cases[] = {
      {&kSingle, 3, 3, 44, 18},  {&kDouble, 3, 3, 44, 18}, {&kSingle, 47, 19, 10, 2},
      {&kDouble, 57, 19, 10, 2}, {&kSingle, 1, 1, 80, 24}, {&kSingle, 10, 10, 24, 3},
  };
  for (const Case& c : cases) {
    SetUp();
    c.Style->DrawBox(c.Column, c.Row, c.Width, c.Height);
    SCOPED_TRACE(testing::Message()
                 << "box " << c.Column << "," << c.Row << " " << c.Width << "x" << c.Height);
    ExpectScreen([&](int column, int row) {
      return FrameCharacter(*c.Style, c.Column, c.Row, c.Column + c.Width - 1, c.Row + c.Height - 1,
                            column, row);
    });
  }
}

TEST_F(TextWindowsTest, ClearBoxBlanksExactlyTheInterior) {
  ClearBox(3, 3, 44, 18);
  ExpectScreen([](int column, int row) {
    return column >= 4 && column <= 45 && row >= 4 && row <= 19 ? ' ' : -1;
  });
  // A box of height 2 (a button) or width 2 has no interior.
  ClearBox(3, 3, 44, 2);
  ClearBox(50, 3, 2, 10);
  ClearInside(50, 3, 51, 12);
  ClearInside(60, 5, 70, 6);
  ExpectScreen([](int column, int row) {
    return column >= 4 && column <= 45 && row >= 4 && row <= 19 ? ' ' : -1;
  });
}

TEST_F(TextWindowsTest, LinesRunOverTheirRangeOnly) {
  DrawLine(5, 2, 5, 4);          // vertical, rows 2-4
  DrawDoubleLine(7, 6, 9, 1);    // horizontal on row 6; bottom unused
  DrawLine(20, 9, 20, 8);        // bottom < top: nothing
  DrawDoubleLine(30, 9, 25, 9);  // right < left: nothing
  ExpectScreen([](int column, int row) {
    if (column == 5 && row >= 2 && row <= 4) return 0xB3;
    if (row == 6 && column >= 7 && column <= 9) return 0xCD;
    return -1;
  });
}

TEST_F(TextWindowsTest, WriteAtLeavesTheCursorAfterTheText) {
  WriteAt(70, 7, "abc");
  EXPECT_EQ(ScreenRowText(7).substr(69, 3), "abc");
  EXPECT_EQ(ScreenCell(71, 7).Attr, kFrameAttr);
  EXPECT_EQ(WhereX(), 73);
  EXPECT_EQ(WhereY(), 7);
}

TEST_F(TextWindowsTest, MessageBoxCoversItsCellsAndCloseRestoresThem) {
  const ShortStr<> text = "Searching directory...";
  ShowMessageBox(10, 10, text);
  EXPECT_EQ(MessageBoxSave.Used, 144);  // 24 x 3 cells
  ExpectScreen([&](int column, int row) {
    if (row == 11 && column >= 11 && column <= 32) return int(uint8_t(text[column - 11]));
    return FrameCharacter(kSingle, 10, 10, 33, 12, column, row);
  });
  CloseMessageBox();
  ExpectScreen([](int, int) { return -1; });

  // The area is unchanged by a restore: closing again changes nothing.
  CloseMessageBox();
  ExpectScreen([](int, int) { return -1; });
}

TEST_F(TextWindowsTest, SavedCellsAreTakenColumnByColumn) {
  SaveArea area;
  SaveScreenRect(5, 7, 6, 9, area);
  EXPECT_EQ(area.Used, 12);
  EXPECT_EQ(area.Left, 5);
  EXPECT_EQ(area.Top, 7);
  EXPECT_EQ(area.Right, 6);
  EXPECT_EQ(area.Bottom, 9);
  int at = 0;
  for (int column = 5; column <= 6; ++column) {
    for (int row = 7; row <= 9; ++row) {
      EXPECT_EQ(area.Cells[at], StartScreenCell(column, row).Character);
      EXPECT_EQ(area.Cells[at + 1], StartScreenCell(column, row).Attr);
      at += 2;
    }
  }
  EXPECT_EQ(WhereX(), 6);  // left on the last cell visited
  EXPECT_EQ(WhereY(), 9);
}

TEST_F(TextWindowsTest, WholeScreenSavesAndRestoresEveryCell) {
  SaveArea area;
  SaveScreenBox(1, 1, 80, 25, area);
  EXPECT_EQ(area.Used, 4000);
  BlankScreen();
  ExpectScreen([](int, int) { return ' '; });
  RestoreScreen(area);
  ExpectScreen([](int, int) { return -1; });
}

// 84 x 25 = 2100 cells, of which the four columns left of the screen come
// first. Positions off the screen leave the cursor where it is, so those 100
// cells are read from, and written back to, the cell under the cursor; the
// 52 cells past the 2048th are columns 78 (rows 24-25), 79 and 80.
TEST_F(TextWindowsTest, RectangleOfMoreThan2048CellsIsSavedInPart) {
  SaveArea area;
  GotoXY(1, 1);
  SaveScreenRect(-3, 1, 80, 25, area);
  EXPECT_EQ(area.Used, 4096);
  EXPECT_EQ(area.Cells[4094], StartScreenCell(78, 23).Character);
  EXPECT_EQ(area.Cells[4095], StartScreenCell(78, 23).Attr);

  BlankScreen();
  GotoXY(1, 1);
  RestoreScreen(area);
  ExpectScreen(
      [](int column, int row) { return column > 78 || (column == 78 && row > 23) ? ' ' : -1; });
}

TEST_F(TextWindowsTest, EmptyRectangleSavesAndRestoresNothing) {
  SaveArea area;
  SaveScreenRect(10, 5, 9, 8, area);
  EXPECT_EQ(area.Used, 0);
  SaveScreenRect(10, 5, 12, 4, area);
  EXPECT_EQ(area.Used, 0);

  SaveArea reversed;
  SaveScreenRect(1, 1, 80, 25, reversed);
  reversed.Left = 12;
  reversed.Right = 11;
  BlankScreen();
  RestoreScreen(reversed);
  RestoreScreen(area);
  ExpectScreen([](int, int) { return ' '; });
}

}  // namespace
