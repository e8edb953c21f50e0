#include "printer/transfer_encoding.h"

#include <cstdint>

#include "strutil/string_routines.h"

namespace {

// The value of a base64 digit; -1 for any other character.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// A line of base64 digits and "=", which encoders never break with
// blanks: a line of words is text, even where its letters are all digits.
// Blanks and tabs may stand around it, and a CR at its end.
bool IsBase64Line(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return true;
  const size_t end = line.find_last_not_of(" \t\r");
  for (char c : line.substr(start, end + 1 - start)) {
    if (Base64Value(c) < 0 && c != '=') return false;
  }
  return true;
}

}  // namespace

int HexEscapeAt(std::string_view text, size_t at) {
  if (text[at] != '=' || at + 2 >= text.size()) return -1;
  const int high = HexDigitValue(text[at + 1]);
  const int low = HexDigitValue(text[at + 2]);
  return high >= 0 && low >= 0 ? high * 16 + low : -1;
}

Base64Decoded DecodeBase64(std::string_view encoded) {
  Base64Decoded result;
  uint32_t bits = 0;
  int digits = 0;  // in bits, 0 to 3
  // The bytes of the digits gathered so far, once a group ends early.
  const auto endGroup = [&] {
    if (digits >= 2) result.Bytes += char(bits >> (digits * 6 - 8));
    if (digits == 3) result.Bytes += char(bits >> 2);
    bits = 0, digits = 0;
  };
  size_t pos = 0;
  while (pos < encoded.size()) {
    size_t end = encoded.find('\n', pos);
    end = end == std::string_view::npos ? encoded.size() : end + 1;
    const std::string_view line = encoded.substr(pos, end - pos);
    if (!IsBase64Line(line.substr(0, line.size() - (line.back() == '\n')))) {
      result.NotBase64 = encoded.substr(pos);
      break;
    }
    for (char c : line) {
      const int value = Base64Value(c);
      if (value >= 0) {
        bits = (bits << 6) | uint32_t(value);
        if (++digits == 4) {
          result.Bytes += char(bits >> 16);
          result.Bytes += char(bits >> 8);
          result.Bytes += char(bits);
          bits = 0, digits = 0;
        }
      } else if (c == '=') {
        endGroup();
      }
    }
    pos = end;
  }
  endGroup();
  return result;
}

std::string DecodeQuotedPrintable(std::string_view encoded) {
  std::string decoded;
  size_t pos = 0;
  while (pos < encoded.size()) {
    size_t end = encoded.find('\n', pos);
    end = end == std::string_view::npos ? encoded.size() : end + 1;
    std::string_view line = encoded.substr(pos, end - pos);
    std::string_view lineEnd;
    if (line.ends_with("\r\n")) {
      lineEnd = "\r\n";
    } else if (line.ends_with('\n')) {
      lineEnd = "\n";
    }
    line.remove_suffix(lineEnd.size());
    const size_t lastText = line.find_last_not_of(" \t");
    if (lastText != std::string_view::npos && line[lastText] == '=') {
      line = line.substr(0, lastText);  // a soft line break
      lineEnd = "";
    }
    for (size_t i = 0; i < line.size(); ++i) {
      const int escaped = HexEscapeAt(line, i);
      if (escaped >= 0) {
        decoded += char(escaped);
        i += 2;
      } else {
        decoded += line[i];
      }
    }
    decoded.append(lineEnd);
    pos = end;
  }
  return decoded;
}
