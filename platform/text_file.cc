/*
 * Implements text files as a stream with either a write buffer or a line reader on top. Opening
 * picks the stream, builds the matching half and puts the file on the list of open files; each
 * later operation first fetches the half it needs, and a file that is closed or opened the other
 * way ends in a runtime error. A file leaves through TextClose, which reports failures, or through
 * the destructor or CloseAtProcessEnd, which do not.
 */
#include "platform/text_file.h"

#include <fcntl.h>

#include <string>

#include "platform/devices.h"
#include "platform/file_device.h"
#include "platform/internal/process.h"
#include "platform/line_reader.h"
#include "platform/open_files.h"
#include "platform/process.h"
#include "platform/read_ahead.h"
#include "platform/stream.h"
#include "platform/write_buffer.h"

struct TextFile::State {
  ShortStr<> Name;  // as opened, for the runtime error report
  // One of the two, as the file was opened. The writer's buffers outlive
  // the stream, which may still be writing them (Stream::WriteBehind).
  std::unique_ptr<WriteBuffer> Writer;
  std::unique_ptr<LineReader> Reader;
  // Members are destroyed in reverse order, so being declared last makes the stream go first,
  // while the writer's buffers still exist.
  std::unique_ptr<Stream> Target;
};

struct TextFileState {
  static std::unique_ptr<TextFile::State>& Of(TextFile& file) { return file.state_; }
};

namespace {

std::unique_ptr<TextFile::State>& StateOf(TextFile& file) { return TextFileState::Of(file); }

// Ignores the results of Flush and Close, for the ends at which a failure is not reported;
// TextClose does the same work and checks them.
void CloseQuietly(TextFile::State& state) {
  if (state.Writer) state.Writer->Flush();
  state.Target->Close();
}

TextFile::State& OpenState(TextFile& file, const char* operation) {
  if (!StateOf(file)) RuntimeError(kFileNotOpen, operation);
  return *StateOf(file);
}

[[noreturn]] void NotOpenFor(TextFile::State& state, const char* operation) {
  // Nothing more is written from this file, also not at the process end.
  if (state.Writer) state.Writer->Drop();
  RuntimeError(kFileNotOpen, std::string(operation) + " " + state.Name.str());
}

WriteBuffer& Writer(TextFile& file, const char* operation) {
  TextFile::State& state = OpenState(file, operation);
  if (!state.Writer) NotOpenFor(state, operation);
  return *state.Writer;
}

LineReader& Reader(TextFile& file, const char* operation) {
  TextFile::State& state = OpenState(file, operation);
  if (!state.Reader) NotOpenFor(state, operation);
  return *state.Reader;
}

// A read-ahead is taken only for reading and comes before the device lookup; a name that is
// neither read ahead nor a device is opened as a host file.
DosError OpenStream(ShortStr<> name, bool writing, std::unique_ptr<Stream>& stream) {
  if (FileReadAhead file; !writing && TakeReadAhead(name, file)) {
    return OpenFileReadAhead(std::move(file), stream);
  }
  if (const DeviceKind* device = DeviceNamed(name)) {
    return writing ? device->OpenForWriting(stream) : device->OpenForReading(stream);
  }
  return writing ? OpenFileForWriting(name, stream) : OpenFileForReading(name, O_RDONLY, stream);
}

DosError Open(TextFile& file, ShortStr<> name, bool writing) {
  // An open file is closed first, with TextClose's error reporting. If the new open then fails,
  // the file stays closed and the next operation on it raises kFileNotOpen.
  if (StateOf(file)) TextClose(file);
  auto state = std::make_unique<TextFile::State>();
  state->Name = name;
  if (writing) LetBrokenPipesFail();
  if (DosError error = OpenStream(name, writing, state->Target); error != kNoError) return error;
  if (writing) {
    state->Writer = std::make_unique<WriteBuffer>(*state->Target, state->Name);
  } else {
    state->Reader = std::make_unique<LineReader>(*state->Target, state->Name);
  }
  // Moving the unique_ptr leaves the State where it is, so the stream and name handed to the
  // writer or reader keep their addresses.
  StateOf(file) = std::move(state);
  AddOpenFile(file);
  return kNoError;
}

}  // namespace

