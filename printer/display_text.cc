/*
 * Measures UTF-8 text in columns and cuts it into lines. NextCodePoint decodes, ClustersOf joins
 * code points into clusters whose width is that of their base, and PiecesOf and WrappedLines cut
 * only at cluster borders. Character classes come from HarfBuzz's Unicode functions, widths of two
 * from a table of ranges.
 */
#include "printer/display_text.h"

#include <hb.h>

#include <algorithm>
#include <iterator>

#include "printer/mail_text.h"
#include "printer/message_pages.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kZeroWidthJoiner = 0x200D;

struct Range {
  char32_t First, Last;
};

// East Asian wide and full-width characters (Unicode's East Asian Width W
// and F, the emoji blocks taken whole).
// clang-format off
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};
// clang-format on

bool IsWide(char32_t c) {
  // Finds the first range that starts after c, so only the one before it can hold c. The table
  // must stay sorted and free of overlaps. For 0x1160 the range before ends at 0x115F, and the
  // answer is false.
  const Range* range = std::upper_bound(std::begin(kWide), std::end(kWide), c,
                                        [](char32_t x, const Range& r) { return x < r.First; });
  return range != std::begin(kWide) && c <= std::prev(range)->Last;
}

hb_unicode_general_category_t CategoryOf(char32_t c) {
  static hb_unicode_funcs_t* const funcs = hb_unicode_funcs_get_default();
  return hb_unicode_general_category(funcs, c);
}

bool IsMark(hb_unicode_general_category_t category) {
  return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool IsEmojiModifier(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool IsTag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }

// Whether c belongs to the cluster before it, whose last code point is
// previous and which holds count code points, first among them.
bool Extends(char32_t c, char32_t previous, char32_t first, int count) {
  // ASCII starts a cluster of its own even after a joiner, and skips the category lookup.
  if (c < 0x80) return false;
  if (c == kZeroWidthJoiner || IsEmojiModifier(c) || IsTag(c) || IsMark(CategoryOf(c))) {
    return true;
  }
  if (previous == kZeroWidthJoiner) return true;
  // Two regional indicators make one flag. With count at 2 the third starts a new cluster, so four
  // in a row give two flags.
  return IsRegionalIndicator(c) && IsRegionalIndicator(first) && count == 1;
}

bool IsLetter(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  switch (CategoryOf(c)) {
    case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
      return true;
    default:
      return false;
  }
}

}  // namespace

char32_t NextCodePoint(std::string_view text, size_t& pos) {
  size_t length;
  const int32_t c = CodePointAt(text, pos, length);
  // The loop in ClustersOf ends only because pos moves on here, for invalid bytes too.
  pos += length;
  return c < 0 ? kReplacement : char32_t(c);
}

int ColumnsOf(char32_t c) {
  // This shortcut also gives the soft hyphen, U+00AD, one column, though it is a format character.
  if (c < 0x300) return 1;
  // Tested before the category, so a mark inside a wide range, such as U+3099, has two columns
  // when it stands as a base.
  if (IsWide(c)) return 2;
  const hb_unicode_general_category_t category = CategoryOf(c);
  if (category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
      category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
      category == HB_UNICODE_GENERAL_CATEGORY_FORMAT) {
    return 0;
  }
  return 1;
}

std::vector<Cluster> ClustersOf(std::string_view text) {
  std::vector<Cluster> clusters;
  clusters.reserve(text.size());
  if (IsPrintableAscii(text)) {
    for (uint32_t i = 0; i < text.size(); ++i) clusters.push_back({i, i + 1, char32_t(text[i]), 1});
    return clusters;
  }
  char32_t previous = 0;
  int count = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t begin = pos;
    const char32_t c = NextCodePoint(text, pos);
    // A mark at the very start has nothing to extend and becomes a base. Otherwise only End grows:
    // "e" with U+0301 is one cluster of three bytes and one column.
    if (!clusters.empty() && Extends(c, previous, clusters.back().Base, count)) {
      clusters.back().End = uint32_t(pos);
      ++count;
    } else {
      clusters.push_back({uint32_t(begin), uint32_t(pos), c, uint8_t(ColumnsOf(c))});
      count = 1;
    }
    previous = c;
  }
  return clusters;
}

bool IsPrintableAscii(std::string_view text) {
  for (const char c : text) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

// The pieces are views into line, which must outlive them.
std::vector<std::string_view> PiecesOf(std::string_view line) {
  // A cluster takes at least one byte for each of its columns.
  if (line.size() <= size_t(kPieceCapacity)) return {line};
  std::vector<std::string_view> pieces;
  const std::vector<Cluster> clusters = ClustersOf(line);
  size_t begin = 0;
  int width = 0;
  for (const Cluster& cluster : clusters) {
    // The cluster that would pass the limit opens the next piece: after 254 columns a wide
    // character moves on whole, and the piece stays at 254.
    if (width + cluster.Width > kPieceCapacity) {
      pieces.push_back(line.substr(begin, cluster.Begin - begin));
      begin = cluster.Begin;
      width = 0;
    }
    width += cluster.Width;
  }
  pieces.push_back(line.substr(begin));
  return pieces;
}

std::vector<std::string> WrappedLines(std::string_view piece) {
  // Columns never exceed bytes, so a piece this short fits without being measured.
  if (piece.size() <= size_t(kWrapWidth)) return {std::string(piece)};
  std::vector<std::string> lines;
  std::string rest(piece);
  while (true) {
    // Computed anew in each round, as the offsets refer to rest, which has changed. The loop ends
    // because a break at column 20 or later removes at least 20 columns and puts back only eight
    // blanks.
    const std::vector<Cluster> clusters = ClustersOf(rest);
    int column = 0;
    int rank = 0;
    size_t breakEnd = 0;  // byte offset after the chosen break cluster
    size_t fitEnd = 0;    // byte offset after the last cluster within 90 columns
    for (const Cluster& cluster : clusters) {
      column += cluster.Width;
      if (column > kWrapWidth) break;
      fitEnd = cluster.End;
      // Breaks before this column do not count, which also keeps the eight blanks put in front of
      // a continuation from being chosen. fitEnd is set before this test because the hard cut
      // needs it regardless.
      if (column < kFirstBreakColumn) continue;
      const int clusterRank = BreakRank(cluster.Base, IsLetter(cluster.Base));
      // With >= the last of equals wins, while a lower rank never replaces a higher one: a blank
      // at column 30 is kept over a comma at column 60.
      if (clusterRank > 0 && clusterRank >= rank) {
        rank = clusterRank;
        breakEnd = cluster.End;
      }
    }
    // True only when the loop ran to the end without passing the limit, so all of rest fits, even
    // if it has more bytes than columns.
    if (column <= kWrapWidth) {
      lines.push_back(std::move(rest));
      return lines;
    }
    const bool prefixed = rank > 0;
    // Of 100 columns with the only break, a blank, at column 85, the first line keeps 85 and the
    // rest is 8 + 15 = 23 columns. With 100 ASCII letters the cut falls after 90 and ten go on
    // without blanks.
    const size_t cut = prefixed ? breakEnd : fitEnd;
    lines.push_back(rest.substr(0, cut));
    rest = (prefixed ? std::string(kContinuationPrefix) : std::string()) + rest.substr(cut);
  }
}
