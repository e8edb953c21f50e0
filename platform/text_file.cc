#include "platform/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/host_open.h"
#include "platform/host_io.h"
#include "platform/internal/console.h"
#include "platform/internal/process.h"
#include "platform/internal/screen.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/spooler.h"
#include "strutil/byte_chunk.h"
#include "strutil/string_routines.h"

namespace {

constexpr int kBufferSize = 64 * 1024;
constexpr unsigned char kEndOfFileChar = 26;

enum class Target {
  kFile,     // a host file, or CON read from the terminal
  kNull,     // NUL: writes vanish, reads find the end at once
  kConsole,  // CON written: standard output
  kSpooler,  // PRN, LPT1..LPT3: the pipe to `lp -s`
};

}  // namespace

struct TextFile::State {
  Target target = Target::kFile;
  bool writing = false;
  int fd = -1;
  bool ownsFd = true;  // standard output is written but never closed
  pid_t spooler = -1;
  bool anyWritten = false;  // some bytes went to fd
  ShortStr<> name;  // as opened, for the runtime error report
  // Writing: buffer[0, used) waits to be written. Reading: buffer[next, used)
  // is read but not yet taken; atEnd once the host file has ended, textEnded
  // once a byte 26 at next has ended the text.
  int used = 0;
  int next = 0;
  bool atEnd = false;
  bool textEnded = false;
  char buffer[kBufferSize];
};

struct TextFileState {
  static std::unique_ptr<TextFile::State>& Of(TextFile& file) { return file.state_; }
};

namespace {

std::unique_ptr<TextFile::State>& StateOf(TextFile& file) { return TextFileState::Of(file); }

}  // namespace

