// The whole dialog on the test machine, driven by any key codes and mouse
// events: it ends only by itself or, when the keys run out, as a break; it
// never draws outside its rectangle; once it has ended the screen is as it
// was, and the path chosen, if any, names an existing file.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picker/dialog_loop.h"
#include "picker/picker_settings.h"
#include "platform/args.h"
#include "platform/dos_path.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "platform/test_hooks.h"
#include "platform/test_machine.h"
#include "platform/test_temp_tree.h"
#include "platform/text_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// C: with files, directories three deep, a long name and a name that needs
// an alias; D: with one file, E: empty; C: current in c:\work.
const TempTree& Tree() {
  static TempTree tree;
  static const bool ready = [] {
    tree.File("c/autoexec.bat");
    tree.File("c/work/readme.txt", "text");
    tree.File("c/work/Long File Name.text");
    tree.File("c/work/a/b/c/deep.txt");
    tree.Dir("c/work/empty");
    for (int i = 1; i <= 30; ++i) tree.File("c/work/many/f" + std::to_string(i) + ".dat");
    tree.File("d/dfile.txt");
    tree.Dir("e");
    ClearDriveMap();
    MapDrive('C', tree.At("c"), "SYSTEM");
    MapDrive('D', tree.At("d"));
    MapDrive('E', tree.At("e"));
    SetCurrentDirectory('C', tree.At("c/work"));
    return true;
  }();
  (void)ready;
  return tree;
}

// The user's screen before the dialog: every cell differs from its
// neighbours in character and attribute.
Cell StartCell(int column, int row) {
  return Cell{uint8_t('!' + (column * 7 + row * 3) % 90), uint8_t(1 + (column + row) % 15)};
}

bool Inside(int column, int row) {
  return column >= PickerSettings.DialogLeft &&
         column < PickerSettings.DialogLeft + PickerSettings.DialogWidth &&
         row >= PickerSettings.DialogTop &&
         row < PickerSettings.DialogTop + PickerSettings.DialogHeight;
}

// Queues the bytes as key codes, but a byte 255 and the three after it as
// a mouse event: the kind, the button and a double click (bits of the
// first), the column and the row (up to just off the screen).
void QueueInputs(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 255 || i + 3 >= size) {
      QueueKeys(std::string_view(reinterpret_cast<const char*>(data + i), 1));
      continue;
    }
    const uint8_t how = data[i + 1];
    QueueMouseEvent({MouseEvent::Kind(how % 5), uint8_t(how / 5 % 4),
                     int16_t(data[i + 2] % (kScreenColumns + 2)),
                     int16_t(data[i + 3] % (kScreenRows + 2)), (how & 0x80) != 0});
    i += 3;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tree();
  // The nodes of the lists stay from run to run and are recycled, as
  // within one run of the program.
  StartTestMachine();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      Cell cell = StartCell(column, row);
      SetTestCell(column, row, cell.Character, cell.Attr);
    }
  }
  // First byte: the vi keys (bit 0), a pattern (bit 1), drives C-E only
  // (bit 2); the rest are the key codes and mouse events.
  const uint8_t options = size > 0 ? data[0] : 0;
  std::vector<const char*> argv = {"dirpick", "-o", "c:\\result.txt"};
  if (options & 1) argv.push_back("-v");
  if (options & 2) argv.insert(argv.end(), {"-i", "*.TXT"});
  if (options & 4) argv.insert(argv.end(), {"-d", "cde"});
  SetCommandLine(int(argv.size()), argv.data());
  ParsePickerCommandLine();
  TextClose(PickerSettings.OutputFile);
  QueueInputs(data + 1, size > 0 ? size - 1 : 0);

  int code = -1;
  try {
    RunDialog();
  } catch (const ProcessEnded& ended) {
    code = ended.Code;
  }
  if (code != -1 && code != 255)
    PropertyFailed("the dialog ends by itself or as a break", std::to_string(code));
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if ((code == -1 || !Inside(column, row)) &&
          !(ScreenCell(column, row) == StartCell(column, row))) {
        PropertyFailed(code == -1 ? "the screen as it was after the dialog"
                                  : "nothing drawn outside the dialog",
                       "at column " + std::to_string(column) + " row " + std::to_string(row));
      }
    }
  }
  if (code == -1 && !PickerSettings.Result.empty()) {
    std::string hostPath;
    struct stat st;
    if (HostPathOf(PickerSettings.Result, PathUse::kExisting, hostPath) != 0 ||
        stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      PropertyFailed("a chosen path names an existing file", Shown(PickerSettings.Result.view()));
    }
  }
  return 0;
}
