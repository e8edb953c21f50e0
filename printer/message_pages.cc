#include "printer/message_pages.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/text_file.h"
#include "printer/header_cache.h"
#include "printer/printer_settings.h"
#include "strutil/byte_chunk.h"
#include "strutil/string_routines.h"

const ShortStr<20> FontNames[3] = {"plain", "bold", "italics"};

namespace {

bool IsHeaderKeyword(std::string_view word) {
  return word == "date:" || word == "from:" || word == "to:" || word == "subject:";
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Whether the first word of piece (after leading blanks and tabs, ended by a
// blank or a tab), in lower case, is one of the header keywords. Every
// header line asks, so the word is found without a search call per byte.
bool StartsWithHeaderKeyword(std::string_view piece) {
  constexpr size_t kLongestKeyword = 8;
  size_t start = 0;
  while (start < piece.size() && IsBlankOrTab(piece[start])) ++start;
  if (start == piece.size()) return false;
  char lower[kLongestKeyword];
  size_t length = 0;
  for (; start + length < piece.size() && !IsBlankOrTab(piece[start + length]); ++length) {
    if (length == kLongestKeyword) return false;
    lower[length] = LowerChar(piece[start + length]);
  }
  return IsHeaderKeyword(std::string_view(lower, length));
}

}  // namespace

int BreakRank(char32_t c, bool isLetter) {
  if (c == ' ') return kBestBreakRank;
  if (c == '!') return 3;
  if (c == ',') return 2;
  return isLetter ? 0 : 1;
}

namespace {

// The column after which a piece of more than 90 characters is broken: the
// rightmost of the best rank within columns 20 to 90 (1-based); and whether
// the rest goes on behind the continuation prefix. A blank beats every
// other character, so the rightmost blank is the break where there is one.
int BreakColumn(std::string_view text, bool& prefixed) {
  const void* blank =
      memrchr(text.data() + kFirstBreakColumn - 1, ' ', kWrapWidth - kFirstBreakColumn + 1);
  prefixed = true;
  if (blank != nullptr) return int(static_cast<const char*>(blank) - text.data()) + 1;
  int column = 0;
  int rank = 0;
  for (int at = kWrapWidth; at >= kFirstBreakColumn && rank < kBestBreakRank; --at) {
    const char c = text[at - 1];
    const int atRank = BreakRank(uint8_t(c), IsLetter(c));
    if (atRank > rank) {
      rank = atRank;
      column = at;
    }
  }
  prefixed = column != 0;
  return prefixed ? column : kWrapWidth;
}

ChunkMarks EscapesIn(const void* chunk) { return MarkBytes(chunk, '(', ')', '\\'); }

bool NeedsEscape(char c) { return c == '(' || c == ')' || c == '\\'; }

// Copies in[0, count) to out with a backslash before each byte that needs
// one, without a branch on the bytes: the backslash is always stored, and
// kept where it belongs; returns the end.
template <typename IsMarked>
char* CopyEscaped(char* out, const char* in, int count, IsMarked isMarked) {
  for (int i = 0; i < count; ++i) {
    *out = '\\';
    out += isMarked(i);
    *out++ = in[i];
  }
  return out;
}

// Whether marks holds a mark at position first or after it.
bool AnyMarkFrom(const ChunkMarks& marks, int first) {
  // wanted[i] is 0xFF from position first on: kFrom[16 - first + i].
  static constexpr unsigned char kFrom[2 * kChunkSize] = {
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint64_t wanted[2];
  std::memcpy(wanted, kFrom + kChunkSize - first, kChunkSize);
  return ((marks.Halves[0] & wanted[0]) | (marks.Halves[1] & wanted[1])) != 0;
}

// Copies the half chunk at from, which holds a byte that needs escaping
// at each of marks' bytes, escaped to out; returns the end. The half is
// stored whole, then again behind each backslash from its marked byte on,
// shifted out of the half's word (so nothing past it is read): up to 7
// bytes past the end are written over.
char* CopyEscapedHalf(char* out, const char* from, uint64_t marks) {
  uint64_t bytes;
  std::memcpy(&bytes, from, sizeof bytes);
  std::memcpy(out, &bytes, sizeof bytes);
  int shift = 0;
  while (marks != 0) {
    const int at = std::countr_zero(marks) / 8;
    marks &= ~(uint64_t(0xFF) << (8 * at));
    out[at + shift++] = '\\';
    const uint64_t rest = bytes >> (8 * at);
    std::memcpy(out + at + shift, &rest, sizeof rest);
  }
  return out + sizeof bytes + shift;
}

// Bytes past the end of an escaped text that EscapeInto may write over.
constexpr int kEscapeSlack = 7;

// Writes text escaped at out (room for twice its length and kEscapeSlack
// bytes more); returns the end. Most chunks hold nothing to escape and are
// copied whole, and so, after such a chunk, are the last bytes: as the end
// of a chunk that overlaps it. The other chunks go half by half, and the
// last bytes otherwise byte by byte.
char* EscapeInto(char* out, std::string_view text) {
  constexpr int kHalf = kChunkSize / 2;
  const char* in = text.data();
  const char* const end = in + text.size();
  bool lastCopied = false;  // the chunk before went out as it came
  for (; end - in >= kChunkSize; in += kChunkSize) {
    const ChunkMarks marks = EscapesIn(in);
    lastCopied = !marks.Any();
    if (lastCopied) {
      std::memcpy(out, in, kChunkSize);
      out += kChunkSize;
      continue;
    }
    for (int half = 0; half < 2; ++half) {
      const char* from = in + half * kHalf;
      if (marks.Halves[half] == 0) {
        std::memcpy(out, from, kHalf);
        out += kHalf;
      } else if constexpr (std::endian::native == std::endian::little) {
        out = CopyEscapedHalf(out, from, marks.Halves[half]);
      } else {
        out = CopyEscaped(out, from, kHalf, [&](int i) { return marks.At(half * kHalf + i); });
      }
    }
  }
  const int rest = int(end - in);
  if (rest > 0 && lastCopied && !AnyMarkFrom(EscapesIn(end - kChunkSize), kChunkSize - rest)) {
    std::memcpy(out - (kChunkSize - rest), end - kChunkSize, kChunkSize);
    return out + rest;
  }
  return CopyEscaped(out, in, rest, [&](int i) { return NeedsEscape(in[i]); });
}

// "(text) n", escaped straight into the output's buffer.
void WriteTextLine(TextFile& output, std::string_view text) {
  char* const start = TextLineRoom(output, 2 * int(text.size()) + 4 + kEscapeSlack);
  char* out = start;
  *out++ = '(';
  out = EscapeInto(out, text);
  std::memcpy(out, ") n", 3);
  TextLineDone(output, int(out + 3 - start));
}

// "/name (text) def"; an escaped text may take all 255 characters, so the
// line is written in parts rather than joined into one text. A text short
// enough that its string cannot be cut is escaped straight into the
// output's buffer.
void WriteDefinition(TextFile& output, std::string_view name, const ShortStr<>& text) {
  constexpr std::string_view kDef = " def";
  if (2 * text.size() + 2 <= ShortStr<>::kCapacity) {
    char* const start =
        TextLineRoom(output, int(name.size() + 2 * text.size() + 2 + kDef.size()) + kEscapeSlack);
    char* out = std::copy(name.begin(), name.end(), start);
    *out++ = '(';
    out = EscapeInto(out, text.view());
    *out++ = ')';
    out = std::copy(kDef.begin(), kDef.end(), out);
    TextLineDone(output, int(out - start));
    return;
  }
  TextWrite(output, name);
  TextWrite(output, EscapePsText(text).view());
  TextWriteLine(output, kDef);
}

}  // namespace

LineKind LineKindOf(std::string_view piece, bool inHeaderBlock) {
  if (inHeaderBlock) return StartsWithHeaderKeyword(piece) ? kBoldLine : kPlainLine;
  return !piece.empty() && piece[0] == '>' ? kItalicsLine : kPlainLine;
}

void WriteBodyLine(TextFile& output, std::string_view piece) {
  // A continuation is the prefix and at most 235 characters of the piece.
  char continuation[kPieceCapacity];
  std::string_view rest = piece.substr(0, kPieceCapacity);
  while (rest.size() > kWrapWidth) {
    bool prefixed = false;
    const int column = BreakColumn(rest, prefixed);
    WriteTextLine(output, rest.substr(0, column));
    const std::string_view tail = rest.substr(column);
    const size_t prefix = prefixed ? kContinuationPrefix.size() : 0;
    // The tail may lie in the continuation already, behind the prefix.
    std::memmove(continuation + prefix, tail.data(), tail.size());
    kContinuationPrefix.copy(continuation, prefix);
    rest = std::string_view(continuation, prefix + tail.size());
  }
  WriteTextLine(output, rest);
}

ShortStr<> EscapePsText(ShortStr<> text) {
  ShortStr<> escaped = "(";
  for (char c : text.view()) {
    const bool special = c == '(' || c == ')' || c == '\\';
    // Room must stay for the whole escape pair and the closing parenthesis.
    if (escaped.size() + (special ? 2 : 1) + 1 > ShortStr<>::kCapacity) break;
    if (special) escaped.Append('\\');
    escaped.Append(c);
  }
  escaped.Append(')');
  return escaped;
}

void PrintMessage(TextFile& output, ShortStr<> fileName) {
  // The file is opened once: the header lookups read its first bytes from
  // the open file, so an input that can be read only once prints whole.
  TextFile message;
  if (TextReset(message, fileName) != 0) PrinterUsageError("could not read " + fileName);
  CacheHeaderBlock(fileName, message);
  const ShortStr<> from = GetHeader(fileName, "from:");
  const ShortStr<> date = GetHeader(fileName, "date:");
  const ShortStr<> subject = GetHeader(fileName, "subject:");

  // Written in parts, so that no line is cut at 255 characters.
  TextWrite(output, "% begin ");
  TextWriteLine(output, fileName);
  TextWriteLine(output, "");
  TextWriteLine(output, "/pageno 0 def");
  TextWriteLine(output, "");
  WriteDefinition(output, "/headerfrom ", from);
  WriteDefinition(output, "/headerdate ", date);
  WriteDefinition(output, "/headersubject ", subject);
  TextWriteLine(output, "");
  TextWriteLine(output, "startpage");
  TextWriteLine(output, "");

  bool inHeaderBlock = true;
  LineKind previousKind = kPlainLine;
  int32_t piecesRead = 0;
  const int32_t maxLines = PrinterSettings.MaxLines;
  std::string_view piece;
  while ((maxLines == 0 || piecesRead < maxLines) && TextNextLinePiece(message, piece)) {
    ++piecesRead;
    if (piece.empty()) inHeaderBlock = false;
    const LineKind kind = LineKindOf(piece, inHeaderBlock);
    if (kind != previousKind) TextWriteLine(output, FontNames[kind]);
    WriteBodyLine(output, piece);
    previousKind = kind;
  }

  TextWriteLine(output, "showpage");
  TextWriteLine(output, "");
  TextWrite(output, "% end ");
  TextWriteLine(output, fileName);
  TextWriteLine(output, "");
  TextClose(message);
}
