// The floor for pscribe's work: the host's side of it and nothing else.
// Each message is opened, read with ordinary reads until a short one, and
// closed; its bytes are copied into a 64 KiB output buffer, written out
// whenever it is full, and the output is then made up to the document's
// size with further 64 KiB writes. Timed from the outside as a whole
// process, next to pscribe making the document of the same messages.
//
//   pscribe_floor OUTPUT BYTES MESSAGE...   (BYTES: the document's size)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBlock = 64 * 1024;

bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written <= 0) return false;
    bytes += written;
    size -= size_t(written);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pscribe_floor OUTPUT BYTES MESSAGE...\n");
    return 2;
  }
  int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    std::perror(argv[1]);
    return 1;
  }
  size_t owed = std::strtoull(argv[2], nullptr, 10);
  std::vector<char> input(kBlock), output(kBlock);
  size_t filled = 0;
  auto flush = [&] {
    if (!WriteAll(out, output.data(), filled)) {
      std::perror(argv[1]);
      std::exit(1);
    }
    owed -= filled;
    filled = 0;
  };
  for (int i = 3; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::perror(argv[i]);
      return 1;
    }
    for (;;) {
      ssize_t got = read(fd, input.data(), input.size());
      if (got < 0) {
        std::perror(argv[i]);
        return 1;
      }
      for (size_t taken = 0; taken < size_t(got);) {
        size_t part = std::min({size_t(got) - taken, kBlock - filled, owed - filled});
        if (part == 0) break;  // the document is smaller than the messages
        std::memcpy(output.data() + filled, input.data() + taken, part);
        filled += part;
        taken += part;
        if (filled == kBlock) flush();
      }
      if (size_t(got) < input.size()) break;
    }
    close(fd);
  }
  while (owed > 0) {
    filled = std::min(owed, kBlock);
    flush();
  }
  close(out);
  return 0;
}
