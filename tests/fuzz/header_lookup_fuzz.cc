// The header lookup on any message: a value never holds a line end; the
// name's case does not matter; a cached lookup, a fresh one and one from
// the open file agree; a header on the first line gives that line's rest;
// a name starting with NUL finds nothing in a message without NUL bytes;
// and LF, CR LF and bare CR line ends give the same values (where no line
// is one byte long, which ends the header block only with single-byte line
// ends); a message with mixed line ends reads as each of these.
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
#include "printer/header_cache.h"
#include "strutil/string_routines.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Messages stay well inside the 6144 bytes the lookup reads, in every form
// (but where they are put near its edge).
constexpr size_t kMaxMessage = 2900;

// The lines as the lookup sees them: ended by LF, CR LF or a bare CR;
// byte 26 is an ordinary character. ended tells whether the last line had
// a line end.
std::vector<std::string> HeaderLines(std::string_view bytes, bool& ended) {
  ended = !bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n');
  return Lines(bytes);
}

std::string InForm(const std::vector<std::string>& lines, bool ended, std::string_view lineEnd) {
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    bytes += lines[i];
    if (i + 1 < lines.size() || ended) bytes += lineEnd;
  }
  return bytes;
}

std::string Lookup(const char* dosName, const ShortStr<>& header) {
  return GetHeader(dosName, header).str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kNames[] = {"from:", "date:", "subject:", "references:", "To:", "X:"};
  // First byte: one of the names above, or (6, 7) a name of 1-8 bytes from
  // the input; the rest is the message. With the top bit, a long first
  // header line puts the message 64 bytes before the end of the 6144 bytes
  // the lookup reads, so that it runs over that edge.
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  ShortStr<> header;
  if (data[0] % 8 < 6) {
    header = kNames[data[0] % 8];
  } else {
    header = rest.substr(0, data[0] / 8 % 8 + 1);
    rest.remove_prefix(header.size());
  }
  const bool nearEdge = data[0] & 0x80;
  const std::string message =
      (nearEdge ? "X-Pad: " + std::string(kHeadBufferSize - 64 - 8, 'p') + "\n" : "") +
      std::string(rest.substr(0, kMaxMessage));
  WriteHostFile(DriveDTree().At("raw.txt"), message);

  ResetHeaderCache();
  const std::string value = Lookup("D:\\RAW.TXT", header);
  if (value.find_first_of("\r\n") != std::string::npos)
    PropertyFailed("no line end in a value", Shown(value));
  if (Lookup("D:\\RAW.TXT", header) != value) PropertyFailed("a cached lookup gives the same");
  if (Lookup("D:\\RAW.TXT", UpperCase(header)) != value ||
      Lookup("D:\\RAW.TXT", LowerCase(header)) != value) {
    PropertyFailed("the name's case does not matter", Shown(header.view()));
  }
  {
    TextFile file;
    if (TextReset(file, "D:\\RAW.TXT") != 0) PropertyFailed("opening the message");
    CacheHeaderBlock("D:\\RAW.TXT", file);
    if (Lookup("D:\\RAW.TXT", header) != value)
      PropertyFailed("the open file's header block gives the same");
    TextClose(file);
  }

  if (!header.empty() && header[0] == '\0' && message.find('\0') == std::string::npos &&
      !value.empty()) {
    PropertyFailed("a name starting with NUL finds nothing here", Shown(value));
  }
  if (nearEdge) return 0;  // the forms below would move the edge

  bool ended;
  const std::vector<std::string> lines = HeaderLines(message, ended);
  // A header on the first line (its first byte is the name's, blanks
  // before the name are let through): the rest of that line (to 255
  // characters), trimmed, begins the value; continuation lines may follow.
  const ShortStr<> wanted = UpperCase(header);
  if (!lines.empty() && !lines[0].empty() && !header.empty() && header != "references:" &&
      UpperChar(lines[0][0]) == wanted[0]) {
    const ShortStr<> first = lines[0];
    if (UpperCase(TrimLeft(first)).view().substr(0, header.size()) == wanted.view()) {
      const ShortStr<> trimmed = TrimRight(first);
      const std::string start =
          TrimLeft(trimmed.view().substr(std::min<int>(header.size(), trimmed.size()))).str();
      if (value.compare(0, start.size(), start) != 0) {
        PropertyFailed("a header on the first line", Shown(value) + " for " + Shown(start));
      }
    }
  }

  for (const std::string& line : lines) {
    if (line.size() == 1) return 0;
  }
  const char* forms[][2] = {{"lf.txt", "\n"}, {"crlf.txt", "\r\n"}, {"cr.txt", "\r"}};
  const char* dosNames[] = {"D:\\LF.TXT", "D:\\CRLF.TXT", "D:\\CR.TXT"};
  for (int i = 0; i < 3; ++i) {
    WriteHostFile(DriveDTree().At(forms[i][0]), InForm(lines, ended, forms[i][1]));
    std::string formValue = Lookup(dosNames[i], header);
    if (formValue != value) {
      PropertyFailed(
          "mixed, LF, CR LF and CR line ends give the same value",
          Shown(value) + " as read, " + Shown(formValue) + " with " + Shown(forms[i][1]));
    }
  }
  return 0;
}
