/*
 * Gathers text in one of several equal slices of a single block, hands a full slice to the stream
 * and goes on in the next, round robin. Put copies text of any length; LineRoom and then LineDone
 * let the caller fill the slice directly. What remains at the end goes out only through Flush.
 */
#include "platform/write_buffer.h"

#include <algorithm>
#include <string>

#include "platform/process.h"

void WriteBuffer::Fail(const char* operation) {
  // Nothing more is written from this buffer, also not at the process end.
  used_ = 0;
  RuntimeError(kWriteFault, std::string(operation) + " " + name_.str());
}

bool WriteBuffer::Flush() {
  if (used_ == 0) return true;
  const bool ok = stream_.Write(std::string_view(buffer_, used_));
  // Cleared after a failure too, so a later Flush does not write the same bytes again.
  used_ = 0;
  return ok;
}

WriteBuffer::WriteBuffer(Stream& stream, const ShortStr<>& name)
    : stream_(stream),
      name_(name),
      eachLine_(stream.WritesEachLine()),
      buffers_(stream.BuffersInFlight() + 1),
      memory_(new char[size_t(buffers_) * kBufferSize]),
      buffer_(memory_.get()) {}

bool WriteBuffer::WriteOut() {
  const bool ok = stream_.WriteBehind(std::string_view(buffer_, used_));
  current_ = (current_ + 1) % buffers_;
  buffer_ = memory_.get() + size_t(current_) * kBufferSize;
  used_ = 0;
  return ok;
}

void WriteBuffer::Put(std::string_view text, const char* operation) {
  while (!text.empty()) {
    // A full buffer goes out only when more text follows.
    if (used_ == kBufferSize && !WriteOut()) Fail(operation);
    // A buffer's worth with more to follow would be written at once: it goes
    // to the stream as it stands, uncopied.
    if (used_ == 0 && text.size() > kBufferSize) {
      if (!stream_.Write(text.substr(0, kBufferSize))) Fail(operation);
      text.remove_prefix(kBufferSize);
      continue;
    }
    const int n = std::min<int>(text.size(), kBufferSize - used_);
    std::copy_n(text.data(), n, buffer_ + used_);
    used_ += n;
    text.remove_prefix(n);
  }
}

char* WriteBuffer::LineRoom(int count, const char* operation) {
  // The 2 is for CR LF: with 65530 bytes held and count 10, 65542 exceeds 65536, so the buffer
  // goes out first.
  if (used_ + count + 2 > kBufferSize && used_ > 0 && !WriteOut()) Fail(operation);
  return buffer_ + used_;
}

void WriteBuffer::LineDone(int count, const char* operation) {
  char* end = buffer_ + used_ + count;
  end[0] = '\r';
  end[1] = '\n';
  used_ += count + 2;
  if (eachLine_ && !Flush()) Fail(operation);
}
