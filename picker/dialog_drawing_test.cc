/*
 * Draws the dialog onto the test screen and reads the cells back, comparing characters and
 * attributes with literal expectations. The fixture fixes the dialog rectangle, title and
 * attribute. A test that wants rows fills the shared lists FileList, PathList and DriveList before
 * DrawDialog paints the whole dialog. It may then redraw single parts, which shows what a partial
 * redraw changes and what it leaves alone. Sketch and RowPart turn screen cells into strings that
 * can be compared.
 */
#include "picker/dialog_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picker/dialog_layout.h"
#include "picker/entry_list.h"
#include "picker/picker_settings.h"
#include "picker/picker_test_support.h"
#include "platform/console.h"
#include "platform/dos_time.h"
#include "platform/heap.h"
#include "platform/screen.h"

namespace {

// Must differ from kHighlightAttr, since the tests tell a cursor row from the others by its
// attribute alone.
constexpr uint8_t kDialogAttr = 7;
// 1996-02-02 09:05:58, packed, and as a file row shows it.
const int32_t kStamp = PackTime({1996, 2, 2, 9, 5, 58});
// Ends at the minutes: the 58 seconds of kStamp do not appear in a row.
constexpr char kStampText[] = "1996-02-02 09:05";

// The expected columns and rows in the tests are literals worked out from the rectangle set here,
// so a change to it means recalculating them.
class DialogDrawingTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    FillStartScreen();
    // Covers columns 2 to 2 + 74 - 1 = 75 and rows 2 to 2 + 20 - 1 = 21.
    PickerSettings.DialogLeft = 2;
    PickerSettings.DialogTop = 2;
    PickerSettings.DialogWidth = 74;
    PickerSettings.DialogHeight = 20;
    PickerSettings.Title = "Open";
    // HighlightOff returns to SavedAttr, while the frames are drawn in whatever attribute is
    // current. Both are set to the same value, so all text but the cursor rows comes out alike.
    PickerSettings.SavedAttr = kDialogAttr;
    SetTextAttr(kDialogAttr);
  }

  // The whole dialog as RunDialog first draws it, File list focused.
  static void DrawDialog(const char* directory) {
    // Has to come first: it clears the interior and would wipe any panel drawn before it.
    DrawDialogFrame();
    DrawFileLabel(true);
    DrawPathLabel(false);
    DrawDriveLabel(false);
    DrawOkButton(false);
    DrawCancelButton(false);
    DrawFileList(FileList);
    DrawDirList(PathList);
    DrawDriveList(DriveList);
    DrawPathLine(directory);
  }
};

// Builds a list whose rows are in the given order.
struct Row {
  std::string Name;
  int32_t Time;
  // Bytes, for files and drives alike: the file list shows them as kilobytes rounded down, the
  // drive list as megabytes rounded up.
  int32_t Value;
};
EntryList MakeList(const std::vector<Row>& rows) {
  EntryList list = nullptr;
  // Runs from the last row to the first because AddEntry puts each new entry at the head of the
  // list.
  for (int i = int(rows.size()) - 1; i >= 0; --i) {
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so needs a
    // void function.
    EXPECT_TRUE(AddEntry(list, std::string_view(rows[i].Name), rows[i].Time, rows[i].Value));
  }
  return list;
}

// Columns first..last of a row, as text.
std::string RowPart(int row, int first, int last) {
  // Screen columns count from 1 and string positions from 0; both ends are included, so columns 5
  // to 44 give 40 characters.
  return ScreenRowText(row).substr(first - 1, last - first + 1);
}

// Whether every cell outside the dialog rectangle (columns 2-75, rows 2-21)
// still shows the user's screen.
bool OutsideShowsTheStartScreen() {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // Repeats the fixture's rectangle as numbers instead of asking the layout, so a wrong layout
      // cannot move the expected border along with it.
      const bool inDialog = column >= 2 && column <= 75 && row >= 2 && row <= 21;
      if (!inDialog && !ShowsStartPattern(column, row)) return false;
    }
  }
  return true;
}

