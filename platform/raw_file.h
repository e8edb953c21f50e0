// Files read as raw bytes, opened under the DOS file mode.
#ifndef PLATFORM_RAW_FILE_H_
#define PLATFORM_RAW_FILE_H_

#include <cstdint>
#include <memory>

#include "platform/dos_error.h"
#include "strutil/short_str.h"

// The file mode that raw opens use. Its low bits give the access, as DOS:
// 0 read, 1 write, 2 read/write; the sharing bits (64 is deny-none) are
// accepted and have no effect on the host. It is 2 at start, so a raw open
// of a read-only file fails until the mode is set to a read mode.
uint8_t FileMode();
void SetFileMode(uint8_t mode);

class RawFile {
 public:
  RawFile();
  ~RawFile();
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  bool IsOpen() const { return state_ != nullptr; }

  struct State;                // host side: the stream and the name
  friend struct RawFileState;  // the file services' way to the state

 private:
  std::unique_ptr<State> state_;
};

// Opens an existing file (records of one byte) with the access of FileMode.
// Tested: returns 0 or a DOS error number; 12 when the file mode's access
// is none of the three. A directory cannot be opened.
[[nodiscard]] DosError RawReset(RawFile& file, ShortStr<> name);

// Reads up to count bytes; returns how many were read (fewer at the end of
// the file). A read failure ends the process (runtime error 100 at
// "RawBlockRead NAME").
int RawBlockRead(RawFile& file, void* buffer, int count);

void RawClose(RawFile& file);

#endif  // PLATFORM_RAW_FILE_H_
