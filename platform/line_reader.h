// The reading side of a text file (text_file.h): lines taken from a stream
// through a 64 KiB buffer. A line ends at CR, CR LF or a bare LF; byte 26
// ends the text. A read failure ends the process with runtime error 100 at
// "OPERATION NAME", OPERATION being the file service called.
#ifndef PLATFORM_LINE_READER_H_
#define PLATFORM_LINE_READER_H_

#include <string_view>

#include "platform/stream.h"
#include "strutil/short_str.h"

class LineReader {
 public:
  // Reads stream, reported as name; both outlive the reader.
  LineReader(Stream& stream, const ShortStr<>& name) : stream_(stream), name_(name) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // As TextReadPiece, TextReadLinePiece, TextNextLinePiece, TextEoln,
  // TextEof, TextReadLineEnd and TextPeekBytes of text_file.h.
  ShortStr<> ReadPiece(const char* operation);
  int ReadLinePiece(char (&piece)[255], const char* operation);
  bool NextLinePiece(std::string_view& piece, const char* operation);
  bool Eoln(const char* operation);
  bool Eof(const char* operation);
  void ReadLineEnd(const char* operation);
  int PeekBytes(void* into, int count, const char* operation);

  static constexpr int kBufferSize = 64 * 1024;

 private:
  bool ReadMore(const char* operation);
  int Peek(const char* operation);
  int NextStop(int end) const;
  int ReadRun(char* piece, int length, int room, const char* operation);
  void SkipLineEnd(const char* operation);
  [[noreturn]] void Fail(const char* operation);

  Stream& stream_;
  const ShortStr<>& name_;
  // data_[next_, used_) is read but not yet taken; atEnd_ once the stream
  // has ended, textEnded_ once a byte 26 at next_ has ended the text.
  int used_ = 0;
  int next_ = 0;
  bool atEnd_ = false;
  bool textEnded_ = false;
  char buffer_[kBufferSize];  // not zeroed: only [0, used_) is read
  // buffer_, or bytes the stream lent (Stream::Lend).
  const char* data_ = buffer_;
  char piece_[255];  // a piece NextLinePiece could not view in buffer_
};

#endif  // PLATFORM_LINE_READER_H_
