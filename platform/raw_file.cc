#include "platform/raw_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_open.h"
#include "platform/process.h"

namespace {

uint8_t fileMode = 2;

// DOS refuses the access code 3 with "invalid access code".
constexpr int kInvalidAccessCode = 12;

}  // namespace

struct RawFile::State {
  int fd = -1;
};

RawFile::RawFile() = default;

RawFile::~RawFile() {
  if (state) close(state->fd);
}

uint8_t FileMode() { return fileMode; }

void SetFileMode(uint8_t mode) { fileMode = mode; }

int RawReset(RawFile& file, ShortStr<> name) {
  if (file.state) RawClose(file);
  int flags;
  switch (fileMode & 3) {
    case 0:
      flags = O_RDONLY;
      break;
    case 1:
      flags = O_WRONLY;
      break;
    case 2:
      flags = O_RDWR;
      break;
    default:
      return kInvalidAccessCode;
  }
  int fd;
  switch (DeviceOf(name)) {
    case Device::kNull:
      fd = open("/dev/null", flags | O_CLOEXEC);
      break;
    case Device::kConsole:
      fd = OpenConsoleForReading();
      break;
    case Device::kPrinter:
      return kAccessDenied;  // a printer is only written, through a text file
    case Device::kNone:
      if (int error = OpenExistingFile(name, flags, fd); error != 0) return error;
      break;
  }
  if (fd < 0) return kAccessDenied;
  file.state = std::make_unique<RawFile::State>();
  file.state->fd = fd;
  return 0;
}

int RawBlockRead(RawFile& file, void* buffer, int count) {
  if (!file.state) RuntimeError(kFileNotOpen, "RawBlockRead");
  char* into = static_cast<char*>(buffer);
  int total = 0;
  while (total < count) {
    ssize_t got = read(file.state->fd, into + total, count - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      RuntimeError(kReadFault, "RawBlockRead");
    }
    if (got == 0) break;
    total += int(got);
  }
  return total;
}

void RawClose(RawFile& file) {
  if (!file.state) RuntimeError(kFileNotOpen, "RawClose");
  int fd = file.state->fd;
  file.state.reset();
  if (close(fd) != 0) RuntimeError(kReadFault, "RawClose");
}