// Box-drawing characters shown as ASCII: single + - |, double # = !.
std::string Sketch(int row, int first, int last) {
  // All four corners of a style become the same sign, so a sketch cannot tell a top-left corner
  // from a bottom-right one; tests that care read the cell itself. Other characters pass through
  // unchanged.
  std::string text = RowPart(row, first, last);
  // The cast in the switch matters where char is signed: 0xDA would otherwise be a negative number
  // and match no case.
  for (char& c : text) {
    // clang-format off
    switch (uint8_t(c)) {
      case 0xDA: case 0xBF: case 0xC0: case 0xD9: c = '+'; break;
      case 0xC4: c = '-'; break;
      case 0xB3: c = '|'; break;
      case 0xC9: case 0xBB: case 0xC8: case 0xBC: c = '#'; break;
      case 0xCD: c = '='; break;
      case 0xBA: c = '!'; break;
    }
    // clang-format on
  }
  return text;
}

TEST_F(DialogDrawingTest, LayoutPutsEveryFrameAndCaptionAtItsCell) {
  DrawDialog("c:\\work");
  // The dialog rectangle, columns 2-75 of rows 2-21; the screen outside it is
  // the user's.
  const std::vector<std::string> expected = {
      "+Open - c:\\work----------------------------------------------------------+",
      "|#File======================================#+Path---------------------+ |",
      "|!                                          !|                         | |",
      "|!                                          !|                         | |",
      "|!                                          !|                         | |",
      "|!                                          !|                         | |",
      "|!                                          !|                         | |",
      "|!                                          !|                         | |",
      "|!                                          !|                         | |",
      "|!                                          !|                         | |",
      "|!                                          !+-------------------------+ |",
      "|!                                          !+Drive--------------------+ |",
      "|!                                          !|                         | |",
      "|!                                          !|                         | |",
      "|!                                          !|                         | |",
      "|!                                          !|                         | |",
      "|!                                          !+-------------------------+ |",
      "|!                                          !+OK------++Cancel--+        |",
      "|#==========================================#+--------++--------+        |",
      "+------------------------------------------------------------------------+",
  };
  // Screen row 2 is the first string, hence the index row - 2.
  for (int row = 2; row <= 21; ++row) EXPECT_EQ(Sketch(row, 2, 75), expected[row - 2]) << row;
  EXPECT_TRUE(OutsideShowsTheStartScreen());

  // The corners of each piece, where the layout puts them.
  const DialogLayout layout = CurrentLayout();
  // TopLeft also stands for the frame style: 0xDA means single and 0xC9 double, and the other
  // three expected corners follow from it.
  struct Piece {
    Box Frame;
    uint8_t TopLeft;
  };
  const Piece pieces[] = {
      {layout.Outer, 0xDA},
      {layout.File.Panel.Frame, 0xC9},
      {layout.Path.Panel.Frame, 0xDA},
      {layout.Drive.Panel.Frame, 0xDA},
      {layout.Ok.Frame, 0xDA},
      {layout.Cancel.Frame, 0xDA},
  };
  for (const Piece& piece : pieces) {
    const Box& b = piece.Frame;
    EXPECT_EQ(ScreenCell(b.Column, b.Row).Character, piece.TopLeft) << b.Column;
    const bool single = piece.TopLeft == 0xDA;
    EXPECT_EQ(ScreenCell(b.Right(), b.Row).Character, single ? 0xBF : 0xBB);
    EXPECT_EQ(ScreenCell(b.Column, b.Bottom()).Character, single ? 0xC0 : 0xC8);
    EXPECT_EQ(ScreenCell(b.Right(), b.Bottom()).Character, single ? 0xD9 : 0xBC);
  }

  // The dialog is in the start attribute.
  for (int row = 2; row <= 21; ++row) {
    // No list has rows here, so not even a cursor row may differ from the dialog attribute.
    for (int column = 2; column <= 75; ++column) {
      EXPECT_EQ(ScreenCell(column, row).Attr, kDialogAttr) << column << "," << row;
    }
  }
}