// A run that ends with an error cancels its print jobs, so that an
// unfinished document is never printed; files keep what was written.
void CloseAtProcessEnd(TextFile& file) {
  // The state is dereferenced unchecked: the file must still be open here.
  TextFile::State& state = *StateOf(file);
  // Cancel is tried only when the ending code is not 0, and the buffered text is dropped only if
  // Cancel returns true; otherwise CloseQuietly still flushes it.
  if (EndingCode() != 0 && state.Target->Cancel() && state.Writer) state.Writer->Drop();
  CloseQuietly(state);
  StateOf(file).reset();
}

TextFile::TextFile() = default;

TextFile::~TextFile() {
  if (state_) {
    // Taken off the list first, so that the list never refers to a destroyed file.
    RemoveOpenFile(*this);
    CloseQuietly(*state_);
  }
}

DosError TextRewrite(TextFile& file, ShortStr<> name) { return Open(file, name, true); }

DosError TextReset(TextFile& file, ShortStr<> name) { return Open(file, name, false); }

// A later TextReset of one of these names picks up the result through TakeReadAhead in OpenStream.
void TextReadAhead(std::vector<std::string> names) { StartReadAhead(std::move(names)); }

void TextWrite(TextFile& file, std::string_view text) {
  Writer(file, "TextWrite").Put(text, "TextWrite");
}

void TextWriteLine(TextFile& file, std::string_view text) {
  WriteBuffer& writer = Writer(file, "TextWriteLine");
  writer.Put(text, "TextWriteLine");
  // The text is already in the buffer, so the line is finished with 0 further characters, through
  // the same pair of calls that TextLineRoom and TextLineDone offer to callers.
  writer.LineRoom(0, "TextWriteLine");
  writer.LineDone(0, "TextWriteLine");
}

char* TextLineRoom(TextFile& file, int count) {
  return Writer(file, "TextLineRoom").LineRoom(count, "TextLineRoom");
}

void TextLineDone(TextFile& file, int count) {
  Writer(file, "TextLineDone").LineDone(count, "TextLineDone");
}

int TextPeekBytes(TextFile& file, void* into, int count) {
  return Reader(file, "TextPeekBytes").PeekBytes(into, count, "TextPeekBytes");
}

ShortStr<> TextReadPiece(TextFile& file) {
  return Reader(file, "TextReadPiece").ReadPiece("TextReadPiece");
}

int TextReadLinePiece(TextFile& file, char (&piece)[255]) {
  return Reader(file, "TextReadLinePiece").ReadLinePiece(piece, "TextReadLinePiece");
}

bool TextNextLinePiece(TextFile& file, std::string_view& piece) {
  return Reader(file, "TextNextLinePiece").NextLinePiece(piece, "TextNextLinePiece");
}

bool TextEoln(TextFile& file) { return Reader(file, "TextEoln").Eoln("TextEoln"); }

bool TextEof(TextFile& file) { return Reader(file, "TextEof").Eof("TextEof"); }

void TextReadLineEnd(TextFile& file) {
  Reader(file, "TextReadLineEnd").ReadLineEnd("TextReadLineEnd");
}

// Unlike the destructor, this raises a runtime error for a file that is not open.
void TextClose(TextFile& file) {
  TextFile::State& state = OpenState(file, "TextClose");
  // Must precede emptying the state, which CloseAtProcessEnd would dereference if the file were
  // still listed.
  RemoveOpenFile(file);
  bool ok = !state.Writer || state.Writer->Flush();
  // Close stands before "&& ok" so that the stream is closed even when the flush failed.
  ok = state.Target->Close() && ok;
  // Moved out before the error is raised: the file already counts as closed if RuntimeError
  // throws, as it can in tests, while the name stays available for the message.
  std::unique_ptr<TextFile::State> closed = std::move(StateOf(file));
  if (!ok) {
    RuntimeError(closed->Writer ? kWriteFault : kReadFault, "TextClose " + closed->Name.str());
  }
}
