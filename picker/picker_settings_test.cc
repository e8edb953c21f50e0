/*
 * Runs the picker's command line parsing, and in one test the whole program, on a temporary
 * directory tree mapped to drives C and D, and checks exit codes, console text, stored settings
 * and the bytes of the result file. Parse and RunProgram set the arguments and run the code inside
 * ExitCodeOf, which gives -1 when that code returns instead of ending the process. The settings
 * live in the global PickerSettings, so a check on them sees the latest parse. An accepted parse
 * leaves the result file open until FinishPickerRun closes it; Parse does that itself.
 */
#include "picker/picker_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picker/dialog_loop.h"
#include "picker/picker_test_support.h"
#include "platform/args.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/test_hooks.h"
#include "platform/test_machine.h"
#include "platform/test_temp_tree.h"

namespace {

// A second copy of kUsageLines, which is local to picker_settings.cc: a changed usage line has to
// be changed in both places. Each line ends in \r\n here, while the table there holds the bare
// text.
const char kUsage[] =
    "usage:  dirpick [options] required\r\n"
    "\r\n"
    "required:\r\n"
    "  -o output-filename\r\n"
    "\r\n"
    "options:\r\n"
    "  -t title\r\n"
    "  -e file must exist\r\n"
    "  -m maximum # of files to return (now can only be 1)\r\n"
    "  -w warn if it exists\r\n"
    "  -i initial pattern\r\n"
    "  -n don't allow mkdir\r\n"
    "  -p path to start in\r\n"
    "  -d drive letters to check (e.g., CDZ)\r\n"
    "  -v use vi keys (j and k; but not ^F and ^B, sorry)\r\n"
    "\r\n"
    "dirpick@users.noreply.invalid (960202)\r\n";

void SetArguments(std::vector<const char*> args) {
  // The program name takes slot 0, so the first option is argument 1, where ReadOptions starts. An
  // empty list leaves ArgCount() at 0, which gives the usage text alone.
  args.insert(args.begin(), "dirpick");
  SetCommandLine(int(args.size()), args.data());
}

// c:\ is the tree's top, the current directory c:\work\sub holds a and b;
// d:\ holds work\readme.
class PickerSettingsTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    tree_.File("work/sub/a");
    tree_.File("work/sub/b");
    tree_.File("work/other/x");
    tree_.File("d/Work/readme");
    MapDrive('C', tree_.root());
    MapDrive('D', tree_.At("d"));
    // Bare names such as r therefore land in c:\work\sub. D gets no current directory here, and
    // the tests expect "d:" to resolve to its root.
    SetCurrentDirectory('C', tree_.At("work/sub"));
  }

  struct Outcome {
    int ExitCode;  // -1 when the command line was accepted
    std::string Output;
  };

  // Parses the arguments; an accepted command line's result file is closed
  // again.
  Outcome Parse(std::vector<const char*> args) {
    StartPickerTest();
    SetArguments(args);
    Outcome outcome{-1, ""};
    testing::internal::CaptureStdout();
    outcome.ExitCode = ExitCodeOf(ParsePickerCommandLine);
    outcome.Output = testing::internal::GetCapturedStdout();
    // After a usage error there is no open result file to close. The capture has already ended, so
    // Output holds what parsing alone wrote.
    if (outcome.ExitCode == -1) FinishPickerRun();
    return outcome;
  }

  // The whole program on the keys: the exit code, 0 after the dialog.
  int RunProgram(std::vector<const char*> args, const std::string& keys) {
    StartPickerTest();
    FillStartScreen();
    SetArguments(args);
    QueueKeys(keys);
    // The dialog needs the settings that parsing fills in, and FinishPickerRun needs the Result
    // the dialog leaves. When a step ends the process, the later ones are skipped, so nothing is
    // written to the result file.
    const int code = ExitCodeOf([] {
      ParsePickerCommandLine();
      RunDialog();
      FinishPickerRun();
    });
    return code == -1 ? 0 : code;
  }

  // Reads a file of the current directory; a file that does not exist reads as "<missing>", which
  // differs from the "" of an empty one.
  std::string Bytes(const std::string& nameInSub) const {
    return tree_.Bytes("work/sub/" + nameInSub);
  }

  TempTree tree_;
};