namespace {

// Text files still open when the process ends are flushed and closed then,
// so that what was written reaches the file or the printer.
// The list is never destroyed: a global TextFile may be destroyed after it
// during static destruction and still unregister itself.
std::vector<TextFile*>& OpenFiles() {
  static auto* files = new std::vector<TextFile*>;
  return *files;
}
bool endRoutineRegistered = false;

void CloseQuietly(TextFile::State& state);
void CancelPrintJob(TextFile::State& state);

// Runs after the terminal has been given back: this routine is registered
// at the first open, and the terminal's restore at the first screen
// operation, which comes after the opening of any console file. A run that
// ends with an error cancels its print jobs, so that an unfinished document
// is never printed; files keep what was written.
void CloseOpenFilesAtEnd() {
  endRoutineRegistered = false;
  std::vector<TextFile*> files;
  files.swap(OpenFiles());
  for (TextFile* file : files) {
    TextFile::State& state = *StateOf(*file);
    if (state.target == Target::kSpooler && EndingCode() != 0) CancelPrintJob(state);
    CloseQuietly(state);
    StateOf(*file).reset();
  }
  WriteHeldConsoleText();
}

void Register(TextFile& file) {
  OpenFiles().push_back(&file);
  if (!endRoutineRegistered) {
    endRoutineRegistered = true;
    AtProcessEnd(CloseOpenFilesAtEnd);
  }
}

void Unregister(TextFile& file) {
  std::vector<TextFile*>& files = OpenFiles();
  files.erase(std::remove(files.begin(), files.end(), &file), files.end());
}

[[noreturn]] void Fail(int code, const char* operation, TextFile::State& state) {
  // Nothing more is written from this buffer, also not at the process end.
  state.used = 0;
  state.next = 0;
  RuntimeError(code, std::string(operation) + " " + state.name.str());
}

bool FlushBuffer(TextFile::State& state) {
  if (state.target == Target::kNull || state.used == 0) {
    state.used = 0;
    return true;
  }
  state.anyWritten = true;
  if (state.target == Target::kConsole && ScreenInUse() && isatty(state.fd)) {
    HoldConsoleText(std::string_view(state.buffer, state.used));
    state.used = 0;
    return true;
  }
  std::string_view text(state.buffer, state.used);
  bool ok;
  if (state.target == Target::kConsole) {
    std::fflush(stdout);  // standard output may also hold text written through stdio
    ok = WriteShown(state.fd, text);
  } else {
    ok = WriteAll(state.fd, text);
  }
  state.used = 0;
  return ok;
}

// Closes the descriptor and waits for the spooler; false when either fails.
// lp refuses an empty job: a spooler given nothing is ended before it sees
// the end of its input, and nothing is queued.
bool Release(TextFile::State& state) {
  bool ok = true;
  if (state.spooler > 0 && !state.anyWritten) CancelPrintJob(state);
  if (state.writing) RemoveOutput(state.fd);
  if (state.fd >= 0 && state.ownsFd && close(state.fd) != 0) ok = false;
  state.fd = -1;
  if (state.spooler > 0) {
    if (!WaitForSpooler(state.spooler)) ok = false;
    state.spooler = -1;
  }
  return ok;
}

void CloseQuietly(TextFile::State& state) {
  if (state.writing) FlushBuffer(state);
  Release(state);
}

// Cancels the print job of a spooler: what it was not given yet is dropped.
void CancelPrintJob(TextFile::State& state) {
  state.used = 0;
  CancelSpooler(state.spooler);
  state.spooler = -1;
}

TextFile::State& OpenState(TextFile& file, const char* operation) {
  if (!StateOf(file)) RuntimeError(kFileNotOpen, operation);
  return *StateOf(file);
}

TextFile::State& WritingState(TextFile& file, const char* operation) {
  TextFile::State& state = OpenState(file, operation);
  if (!state.writing) Fail(kFileNotOpen, operation, state);
  return state;
}

TextFile::State& ReadingState(TextFile& file, const char* operation) {
  TextFile::State& state = OpenState(file, operation);
  if (state.writing) Fail(kFileNotOpen, operation, state);
  return state;
}

// Opens for writing; returns 0 or a DOS error number.
DosError OpenForWriting(TextFile::State& state, ShortStr<> name) {
  switch (DeviceOf(name)) {
    case Device::kNull:
      state.target = Target::kNull;
      return kNoError;
    case Device::kConsole:
      state.target = Target::kConsole;
      state.fd = STDOUT_FILENO;
      state.ownsFd = false;
      AddOutput(state.fd);
      return kNoError;
    case Device::kPrinter:
      state.target = Target::kSpooler;
      return StartSpooler(state.fd, state.spooler);
    case Device::kNone:
      break;
  }
  std::string hostPath;
  if (DosError error = HostPathOf(name, PathUse::kCreate, hostPath); error != kNoError) {
    return error;
  }
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return DosErrorOfOpen(errno);
  state.fd = fd;
  AddOutput(fd);
  return kNoError;
}

// Opens for reading; returns 0 or a DOS error number.
DosError OpenForReading(TextFile::State& state, ShortStr<> name) {
  switch (DeviceOf(name)) {
    case Device::kNull:
      state.target = Target::kNull;
      state.atEnd = true;
      return kNoError;
    case Device::kConsole:
      state.fd = OpenConsoleForReading();
      return state.fd >= 0 ? kNoError : kAccessDenied;
    case Device::kPrinter:
      return kAccessDenied;  // a printer cannot be read
    case Device::kNone:
      break;
  }
  return OpenExistingFile(name, O_RDONLY, state.fd);
}

DosError Open(TextFile& file, ShortStr<> name, bool writing) {
  if (StateOf(file)) TextClose(file);
  // Default-initialised: the buffer needs no zeroing.
  std::unique_ptr<TextFile::State> state(new TextFile::State);
  state->writing = writing;
  state->name = name;
  if (writing) LetBrokenPipesFail();
  DosError error = writing ? OpenForWriting(*state, name) : OpenForReading(*state, name);
  if (error != kNoError) return error;
  StateOf(file) = std::move(state);
  Register(file);
  return kNoError;
}

void Put(TextFile& file, std::string_view text, const char* operation) {
  TextFile::State& state = WritingState(file, operation);
  while (!text.empty()) {
    if (state.used == kBufferSize && !FlushBuffer(state)) Fail(kWriteFault, operation, state);
    int n = std::min<int>(text.size(), kBufferSize - state.used);
    std::copy_n(text.data(), n, state.buffer + state.used);
    state.used += n;
    text.remove_prefix(n);
  }
}

// Reads more of the host file behind buffer[0, used); false at its end.
bool ReadMore(TextFile::State& state, const char* operation) {
  if (state.atEnd || state.target == Target::kNull) return false;
  ssize_t count = ReadSome(state.fd, state.buffer + state.used, kBufferSize - state.used);
  if (count < 0) Fail(kReadFault, operation, state);
  // Once a read finds the end, none follows: a terminal's end of input
  // (Ctrl-D) ends the file.
  if (count == 0) state.atEnd = true;
  state.used += int(count);
  return count > 0;
}

// The next byte without taking it, or -1 at the end of the file.
int Peek(TextFile::State& state, const char* operation) {
  if (state.textEnded) return -1;
  if (state.next == state.used) {
    state.next = state.used = 0;
    if (!ReadMore(state, operation)) return -1;
  }
  unsigned char c = state.buffer[state.next];
  if (c == kEndOfFileChar) {
    // Byte 26 ends the file for good: nothing behind it is read.
    state.textEnded = true;
    return -1;
  }
  return c;
}

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

ChunkMarks StopsIn(const void* chunk) { return MarkBytes(chunk, '\r', '\n', kEndOfFileChar); }

// The position of the first CR, LF or byte 26 in buffer[next, end), or end
// (at most used). Chunks are read within buffer[0, used) only; fewer than
// sixteen bytes left there are tested as a chunk padded with zeros.
int NextStop(const TextFile::State& state, int end) {
  int at = state.next;
  for (; at < end && at + kChunkSize <= state.used; at += kChunkSize) {
    const ChunkMarks marks = StopsIn(state.buffer + at);
    if (marks.Any()) return std::min(at + marks.First(), end);
  }
  if (at < end) {
    char last[kChunkSize] = {};
    std::copy(state.buffer + at, state.buffer + state.used, last);
    const ChunkMarks marks = StopsIn(last);
    if (marks.Any()) return std::min(at + marks.First(), end);
  }
  return end;
}

// Appends to piece[length, room) the ordinary bytes up to the line end or
// the end of the file; returns the new length.
int ReadRun(TextFile::State& state, char* piece, int length, int room, const char* operation) {
  while (length < room) {
    int c = Peek(state, operation);
    if (c < 0 || IsLineEnd(c)) break;
    const int stop = NextStop(state, std::min(state.used, state.next + room - length));
    std::copy(state.buffer + state.next, state.buffer + stop, piece + length);
    length += stop - state.next;
    state.next = stop;
  }
  return length;
}

void SkipLineEnd(TextFile::State& state, const char* operation) {
  // The rest of a line not read to its end is skipped.
  int c;
  while ((c = Peek(state, operation)) >= 0 && !IsLineEnd(c)) ++state.next;
  if (c < 0) return;
  ++state.next;
  if (c == '\r' && Peek(state, operation) == '\n') ++state.next;
}

}  // namespace

