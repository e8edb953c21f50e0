#include "platform/line_reader.h"

#include <algorithm>
#include <string>

#include "platform/process.h"
#include "strutil/byte_chunk.h"

namespace {

constexpr unsigned char kEndOfFileChar = 26;

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

ChunkMarks StopsIn(const void* chunk) { return MarkBytes(chunk, '\r', '\n', kEndOfFileChar); }

}  // namespace

void LineReader::Fail(const char* operation) {
  // Nothing more is taken from this buffer.
  used_ = 0;
  next_ = 0;
  RuntimeError(kReadFault, std::string(operation) + " " + name_.str());
}

// Reads more of the stream behind data_[0, used_); false at its end.
bool LineReader::ReadMore(const char* operation) {
  if (atEnd_) return false;
  if (used_ == 0) {
    // Bytes the stream holds already are read where they lie.
    const std::string_view held = stream_.Lend(kBufferSize);
    if (!held.empty()) {
      data_ = held.data();
      used_ = int(held.size());
      return true;
    }
    data_ = buffer_;
  }
  // Behind lent bytes, more is read into the reader's own buffer, and the
  // lent bytes are moved in front of it only once more came: a message
  // lent whole is not copied by a look for more (PeekBytes).
  ssize_t count = stream_.Read(buffer_ + used_, kBufferSize - used_);
  if (count < 0) Fail(operation);
  // Once a read finds the end, none follows: a terminal's end of input
  // (Ctrl-D) ends the file.
  if (count == 0) {
    atEnd_ = true;
    return false;
  }
  if (data_ != buffer_) {
    std::copy(data_, data_ + used_, buffer_);
    data_ = buffer_;
  }
  used_ += int(count);
  return true;
}

// The next byte without taking it, or -1 at the end of the file.
int LineReader::Peek(const char* operation) {
  if (textEnded_) return -1;
  if (next_ == used_) {
    next_ = used_ = 0;
    if (!ReadMore(operation)) return -1;
  }
  unsigned char c = data_[next_];
  if (c == kEndOfFileChar) {
    // Byte 26 ends the file for good: nothing behind it is read.
    textEnded_ = true;
    return -1;
  }
  return c;
}

// The position of the first CR, LF or byte 26 in data_[next_, end), or
// end (at most used_). Chunks are read within data_[0, used_) only; fewer
// than sixteen bytes left there are tested as a chunk padded with zeros.
int LineReader::NextStop(int end) const {
  int at = next_;
  const int lastWholeChunk = std::min(end, used_ - kChunkSize + 1);  // starts before it
  for (; at < lastWholeChunk; at += kChunkSize) {
    const ChunkMarks marks = StopsIn(data_ + at);
    if (marks.Any()) return std::min(at + marks.First(), end);
  }
  if (at < end) {
    char last[kChunkSize] = {};
    std::copy(data_ + at, data_ + used_, last);
    const ChunkMarks marks = StopsIn(last);
    if (marks.Any()) return std::min(at + marks.First(), end);
  }
  return end;
}

// Appends to piece[length, room) the ordinary bytes up to the line end or
// the end of the file; returns the new length.
int LineReader::ReadRun(char* piece, int length, int room, const char* operation) {
  while (length < room) {
    int c = Peek(operation);
    if (c < 0 || IsLineEnd(c)) break;
    const int stop = NextStop(std::min(used_, next_ + room - length));
    std::copy(data_ + next_, data_ + stop, piece + length);
    length += stop - next_;
    next_ = stop;
  }
  return length;
}

void LineReader::SkipLineEnd(const char* operation) {
  // The rest of a line not read to its end is skipped.
  int c;
  while ((c = Peek(operation)) >= 0 && !IsLineEnd(c)) ++next_;
  if (c < 0) return;
  ++next_;
  if (c == '\r' && Peek(operation) == '\n') ++next_;
}

int LineReader::PeekBytes(void* into, int count, const char* operation) {
  count = std::min(count, kBufferSize);
  if (used_ - next_ < count) {
    std::copy(data_ + next_, data_ + used_, buffer_);
    data_ = buffer_;
    used_ -= next_;
    next_ = 0;
    while (used_ < count && ReadMore(operation)) {
    }
  }
  count = std::min(count, used_ - next_);
  std::copy_n(data_ + next_, count, static_cast<char*>(into));
  return count;
}

ShortStr<> LineReader::ReadPiece(const char* operation) {
  char piece[ShortStr<>::kCapacity];
  const int length = ReadRun(piece, 0, ShortStr<>::kCapacity, operation);
  return std::string_view(piece, length);
}

int LineReader::ReadLinePiece(char (&piece)[255], const char* operation) {
  if (!textEnded_) {
    // Most lines lie in the buffer whole, with their line end.
    const int stop = NextStop(std::min(used_, next_ + 255));
    const char* line = data_ + next_;
    if (stop + 1 < used_ && IsLineEnd(data_[stop])) {
      const int length = stop - next_;
      std::copy_n(line, length, piece);
      next_ = stop + 1;
      if (data_[stop] == '\r' && data_[stop + 1] == '\n') ++next_;
      return length;
    }
  }
  const int length = ReadRun(piece, 0, 255, operation);
  const int c = Peek(operation);
  if (c >= 0 && IsLineEnd(c)) SkipLineEnd(operation);
  return length;
}

bool LineReader::NextLinePiece(std::string_view& piece, const char* operation) {
  if (Peek(operation) < 0) return false;
  // Most lines lie in the buffer whole, with their line end: the piece is
  // viewed there.
  const int stop = NextStop(std::min(used_, next_ + 255));
  if (stop + 1 < used_ && IsLineEnd(data_[stop])) {
    piece = std::string_view(data_ + next_, stop - next_);
    next_ = stop + 1;
    if (data_[stop] == '\r' && data_[next_] == '\n') ++next_;
    return true;
  }
  piece = std::string_view(piece_, ReadLinePiece(piece_, operation));
  return true;
}

bool LineReader::Eoln(const char* operation) {
  int c = Peek(operation);
  return c < 0 || IsLineEnd(c);
}

bool LineReader::Eof(const char* operation) { return Peek(operation) < 0; }

void LineReader::ReadLineEnd(const char* operation) { SkipLineEnd(operation); }
