// The text-file line reader: lines end at CR, CR LF or LF, byte 26 ends the
// file, and a line comes in pieces of at most 255 characters, also where
// lines and line ends cross the edge of the read buffer; a look ahead at the
// first bytes (as the header lookup takes) gives them as the file holds
// them and changes nothing that is read after it.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"
#include "platform/text_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The reader fills its buffer 64 KiB at a time.
constexpr size_t kReadBufferSize = 64 * 1024;

std::string Joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces) text += Shown(piece) + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First byte: with its top bit, the input starts 0-127 bytes before the
  // buffer's edge, behind filler lines. Second byte: how the file is read
  // (bits 0-1) and how many bytes are looked at first (the rest, in steps
  // of 1041 up to the whole buffer).
  const uint8_t place = data[0], reading = data[1];
  std::string bytes;
  if (place & 0x80) {
    bytes.resize(kReadBufferSize - (place & 0x7F), 'f');
    for (size_t i = 99; i < bytes.size(); i += 100) bytes[i] = '\n';
  }
  bytes.append(reinterpret_cast<const char*>(data + 2), size - 2);
  WriteHostFile(DriveDTree().At("msg.txt"), bytes);

  TextFile file;
  if (TextReset(file, "D:\\MSG.TXT") != 0) PropertyFailed("opening the message file");
  const int peekCount = (reading >> 2) * 1041;
  if (peekCount > 0) {
    std::string peeked(peekCount, '\0');
    peeked.resize(TextPeekBytes(file, peeked.data(), peekCount));
    if (peeked != bytes.substr(0, std::min<size_t>(peekCount, kReadBufferSize))) {
      PropertyFailed("the first bytes looked at as the file holds them", std::to_string(peekCount));
    }
  }
  std::vector<std::string> got, expected;
  if ((reading & 3) == 1) {
    // One piece of each line, the rest skipped by the line end.
    while (!TextEof(file)) {
      got.push_back(TextReadPiece(file).str());
      TextReadLineEnd(file);
    }
    for (const std::string& line : TextLines(bytes)) expected.push_back(line.substr(0, 255));
  } else {
    // Every piece, a line end taken where the piece reached it: piece by
    // piece (0), into a buffer and viewed in the reader's by turns (2), or
    // piece by piece and viewed by turns (3).
    for (size_t n = 0; !TextEof(file); ++n) {
      if ((reading & 3) == 2 && n % 2 == 0) {
        char piece[255];
        got.emplace_back(piece, TextReadLinePiece(file, piece));
      } else if ((reading & 3) >= 2) {
        std::string_view viewed;
        if (!TextNextLinePiece(file, viewed)) PropertyFailed("a viewed piece before the end");
        got.emplace_back(viewed);
      } else {
        got.push_back(TextReadPiece(file).str());
        if (TextEoln(file) != TextEoln(file)) PropertyFailed("Eoln only looks");
        if (TextEoln(file)) TextReadLineEnd(file);
      }
    }
    expected = LinePieces(bytes);
  }
  if (!TextEoln(file)) PropertyFailed("Eoln holds at the end of the file");
  TextClose(file);
  if (got != expected)
    PropertyFailed("the pieces of the lines", Joined(got) + "!=\n" + Joined(expected));
  return 0;
}
