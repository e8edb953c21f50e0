// CON: standard output for writing, the terminal (or standard input
// without one) for reading.
#include <unistd.h>

#include <cstdio>

#include "platform/devices.h"
#include "platform/file_device.h"
#include "platform/host_io.h"
#include "platform/host_open.h"
#include "platform/internal/console.h"

namespace {

class ConsoleOutput : public Stream {
 public:
  bool Write(std::string_view text) override {
    if (HeldWhileScreenShown(STDOUT_FILENO, text)) return true;
    std::fflush(stdout);  // standard output may also hold text written through stdio
    return WriteShown(STDOUT_FILENO, text);
  }
  ssize_t Read(void*, size_t) override { return -1; }
  // Standard output is written but never closed.
  bool Close() override {
    RemoveOutput(STDOUT_FILENO);
    return true;
  }
  bool WritesEachLine() const override { return true; }
};

DosError OpenForWriting(std::unique_ptr<Stream>& stream) {
  AddOutput(STDOUT_FILENO);
  stream = std::make_unique<ConsoleOutput>();
  return kNoError;
}

DosError OpenForReading(std::unique_ptr<Stream>& stream) {
  const int fd = OpenConsoleForReading();
  if (fd < 0) return kAccessDenied;
  stream = HostFileStream(fd, false);
  return kNoError;
}

}  // namespace

extern const DeviceKind kConsoleDevice = {
    {"CON"}, OpenForWriting, OpenForReading, ConsoleInputIdentity};
