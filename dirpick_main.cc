// dirpick: a full-screen file picker. The chosen file's path goes into the
// result file named with -o; after a cancel that file stays empty.
#include "picker/dialog_loop.h"
#include "picker/picker_settings.h"
#include "platform/args.h"
#include "platform/process.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  StartProcess();
  SetCommandLine(argc, argv);
  ParsePickerCommandLine();
  RequireWholeScreen();  // a cut dialog would take keys for what is not seen
  RunDialog();
  FinishPickerRun();
  EndProcess(0);
}
