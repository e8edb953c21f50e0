#include "picker/dialog_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picker/dialog_drawing.h"
#include "picker/dialog_layout.h"
#include "picker/picker_settings.h"
#include "picker/picker_test_support.h"
#include "platform/args.h"
#include "platform/drives.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/test_hooks.h"
#include "platform/test_machine.h"
#include "platform/test_temp_tree.h"
#include "platform/text_file.h"

namespace {

// An extended key as the keyboard delivers it: 0, then the scan code.
std::string Ext(uint8_t scanCode) { return std::string{'\0', char(scanCode)}; }

const std::string kHome = Ext(kScanHome), kUp = Ext(kScanUp), kPgUp = Ext(kScanPgUp),
                  kLeft = Ext(kScanLeft), kRight = Ext(kScanRight), kEnd = Ext(kScanEnd),
                  kDown = Ext(kScanDown), kPgDn = Ext(kScanPgDn), kDel = Ext(kScanDelete),
                  kF1 = Ext(kScanF1), kBackTab = Ext(kScanShiftTab), kAltF = Ext(kScanAltF),
                  kAltP = Ext(kScanAltP), kAltD = Ext(kScanAltD), kAltO = Ext(kScanAltO),
                  kAltC = Ext(kScanAltC);
const std::string kTab = "\t", kEnter = "\r", kEsc = "\x1b", kSpace = " ";

using ReadCommandKeyTest = PickerTest;

TEST_F(ReadCommandKeyTest, MapsScanCodesAndPassesCharactersThrough) {
  struct Case {
    std::string Keys;
    uint8_t Code;
  } cases[] = {
      {kHome, KeyHome},
      {kLeft, KeyLeft},
      {kDel, KeyDelete},
      {kEnd, KeyEnd},
      {kRight, KeyRight},
      {kDown, KeyDown},
      {kUp, KeyUp},
      {kPgUp, KeyPageUp},
      {kPgDn, KeyPageDown},
      {kF1, KeyHelp},
      {kBackTab, KeyBackTab},
      {kAltF, KeyAltF},
      {kAltP, KeyAltP},
      {kAltD, KeyAltD},
      {kAltO, KeyAltO},
      {kAltC, KeyAltC},
      // Extended keys not in the table.
      {Ext(kScanF1 + 1), KeyNone},
      {Ext(99), KeyNone},
      {Ext(0), KeyNone},
      // Characters are their own codes, control characters included.
      {"\x01", KeyHome},
      {"\x0e", KeyDown},
      {"<", KeyPageUp},
      {">", KeyPageDown},
      {"?", KeyHelp},
      {kTab, KeyTab},
      {kEnter, KeyEnter},
      {kEsc, KeyEscape},
      {"j", 'j'},
      {"K", 'K'},
      {"\xd3", KeyAltP},
      {"\xff", 255},
  };
  for (const Case& c : cases) {
    StartTestMachine();
    QueueKeys(c.Keys);
    EXPECT_EQ(ReadCommandKey(), c.Code) << testing::PrintToString(c.Keys);
  }
  // A lone zero with nothing behind it is no key; it does not wait.
  StartTestMachine();
  QueueKeys(std::string(1, '\0'));
  EXPECT_EQ(ReadCommandKey(), KeyNone);
  EXPECT_EQ(ExitCodeOf([] { ReadCommandKey(); }), 255);
}

// The focused control, as the one double frame (its top-left corner) shows.
int FocusShown() {
  const DialogLayout layout = CurrentLayout();
  const Box frames[] = {layout.File.Panel.Frame, layout.Path.Panel.Frame, layout.Drive.Panel.Frame,
                        layout.Ok.Frame, layout.Cancel.Frame};
  int focus = 0;
  for (int i = 0; i < 5; ++i) {
    if (ScreenCell(frames[i].Column, frames[i].Row).Character == 0xC9) {
      if (focus != 0) return -1;
      focus = i + 1;
    }
  }
  return focus;
}

// The highlighted first row of a list panel: its name, or "" when the row is
// not highlighted.
std::string CursorShown(const ListPanel& list) {
  if (ScreenCell(list.TextColumn, list.FirstRow()).Attr != kHighlightAttr) return "";
  return ScreenText(list.TextColumn, list.FirstRow(), 12);
}
std::string FileCursorShown() { return CursorShown(CurrentLayout().File); }
std::string PathCursorShown() { return CursorShown(CurrentLayout().Path); }
std::string DriveCursorShown() { return CursorShown(CurrentLayout().Drive); }

// The top line: the text from column 3 up to the first frame character.
std::string TopLineShown() {
  std::string row = ScreenRowText(2).substr(2, 72);
  return row.substr(0, row.find('\xc4'));
}

// Every cell of the screen, character and attribute.
using Screen = std::string;

Screen WholeScreen() {
  Screen cells;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      Cell cell = ScreenCell(column, row);
      cells += char(cell.Character);
      cells += char(cell.Attr);
    }
  }
  return cells;
}