TEST_F(DialogDrawingTest, RowsShowTheirTextsAndOnlyTheCursorRowIsHighlighted) {
  // The sizes sit on the rounding edges: 1023 bytes give 0k, 1024 give 1k, and 2147483647 / 1024
  // gives 2097151k, the widest figure an int32_t can produce.
  FileList = MakeList({{"readme.txt", kStamp, 1023},
                       {"a.b", kStamp, 1024},
                       {"abcdefgh.xyz", kStamp, 2147483647},
                       {"empty", 0, 0}});
  PathList = MakeList({{"..", 0, 0}, {"src", 0, 0}});
  // One byte already counts as 1M, 1048576 bytes are still 1M, and one byte more makes 2M. The
  // last value would overflow if the rounding were done in 32 bits.
  DriveList = MakeList({{"c:", 0, 0},
                        {"d: data", 0, 1},
                        {"e:", 0, 1048576},
                        {"f:", 0, 1048577},
                        {"g:", 0, 2147483647}});
  DrawDialog("c:\\");

  // A file row is 12 characters of name, a space, 16 of date and time, a space, 9 of number and
  // the k: 40 in all, filling columns 5 to 44.
  EXPECT_EQ(RowPart(4, 5, 44), "readme.txt   1996-02-02 09:05         0k");
  EXPECT_EQ(RowPart(5, 5, 44), "a.b          1996-02-02 09:05         1k");
  EXPECT_EQ(RowPart(6, 5, 44), "abcdefgh.xyz 1996-02-02 09:05   2097151k");
  // With no date the text is empty and not padded, so the size moves 16 columns to the left and
  // the row ends in blanks.
  EXPECT_EQ(RowPart(7, 5, 44), "empty" + std::string(17, ' ') + "0k" + std::string(16, ' '));
  EXPECT_EQ(RowPart(4, 52, 63), "..          ");
  EXPECT_EQ(RowPart(5, 52, 63), "src         ");
  // A drive row is 12 characters of name, a space, 9 of number and the M: 23 in all, columns 48 to
  // 70.
  EXPECT_EQ(RowPart(14, 48, 70), "c:                   0M");
  EXPECT_EQ(RowPart(15, 48, 70), "d: data              1M");
  EXPECT_EQ(RowPart(16, 48, 70), "e:                   1M");
  EXPECT_EQ(RowPart(17, 48, 70), "f:                   2M");
  // Four drive rows; the fifth is not shown, and the frame is whole.
  EXPECT_EQ(Sketch(18, 47, 73), "+-------------------------+");

  // Exactly the text of each cursor row is highlighted.
  struct Highlight {
    int Row, First, Last;
  };
  // The cursor rows of the File, Path and Drive lists, each as wide as its text and not as its
  // panel.
  const Highlight highlights[] = {{4, 5, 44}, {4, 52, 63}, {14, 48, 70}};
  for (int row = 2; row <= 21; ++row) {
    for (int column = 2; column <= 75; ++column) {
      bool lit = false;
      for (const Highlight& h : highlights) {
        lit = lit || (row == h.Row && column >= h.First && column <= h.Last);
      }
      EXPECT_EQ(ScreenCell(column, row).Attr, lit ? kHighlightAttr : kDialogAttr)
          << column << "," << row;
    }
  }
  // Drawing must leave the dialog attribute current, or whatever is written next would come out
  // highlighted.
  EXPECT_EQ(TextAttr(), kDialogAttr);

  EntryNode* lastDrive = DriveList;
  // Four steps from the first drive reach the fifth, the one that had no room before.
  StepForward(lastDrive, 4);
  DrawDriveList(lastDrive);
  EXPECT_EQ(RowPart(14, 48, 70), "g:                2048M");
  // This row showed the second drive until now; it is blank because the panel is cleared before
  // the rows are drawn.
  EXPECT_EQ(Sketch(15, 47, 73), "|" + std::string(25, ' ') + "|");
}

