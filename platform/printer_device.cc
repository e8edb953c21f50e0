// PRN and LPT1..LPT3: a pipe to the host's print spooler (spooler.h). A
// printer cannot be read.
#include <unistd.h>

#include "platform/devices.h"
#include "platform/host_io.h"
#include "platform/spooler.h"

namespace {

class PrinterStream : public Stream {
 public:
  PrinterStream(int fd, pid_t spooler) : fd_(fd), spooler_(spooler) {}

  bool Write(std::string_view text) override {
    anyWritten_ = true;
    return WriteAll(fd_, text);
  }
  ssize_t Read(void*, size_t) override { return -1; }

  // lp refuses an empty job: a spooler given nothing is ended before it
  // sees the end of its input, and nothing is queued.
  bool Close() override {
    if (spooler_ > 0 && !anyWritten_) Cancel();
    bool ok = close(fd_) == 0;
    if (spooler_ > 0) ok = WaitForSpooler(spooler_) && ok;
    return ok;
  }

  bool Cancel() override {
    CancelSpooler(spooler_);
    spooler_ = -1;
    return true;
  }

 private:
  int fd_;
  pid_t spooler_;
  bool anyWritten_ = false;
};

DosError OpenForWriting(std::unique_ptr<Stream>& stream) {
  int fd;
  pid_t spooler;
  if (DosError error = StartSpooler(fd, spooler); error != kNoError) return error;
  stream = std::make_unique<PrinterStream>(fd, spooler);
  return kNoError;
}

DosError OpenForReading(std::unique_ptr<Stream>&) { return kAccessDenied; }

}  // namespace

extern const DeviceKind kPrinterDevice = {
    {"PRN", "LPT1", "LPT2", "LPT3"}, OpenForWriting, OpenForReading, nullptr};
