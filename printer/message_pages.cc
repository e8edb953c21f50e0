#include "printer/message_pages.h"

#include "platform/text_file.h"
#include "printer/header_cache.h"
#include "printer/printer_settings.h"
#include "strutil/string_routines.h"

const ShortStr<20> FontNames[3] = {"plain", "bold", "italics"};

namespace {

constexpr int kWrapWidth = 90;
constexpr int kFirstBreakColumn = 20;
constexpr std::string_view kContinuationPrefix = "        ";

bool IsHeaderKeyword(const ShortStr<>& word) {
  return word == "date:" || word == "from:" || word == "to:" || word == "subject:";
}

// The rightmost column from 20 to 90 of text (1-based) whose character
// passes test, or 0.
template <typename Test>
int LastBreakColumn(const ShortStr<>& text, Test test) {
  for (int column = kWrapWidth; column >= kFirstBreakColumn; --column) {
    if (test(text[column - 1])) return column;
  }
  return 0;
}

// The column after which a piece of more than 90 characters is broken, and
// whether the rest goes on behind the continuation prefix.
int BreakColumn(const ShortStr<>& text, bool& prefixed) {
  int column = LastBreakColumn(text, [](char c) { return c == ' '; });
  if (column == 0) column = LastBreakColumn(text, [](char c) { return c == '!'; });
  if (column == 0) column = LastBreakColumn(text, [](char c) { return c == ','; });
  if (column == 0) column = LastBreakColumn(text, [](char c) { return !IsLetter(c); });
  prefixed = column != 0;
  return prefixed ? column : kWrapWidth;
}

void WriteTextLine(TextFile& output, std::string_view text) {
  TextWrite(output, EscapePsText(text).view());
  TextWriteLine(output, " n");
}

// "/name (text) def"; an escaped text may take all 255 characters, so the
// line is written in parts rather than joined into one text.
void WriteDefinition(TextFile& output, std::string_view name, const ShortStr<>& text) {
  TextWrite(output, name);
  TextWrite(output, EscapePsText(text).view());
  TextWriteLine(output, " def");
}

}  // namespace

LineKind LineKindOf(const ShortStr<>& piece, bool inHeaderBlock) {
  if (inHeaderBlock) return IsHeaderKeyword(LowerCase(FirstWord(piece))) ? kBoldLine : kPlainLine;
  return !piece.empty() && piece[0] == '>' ? kItalicsLine : kPlainLine;
}

void WriteBodyLine(TextFile& output, const ShortStr<>& piece) {
  ShortStr<> rest = piece;
  while (rest.size() > kWrapWidth) {
    bool prefixed = false;
    const int column = BreakColumn(rest, prefixed);
    WriteTextLine(output, rest.view().substr(0, column));
    ShortStr<> next;
    if (prefixed) next = kContinuationPrefix;
    next.Append(rest.view().substr(column));
    rest = next;
  }
  WriteTextLine(output, rest.view());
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
  while ((maxLines == 0 || piecesRead < maxLines) && !TextEof(message)) {
    ++piecesRead;
    const ShortStr<> piece = TextReadPiece(message);
    if (TextEoln(message)) TextReadLineEnd(message);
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
