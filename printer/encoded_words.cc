#include "printer/encoded_words.h"

#include <optional>

#include "printer/mail_text.h"
#include "printer/transfer_encoding.h"

namespace printer {
namespace {

struct EncodedWord {
  std::string_view Charset;
  std::string Bytes;
  size_t End;  // position after the closing "?="
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsAllBlank(std::string_view text) {
  for (char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeQ(std::string_view encoded) {
  std::string bytes;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '_') {
      bytes += ' ';
    } else if (encoded[i] == '=' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 &&
               HexValue(encoded[i + 2]) >= 0) {
      bytes += char(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
      i += 2;
    } else {
      bytes += encoded[i];
    }
  }
  return bytes;
}

// The encoded word that starts at text[start] ("=?"), if one does.
std::optional<EncodedWord> WordAt(std::string_view text, size_t start) {
  const size_t charsetEnd = text.find('?', start + 2);
  if (charsetEnd == std::string_view::npos || charsetEnd == start + 2 ||
      charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?') {
    return std::nullopt;
  }
  const std::string_view charset = text.substr(start + 2, charsetEnd - start - 2);
  const size_t textStart = charsetEnd + 3;
  const size_t textEnd = text.find("?=", textStart);
  if (textEnd == std::string_view::npos) return std::nullopt;
  const std::string_view encoded = text.substr(textStart, textEnd - textStart);
  for (char c : charset) {
    if (IsBlank(c) || c == '=') return std::nullopt;
  }
  for (char c : encoded) {
    if (IsBlank(c)) return std::nullopt;
  }
  EncodedWord word{charset, "", textEnd + 2};
  const char encoding = text[charsetEnd + 1];
  if (encoding == 'Q' || encoding == 'q') {
    word.Bytes = DecodeQ(encoded);
  } else if (encoding == 'B' || encoding == 'b') {
    Base64Decoded decoded = DecodeBase64(encoded);
    if (!decoded.NotBase64.empty()) return std::nullopt;
    word.Bytes = std::move(decoded.Bytes);
  } else {
    return std::nullopt;
  }
  return word;
}

bool SameCharset(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string DecodeEncodedWords(std::string_view text) {
  std::string out;
  // Bytes of the last run of neighbouring words in one charset, not yet
  // converted.
  std::string pendingBytes;
  std::string_view pendingCharset;
  const auto flush = [&] {
    if (!pendingCharset.empty()) out += MadeSafe(CharsetToUtf8(pendingBytes, pendingCharset));
    pendingBytes.clear();
    pendingCharset = {};
  };
  size_t plainStart = 0;  // text after the last word
  bool afterWord = false;
  size_t search = 0;
  while ((search = text.find("=?", search)) != std::string_view::npos) {
    std::optional<EncodedWord> word = WordAt(text, search);
    if (!word) {
      search += 2;
      continue;
    }
    const std::string_view between = text.substr(plainStart, search - plainStart);
    if (!afterWord || !IsAllBlank(between)) {
      flush();
      out += UndeclaredToUtf8(between);
    }
    if (!SameCharset(word->Charset, pendingCharset)) flush();
    pendingCharset = word->Charset;
    pendingBytes += word->Bytes;
    afterWord = true;
    plainStart = search = word->End;
  }
  flush();
  out += UndeclaredToUtf8(text.substr(plainStart));
  return out;
}

}  // namespace printer
