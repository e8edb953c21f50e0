// PRN and LPT1..LPT3: a pipe to the host's print spooler (spooler.h). A
// printer cannot be read.
#include <unistd.h>

#include "platform/devices.h"
#include "platform/host_io.h"
#include "platform/spooler.h"

namespace {

// lp queues a job as soon as it starts, whatever it reads, and a job whose
// spooler is killed before it has read anything waits in the queue for a
// document that never comes. So the spooler is started by the first byte
// written: an output closed or cancelled with nothing in it queues nothing.
class PrinterStream : public Stream {
 public:
  bool Write(std::string_view text) override {
    if (text.empty()) return true;
    if (state_ == kNotStarted) {
      state_ = StartSpooler(fd_, spooler_) == kNoError ? kStarted : kEnded;
    }
    return state_ == kStarted && WriteAll(fd_, text);
  }
  ssize_t Read(void*, size_t) override { return -1; }

  bool Close() override {
    if (fd_ < 0) return state_ != kEnded;
    bool ok = close(fd_) == 0;
    fd_ = -1;
    if (state_ == kStarted) ok = WaitForSpooler(spooler_) && ok;
    return ok;
  }

  bool Cancel() override {
    if (state_ == kStarted) CancelSpooler(spooler_);
    state_ = kCancelled;
    return true;
  }

 private:
  enum State { kNotStarted, kStarted, kEnded, kCancelled };
  State state_ = kNotStarted;
  int fd_ = -1;
  pid_t spooler_ = -1;
};

// The open fails as it would if lp were started now; it is started later.
DosError OpenForWriting(std::unique_ptr<Stream>& stream) {
  if (DosError error = FindSpooler(); error != kNoError) return error;
  stream = std::make_unique<PrinterStream>();
  return kNoError;
}

DosError OpenForReading(std::unique_ptr<Stream>&) { return kAccessDenied; }

}  // namespace

extern const DeviceKind kPrinterDevice = {
    {"PRN", "LPT1", "LPT2", "LPT3"}, OpenForWriting, OpenForReading, nullptr};