// c:\ holds work\ (20 files, 11 directories), tools\ and autoexec.bat;
// drives C (labelled) to G, C current in c:\work.
class DialogLoopTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    tree_.File("c/autoexec.bat");
    tree_.Dir("c/tools");
    for (int i = 1; i <= 20; ++i) {
      std::string name = "c/work/f" + std::string(i < 10 ? "0" : "") + std::to_string(i);
      tree_.File(name, std::string(i * 100, 'x'));
    }
    for (int i = 1; i <= 8; ++i) tree_.Dir("c/work/d" + std::to_string(i));
    tree_.Dir("c/work/lib");
    tree_.File("c/work/src/main.c");
    tree_.Dir("c/work/empty");
    tree_.File("drives/d/dfile.txt");
    for (const char* drive : {"e", "f", "g"}) tree_.Dir(std::string("drives/") + drive);
    MapDrive('C', tree_.At("c"), "SYSTEM");
    MapDrive('D', tree_.At("drives/d"));
    MapDrive('E', tree_.At("drives/e"));
    MapDrive('F', tree_.At("drives/f"));
    MapDrive('G', tree_.At("drives/g"));
    SetCurrentDirectory('C', tree_.At("c/work"));
  }
  // A fresh machine showing the start pattern, and the command line parsed
  // with the result file in c:\ and the given options. The dialog does not
  // use the result file, so it is closed again at once.
  void Start(std::vector<const char*> options = {}) {
    StartPickerTest();
    FillStartScreen();
    std::vector<const char*> argv = {"dirpick", "-o", "c:\\result.txt"};
    argv.insert(argv.end(), options.begin(), options.end());
    SetCommandLine(int(argv.size()), argv.data());
    ParsePickerCommandLine();
    TextClose(PickerSettings.OutputFile);
  }

  // Runs the dialog on the keys. True when it ended by itself; false when
  // it was still waiting for a key after the last one (the test machine
  // then ends the process as a break).
  bool Run(const std::string& keys) {
    QueueKeys(keys);
    const int code = ExitCodeOf(RunDialog);
    if (code == -1) return true;
    EXPECT_EQ(code, 255);
    return false;
  }

  // The screen after the keys, with the dialog still open.
  Screen ScreenAfter(const std::string& keys, std::vector<const char*> options = {}) {
    Start(options);
    EXPECT_FALSE(Run(keys));
    return WholeScreen();
  }

  TempTree tree_;
};

TEST_F(DialogLoopTest, OpensOnTheFileListOfTheStartDirectory) {
  Start();
  EXPECT_FALSE(Run(""));
  EXPECT_EQ(TopLineShown(), "Open - c:\\work");
  EXPECT_EQ(FocusShown(), 1);
  EXPECT_EQ(FileCursorShown(), "f01");
  EXPECT_EQ(ScreenText(5, 5, 12), "f02");
  EXPECT_EQ(PathCursorShown(), "..");
  EXPECT_EQ(ScreenText(52, 5, 12), "d1");
  EXPECT_EQ(DriveCursorShown(), "C: system");
  EXPECT_EQ(ScreenText(48, 15, 12), "D:");
}

