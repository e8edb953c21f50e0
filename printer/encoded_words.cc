#include "printer/encoded_words.h"

#include <optional>

#include "printer/mail_text.h"
#include "printer/transfer_encoding.h"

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

std::string DecodeQ(std::string_view encoded) {
  std::string bytes;
  for (size_t i = 0; i < encoded.size(); ++i) {
    const int escaped = HexEscapeAt(encoded, i);
    if (encoded[i] == '_') {
      bytes += ' ';
    } else if (escaped >= 0) {
      bytes += char(escaped);
      i += 2;
    } else {
      bytes += encoded[i];
    }
  }
  return bytes;
}

// Where the text of an encoded word can end: the next "?=" and the next
// blank after a position. The positions asked for only grow, so the
// searches go over the text once, whatever the number of candidates.
class WordEnds {
 public:
  explicit WordEnds(std::string_view text) : text_(text) {}
  size_t CloseAfter(size_t pos) {
    if (close_ < pos) close_ = text_.find("?=", pos);
    return close_;
  }
  size_t BlankAfter(size_t pos) {
    if (blank_ < pos) blank_ = text_.find_first_of(" \t\r\n", pos);
    return blank_;
  }

 private:
  std::string_view text_;
  // Positions found, npos for none; 0 before the first search (every
  // position asked for lies past the "=?" of a word).
  size_t close_ = 0;
  size_t blank_ = 0;
};

// The encoded word that starts at text[start] ("=?"), if one does.
std::optional<EncodedWord> WordAt(std::string_view text, size_t start, WordEnds& ends) {
  const size_t charsetEnd = text.find('?', start + 2);
  if (charsetEnd == std::string_view::npos || charsetEnd == start + 2 ||
      charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?') {
    return std::nullopt;
  }
  const std::string_view charset = text.substr(start + 2, charsetEnd - start - 2);
  const size_t textStart = charsetEnd + 3;
  const size_t textEnd = ends.CloseAfter(textStart);
  if (textEnd == std::string_view::npos || ends.BlankAfter(textStart) < textEnd) {
    return std::nullopt;
  }
  const std::string_view encoded = text.substr(textStart, textEnd - textStart);
  for (char c : charset) {
    if (IsBlank(c) || c == '=') return std::nullopt;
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
  WordEnds ends(text);
  while ((search = text.find("=?", search)) != std::string_view::npos) {
    std::optional<EncodedWord> word = WordAt(text, search, ends);
    if (!word) {
      search += 2;
      continue;
    }
    const std::string_view between = text.substr(plainStart, search - plainStart);
    if (!afterWord || !IsAllBlank(between)) {
      flush();
      out += UndeclaredToUtf8(between);
    }
    if (!EqualNoCase(word->Charset, pendingCharset)) flush();
    pendingCharset = word->Charset;
    pendingBytes += word->Bytes;
    afterWord = true;
    plainStart = search = word->End;
  }
  flush();
  out += UndeclaredToUtf8(text.substr(plainStart));
  return out;
}