TextFile::TextFile() = default;

TextFile::~TextFile() {
  if (state_) {
    Unregister(*this);
    CloseQuietly(*state_);
  }
}

DosError TextRewrite(TextFile& file, ShortStr<> name) { return Open(file, name, true); }

DosError TextReset(TextFile& file, ShortStr<> name) { return Open(file, name, false); }

void TextWrite(TextFile& file, std::string_view text) { Put(file, text, "TextWrite"); }

namespace {

char* LineRoom(TextFile::State& state, int count, const char* operation) {
  if (state.used + count + 2 > kBufferSize && !FlushBuffer(state)) Fail(kWriteFault, operation, state);
  return state.buffer + state.used;
}

void LineDone(TextFile::State& state, int count, const char* operation) {
  char* end = state.buffer + state.used + count;
  end[0] = '\r';
  end[1] = '\n';
  state.used += count + 2;
  // The console shows each line as it is written.
  if (state.target == Target::kConsole && !FlushBuffer(state)) Fail(kWriteFault, operation, state);
}

}  // namespace

void TextWriteLine(TextFile& file, std::string_view text) {
  Put(file, text, "TextWriteLine");
  TextFile::State& state = *StateOf(file);
  LineRoom(state, 0, "TextWriteLine");
  LineDone(state, 0, "TextWriteLine");
}

