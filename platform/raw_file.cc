/*
 * Opens a name as a device or a host file and reads blocks from the stream that results. A file is
 * open exactly while its state is set: a successful RawReset sets it, and RawClose takes it away.
 * Failed opens are returned to the caller, while a failed read or close ends the process.
 */
#include "platform/raw_file.h"

#include <fcntl.h>

#include "platform/devices.h"
#include "platform/file_device.h"
#include "platform/process.h"
#include "platform/stream.h"

namespace {

uint8_t CurrentFileMode = 2;

}  // namespace

struct RawFile::State {
  std::unique_ptr<Stream> Source;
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
  // A failed close goes unreported here, where RawClose would end the process.
  if (state_) state_->Source->Close();
}

uint8_t FileMode() { return CurrentFileMode; }

void SetFileMode(uint8_t mode) { CurrentFileMode = mode; }

DosError RawReset(RawFile& file, ShortStr<> name) {
  // The old file is closed before the new name is tried, so a failed open leaves the file closed.
  if (StateOf(file)) RawClose(file);
  int flags;
  // The mask drops the sharing bits: 64 & 3 is 0, read only, and 66 & 3 is 2, read/write.
  switch (CurrentFileMode & 3) {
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
  std::unique_ptr<Stream> source;
  const DeviceKind* device = DeviceNamed(name);
  if (DosError error =
          device ? device->OpenForReading(source) : OpenFileForReading(name, flags, source);
      error != kNoError) {
    return error;
  }
  StateOf(file) = std::make_unique<RawFile::State>(RawFile::State{std::move(source), name});
  return kNoError;
}

int RawBlockRead(RawFile& file, void* buffer, int count) {
  if (!StateOf(file)) RuntimeError(kFileNotOpen, "RawBlockRead");
  const RawFile::State& state = *StateOf(file);
  char* into = static_cast<char*>(buffer);
  int total = 0;
  // A stream may deliver less than asked before its end, so only a read of 0 bytes stops the loop
  // early.
  while (total < count) {
    ssize_t got = state.Source->Read(into + total, count - total);
    if (got < 0) RuntimeError(kReadFault, "RawBlockRead " + state.Name.str());
    if (got == 0) break;
    total += int(got);
  }
  return total;
}

void RawClose(RawFile& file) {
  if (!StateOf(file)) RuntimeError(kFileNotOpen, "RawClose");
  // Moved out first, so the file already counts as closed if the failure below ends the process.
  std::unique_ptr<RawFile::State> closed = std::move(StateOf(file));
  if (!closed->Source->Close()) RuntimeError(kReadFault, "RawClose " + closed->Name.str());
}
