#include "platform/raw_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/host_io.h"
#include "platform/host_open.h"
#include "platform/process.h"

namespace {

uint8_t fileMode = 2;

}  // namespace

struct RawFile::State {
  int Fd = -1;
  ShortStr<> Name;  // as opened, for the runtime error report
};

struct RawFileState {
  static std::unique_ptr<RawFile::State>& Of(RawFile& file) { return file.state_; }
};

namespace {

std::unique_ptr<RawFile::State>& StateOf(RawFile& file) { return RawFileState::Of(file); }

}  // namespace

RawFile::RawFile() = default;

RawFile::~RawFile() {
  if (state_) close(state_->Fd);
}

uint8_t FileMode() { return fileMode; }

void SetFileMode(uint8_t mode) { fileMode = mode; }

DosError RawReset(RawFile& file, ShortStr<> name) {
  if (StateOf(file)) RawClose(file);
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
      return kInvalidAccess;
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
      if (DosError error = OpenExistingFile(name, flags, fd); error != kNoError) return error;
      break;
  }
  if (fd < 0) return kAccessDenied;
  StateOf(file) = std::make_unique<RawFile::State>(RawFile::State{fd, name});
  return kNoError;
}

int RawBlockRead(RawFile& file, void* buffer, int count) {
  if (!StateOf(file)) RuntimeError(kFileNotOpen, "RawBlockRead");
  const RawFile::State& state = *StateOf(file);
  char* into = static_cast<char*>(buffer);
  int total = 0;
  while (total < count) {
    ssize_t got = ReadSome(state.Fd, into + total, count - total);
    if (got < 0) RuntimeError(kReadFault, "RawBlockRead " + state.Name.str());
    if (got == 0) break;
    total += int(got);
  }
  return total;
}

void RawClose(RawFile& file) {
  if (!StateOf(file)) RuntimeError(kFileNotOpen, "RawClose");
  std::unique_ptr<RawFile::State> closed = std::move(StateOf(file));
  if (close(closed->Fd) != 0) RuntimeError(kReadFault, "RawClose " + closed->Name.str());
}
