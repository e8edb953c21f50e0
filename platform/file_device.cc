#include "platform/file_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "platform/background_writer.h"
#include "platform/dos_path.h"
#include "platform/host_io.h"
#include "platform/host_open.h"
#include "platform/internal/console.h"

namespace {

class HostFile : public Stream {
 public:
  static constexpr int kBuffersBehind = 15;

  // size: of a file only read, its size at the open; 0 when unknown.
  HostFile(int fd, bool output, off_t size = 0) : fd_(fd), output_(output), end_(size) {}
  // A file read ahead: its head first, then the rest from its descriptor
  // (-1 when the head is all of it).
  explicit HostFile(FileReadAhead file)
      : fd_(file.Fd),
        output_(false),
        end_(file.End),
        ended_(file.Fd < 0),
        head_(std::move(file.Head)),
        headSize_(file.HeadSize) {}

  // A regular file is written on a thread of its own, several buffers
  // behind: far enough that the caller's next use of a buffer finds it
  // gone from the cache of the core that wrote it out.
  void WriteInBackground() {
    background_ = std::make_unique<BackgroundWriter>(fd_, kBuffersBehind);
  }
  int BuffersInFlight() const override { return background_ ? kBuffersBehind : 0; }

  bool Write(std::string_view text) override {
    if (!background_) return HeldWhileScreenShown(fd_, text) || WriteShown(fd_, text);
    return background_->Finish() && WriteAll(fd_, text);
  }
  bool WriteBehind(std::string_view text) override {
    return background_ ? background_->Hand(text) : Write(text);
  }
  std::string_view Lend(size_t most) override {
    const size_t lent = std::min(most, headSize_ - headAt_);
    headAt_ += lent;
    return {head_.Data() + headAt_ - lent, lent};
  }
  ssize_t Read(void* into, size_t count) override {
    if (headAt_ < headSize_) {
      const size_t taken = std::min(count, headSize_ - headAt_);
      std::copy_n(head_.Data() + headAt_, taken, static_cast<char*>(into));
      headAt_ += taken;
      return ssize_t(taken);
    }
    if (ended_) return 0;
    const ssize_t got = ReadSome(fd_, into, count);
    if (got >= 0) ended_ = end_.Ended(count, size_t(got));
    return got;
  }
  bool Close() override {
    const bool written = !background_ || background_->Finish();
    background_.reset();
    if (output_) RemoveOutput(fd_);
    return (fd_ < 0 || CloseAfterHeldText(fd_) == 0) && written;
  }

 private:
  int fd_;
  bool output_;
  SizedEnd end_;
  bool ended_ = false;
  PooledBuffer head_;  // head_.Data()[0, headSize_): read ahead, given before any read of fd_
  size_t headSize_ = 0;
  size_t headAt_ = 0;
  std::unique_ptr<BackgroundWriter> background_;
};

}  // namespace

std::unique_ptr<Stream> HostFileStream(int fd, bool output) {
  return std::make_unique<HostFile>(fd, output);
}

DosError OpenFileForWriting(ShortStr<> name, std::unique_ptr<Stream>& stream) {
  std::string hostPath;
  if (DosError error = HostPathOf(name, PathUse::kCreate, hostPath); error != kNoError) {
    return error;
  }
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return DosErrorOfOpen(errno);
  AddOutput(fd);
  auto file = std::make_unique<HostFile>(fd, true);
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) file->WriteInBackground();
  stream = std::move(file);
  return kNoError;
}

DosError OpenFileReadAhead(FileReadAhead file, std::unique_ptr<Stream>& stream) {
  if (IsOutputFile(file.Info)) {
    if (file.Fd >= 0) close(file.Fd);
    return kAccessDenied;
  }
  stream = std::make_unique<HostFile>(std::move(file));
  return kNoError;
}

DosError OpenFileForReading(ShortStr<> name, int flags, std::unique_ptr<Stream>& stream) {
  int fd;
  off_t size;
  if (DosError error = OpenExistingFile(name, flags, fd, size); error != kNoError) return error;
  // A file also written through the stream may grow: only one read alone
  // ends at its size.
  bool readOnly = (flags & O_ACCMODE) == O_RDONLY;
  stream = std::make_unique<HostFile>(fd, false, readOnly ? size : 0);
  return kNoError;
}
