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

enum class TargetKind {
  kFile,     // a host file, or CON read from the terminal
  kNull,     // NUL: writes vanish, reads find the end at once
  kConsole,  // CON written: standard output
  kSpooler,  // PRN, LPT1..LPT3: the pipe to `lp -s`
};

}  // namespace

struct TextFile::State {
  TargetKind Target = TargetKind::kFile;
  bool Writing = false;
  int Fd = -1;
  bool OwnsFd = true;  // standard output is written but never closed
  pid_t Spooler = -1;
  bool AnyWritten = false;  // some bytes went to Fd
  ShortStr<> Name;  // as opened, for the runtime error report
  // Writing: Buffer[0, Used) waits to be written. Reading: Buffer[Next, Used)
  // is read but not yet taken; AtEnd once the host file has ended, TextEnded
  // once a byte 26 at Next has ended the text.
  int Used = 0;
  int Next = 0;
  bool AtEnd = false;
  bool TextEnded = false;
  char Buffer[kBufferSize];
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
    if (state.Target == TargetKind::kSpooler && EndingCode() != 0) CancelPrintJob(state);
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
  state.Used = 0;
  state.Next = 0;
  RuntimeError(code, std::string(operation) + " " + state.Name.str());
}

bool FlushBuffer(TextFile::State& state) {
  if (state.Target == TargetKind::kNull || state.Used == 0) {
    state.Used = 0;
    return true;
  }
  state.AnyWritten = true;
  if (state.Target == TargetKind::kConsole && ScreenInUse() && isatty(state.Fd)) {
    HoldConsoleText(std::string_view(state.Buffer, state.Used));
    state.Used = 0;
    return true;
  }
  std::string_view text(state.Buffer, state.Used);
  // Standard output may also hold text written through stdio.
  if (state.Target == TargetKind::kConsole) std::fflush(stdout);
  // A terminal gets glyphs by whatever name it was opened (CON, /dev/tty,
  // /dev/stdout...); the spooler's pipe never is one.
  const bool ok =
      state.Target == TargetKind::kSpooler ? WriteAll(state.Fd, text) : WriteShown(state.Fd, text);
  state.Used = 0;
  return ok;
}

// Closes the descriptor and waits for the spooler; false when either fails.
// lp refuses an empty job: a spooler given nothing is ended before it sees
// the end of its input, and nothing is queued.
bool Release(TextFile::State& state) {
  bool ok = true;
  if (state.Spooler > 0 && !state.AnyWritten) CancelPrintJob(state);
  if (state.Writing) RemoveOutput(state.Fd);
  if (state.Fd >= 0 && state.OwnsFd && close(state.Fd) != 0) ok = false;
  state.Fd = -1;
  if (state.Spooler > 0) {
    if (!WaitForSpooler(state.Spooler)) ok = false;
    state.Spooler = -1;
  }
  return ok;
}

void CloseQuietly(TextFile::State& state) {
  if (state.Writing) FlushBuffer(state);
  Release(state);
}

// Cancels the print job of a spooler: what it was not given yet is dropped.
void CancelPrintJob(TextFile::State& state) {
  state.Used = 0;
  CancelSpooler(state.Spooler);
  state.Spooler = -1;
}

TextFile::State& OpenState(TextFile& file, const char* operation) {
  if (!StateOf(file)) RuntimeError(kFileNotOpen, operation);
  return *StateOf(file);
}

TextFile::State& WritingState(TextFile& file, const char* operation) {
  TextFile::State& state = OpenState(file, operation);
  if (!state.Writing) Fail(kFileNotOpen, operation, state);
  return state;
}

TextFile::State& ReadingState(TextFile& file, const char* operation) {
  TextFile::State& state = OpenState(file, operation);
  if (state.Writing) Fail(kFileNotOpen, operation, state);
  return state;
}

// Opens for writing; returns 0 or a DOS error number.
DosError OpenForWriting(TextFile::State& state, ShortStr<> name) {
  switch (DeviceOf(name)) {
    case Device::kNull:
      state.Target = TargetKind::kNull;
      return kNoError;
    case Device::kConsole:
      state.Target = TargetKind::kConsole;
      state.Fd = STDOUT_FILENO;
      state.OwnsFd = false;
      AddOutput(state.Fd);
      return kNoError;
    case Device::kPrinter:
      state.Target = TargetKind::kSpooler;
      return StartSpooler(state.Fd, state.Spooler);
    case Device::kNone:
      break;
  }
  std::string hostPath;
  if (DosError error = HostPathOf(name, PathUse::kCreate, hostPath); error != kNoError) {
    return error;
  }
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return DosErrorOfOpen(errno);
  state.Fd = fd;
  AddOutput(fd);
  return kNoError;
}

// Opens for reading; returns 0 or a DOS error number.
DosError OpenForReading(TextFile::State& state, ShortStr<> name) {
  switch (DeviceOf(name)) {
    case Device::kNull:
      state.Target = TargetKind::kNull;
      state.AtEnd = true;
      return kNoError;
    case Device::kConsole:
      state.Fd = OpenConsoleForReading();
      return state.Fd >= 0 ? kNoError : kAccessDenied;
    case Device::kPrinter:
      return kAccessDenied;  // a printer cannot be read
    case Device::kNone:
      break;
  }
  return OpenExistingFile(name, O_RDONLY, state.Fd);
}

