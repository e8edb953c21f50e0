// NUL: writes vanish, reads find the end at once.
#include "platform/devices.h"

namespace {

class NullStream : public Stream {
 public:
  bool Write(std::string_view) override { return true; }
  ssize_t Read(void*, size_t) override { return 0; }
  bool Close() override { return true; }
};

DosError OpenNull(std::unique_ptr<Stream>& stream) {
  stream = std::make_unique<NullStream>();
  return kNoError;
}

}  // namespace

extern const DeviceKind kNullDevice = {{"NUL"}, OpenNull, OpenNull, nullptr};
