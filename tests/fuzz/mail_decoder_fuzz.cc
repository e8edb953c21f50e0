// The MIME decoding on any message: every line and header value is valid
// UTF-8 without control characters but the tab; the output stays within a
// fixed multiple of the input; a message of printable ASCII without MIME
// fields or encoded words shows its own lines, as the PostScript pages
// print them; and any bytes as a text body read the same from base64 and
// from quoted-printable as they stand, alone or in a multipart.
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

std::string Base64(std::string_view bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= uint8_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= uint8_t(bytes[i + 2]);
    encoded += kDigits[group >> 18];
    encoded += kDigits[(group >> 12) & 63];
    encoded += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    encoded += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    if (i % 57 == 54) encoded += "\r\n";
  }
  return encoded + "\r\n";
}

// Every byte but letters, digits and blanks as =XX, soft line breaks in between.
std::string QuotedPrintable(std::string_view bytes) {
  std::string encoded;
  size_t column = 0;
  for (char c : bytes) {
    if (column >= 70) {
      encoded += "=\n";
      column = 0;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') {
      encoded += c;
      column += 1;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      encoded += '=';
      encoded += kHex[uint8_t(c) >> 4];
      encoded += kHex[uint8_t(c) & 15];
      column += 3;
    }
  }
  return encoded + "=\n";
}

// The body's lines: after the header block and the empty line ending it.
std::vector<std::string> BodyOf(const DecodedMessage& message) {
  std::vector<std::string> lines;
  bool inBody = false;
  for (const DisplayLine& line : message.Lines) {
    if (inBody) lines.push_back(line.Text);
    inBody = inBody || !line.InHeaderBlock;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const DecodedMessage message = DecodeMessage(raw);

  size_t total = 0;
  for (const std::string* value : {&message.From, &message.Date, &message.Subject}) {
    if (!IsSafeText(*value)) PropertyFailed("header values are safe text", Shown(*value));
    total += value->size();
  }
  for (const DisplayLine& line : message.Lines) {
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

  // The input as the body of a text part reads the same from base64 and
  // from quoted-printable as it stands, alone or as the part of a multipart
  // (whose boundary neither encoding can write).
  const std::string type = "Content-Type: text/plain; charset=utf-8\n";
  const std::vector<std::string> asItStands = BodyOf(DecodeMessage(type + "\n" + std::string(raw)));
  const std::string encodedParts[] = {
      type + "Content-Transfer-Encoding: base64\n\n" + Base64(raw),
      type + "Content-Transfer-Encoding: quoted-printable\n\n" + QuotedPrintable(raw)};
  for (const std::string& part : encodedParts) {
    if (BodyOf(DecodeMessage(part)) != asItStands) {
      PropertyFailed("the encoded body decodes to the body", Shown(part));
    }
    const std::string multipart =
        "Content-Type: multipart/mixed; boundary=\"-_\"\n\n---_\n" + part + "---_--\n";
    if (BodyOf(DecodeMessage(multipart)) != asItStands) {
      PropertyFailed("the encoded part in a multipart decodes to the body", Shown(multipart));
    }
  }
  return 0;
}
