// pscribe: prints message files as one PostScript document.
#include "platform/args.h"
#include "platform/process.h"
#include "printer/document.h"
#include "printer/header_cache.h"
#include "printer/printer_settings.h"

int main(int argc, char** argv) {
  StartProcess();
  SetCommandLine(argc, argv);
  ResetHeaderCache();
  ParsePrinterCommandLine();
  PrintAllFiles();
  EndProcess(0);
}