TEST_F(PickerSettingsTest, UsageErrorsShowTheMessageAndTheUsageText) {
  struct Case {
    std::vector<const char*> Args;
    const char* Message;  // "" for the usage text alone
  } cases[] = {
      {{}, ""},
      {{"-?"}, ""},
      {{"-o", "out", "-?"}, ""},
      {{"-o"}, "-o requires a filename"},
      {{"-o", "out", "-t"}, "-t requires a string"},
      {{"-o", "out", "-m"}, "-m requires an integer"},
      {{"-o", "out", "-m", "0"}, "-m requires an integer"},
      {{"-o", "out", "-m", "x"}, "-m requires an integer"},
      {{"-o", "out", "-i"}, "-i requires a pattern"},
      {{"-o", "out", "-p"}, "-p requires a path"},
      {{"-o", "out", "-d"}, "-d requires a list of letters"},
      {{"-O", "x"}, "unknown parameter: -O"},
      {{"-ofile"}, "unknown parameter: -ofile"},
      {{"x"}, "unknown parameter: x"},
      {{"-o", "out", "-V"}, "unknown parameter: -V"},
      // The walk stops at the first error.
      {{"-o", "out", "-q", "-t"}, "unknown parameter: -q"},
      // Arguments are split at blanks, as DOS gives them.
      {{"-o", "out", "-t", "My Files"}, "unknown parameter: Files"},
      {{"-t", "hi"}, "-o is required"},
      {{"-e", "-w", "-n"}, "-o is required"},
      {{"-o", "nodir\\out"}, "could not write to nodir\\out"},
      {{"-o", "c:\\work\\sub"}, "could not write to c:\\work\\sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    // Written anew for each case, since creating the result file would empty it: "keep" surviving
    // shows that parsing stopped before that step.
    tree_.File("work/sub/out", "keep");
    Outcome outcome = Parse(c.Args);
    EXPECT_EQ(outcome.ExitCode, 1);
    // PickerUsageError puts its message line before the usage text; no arguments and -? go
    // straight to ShowPickerUsage, which has none.
    std::string message = *c.Message ? std::string(c.Message) + "\r\n" : "";
    EXPECT_EQ(outcome.Output, message + kUsage);
    // The result file is made only after every check passed.
    EXPECT_EQ(Bytes("out"), "keep");
  }
}

TEST_F(PickerSettingsTest, AStartDirectoryItsScanCannotNameWholeIsAUsageError) {
  // The scan names the directory, a backslash and the pattern in 255
  // characters. c:\ and "x" padded to the given length.
  auto path = [](size_t length) { return "c:\\" + std::string(length - 3, 'x'); };
  // With the default pattern *.*, 251 + 1 + 3 is exactly 255, and 252 gives 256. The path that
  // already ends in a backslash needs no second one: 252 + 3 is 255 again.
  const std::string fits = path(251), tooLong = path(252), withBackslash = path(251) + "\\";
  // After "c:\" this makes 3 + 252 = 255 and fits. "c:" is first resolved to c:\work\sub, 11
  // characters, and 11 + 1 + 252 is too long, so the length has to be checked after the drive is
  // resolved.
  const std::string longPattern(252, '?');
  struct Case {
    std::vector<const char*> Args;
    bool Accepted;
  } cases[] = {
      {{"-o", "out", "-p", fits.c_str()}, true},
      {{"-o", "out", "-p", tooLong.c_str()}, false},
      {{"-o", "out", "-p", withBackslash.c_str()}, true},
      {{"-o", "out", "-p", "c:", "-i", longPattern.c_str()}, false},
      {{"-o", "out", "-p", "c:\\", "-i", longPattern.c_str()}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    tree_.File("work/sub/out", "keep");
    Outcome outcome = Parse(c.Args);
    if (c.Accepted) {
      EXPECT_EQ(outcome.ExitCode, -1);
      EXPECT_EQ(outcome.Output, "");
    } else {
      EXPECT_EQ(outcome.ExitCode, 1);
      EXPECT_EQ(outcome.Output, std::string("start path too long\r\n") + kUsage);
      EXPECT_EQ(Bytes("out"), "keep");
    }
  }
  // The current directory as the start, too: c:\work, 27 levels of
  // "\xxxxxxxx" and "\xx" make 253 characters.
  std::string deep = "work";
  // 7 characters for c:\work, 27 times 9 and 3 more are 253; the backslash and *.* bring the
  // scan's text to 257.
  for (int level = 0; level < 27; ++level) deep += "/xxxxxxxx";
  deep += "/xx";
  tree_.Dir(deep);
  StartPickerTest();
  SetCurrentDirectory('C', tree_.At(deep));
  // Without -p the start directory comes from GetDir(0), the deep directory set above.
  SetArguments({"-o", "c:\\work\\sub\\out"});
  testing::internal::CaptureStdout();
  EXPECT_EQ(ExitCodeOf(ParsePickerCommandLine), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string("start path too long\r\n") + kUsage);
}

TEST_F(PickerSettingsTest, OptionsAreStoredAndValuesTakenAsTheyCome) {
  Outcome all = Parse(
      {"-o", "r", "-t", "Choose", "-e", "-m", "-1", "-w", "-n", "-i", "*.txt", "-d", "CDZ", "-v"});
  EXPECT_EQ(all.ExitCode, -1);
  EXPECT_EQ(all.Output, "");
  // A reference to the global record, so the same s shows the new values after each later Parse.
  const PickerSettingsRecord& s = PickerSettings;
  EXPECT_EQ(s.OutputName, "r");
  EXPECT_EQ(s.Title, "Choose");
  EXPECT_TRUE(s.MustExist);
  EXPECT_EQ(s.MaxFiles, -1);
  EXPECT_TRUE(s.WarnIfExists);
  EXPECT_FALSE(s.AllowMkdir);
  EXPECT_EQ(s.Pattern, "*.txt");
  EXPECT_EQ(s.DriveLetters, "CDZ");
  EXPECT_TRUE(s.ViKeys);
  EXPECT_EQ(s.Result, "");
  EXPECT_EQ(Bytes("r"), "");

  // Parsing again without the options shows that SetDefaults clears what the run before had set.
  Outcome defaults = Parse({"-o", "r"});
  EXPECT_EQ(defaults.ExitCode, -1);
  EXPECT_EQ(s.Title, "Open");
  EXPECT_FALSE(s.MustExist);
  EXPECT_EQ(s.MaxFiles, 1);
  EXPECT_FALSE(s.WarnIfExists);
  EXPECT_TRUE(s.AllowMkdir);
  EXPECT_EQ(s.Pattern, "*.*");
  EXPECT_EQ(s.DriveLetters, "cdefghijklmnopqrstuvwxyz");
  EXPECT_FALSE(s.ViKeys);
  EXPECT_EQ(s.DialogLeft, 2);
  EXPECT_EQ(s.DialogTop, 2);
  EXPECT_EQ(s.DialogWidth, 74);
  EXPECT_EQ(s.DialogHeight, 20);

  // A value may begin with a minus sign: the result file is named -t.
  EXPECT_EQ(Parse({"-o", "-t"}).ExitCode, -1);
  // -o takes the next argument and skips it, so -t is not read as an option and Title keeps its
  // default.
  EXPECT_EQ(s.OutputName, "-t");
  EXPECT_EQ(s.Title, "Open");
  EXPECT_EQ(Bytes("-t"), "");

  // A later option wins: only b is created.
  tree_.File("work/sub/b", std::string(5, 'x'));
  EXPECT_EQ(Parse({"-o", "new1", "-o", "b", "-m", "3"}).ExitCode, -1);
  // The file is created once, after all options are read, so the name given first never reaches
  // the disk.
  EXPECT_EQ(Bytes("new1"), "<missing>");
  EXPECT_EQ(Bytes("b"), "");
  EXPECT_EQ(s.MaxFiles, 3);
}

// Only text from GetDir is put in lower case, and only a path ending in a colon is resolved.
// Whether the directory exists is not checked, so c:\nothere is accepted.
TEST_F(PickerSettingsTest, StartDirectoryResolution) {
  struct Case {
    std::vector<const char*> Args;
    const char* CurrentDir;
  } cases[] = {
      {{"-o", "r"}, "c:\\work\\sub"},
      {{"-o", "r", "-p", "d:"}, "d:\\"},
      {{"-o", "r", "-p", "D:"}, "d:\\"},
      {{"-o", "r", "-p", "C:"}, "c:\\work\\sub"},
      // An unmapped drive gives its root text.
      {{"-o", "r", "-p", "q:"}, "q:\\"},
      // A path is kept exactly as typed.
      {{"-o", "r", "-p", "D:\\Work"}, "D:\\Work"},
      {{"-o", "r", "-p", "c:\\work\\"}, "c:\\work\\"},
      {{"-o", "r", "-p", "..\\other"}, "..\\other"},
      {{"-o", "r", "-p", "c:\\nothere"}, "c:\\nothere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    EXPECT_EQ(Parse(c.Args).ExitCode, -1);
    EXPECT_EQ(PickerSettings.CurrentDir, c.CurrentDir);
  }
}

TEST_F(PickerSettingsTest, FinishingWritesOneLineAndPutsTheConsoleBack) {
  GotoXY(7, 9);
  SetTextAttr(0x1E);
  SetArguments({"-o", "r"});
  // Called directly because Parse would finish the run before Result could be set. It saves the
  // cursor and attribute set above, and the changes that follow must be undone by FinishPickerRun.
  ParsePickerCommandLine();
  GotoXY(1, 1);
  SetTextAttr(0x70);
  PickerSettings.Result = "c:\\work\\sub\\a";
  FinishPickerRun();
  EXPECT_EQ(Bytes("r"), "c:\\work\\sub\\a\r\n");
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 9);
  EXPECT_EQ(TextAttr(), 0x1E);

  // The second run starts with an empty Result and empties r, so the line written before must be
  // gone.
  SetArguments({"-o", "r"});
  ParsePickerCommandLine();
  FinishPickerRun();
  EXPECT_EQ(Bytes("r"), "");
}

TEST_F(PickerSettingsTest, WholeRuns) {
  // An extended key arrives as a zero byte and then its scan code, 80 for the down arrow. The
  // braces build the string from its characters; a literal starting with the zero would end there.
  const std::string down = std::string{'\0', 80};
  struct Case {
    std::vector<const char*> Args;
    std::string Keys;
    const char* ResultFile;
    std::string Bytes;
  } cases[] = {
      {{"-o", "r"}, down + "\r", "r", "c:\\work\\sub\\b\r\n"},
      {{"-o", "r", "-p", "D:\\Work"}, "\r", "r", "D:\\Work\\readme\r\n"},
      {{"-o", "r", "-p", "..\\other"}, "\r", "r", "..\\other\\x\r\n"},
      {{"-o", "r", "-e", "-w", "-n", "-m", "3"}, "\r", "r", "c:\\work\\sub\\a\r\n"},
      {{"-o", "r"}, "\x1b", "r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    // The first file is chosen by Enter alone and the second after one step down. The chosen path
    // begins with the start directory as typed, so D:\Work and ..\other come back unchanged.
    EXPECT_EQ(RunProgram(c.Args, c.Keys), 0);
    EXPECT_EQ(Bytes(c.ResultFile), c.Bytes);
    EXPECT_TRUE(ScreenShowsStartPattern());
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
  }
  // A break while the dialog waits leaves the result file empty.
  tree_.File("work/sub/r", std::string(3, 'x'));
  EXPECT_EQ(RunProgram({"-o", "r"}, down), 255);
  // Parsing had already emptied the old xxx before the dialog began, and the break kept
  // FinishPickerRun from writing a path.
  EXPECT_EQ(Bytes("r"), "");
}

}  // namespace
