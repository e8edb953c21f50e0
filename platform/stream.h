// An open file or device as the file services (text_file.h, raw_file.h)
// read and write it. Each device (devices.h) and the host file
// (file_device.h) is one implementation.
#ifndef PLATFORM_STREAM_H_
#define PLATFORM_STREAM_H_

#include <sys/types.h>

#include <cstddef>
#include <string_view>

class Stream {
 public:
  virtual ~Stream() = default;

  // Writes all of text; false on a host failure (a full disk, a broken
  // pipe...).
  virtual bool Write(std::string_view text) = 0;

  // How many buffers given to WriteBehind the stream may still be writing
  // while the caller fills another one: 0 when it writes each at once.
  virtual int BuffersInFlight() const { return 0; }

  // As Write, but with BuffersInFlight() n above 0 the stream may return
  // before text is written: the caller leaves text as it is until it has
  // handed over n more buffers, or called Write or Close. When that write
  // fails, the next WriteBehind, Write or Close returns false.
  virtual bool WriteBehind(std::string_view text) { return Write(text); }

  // Reads what is there, up to count bytes: the count read, 0 at the end,
  // -1 on a host failure.
  virtual ssize_t Read(void* into, size_t count) = 0;

  // Up to most of the bytes the stream holds already, the next it would
  // read, taken as read where they lie: they stay there until the stream
  // is closed. Empty when it holds none.
  virtual std::string_view Lend(size_t most) {
    (void)most;
    return {};
  }

  // Releases what the stream holds, once; false when that failed (a close,
  // a spooler that exited unsuccessfully).
  virtual bool Close() = 0;

  // Where what was written can still be undone (a print job not yet
  // queued), drops it and returns true; every other stream keeps what was
  // written and returns false. Close then only releases.
  virtual bool Cancel() { return false; }

  // Whether each line is to be written as soon as it ends (the console
  // shows it then).
  virtual bool WritesEachLine() const { return false; }
};

#endif  // PLATFORM_STREAM_H_
