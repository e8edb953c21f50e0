#include "strutil/string_routines.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t'; }

// The texts cannot grow past their capacity, so a wider target is never
// reached: the padding routines stop there.
int16_t ReachableWidth(int16_t width) {
  return width < ShortStr<>::kCapacity ? width : int16_t(ShortStr<>::kCapacity);
}

// Digits of a magnitude, most significant first.
ShortStr<> DecimalDigits(uint32_t magnitude) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  ShortStr<> text;
  while (count > 0) text.Append(digits[--count]);
  return text;
}

}  // namespace

int16_t MaxOf(int16_t a, int16_t b) { return a > b ? a : b; }

ShortStr<> PadRight(ShortStr<> text, int16_t width, char fill) {
  width = ReachableWidth(width);
  while (text.size() < width) text.Append(fill);
  return text;
}

ShortStr<> PadLeft(ShortStr<> text, int16_t width, char fill) {
  width = ReachableWidth(width);
  while (text.size() < width) text.Prepend(fill);
  return text;
}

ShortStr<> ZeroPadInt(uint16_t value, int16_t width) {
  return PadLeft(DecimalDigits(value), width, '0');
}

ShortStr<> ZeroPadLong(int32_t value, int16_t width) {
  // The magnitude in unsigned arithmetic, so that -2147483648 has one too.
  uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  ShortStr<> text = DecimalDigits(magnitude);
  if (value < 0) text.Prepend('-');
  return PadLeft(text, width, '0');
}

ShortStr<> IntToText(uint16_t value) { return ZeroPadInt(value, 0); }

ShortStr<> LongToText(int32_t value) { return ZeroPadLong(value, 0); }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int16_t CountChar(char c, ShortStr<> text) {
  int16_t count = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == c) ++count;
  }
  return count;
}

int32_t TextToLong(ShortStr<> text) {
  int pos = 0;
  int end = text.size();
  while (pos < end && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  uint64_t value = 0;
  if (pos < end && text[pos] == '$') {
    ++pos;
    if (pos == end) return 0;
    for (; pos < end; ++pos) {
      int digit = HexDigitValue(text[pos]);
      if (digit < 0) return 0;
      value = value << 4 | uint64_t(digit);
      if (value > 0xFFFFFFFFu) return 0;
    }
  } else {
    if (pos == end) return 0;
    for (; pos < end; ++pos) {
      char c = text[pos];
      if (c < '0' || c > '9') return 0;
      value = value * 10 + uint64_t(c - '0');
      if (value > 2147483647u) return 0;
    }
  }
  // Hexadecimal values with the top bit set read as negative; the sign then
  // negates in two's complement, as 32-bit arithmetic does.
  uint32_t bits = uint32_t(value);
  if (negative) bits = 0u - bits;
  return int32_t(bits);
}

int16_t TextToInt(ShortStr<> text) { return int16_t(uint16_t(uint32_t(TextToLong(text)))); }

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

ShortStr<> UpperCase(ShortStr<> text) {
  for (int i = 0; i < text.size(); ++i) text[i] = UpperChar(text[i]);
  return text;
}

namespace {

template <int Capacity>
ShortStr<Capacity> Lowered(ShortStr<Capacity> text) {
  for (int i = 0; i < text.size(); ++i) text[i] = LowerChar(text[i]);
  return text;
}

}  // namespace

ShortStr<> LowerCase(ShortStr<> text) { return Lowered(text); }

namespace {

// In each byte of word below 0x80, bit 7 set for 'A' to 'Z' and clear
// otherwise (bit 7 clear for the rest): a byte at a time would store each
// character on its own, and reading those back as whole words stalls.
static_assert(std::endian::native == std::endian::little);

uint64_t CapitalsIn(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  uint64_t low7 = word & (kOnes * 0x7F);
  uint64_t atLeastA = low7 + kOnes * (0x80 - 'A');
  uint64_t pastZ = low7 + kOnes * (0x80 - 'Z' - 1);
  return atLeastA & ~pastZ & ~word & (kOnes * 0x80);
}

}  // namespace

// A scan lowers one per row: the twelve characters as two words.
ShortStr<12> LowerCase(const ShortStr<12>& text) {
  const char* chars = text.view().data();
  uint64_t first;
  uint64_t rest = 0;
  std::memcpy(&first, chars, 8);
  std::memcpy(&rest, chars + 8, 4);
  // Only the text's own characters: bytes past its length stay as they are.
  int length = text.size();
  uint64_t firstMask = length >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1;
  uint64_t restMask = length <= 8 ? 0 : (uint64_t{1} << (8 * (length - 8))) - 1;
  first |= (CapitalsIn(first) & firstMask) >> 2;
  rest |= (CapitalsIn(rest) & restMask) >> 2;
  // Put in whole, not copied from text first: a copy of all of text would
  // read it in other pieces than it was stored in.
  char lowered[12];
  std::memcpy(lowered, &first, 8);
  std::memcpy(lowered + 8, &rest, 4);
  ShortStr<12> result;
  result.AssignWhole(lowered, length);
  return result;
}

ShortStr<> RightChars(ShortStr<> text, int16_t n) {
  if (n <= 0) return ShortStr<>();
  int start = MaxOf(1, int16_t(text.size() - n + 1)) - 1;
  return ShortStr<>(text.view().substr(start, n));
}

ShortStr<> WithBackslash(ShortStr<> text) {
  if (!text.empty() && text.back() != '\\') text.Append('\\');
  return text;
}

ShortStr<> ReplaceChar(ShortStr<> text, char from, char to) {
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == from) text[i] = to;
  }
  return text;
}

ShortStr<> SlashesToBackslashes(ShortStr<> text) { return ReplaceChar(text, '/', '\\'); }

ShortStr<> TrimLeft(ShortStr<> text) {
  int count = 0;
  while (count < text.size() && IsWhite(text[count])) ++count;
  text.Erase(0, count);
  return text;
}

ShortStr<> TrimRight(ShortStr<> text) {
  int length = text.size();
  while (length > 0 && IsWhite(text[length - 1])) --length;
  text.Truncate(length);
  return text;
}

ShortStr<> FirstWord(ShortStr<> text) {
  text = TrimRight(TrimLeft(text));
  int end = 0;
  while (end < text.size() && !IsWhite(text[end])) ++end;
  text.Truncate(end);
  return text;
}

ShortStr<> SplitFirstWord(ShortStr<>& text) {
  text = TrimRight(TrimLeft(text));
  ShortStr<> word = FirstWord(text);
  text.Erase(0, word.size());
  text = TrimLeft(text);
  return word;
}

bool IsLetter(char c) {
  char upper = UpperChar(c);
  return upper >= 'A' && upper <= 'Z';
}
