// A message's stretch of the document: every line ends in CR LF and is one
// of the fixed lines, a header definition or a text line, each text a
// complete PostScript string; the text lines carry the message's pieces
// whole, wrapped at 90 columns, in the order read.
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
#include "printer/message_pages.h"
#include "printer/printer_settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool IsSpecial(char c) { return c == '(' || c == ')' || c == '\\'; }

// If line is "(string)" + suffix with a complete string (every '(', ')' and
// '\' inside escaped by a '\'), sets text to the string's characters.
bool IsStringLine(std::string_view line, std::string_view suffix, std::string& text) {
  if (line.size() < 2 + suffix.size() || line.front() != '(' ||
      line.substr(line.size() - suffix.size()) != suffix) {
    return false;
  }
  // From after the opening parenthesis up to and with the closing one.
  std::string_view inner = line.substr(1, line.size() - 1 - suffix.size());
  text.clear();
  for (size_t i = 0; i < inner.size(); ++i) {
    char c = inner[i];
    if (c == ')') return i + 1 == inner.size();
    if (c == '(') return false;
    if (c == '\\') {
      if (++i == inner.size()) return false;
      c = inner[i];
      if (c != '(' && c != ')' && c != '\\') return false;
    }
    text += c;
  }
  return false;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // First byte: the piece limit (0 none), the rest the message.
  const std::string_view message(reinterpret_cast<const char*>(data + 1), size - 1);
  WriteHostFile(DriveDTree().At("msg.txt"), message);
  PrinterSettings.MaxLines = data[0] % 16;
  ResetHeaderCache();
  {
    TextFile output;
    if (TextRewrite(output, "D:\\OUT.PS") != 0) PropertyFailed("opening the output");
    PrintMessage(output, "D:\\MSG.TXT");
    TextClose(output);
  }
  const std::string document = DriveDTree().Bytes("OUT.PS");

  std::vector<std::string> lines;
  for (size_t pos = 0; pos < document.size();) {
    size_t end = document.find("\r\n", pos);
    if (end == std::string::npos)
      PropertyFailed("every line ends in CR LF", Shown(document.substr(pos)));
    std::string line = document.substr(pos, end - pos);
    if (line.find_first_of("\r\n") != std::string::npos)
      PropertyFailed("no bare CR or LF", Shown(line));
    lines.push_back(line);
    pos = end + 2;
  }
  const std::vector<std::string> head = {"% begin D:\\MSG.TXT", "", "/pageno 0 def", ""};
  const std::vector<std::string> tail = {"showpage", "", "% end D:\\MSG.TXT", ""};
  const size_t bodyStart = head.size() + 6;
  if (lines.size() < bodyStart + tail.size() ||
      !std::equal(head.begin(), head.end(), lines.begin()) ||
      !std::equal(tail.begin(), tail.end(), lines.end() - tail.size())) {
    PropertyFailed("the fixed lines around the message", Shown(document));
  }
  std::string text;
  // Each header's value, or as much of it as its string can hold in 255
  // characters.
  const char* definitions[] = {"/headerfrom ", "/headerdate ", "/headersubject "};
  const char* headers[] = {"from:", "date:", "subject:"};
  for (int i = 0; i < 3; ++i) {
    const std::string& line = lines[head.size() + i];
    std::string_view name = definitions[i];
    if (line.compare(0, name.size(), name) != 0 ||
        !IsStringLine(std::string_view(line).substr(name.size()), " def", text)) {
      PropertyFailed("a header definition with a complete string", Shown(line));
    }
    const std::string value = GetHeader("D:\\MSG.TXT", headers[i]).str();
    const size_t stringLength = line.size() - name.size() - 4;
    const bool cut = value.compare(0, text.size(), text) == 0 && text.size() < value.size() &&
                     stringLength + (IsSpecial(value[text.size()]) ? 2 : 1) > 255;
    if (text != value && !cut) {
      PropertyFailed("the header's value, cut only where the string is full",
                     Shown(text) + " for " + Shown(value));
    }
  }
  if (lines[head.size() + 3] != "" || lines[head.size() + 4] != "startpage" ||
      lines[head.size() + 5] != "") {
    PropertyFailed("the page start", Shown(document));
  }

  std::string printed, font = "plain";
  for (size_t i = bodyStart; i < lines.size() - tail.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "plain" || line == "bold" || line == "italics") {
      if (line == font) PropertyFailed("a font line only at a change", Shown(line));
      font = line;
    } else if (IsStringLine(line, " n", text)) {
      if (text.size() > 90 && text.compare(0, 9, "        ") != 0) {
        PropertyFailed("text lines of at most 90 characters, or 8 blanks and 90", Shown(text));
      }
      if (text.size() > 98) PropertyFailed("text lines of at most 98 characters", Shown(text));
      printed += WithoutBlanks(text);
    } else {
      PropertyFailed("a font line or a complete string followed by \" n\"", Shown(line));
    }
  }
  std::vector<std::string> pieces = LinePieces(message);
  if (PrinterSettings.MaxLines != 0 && pieces.size() > size_t(PrinterSettings.MaxLines)) {
    pieces.resize(PrinterSettings.MaxLines);
  }
  std::string read;
  for (const std::string& piece : pieces) read += WithoutBlanks(piece);
  if (printed != read)
    PropertyFailed("the pieces printed whole", Shown(printed) + " !=\n" + Shown(read));
  return 0;
}