char* TextLineRoom(TextFile& file, int count) {
  return LineRoom(WritingState(file, "TextLineRoom"), count, "TextLineRoom");
}

void TextLineDone(TextFile& file, int count) {
  LineDone(WritingState(file, "TextLineDone"), count, "TextLineDone");
}

bool FileIdOf(ShortStr<> name, FileId& id) {
  dev_t device;
  ino_t inode;
  if (!HostFileIdentity(name, device, inode)) return false;
  id = {uint64_t(device), uint64_t(inode)};
  return true;
}

int TextPeekBytes(TextFile& file, void* into, int count) {
  TextFile::State& state = ReadingState(file, "TextPeekBytes");
  count = std::min(count, kBufferSize);
  if (state.used - state.next < count) {
    std::copy(state.buffer + state.next, state.buffer + state.used, state.buffer);
    state.used -= state.next;
    state.next = 0;
    while (state.used < count && ReadMore(state, "TextPeekBytes")) {
    }
  }
  count = std::min(count, state.used - state.next);
  std::copy_n(state.buffer + state.next, count, static_cast<char*>(into));
  return count;
}

ShortStr<> TextReadPiece(TextFile& file) {
  TextFile::State& state = ReadingState(file, "TextReadPiece");
  char piece[ShortStr<>::kCapacity];
  const int length = ReadRun(state, piece, 0, ShortStr<>::kCapacity, "TextReadPiece");
  return std::string_view(piece, length);
}

int TextReadLinePiece(TextFile& file, char (&piece)[255]) {
  TextFile::State& state = ReadingState(file, "TextReadLinePiece");
  if (!state.textEnded) {
    // Most lines lie in the buffer whole, with their line end.
    const int stop = NextStop(state, std::min(state.used, state.next + 255));
    const char* line = state.buffer + state.next;
    if (stop + 1 < state.used && IsLineEnd(state.buffer[stop])) {
      const int length = stop - state.next;
      std::copy_n(line, length, piece);
      state.next = stop + 1;
      if (state.buffer[stop] == '\r' && state.buffer[stop + 1] == '\n') ++state.next;
      return length;
    }
  }
  const int length = ReadRun(state, piece, 0, 255, "TextReadLinePiece");
  const int c = Peek(state, "TextReadLinePiece");
  if (c >= 0 && IsLineEnd(c)) SkipLineEnd(state, "TextReadLinePiece");
  return length;
}

bool TextEoln(TextFile& file) {
  TextFile::State& state = ReadingState(file, "TextEoln");
  int c = Peek(state, "TextEoln");
  return c < 0 || IsLineEnd(c);
}

bool TextEof(TextFile& file) {
  TextFile::State& state = ReadingState(file, "TextEof");
  return Peek(state, "TextEof") < 0;
}

void TextReadLineEnd(TextFile& file) {
  SkipLineEnd(ReadingState(file, "TextReadLineEnd"), "TextReadLineEnd");
}

void TextClose(TextFile& file) {
  TextFile::State& state = OpenState(file, "TextClose");
  Unregister(file);
  bool ok = !state.writing || FlushBuffer(state);
  ok = Release(state) && ok;
  std::unique_ptr<TextFile::State> closed = std::move(StateOf(file));
  if (!ok) {
    RuntimeError(closed->writing ? kWriteFault : kReadFault, "TextClose " + closed->name.str());
  }
}
