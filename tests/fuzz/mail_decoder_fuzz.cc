// The MIME decoding on any message: every line and header value is valid
// UTF-8 without control characters but the tab; the output stays within a
// fixed multiple of the input; and a message of printable ASCII without
// MIME fields or encoded words shows its own lines, as the PostScript pages
// print them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "printer/mail_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Valid UTF-8, no C0 or C1 control, no DEL; tabs allowed.
bool IsSafeText(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const uint8_t lead = text[pos];
    size_t count = lead < 0x80                    ? 1
                   : lead >= 0xC2 && lead <= 0xDF ? 2
                   : lead >= 0xE0 && lead <= 0xEF ? 3
                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                  : 0;
    if (count == 0 || pos + count > text.size()) return false;
    uint32_t c = count == 1 ? lead : lead & (0xFF >> (count + 1));
    for (size_t i = 1; i < count; ++i) {
      const uint8_t next = text[pos + i];
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[count] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if ((c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0)) return false;
    pos += count;
  }
  return true;
}

// Printable ASCII, tabs and line ends only, no "=?" and no Content- field:
// nothing in it for MIME to decode.
bool IsPlainMessage(std::string_view bytes) {
  for (char c : bytes) {
    if (!((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n')) return false;
  }
  if (bytes.find("=?") != std::string_view::npos) return false;
  std::string lower(bytes);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lower.find("content-") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const printer::DecodedMessage message = printer::DecodeMessage(raw);

  size_t total = 0;
  for (const std::string* value : {&message.From, &message.Date, &message.Subject}) {
    if (!IsSafeText(*value)) PropertyFailed("header values are safe text", Shown(*value));
    total += value->size();
  }
  for (const printer::DisplayLine& line : message.Lines) {
    if (!IsSafeText(line.Text)) PropertyFailed("lines are safe text", Shown(line.Text));
    total += line.Text.size() + 1;
  }
  // A byte gives at most a 3-byte replacement, again in each header value;
  // each part line needs more input bytes than it has.
  if (total > 16 * size + 1024) {
    PropertyFailed("bounded output", std::to_string(total) + " bytes from " + std::to_string(size));
  }

  if (IsPlainMessage(raw)) {
    const std::vector<std::string> lines = TextLines(raw);
    bool same = lines.size() == message.Lines.size();
    bool inHeader = lines.empty() || !lines[0].empty();
    for (size_t i = 0; same && i < lines.size(); ++i) {
      if (lines[i].empty()) inHeader = false;
      same = lines[i] == message.Lines[i].Text && inHeader == message.Lines[i].InHeaderBlock;
    }
    if (!same) PropertyFailed("a plain message shows its own lines", Shown(raw));
  }
  return 0;
}