DosError Open(TextFile& file, ShortStr<> name, bool writing) {
  if (StateOf(file)) TextClose(file);
  // Default-initialised: the buffer needs no zeroing.
  std::unique_ptr<TextFile::State> state(new TextFile::State);
  state->Writing = writing;
  state->Name = name;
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
    if (state.Used == kBufferSize && !FlushBuffer(state)) Fail(kWriteFault, operation, state);
    int n = std::min<int>(text.size(), kBufferSize - state.Used);
    std::copy_n(text.data(), n, state.Buffer + state.Used);
    state.Used += n;
    text.remove_prefix(n);
  }
}

// Reads more of the host file behind Buffer[0, Used); false at its end.
bool ReadMore(TextFile::State& state, const char* operation) {
  if (state.AtEnd || state.Target == TargetKind::kNull) return false;
  ssize_t count = ReadSome(state.Fd, state.Buffer + state.Used, kBufferSize - state.Used);
  if (count < 0) Fail(kReadFault, operation, state);
  // Once a read finds the end, none follows: a terminal's end of input
  // (Ctrl-D) ends the file.
  if (count == 0) state.AtEnd = true;
  state.Used += int(count);
  return count > 0;
}

// The next byte without taking it, or -1 at the end of the file.
int Peek(TextFile::State& state, const char* operation) {
  if (state.TextEnded) return -1;
  if (state.Next == state.Used) {
    state.Next = state.Used = 0;
    if (!ReadMore(state, operation)) return -1;
  }
  unsigned char c = state.Buffer[state.Next];
  if (c == kEndOfFileChar) {
    // Byte 26 ends the file for good: nothing behind it is read.
    state.TextEnded = true;
    return -1;
  }
  return c;
}

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

ChunkMarks StopsIn(const void* chunk) { return MarkBytes(chunk, '\r', '\n', kEndOfFileChar); }

// The position of the first CR, LF or byte 26 in Buffer[Next, end), or end
// (at most Used). Chunks are read within Buffer[0, Used) only; fewer than
// sixteen bytes left there are tested as a chunk padded with zeros.
int NextStop(const TextFile::State& state, int end) {
  int at = state.Next;
  for (; at < end && at + kChunkSize <= state.Used; at += kChunkSize) {
    const ChunkMarks marks = StopsIn(state.Buffer + at);
    if (marks.Any()) return std::min(at + marks.First(), end);
  }
  if (at < end) {
    char last[kChunkSize] = {};
    std::copy(state.Buffer + at, state.Buffer + state.Used, last);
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
    const int stop = NextStop(state, std::min(state.Used, state.Next + room - length));
    std::copy(state.Buffer + state.Next, state.Buffer + stop, piece + length);
    length += stop - state.Next;
    state.Next = stop;
  }
  return length;
}

void SkipLineEnd(TextFile::State& state, const char* operation) {
  // The rest of a line not read to its end is skipped.
  int c;
  while ((c = Peek(state, operation)) >= 0 && !IsLineEnd(c)) ++state.Next;
  if (c < 0) return;
  ++state.Next;
  if (c == '\r' && Peek(state, operation) == '\n') ++state.Next;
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
  if (state.Used + count + 2 > kBufferSize && !FlushBuffer(state)) Fail(kWriteFault, operation, state);
  return state.Buffer + state.Used;
}

void LineDone(TextFile::State& state, int count, const char* operation) {
  char* end = state.Buffer + state.Used + count;
  end[0] = '\r';
  end[1] = '\n';
  state.Used += count + 2;
  // The console shows each line as it is written.
  if (state.Target == TargetKind::kConsole && !FlushBuffer(state)) Fail(kWriteFault, operation, state);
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

bool InputFileIdOf(ShortStr<> name, FileId& id) {
  if (DeviceOf(name) != Device::kConsole) return FileIdOf(name, id);
  dev_t device;
  ino_t inode;
  if (!ConsoleInputIdentity(device, inode)) return false;
  id = {uint64_t(device), uint64_t(inode)};
  return true;
}

int TextPeekBytes(TextFile& file, void* into, int count) {
  TextFile::State& state = ReadingState(file, "TextPeekBytes");
  count = std::min(count, kBufferSize);
  if (state.Used - state.Next < count) {
    std::copy(state.Buffer + state.Next, state.Buffer + state.Used, state.Buffer);
    state.Used -= state.Next;
    state.Next = 0;
    while (state.Used < count && ReadMore(state, "TextPeekBytes")) {
    }
  }
  count = std::min(count, state.Used - state.Next);
  std::copy_n(state.Buffer + state.Next, count, static_cast<char*>(into));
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
  if (!state.TextEnded) {
    // Most lines lie in the buffer whole, with their line end.
    const int stop = NextStop(state, std::min(state.Used, state.Next + 255));
    const char* line = state.Buffer + state.Next;
    if (stop + 1 < state.Used && IsLineEnd(state.Buffer[stop])) {
      const int length = stop - state.Next;
      std::copy_n(line, length, piece);
      state.Next = stop + 1;
      if (state.Buffer[stop] == '\r' && state.Buffer[stop + 1] == '\n') ++state.Next;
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
  bool ok = !state.Writing || FlushBuffer(state);
  ok = Release(state) && ok;
  std::unique_ptr<TextFile::State> closed = std::move(StateOf(file));
  if (!ok) {
    RuntimeError(closed->Writing ? kWriteFault : kReadFault, "TextClose " + closed->Name.str());
  }
}
