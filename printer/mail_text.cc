#include "printer/mail_text.h"

#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "strutil/byte_chunk.h"
#include "strutil/utf8.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Printable ASCII or a tab: a byte that MadeSafe keeps as it is.
bool IsPlainByte(char c) { return (c >= 0x20 && c < 0x7F) || c == '\t'; }

// Windows-1252 at 0x80..0x9F; 0 where it defines no character.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const uint8_t b = ch;
    if (b >= 0x80 && b < 0xA0) {
      const char16_t c = kWindows1252High[b - 0x80];
      AppendUtf8(out, c ? c : kReplacement);
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

// The valid UTF-8 of text kept, each byte of an invalid sequence U+FFFD.
std::string RepairedUtf8(std::string_view text) {
  std::string out;
  for (size_t pos = 0, length; pos < text.size(); pos += length) {
    if (CodePointAt(text, pos, length) < 0) {
      AppendUtf8(out, kReplacement);
    } else {
      out.append(text.substr(pos, length));
    }
  }
  return out;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lower;
}

// A charset name iconv is given: letters, digits and . _ : + - only, so
// that no suffix (//IGNORE, //TRANSLIT) changes how it converts.
bool IsPlainCharsetName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                    c == ':' || c == '+' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// bytes through iconv from charset to UTF-8; false when iconv does not know
// the charset.
bool IconvToUtf8(std::string_view bytes, const std::string& charset, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == iconv_t(-1)) return false;
  char buffer[4096];
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (true) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = iconv(cd, inLeft ? &in : nullptr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, outPtr - buffer);
    if (result != size_t(-1)) break;
    if (errno == E2BIG) continue;
    // A byte the charset does not define (EILSEQ) is replaced and skipped;
    // a sequence cut by the end (EINVAL) is replaced as a whole.
    AppendUtf8(out, kReplacement);
    if (errno != EILSEQ || inLeft == 0) break;
    ++in, --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  // A converter's output is UTF-8; this keeps it so whatever iconv does.
  if (!IsValidUtf8(out)) out = RepairedUtf8(out);
  return true;
}

}  // namespace

int32_t CodePointAt(std::string_view text, size_t pos, size_t& length) {
  const auto byte = [&](size_t i) { return uint8_t(text[pos + i]); };
  const uint8_t lead = byte(0);
  length = 1;
  if (lead < 0x80) return lead;
  size_t count;
  int32_t c;
  int32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  if (pos + count > text.size()) return -1;
  for (size_t i = 1; i < count; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return -1;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  length = count;
  return c;
}

bool IsValidUtf8(std::string_view text) {
  constexpr uint64_t kHighBits = 0x8080808080808080;
  size_t pos = 0;
  while (pos < text.size()) {
    if (pos + 8 <= text.size()) {
      uint64_t eight;
      std::memcpy(&eight, text.data() + pos, 8);
      if ((eight & kHighBits) == 0) {  // eight ASCII bytes
        pos += 8;
        continue;
      }
    }
    size_t length = 1;
    if (uint8_t(text[pos]) >= 0x80 && CodePointAt(text, pos, length) < 0) return false;
    pos += length;
  }
  return true;
}

std::string CharsetToUtf8(std::string_view bytes, std::string_view charset) {
  std::string name = Lower(charset.substr(0, charset.find('*')));  // RFC 2231 language
  if (name == "utf-8" || name == "utf8") return RepairedUtf8(bytes);
  if (name == "iso-8859-1" || name == "iso8859-1" || name == "latin1" || name == "l1" ||
      name == "windows-1252" || name == "cp1252") {
    return Windows1252ToUtf8(bytes);
  }
  std::string out;
  if (name.empty() || name == "us-ascii" || name == "ascii" || !IsPlainCharsetName(name) ||
      !IconvToUtf8(bytes, name, out)) {
    return UndeclaredToUtf8(bytes);
  }
  return out;
}

std::string UndeclaredToUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    const std::string_view line = bytes.substr(pos, end - pos);
    if (IsValidUtf8(line)) {
      out.append(line);
    } else {
      out += Windows1252ToUtf8(line);
    }
    pos = end;
  }
  return out;
}

std::string MadeSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0, length; pos < text.size(); pos += length) {
    size_t plainEnd = pos;
    while (plainEnd < text.size() && IsPlainByte(text[plainEnd])) ++plainEnd;
    out.append(text.substr(pos, plainEnd - pos));
    pos = plainEnd;
    if (pos == text.size()) break;
    const int32_t c = CodePointAt(text, pos, length);
    if (c < 0 || (c >= 0x80 && c < 0xA0)) {
      AppendUtf8(out, kReplacement);
    } else if (c < 0x20) {  // tabs were taken with the plain bytes
      AppendUtf8(out, char16_t(0x2400 + c));
    } else if (c == 0x7F) {
      AppendUtf8(out, 0x2421);
    } else {
      out.append(text.substr(pos, length));
    }
  }
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view NextLine(std::string_view text, size_t& pos) {
  const size_t start = pos;
  // Sixteen bytes at a time up to the chunk that holds the line end: every
  // body line of a message is found here.
  while (pos + kChunkSize <= text.size() && !MarkBytes(text.data() + pos, '\r', '\n', '\n').Any()) {
    pos += kChunkSize;
  }
  while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
  const std::string_view line = text.substr(start, pos - start);
  if (text.substr(pos, 2) == "\r\n") {
    pos += 2;
  } else if (pos < text.size()) {
    ++pos;
  }
  return line;
}