TEST_F(DialogDrawingTest, ListsAreDrawnFromTheCursorAndLeaveTheRestBlank) {
  std::vector<Row> files;
  for (int i = 1; i <= 20; ++i) files.push_back({"file" + std::to_string(i), kStamp, i * 1024});
  FileList = MakeList(files);
  std::vector<Row> dirs;
  for (int i = 1; i <= 10; ++i) dirs.push_back({"dir" + std::to_string(i), 0, 0});
  PathList = MakeList(dirs);
  DrawDialog("c:\\many");

  EntryNode* tenth = FileList;
  StepForward(tenth, 9);
  DrawFileList(tenth);
  for (int row = 4; row <= 14; ++row) {
    // The cursor is on entry 10 in row 4, so row r shows entry r + 6, and entry 20, the last,
    // falls in row 14.
    const int entry = row + 6;
    const std::string name = "file" + std::to_string(entry);
    const std::string size = std::to_string(entry) + "k";
    EXPECT_EQ(RowPart(row, 5, 44), name + std::string(13 - name.size(), ' ') + kStampText +
                                       std::string(11 - size.size(), ' ') + size)
        << row;
    EXPECT_EQ(ScreenCell(5, row).Attr, row == 4 ? kHighlightAttr : kDialogAttr);
  }
  const std::string blankFileRow = "!" + std::string(42, ' ') + "!";
  // The first drawing had file12 to file16 in these rows, so blanks prove that the old rows were
  // cleared.
  for (int row = 15; row <= 19; ++row) EXPECT_EQ(Sketch(row, 3, 46), blankFileRow);
  EXPECT_EQ(Sketch(20, 3, 4), "#=");

  // Path: eight rows of the ten, then the frame.
  for (int row = 4; row <= 11; ++row) {
    const std::string name = "dir" + std::to_string(row - 3);
    // Path text starts at column 52, four cells inside the panel's interior, which begins at
    // column 48.
    EXPECT_EQ(RowPart(row, 48, 72), "    " + name + std::string(21 - name.size(), ' ')) << row;
  }
  EXPECT_EQ(Sketch(12, 47, 73), "+-------------------------+");

  // An empty list leaves the panel blank, frame and caption kept.
  DrawFileList(nullptr);
  EXPECT_EQ(Sketch(3, 3, 46), "#File======================================#");
  for (int row = 4; row <= 19; ++row) EXPECT_EQ(Sketch(row, 3, 46), blankFileRow);
  DrawDirList(nullptr);
  DrawDriveList(nullptr);
  for (int row = 4; row <= 17; ++row) {
    // Rows 12 and 13 are the bottom of the Path frame and the top of the Drive frame, not list
    // rows.
    if (row == 12 || row == 13) continue;
    EXPECT_EQ(Sketch(row, 47, 73), "|" + std::string(25, ' ') + "|") << row;
  }
}

TEST_F(DialogDrawingTest, FocusChangesOnlyTheFrames) {
  FileList = MakeList({{"one", kStamp, 0}, {"two", kStamp, 0}});
  DrawDialog("c:\\");
  DrawFileLabel(false);
  DrawPathLabel(true);
  EXPECT_EQ(Sketch(3, 3, 46), "+File--------------------------------------+");
  EXPECT_EQ(Sketch(12, 3, 46), "|                                          |");
  EXPECT_EQ(Sketch(20, 3, 46), "+------------------------------------------+");
  EXPECT_EQ(Sketch(3, 47, 73), "#Path=====================#");
  EXPECT_EQ(Sketch(7, 47, 73), "!                         !");
  EXPECT_EQ(Sketch(12, 47, 73), "#=========================#");
  // The row and its highlight survive, as a label call draws the frame and caption and leaves the
  // interior alone.
  EXPECT_EQ(RowPart(4, 5, 16), "one         ");
  EXPECT_EQ(ScreenCell(5, 4).Attr, kHighlightAttr);

  // Several controls can be framed double at once: each call obeys its own argument, and keeping a
  // single focus is left to the caller.
  DrawOkButton(true);
  DrawCancelButton(true);
  DrawDriveLabel(true);
  EXPECT_EQ(Sketch(19, 47, 66), "#OK======##Cancel==#");
  EXPECT_EQ(Sketch(20, 47, 66), "#========##========#");
  EXPECT_EQ(Sketch(13, 47, 73), "#Drive====================#");
}

TEST_F(DialogDrawingTest, TopLineIsCutAtTheFrameAndRedrawnWithoutTraces) {
  DrawDialog("c:\\");
  // Title, separator and path make 4 + 3 + 103 = 110 characters; the cut at 72 keeps "Open - c:\"
  // (10) and 62 of the d's.
  const std::string longDirectory = "c:\\" + std::string(100, 'd');
  DrawPathLine(std::string_view(longDirectory));
  // 72 characters between the corners; nothing wraps into row 3.
  EXPECT_EQ(Sketch(2, 2, 75), "+Open - c:\\" + std::string(62, 'd') + "+");
  EXPECT_EQ(Sketch(3, 2, 5), "|#Fi");
  EXPECT_TRUE(OutsideShowsTheStartScreen());

  DrawPathLine("c:\\a");
  // The shorter line leaves no d's behind because the top border is drawn anew before the text: 11
  // characters, then 61 of border.
  EXPECT_EQ(Sketch(2, 2, 75), "+Open - c:\\a" + std::string(61, '-') + "+");

  // The title is read from the settings on each draw, so a change shows at the next call.
  PickerSettings.Title = "Pick a file";
  DrawPathLine("d:\\");
  EXPECT_EQ(Sketch(2, 2, 20), "+Pick a file - d:\\-");
  EXPECT_TRUE(OutsideShowsTheStartScreen());
}

}  // namespace
