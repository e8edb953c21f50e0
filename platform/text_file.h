// Text files and devices by DOS name.
//
// A name is a DOS path (drive letter, '\' or '/' separators, relative to the
// drive's current directory) or a device: NUL, CON, PRN, LPT1..LPT3, in any
// case, with or without a trailing colon. PRN and LPT1..3 pipe to the host's
// print spooler (`lp -s`); NUL is the null device; CON is standard output for
// writing and the terminal for reading.
//
// Opens are tested: they return 0 or a DOS error number and the process goes
// on. Every other failure (a write, a read, a close, use of a closed file)
// ends the process through RuntimeError: 100 read, 101 write, 103 not open.
#ifndef PLATFORM_TEXT_FILE_H_
#define PLATFORM_TEXT_FILE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "strutil/short_str.h"

class TextFile {
 public:
  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool IsOpen() const { return state_ != nullptr; }

  struct State;                 // host side: the stream, its buffer or reader
  friend struct TextFileState;  // the file services' way to the state

 private:
  std::unique_ptr<State> state_;
};

// Creates the file, or cuts an existing one to zero length, for writing.
// A directory, a missing directory on the way or no write permission fail.
[[nodiscard]] DosError TextRewrite(TextFile& file, ShortStr<> name);

// Opens an existing file for reading. A directory cannot be opened, nor a
// host file that is open for writing here (a program never reads its own
// output).
[[nodiscard]] DosError TextReset(TextFile& file, ShortStr<> name);

// The files that TextReset is to open next, in this order: regular files
// among them may be read ahead (read_ahead.h). Each TextReset gives the
// same bytes, or the same error, at its turn as it would without; a
// TextReset out of this order ends the reading ahead.
void TextReadAhead(std::vector<std::string> names);

// Writing. TextWriteLine ends the line with CR LF.
void TextWrite(TextFile& file, std::string_view text);
void TextWriteLine(TextFile& file, std::string_view text);

// A line written straight into the file's buffer: TextLineRoom gives room
// for count characters (at most 65534), writing out what the buffer held
// first when needed; once up to count characters have been put there,
// TextLineDone takes the first count of them as a line and ends it with
// CR LF, as TextWriteLine would.
char* TextLineRoom(TextFile& file, int count);
void TextLineDone(TextFile& file, int count);

// Reading. A line ends at CR, CR LF or a bare LF; byte 26 ends the file.
// TextReadPiece returns the line's next characters, at most 255, up to but
// not including the line end. TextEoln is true at a line end or at the end
// of the file; TextReadLineEnd consumes one line end. TextReadLinePiece
// puts the next piece into the caller's buffer and returns its length, and
// consumes the line end when the piece reached it: TextReadPiece, then
// TextReadLineEnd if TextEoln, in one call.
ShortStr<> TextReadPiece(TextFile& file);
int TextReadLinePiece(TextFile& file, char (&piece)[255]);
// TextEof, then TextReadLinePiece, in one call: false at the end of the
// file; else piece views the next piece, until the next call on the file.
bool TextNextLinePiece(TextFile& file, std::string_view& piece);
bool TextEoln(TextFile& file);
bool TextEof(TextFile& file);
void TextReadLineEnd(TextFile& file);

// Up to count (at most 65536) of the bytes not yet read, copied into `into`
// as the file holds them (line ends and byte 26 included) and left for the
// reads that follow; fewer only at the end of the file. An input that can be
// read only once (a pipe, the console) is read once all the same.
int TextPeekBytes(TextFile& file, void* into, int count);

// Flushes and closes. For a spooler, an unsuccessful exit of `lp` is a
// write failure (101).
void TextClose(TextFile& file);

#endif  // PLATFORM_TEXT_FILE_H_
