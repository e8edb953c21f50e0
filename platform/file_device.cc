#include "platform/file_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_path.h"
#include "platform/host_io.h"
#include "platform/host_open.h"

namespace {

class HostFile : public Stream {
 public:
  HostFile(int fd, bool output) : fd_(fd), output_(output) {}

  bool Write(std::string_view text) override { return WriteShown(fd_, text); }
  ssize_t Read(void* into, size_t count) override { return ReadSome(fd_, into, count); }
  bool Close() override {
    if (output_) RemoveOutput(fd_);
    return close(fd_) == 0;
  }

 private:
  int fd_;
  bool output_;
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
  stream = HostFileStream(fd, true);
  return kNoError;
}

DosError OpenFileForReading(ShortStr<> name, int flags, std::unique_ptr<Stream>& stream) {
  int fd;
  if (DosError error = OpenExistingFile(name, flags, fd); error != kNoError) return error;
  stream = HostFileStream(fd, false);
  return kNoError;
}
