// The writing side of a text file (text_file.h): what is written gathers in
// a 64 KiB buffer and goes to the stream in as few writes as it can. A
// write failure ends the process with runtime error 101 at
// "OPERATION NAME", OPERATION being the file service called.
#ifndef PLATFORM_WRITE_BUFFER_H_
#define PLATFORM_WRITE_BUFFER_H_

#include <memory>
#include <string_view>

#include "platform/stream.h"
#include "strutil/short_str.h"

class WriteBuffer {
 public:
  // Writes to stream, reported as name; both outlive the buffer.
  WriteBuffer(Stream& stream, const ShortStr<>& name);
  WriteBuffer(const WriteBuffer&) = delete;
  WriteBuffer& operator=(const WriteBuffer&) = delete;

  void Put(std::string_view text, const char* operation);

  // As TextLineRoom and TextLineDone of text_file.h; LineDone ends the line
  // with CR LF, and writes it out at once to a stream that shows each line.
  char* LineRoom(int count, const char* operation);
  void LineDone(int count, const char* operation);

  // Writes out what the buffer holds; false when the stream failed.
  bool Flush();

  // Forgets what the buffer holds: none of it is written.
  void Drop() { used_ = 0; }

  static constexpr int kBufferSize = 64 * 1024;

 private:
  // Hands the buffer to the stream, which may write it behind
  // (Stream::WriteBehind) while the next one of the buffers fills.
  bool WriteOut();
  [[noreturn]] void Fail(const char* operation);

  Stream& stream_;
  const ShortStr<>& name_;
  const bool eachLine_;  // stream_.WritesEachLine()
  int used_ = 0;         // buffer_[0, used_) waits to be written
  // One buffer more than the stream may be writing; not zeroed: only
  // buffer_[0, used_) is written.
  const int buffers_;
  std::unique_ptr<char[]> memory_;
  int current_ = 0;
  char* buffer_;
};

#endif  // PLATFORM_WRITE_BUFFER_H_
