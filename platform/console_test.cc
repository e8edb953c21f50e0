/*
 * Drives the console through its cursor, attribute and write calls, and checks the outcome in the
 * screen's cells and in captured standard output. Cursor, attribute and whether the screen is in
 * use are state of the whole process, so a test that needs them fresh midway calls
 * StartTestMachine. Positions count from 1, while substr on a row's text counts from 0.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/raw_file.h"
#include "platform/screen.h"
#include "platform/test_fixture.h"
#include "platform/test_hooks.h"
#include "platform/test_machine.h"
#include "platform/video_bios.h"

namespace {

using ConsoleTest = PlatformTest;

std::string Row(int row) { return ScreenRowText(row); }

// Filling up to the full width lets a comparison also prove that the rest of the row is blank.
std::string Padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

TEST_F(ConsoleTest, TextGoesToStandardOutputUntilTheFirstScreenOperation) {
  testing::internal::CaptureStdout();
  ConsoleWriteLine("usage: x");
  ConsoleWrite("second");
  EXPECT_EQ(WhereX(), 1);    // reading the cursor and the attribute
  EXPECT_EQ(TextAttr(), 7);  // do not start the screen
  ConsoleWriteLine("");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "usage: x\r\nsecond\r\n");
  EXPECT_EQ(Row(1), Padded(""));
  EXPECT_EQ(WhereY(), 1);

  GotoXY(3, 2);
  testing::internal::CaptureStdout();
  ConsoleWrite("on screen");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Row(2), Padded("  on screen"));
  EXPECT_EQ(WhereX(), 12);
}

TEST_F(ConsoleTest, ReadingOrWritingACellStartsTheScreen) {
  for (bool write : {false, true}) {
    // Without a fresh machine the screen started by the first pass would still be in use, and the
    // second would prove nothing.
    StartTestMachine();
    uint8_t character = 0, attr = 0;
    if (write) {
      BiosWriteCell('x', 0x1E);
    } else {
      BiosReadCell(character, attr);
    }
    testing::internal::CaptureStdout();
    ConsoleWrite("a");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << write;
    EXPECT_EQ(ScreenCell(1, 1).Character, 'a') << write;
  }
}

TEST_F(ConsoleTest, WritesInTheAttributeAndWrapsAtColumn80) {
  GotoXY(76, 3);
  SetTextAttr(0x1F);
  // Columns 76 to 80 take "abcde"; the wrap puts "fg" in columns 1 and 2 of row 4 and leaves the
  // cursor at 3.
  ConsoleWrite("abcdefg");
  EXPECT_EQ(Row(3).substr(75), "abcde");
  EXPECT_EQ(Row(4).substr(0, 3), "fg ");
  EXPECT_EQ(ScreenCell(80, 3).Attr, 0x1F);
  EXPECT_EQ(ScreenCell(1, 4).Attr, 0x1F);
  EXPECT_EQ(ScreenCell(3, 4).Attr, 7);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 4);
}

TEST_F(ConsoleTest, CarriageReturnAndLineFeedActAsOnDos) {
  GotoXY(5, 1);
  // LF alone keeps the column: after "ab" in columns 5 and 6, "cd" starts at column 7 of row 2.
  // The last CR goes back to column 1, where X replaces the e.
  ConsoleWrite("ab\ncd\r\nef\rX");
  EXPECT_EQ(Row(1), Padded("    ab"));
  EXPECT_EQ(Row(2), Padded("      cd"));
  EXPECT_EQ(Row(3), Padded("Xf"));
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ConsoleTest, OtherControlBytesAreCharactersOnTheScreen) {
  GotoXY(1, 1);
  // The length is given because the text holds a zero byte, which would otherwise end it.
  ConsoleWrite(std::string("\x1b\a\b\t\0\x7f", 6));
  EXPECT_EQ(Row(1), Padded(std::string("\x1b\a\b\t\0\x7f", 6)));
  EXPECT_EQ(WhereX(), 7);
}

TEST_F(ConsoleTest, ScrollsAtRow25WithBlanksInTheTextAttribute) {
  GotoXY(1, 1);
  ConsoleWrite("top");
  GotoXY(1, 25);
  ConsoleWrite("bottom");
  SetTextAttr(0x4E);
  // The line feed on row 25 scrolls: only the new blank row takes 0x4E, while "bottom" moves up
  // with its own attribute.
  ConsoleWriteLine("");
  EXPECT_EQ(Row(1), Padded(""));
  EXPECT_EQ(Row(24), Padded("bottom"));
  EXPECT_EQ(Row(25), Padded(""));
  EXPECT_EQ(ScreenCell(1, 25).Attr, 0x4E);
  EXPECT_EQ(ScreenCell(1, 24).Attr, 7);
  EXPECT_EQ(WhereY(), 25);

  // The last cell of the screen wraps, and so scrolls, at once.
  GotoXY(80, 25);
  ConsoleWrite("z");
  EXPECT_EQ(ScreenCell(80, 24).Character, 'z');
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
}

TEST_F(ConsoleTest, PositionsOffTheScreenAreIgnored) {
  GotoXY(10, 5);
  for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-1, -1}}) {
    GotoXY(column, row);
    EXPECT_EQ(WhereX(), 10);
    EXPECT_EQ(WhereY(), 5);
  }
}

TEST_F(ConsoleTest, AttributeAtStartIsTheCellUnderTheCursorWithoutBlink) {
  // The cell is set before the first use of the attribute, which is read from it once and then
  // kept: 0x9E without bit 7 is 0x1E.
  SetTestCell(1, 1, 'x', 0x9E);
  EXPECT_EQ(TextAttr(), 0x1E);
  SetTextAttr(0x70);
  EXPECT_EQ(TextAttr(), 0x70);
  StartTestMachine();
  EXPECT_EQ(TextAttr(), 7);
}

TEST_F(ConsoleTest, BiosCellsAtTheCursorCarryTheirOwnAttribute) {
  SetTestCell(4, 2, 'q', 0x8F);
  GotoXY(4, 2);
  uint8_t character = 0, attr = 0;
  BiosReadCell(character, attr);
  EXPECT_EQ(character, 'q');
  EXPECT_EQ(attr, 0x8F);
  BiosWriteCell(201, 0x70);
  EXPECT_EQ(ScreenCell(4, 2), (Cell{201, 0x70}));
  EXPECT_EQ(WhereX(), 4);
  // Still 7, not 0x0F from the cell at (4, 2): GotoXY settles the attribute from the cell under
  // the old cursor before it moves.
  EXPECT_EQ(TextAttr(), 7);
}

TEST_F(ConsoleTest, StartTestMachineGivesAFreshMachine) {
  GotoXY(5, 5);
  ConsoleWrite("old");
  SetFileMode(64);
  SetHeapSize(1024);
  StartTestMachine();
  EXPECT_EQ(FileMode(), 2);
  EXPECT_GT(MemAvail(), 1 << 20);
  EXPECT_EQ(Row(5), Padded(""));
  EXPECT_EQ(WhereX(), 1);
  testing::internal::CaptureStdout();
  ConsoleWrite("plain");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain");
}

TEST_F(ConsoleTest, KeysComeFromTheQueueAndAnEmptyQueueIsABreak) {
  // An extended key arrives as a zero byte and then its scan code, here 'H'; the zero is why the
  // length is given.
  QueueKeys(std::string("\0Ha", 3));
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), kScanUp);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ExitCodeOf([] { ReadKey(); }), 255);
}

}  // namespace