TEST_F(DialogLoopTest, MovementKeysMoveTheFocusedListsCursor) {
  enum PanelKind { kFile, kPath, kDrive };
  struct Case {
    std::string Keys;
    bool Vi;
    PanelKind Panel;
    const char* Cursor;
  } cases[] = {
      {"", false, kFile, "f01"},
      {kDown, false, kFile, "f02"},
      {"\x0e", false, kFile, "f02"},
      {kDown + kDown + kUp, false, kFile, "f02"},
      {kUp, false, kFile, "f01"},
      {kDown + "\x10", false, kFile, "f01"},
      {kPgDn, false, kFile, "f16"},
      {">", false, kFile, "f16"},
      {kPgDn + kPgDn, false, kFile, "f20"},
      {kEnd, false, kFile, "f20"},
      {"\x05", false, kFile, "f20"},
      {kEnd + kDown, false, kFile, "f20"},
      {kEnd + kUp, false, kFile, "f19"},
      {kEnd + kPgUp, false, kFile, "f05"},
      {kEnd + "<", false, kFile, "f05"},
      {kDown + kDown + kPgUp, false, kFile, "f01"},
      {kEnd + kHome, false, kFile, "f01"},
      {kEnd + "\x01", false, kFile, "f01"},
      // The vi keys: lower-case j and k, with -v only.
      {"j", false, kFile, "f01"},
      {"jjk", true, kFile, "f02"},
      {"JJ", true, kFile, "f01"},
      {kEnd + "k", true, kFile, "f19"},
      // The Path list: .., d1..d8, empty, lib, src; pages of 7.
      {kAltP + kDown, false, kPath, "d1"},
      {kAltP + kPgDn, false, kPath, "d7"},
      {kAltP + kPgDn + kPgDn, false, kPath, "src"},
      {kAltP + kEnd + kPgUp, false, kPath, "d4"},
      {kAltP + "j", true, kPath, "d1"},
      // The Drive list: C to G; pages of 3.
      {kAltD + kPgDn, false, kDrive, "F:"},
      {kAltD + kEnd, false, kDrive, "G:"},
      {kAltD + kEnd + kPgUp, false, kDrive, "D:"},
      {kAltD + kEnd + "kk", true, kDrive, "E:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Keys));
    if (c.Vi) {
      Start({"-v"});
    } else {
      Start();
    }
    EXPECT_FALSE(Run(c.Keys));
    std::string shown = c.Panel == kFile   ? FileCursorShown()
                        : c.Panel == kPath ? PathCursorShown()
                                           : DriveCursorShown();
    EXPECT_EQ(shown, c.Cursor);
  }
}

TEST_F(DialogLoopTest, KeysWithoutAnActionChangeNothing) {
  // The keys that take each control to the focus.
  const std::string toFocus[] = {"", kTab, kTab + kTab, kTab + kTab + kTab,
                                 kTab + kTab + kTab + kTab};
  const std::string anywhere[] = {
      kF1,     "?", kLeft, kRight, kDel,  "\x02", "\x06", "\x04", std::string(1, '\0'),
      Ext(99), "x", "J",   "K",    "\x7f"};
  const std::string onLists[] = {kSpace, "j", "k"};
  const std::string onButtons[] = {kDown, kUp, kPgDn, kPgUp, kHome, kEnd, "<", ">", "j", "k"};
  for (int focus = 1; focus <= 5; ++focus) {
    std::string base = toFocus[focus - 1] + kDown;  // a list cursor off its first row
    Screen before = ScreenAfter(base);
    std::vector<std::string> keys(std::begin(anywhere), std::end(anywhere));
    if (focus <= 3) keys.insert(keys.end(), std::begin(onLists), std::end(onLists));
    if (focus >= 4) keys.insert(keys.end(), std::begin(onButtons), std::end(onButtons));
    for (const std::string& key : keys) {
      SCOPED_TRACE("focus " + std::to_string(focus) + " key " + testing::PrintToString(key));
      EXPECT_TRUE(ScreenAfter(base + key) == before);
    }
  }
  // With -v the vi keys do nothing on the buttons either.
  Screen onOk = ScreenAfter(kTab + kTab + kTab, {"-v"});
  EXPECT_TRUE(ScreenAfter(kTab + kTab + kTab + "jk", {"-v"}) == onOk);
}

TEST_F(DialogLoopTest, FocusMovesInTabOrderAndWraps) {
  std::string keys;
  for (int tabs = 0; tabs <= 6; ++tabs, keys += kTab) {
    ScreenAfter(keys);
    EXPECT_EQ(FocusShown(), 1 + tabs % 5) << tabs << " tabs";
  }
  ScreenAfter(kBackTab);
  EXPECT_EQ(FocusShown(), 5);
  ScreenAfter(kBackTab + kBackTab);
  EXPECT_EQ(FocusShown(), 4);
  ScreenAfter(kTab + kBackTab);
  EXPECT_EQ(FocusShown(), 1);
  ScreenAfter(kBackTab + kAltF);
  EXPECT_EQ(FocusShown(), 1);
  ScreenAfter(kAltP);
  EXPECT_EQ(FocusShown(), 2);
  ScreenAfter(kAltD);
  EXPECT_EQ(FocusShown(), 3);
  // A list that loses the focus keeps its drawing, highlight included.
  ScreenAfter(kDown + kTab);
  EXPECT_EQ(FileCursorShown(), "f02");
  // Alt-F on the File list redraws the frames and changes nothing.
  EXPECT_TRUE(ScreenAfter(kDown + kAltF) == ScreenAfter(kDown));
}

TEST_F(DialogLoopTest, ChoosingWritesTheFullPathAndRestoresTheScreen) {
  struct Case {
    std::string Keys;
    const char* Result;
  } cases[] = {
      {kEnter, "c:\\work\\f01"},
      {kDown + kDown + kEnter, "c:\\work\\f03"},
      {kEnd + kTab + kTab + kTab + kEnter, "c:\\work\\f20"},
      {kDown + kTab + kTab + kTab + kSpace, "c:\\work\\f02"},
      {kDown + kAltO, "c:\\work\\f02"},
      {kDown + kAltP + kDown + kAltO, "c:\\work\\f02"},
      {kDown + kAltD + kAltO, "c:\\work\\f02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Keys));
    Start();
    EXPECT_TRUE(Run(c.Keys));
    EXPECT_EQ(PickerSettings.Result, c.Result);
    EXPECT_TRUE(ScreenShowsStartPattern());
  }
}

// A directory of drive C whose DOS path has 247 characters: c:\, 26 levels
// of "dddddddd\", then "dddddddd.d"; by its DOS and its host path.
struct LongDirectory {
  std::string DosPath = "c:\\", HostPath = "c";
  LongDirectory() {
    for (int level = 0; level < 26; ++level) {
      DosPath += "dddddddd\\";
      HostPath += "/dddddddd";
    }
    DosPath += "dddddddd.d";
    HostPath += "/dddddddd.d";
  }
};

TEST_F(DialogLoopTest, APathTooLongForTheResultIsNotChosen) {
  const auto [dosPath, hostPath] = LongDirectory();
  ASSERT_EQ(dosPath.size(), 247u);
  tree_.File(hostPath + "/abc.txt");       // 255 characters with it: fits
  tree_.File(hostPath + "/abcd.txt");      // 256: does not
  tree_.File(hostPath + "/longer12.txt");  // 260
  const std::vector<const char*> inLong = {"-p", dosPath.c_str()};
  const std::string toOk = kTab + kTab + kTab;
  struct Case {
    std::string ChoosingKeys;
    std::string KeysBefore;  // the same keys without the choosing one
  } cases[] = {
      {kDown + kEnter, kDown},
      {kDown + kDown + kAltO, kDown + kDown},
      {kDown + toOk + kSpace, kDown + toOk},
      {kDown + toOk + kEnter, kDown + toOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.ChoosingKeys));
    // The message box until a key, which is taken; then the dialog as it was.
    ScreenAfter(c.ChoosingKeys, inLong);
    EXPECT_EQ(ScreenText(11, 11, 13), "Path too long");
    EXPECT_EQ(PickerSettings.Result, "");
    EXPECT_TRUE(ScreenAfter(c.ChoosingKeys + kDown, inLong) == ScreenAfter(c.KeysBefore, inLong));
  }
  Start(inLong);
  EXPECT_TRUE(Run(kDown + kEnter + kSpace + kHome + kEnter));
  EXPECT_EQ(PickerSettings.Result, dosPath + "\\abc.txt");
}

TEST_F(DialogLoopTest, ADirectoryTooLongForItsScanIsNotEntered) {
  // The scan names the directory, a backslash and the pattern in 255
  // characters: with *.*, ab makes 254, abcd 256; with *, abcd makes 254.
  const auto [dosPath, hostPath] = LongDirectory();
  tree_.Dir(hostPath + "/ab");
  tree_.Dir(hostPath + "/abcd");
  // Drive D's directory is as long as abcd's.
  const std::string onD = "drives/d/" + hostPath.substr(2) + "/abcd";
  tree_.Dir(onD);
  SetCurrentDirectory('D', tree_.At(onD));
  struct Case {
    const char* Pattern;
    std::string EnteringKeys;  // Path rows are .., ab, abcd; the first drive is C
    std::string KeysBefore;    // the same keys without the Enter
    std::string EnteredDir;    // "" when the message box shows instead
  } cases[] = {
      {"*.*", kAltP + kEnd + kEnter, kAltP + kEnd, ""},
      {"*.*", kAltP + kDown + kEnter, kAltP + kDown, dosPath + "\\ab"},
      {"*.*", kAltP + kEnter, kAltP, dosPath.substr(0, dosPath.rfind('\\'))},
      {"*.*", kAltD + kDown + kEnter, kAltD + kDown, ""},
      {"*", kAltP + kEnd + kEnter, kAltP + kEnd, dosPath + "\\abcd"},
      {"*", kAltD + kDown + kEnter, kAltD + kDown, "d" + dosPath.substr(1) + "\\abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Pattern + c.EnteringKeys));
    const std::vector<const char*> options = {"-p", dosPath.c_str(), "-i", c.Pattern};
    Screen after = ScreenAfter(c.EnteringKeys, options);
    if (c.EnteredDir.empty()) {
      // The message box until a key, which is taken; then the dialog as it was.
      EXPECT_EQ(ScreenText(11, 11, 13), "Path too long");
      EXPECT_EQ(PickerSettings.CurrentDir, dosPath);
      EXPECT_TRUE(ScreenAfter(c.EnteringKeys + kRight, options) ==
                  ScreenAfter(c.KeysBefore, options));
    } else {
      EXPECT_EQ(PickerSettings.CurrentDir, c.EnteredDir);
      EXPECT_NE(ScreenText(11, 11, 13), "Path too long");
    }
  }
}

TEST_F(DialogLoopTest, CancellingLeavesTheResultEmpty) {
  const std::string cases[] = {
      kEsc,
      kAltC,
      kDown + kTab + kTab + kTab + kTab + kEnter,
      kTab + kTab + kTab + kTab + kSpace,
      // After browsing into another directory and drive.
      kAltP + kEnd + kEnter + kAltD + kDown + kEnter + kAltF + kDown + kEsc,
  };
  for (const std::string& keys : cases) {
    SCOPED_TRACE(testing::PrintToString(keys));
    Start();
    EXPECT_TRUE(Run(keys));
    EXPECT_EQ(PickerSettings.Result, "");
    EXPECT_TRUE(ScreenShowsStartPattern());
  }
}

TEST_F(DialogLoopTest, EnteringDirectoriesAndGoingUp) {
  Start();
  EXPECT_FALSE(Run(kAltP + kEnd + kEnter));
  EXPECT_EQ(TopLineShown(), "Open - c:\\work\\src");
  EXPECT_EQ(FocusShown(), 2);
  EXPECT_EQ(PathCursorShown(), "..");
  EXPECT_EQ(ScreenText(52, 5, 12), "");
  EXPECT_EQ(ScreenText(5, 4, 12), "main.c");
  EXPECT_EQ(ScreenText(5, 5, 12), "");

  Start();
  EXPECT_FALSE(Run(kAltP + kEnd + kEnter + kEnter));
  EXPECT_EQ(TopLineShown(), "Open - c:\\work");
  EXPECT_EQ(PathCursorShown(), "..");
  EXPECT_EQ(FileCursorShown(), "f01");

  // Up to the root, which has no ".." row; the longer top line is gone.
  Start();
  EXPECT_FALSE(Run(kAltP + kEnter));
  EXPECT_EQ(TopLineShown(), "Open - c:\\");
  EXPECT_EQ(ScreenCell(75, 2).Character, 0xBF);
  EXPECT_EQ(PathCursorShown(), "tools");
  EXPECT_EQ(ScreenText(52, 5, 12), "work");
  EXPECT_EQ(ScreenText(5, 4, 12), "autoexec.bat");

  Start();
  EXPECT_TRUE(Run(kAltP + kEnd + kEnter + kAltF + kEnter));
  EXPECT_EQ(PickerSettings.Result, "c:\\work\\src\\main.c");
  EXPECT_EQ(PickerSettings.CurrentDir, "c:\\work\\src");
}

TEST_F(DialogLoopTest, ChangingTheDriveGoesToItsStartingDirectory) {
  Start();
  EXPECT_FALSE(Run(kAltD + kDown + kEnter));
  EXPECT_EQ(TopLineShown(), "Open - d:\\");
  EXPECT_EQ(FileCursorShown(), "dfile.txt");
  EXPECT_EQ(FocusShown(), 3);
  EXPECT_EQ(DriveCursorShown(), "D:");

  Start();
  EXPECT_TRUE(Run(kAltD + kDown + kEnter + kAltF + kEnter));
  EXPECT_EQ(PickerSettings.Result, "d:\\dfile.txt");

  // Back on C after browsing: the directory C had at the start.
  Start();
  EXPECT_FALSE(Run(kAltP + kEnd + kEnter + kAltD + kEnter));
  EXPECT_EQ(TopLineShown(), "Open - c:\\work");
  EXPECT_EQ(FileCursorShown(), "f01");
  EXPECT_EQ(DriveCursorShown(), "C: system");
}

TEST_F(DialogLoopTest, EmptyListsTakeNoAction) {
  // An empty File list: nothing chooses, nothing moves; only a cancel ends.
  const std::vector<const char*> inEmpty = {"-p", "c:\\work\\empty"};
  Screen onFile = ScreenAfter("", inEmpty);
  EXPECT_EQ(ScreenText(5, 4, 40), "");
  for (const std::string& keys : {kEnter, kAltO, kHome, kEnd, kDown, kUp, kPgDn, kPgUp}) {
    SCOPED_TRACE(testing::PrintToString(keys));
    EXPECT_TRUE(ScreenAfter(keys, inEmpty) == onFile);
    EXPECT_EQ(PickerSettings.Result, "");
  }
  const std::string toOk = kTab + kTab + kTab;
  Screen onOk = ScreenAfter(toOk, inEmpty);
  for (const std::string& keys : {kEnter, kSpace, kAltO}) {
    SCOPED_TRACE(testing::PrintToString(keys));
    EXPECT_TRUE(ScreenAfter(toOk + keys, inEmpty) == onOk);
    EXPECT_EQ(PickerSettings.Result, "");
  }
  Start(inEmpty);
  EXPECT_TRUE(Run(kEnter + kAltO + kEsc));
  EXPECT_EQ(PickerSettings.Result, "");

  // No drives at all: the Drive list is blank and Enter on it does nothing.
  Screen noDrives = ScreenAfter(kAltD, {"-d", "q"});
  EXPECT_EQ(ScreenText(48, 14, 23), "");
  for (const std::string& keys : {kEnter, kDown, kEnd, kHome}) {
    EXPECT_TRUE(ScreenAfter(kAltD + keys, {"-d", "q"}) == noDrives);
  }
}

// Mouse events, at cells of the layout.
MouseEvent Press(int column, int row, bool doubleClick = false, uint8_t button = 0) {
  return {MouseEvent::Kind::kPress, button, int16_t(column), int16_t(row), doubleClick};
}
MouseEvent Wheel(bool down, int column, int row) {
  using Kind = MouseEvent::Kind;
  return {down ? Kind::kWheelDown : Kind::kWheelUp, 0, int16_t(column), int16_t(row), false};
}
MouseEvent Release(MouseEvent press) {
  press.Action = MouseEvent::Kind::kRelease;
  return press;
}
// The cell in row `offset` of a list's rows, in the middle of the row.
MouseEvent OnRow(const ListPanel& list, int offset, bool doubleClick = false) {
  const Box rows = list.Rows();
  return Press(rows.Column + rows.Width / 2, rows.Row + offset, doubleClick);
}

// Keys, or a mouse event, in the order they are queued.
struct Input {
  std::string Keys;
  std::vector<MouseEvent> Mouse;
};

TEST_F(DialogLoopTest, TheMouseDoesWhatTheKeysDo) {
  Start();
  const DialogLayout l = CurrentLayout();
  const Box pathCaption = l.Path.Panel.CaptionBox();
  struct Case {
    const char* What;
    std::vector<Input> Inputs;
    std::string Keys;  // what the same keys make of the dialog
  } cases[] = {
      {"a File row", {{"", {OnRow(l.File, 3)}}}, kDown + kDown + kDown},
      {"a Path row", {{"", {OnRow(l.Path, 2)}}}, kAltP + kDown + kDown},
      {"the last Drive row", {{"", {OnRow(l.Drive, 3)}}}, kAltD + kDown + kDown + kDown},
      {"a row after keys", {{kAltP + kDown, {OnRow(l.File, 1)}}}, kAltP + kDown + kAltF + kDown},
      {"the highlighted row of a list without the focus", {{"", {OnRow(l.Path, 0)}}}, kAltP},
      {"the highlighted Path row", {{kAltP, {OnRow(l.Path, 0)}}}, kAltP + kEnter},
      {"a Path row, then the highlighted row",
       {{"", {OnRow(l.Path, 2), OnRow(l.Path, 0)}}},
       kAltP + kDown + kDown + kEnter},
      {"a double click on a Path row",
       {{"", {OnRow(l.Path, 2), Release(OnRow(l.Path, 2)), OnRow(l.Path, 2, true)}}},
       kAltP + kDown + kDown + kEnter},
      {"a double click on the highlighted Path row: Enter once",
       {{kAltP, {OnRow(l.Path, 0), OnRow(l.Path, 0, true)}}},
       kAltP + kEnter},
      {"the Path caption", {{"", {Press(pathCaption.Column, pathCaption.Row)}}}, kAltP},
      {"the Drive caption's last letter",
       {{"", {Press(l.Drive.Panel.CaptionBox().Right(), l.Drive.Panel.Frame.Row)}}},
       kAltD},
      {"the File caption",
       {{kAltP, {Press(l.File.Panel.Frame.Column + 1, l.File.Panel.Frame.Row)}}},
       kAltP + kAltF},
      {"the wheel down over the Path list",
       {{"", {Wheel(true, l.Path.Panel.Frame.Column, l.Path.FirstRow() + 5)}}},
       kAltP + kDown + kDown + kDown},
      {"the wheel up over the File list",
       {{kEnd, {Wheel(false, l.File.TextColumn, l.File.FirstRow())}}},
       kEnd + kUp + kUp + kUp},
      {"the wheel over the Drive caption",
       {{"", {Wheel(true, l.Drive.Panel.Frame.Column + 2, l.Drive.Panel.Frame.Row)}}},
       kAltD + kDown + kDown + kDown},
      // Clicks elsewhere, other buttons, releases and motion do nothing.
      {"clicks that do nothing",
       {{kDown,
         {Press(1, 1),
          Press(80, 25),
          Press(l.Outer.Column, l.Outer.Row + 5),
          Press(pathCaption.Right() + 1, pathCaption.Row),
          Press(l.Path.Panel.Frame.Column, l.Path.FirstRow()),
          Press(l.Outer.Right() - 1, l.Path.FirstRow()),
          Press(l.Cancel.Frame.Right() + 1, l.Cancel.Frame.Row),
          Press(l.Path.Rows().Column, l.Path.FirstRow() + 1, false, 2),
          Press(l.Path.Rows().Column, l.Path.FirstRow() + 1, false, 1),
          {MouseEvent::Kind::kRelease, 0, l.Path.TextColumn, int16_t(l.Path.FirstRow() + 1), false},
          {MouseEvent::Kind::kMotion, 0, l.Path.TextColumn, int16_t(l.Path.FirstRow() + 1), false},
          Wheel(true, l.Ok.Frame.Column, l.Ok.Frame.Row),
          Wheel(true, 1, 1)}}},
       kDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Start();
    for (const Input& input : c.Inputs) {
      QueueKeys(input.Keys);
      for (const MouseEvent& event : input.Mouse) QueueMouseEvent(event);
    }
    EXPECT_FALSE(Run(""));
    const Screen byMouse = WholeScreen();
    const ShortStr<> directory = PickerSettings.CurrentDir;
    EXPECT_TRUE(ScreenAfter(c.Keys) == byMouse);
    EXPECT_EQ(PickerSettings.CurrentDir, directory);
  }
}

TEST_F(DialogLoopTest, MouseClicksChooseAndCancel) {
  Start();
  const DialogLayout l = CurrentLayout();
  struct Case {
    std::vector<MouseEvent> Mouse;
    const char* Result;
  } cases[] = {
      {{Press(l.Ok.Frame.Column, l.Ok.Frame.Row)}, "c:\\work\\f01"},
      {{OnRow(l.File, 2), Press(l.Ok.Frame.Right(), l.Ok.Frame.Bottom())}, "c:\\work\\f03"},
      {{OnRow(l.File, 4), OnRow(l.File, 0)}, "c:\\work\\f05"},
      {{OnRow(l.File, 1), OnRow(l.File, 1, true)}, "c:\\work\\f02"},
      // Into src (after two turns of the wheel on the Path list's sixth
      // row), then main.c.
      {{Wheel(true, l.Path.TextColumn, l.Path.FirstRow()),
        Wheel(true, l.Path.TextColumn, l.Path.FirstRow()), OnRow(l.Path, 5), OnRow(l.Path, 0),
        Press(l.Ok.Frame.Column + 3, l.Ok.Frame.Row)},
       "c:\\work\\src\\main.c"},
      {{Press(l.Cancel.Frame.Column, l.Cancel.Frame.Row)}, ""},
      {{OnRow(l.File, 3), Press(l.Cancel.Frame.Right(), l.Cancel.Frame.Bottom())}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Result));
    Start();
    for (const MouseEvent& event : c.Mouse) QueueMouseEvent(event);
    EXPECT_TRUE(Run(""));
    EXPECT_EQ(PickerSettings.Result, c.Result);
    EXPECT_TRUE(ScreenShowsStartPattern());
  }
}

}  // namespace
