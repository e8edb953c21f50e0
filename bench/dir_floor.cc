// The floor for showing a directory: the host lists it and stats each entry,
// single-threaded, and nothing else. Timed from the outside as a whole
// process, next to programs that show the same directory.
//
//   dir_floor DIR   (prints the number of entries)
#include <cstdio>

#include "bench/host_listing.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dir_floor DIR\n");
    return 2;
  }
  int found = ListHostDirectory(argv[1]);
  if (found < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%d\n", found);
  return 0;
}
