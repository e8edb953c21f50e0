// Lists a DOS directory as the directory search finds it, for the hostpath
// round trip: one name a line, files and directories, without "." and "..".
//
// usage: dos_listing DOS-DIRECTORY
#include <cstdio>
#include <string>

#include "platform/dir_search.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  SearchRec rec;
  for (int error = FindFirst(std::string(argv[1]) + "\\*.*", kAttrDirectory, rec); error == 0;
       error = FindNext(rec)) {
    if (rec.Name != "." && rec.Name != "..") std::printf("%s\n", rec.Name.str().c_str());
  }
  EndProcess(0);
}
