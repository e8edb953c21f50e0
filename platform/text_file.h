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
#include <string_view>

#include "strutil/short_str.h"

class TextFile {
 public:
  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  struct State;  // host side: descriptor, buffer, spooler process
  std::unique_ptr<State> state;
};

// Creates the file, or cuts an existing one to zero length, for writing.
// A directory, a missing directory on the way or no write permission fail.
int TextRewrite(TextFile& file, ShortStr<> name);

// Opens an existing file for reading. A directory cannot be opened.
int TextReset(TextFile& file, ShortStr<> name);

// Writing. TextWriteLine ends the line with CR LF.
void TextWrite(TextFile& file, std::string_view text);
void TextWriteLine(TextFile& file, std::string_view text);

// Reading. A line ends at CR, CR LF or a bare LF; byte 26 ends the file.
// TextReadPiece returns the line's next characters, at most 255, up to but
// not including the line end. TextEoln is true at a line end or at the end
// of the file; TextReadLineEnd consumes one line end.
ShortStr<> TextReadPiece(TextFile& file);
bool TextEoln(TextFile& file);
bool TextEof(TextFile& file);
void TextReadLineEnd(TextFile& file);

// Whether both names name one existing host file (through any path, alias
// or link); a device name never does.
bool NamesOneFile(ShortStr<> a, ShortStr<> b);

// Flushes and closes. For a spooler, an unsuccessful exit of `lp` is a
// write failure (101).
void TextClose(TextFile& file);

#endif  // PLATFORM_TEXT_FILE_H_
