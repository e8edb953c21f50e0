// The string routines both programs share. Every text argument is taken by
// value and every text result is a new ShortStr<>; none uses the heap or any
// global state, and none fails. Letters are the ASCII A-Z and a-z only; white
// space is the blank (32) and the tab (9) only.
#ifndef STRUTIL_STRING_ROUTINES_H_
#define STRUTIL_STRING_ROUTINES_H_

#include <cstdint>

#include "strutil/short_str.h"

// The larger of a and b.
int16_t MaxOf(int16_t a, int16_t b);

// text with fill added behind (PadRight) or in front (PadLeft) until it is
// at least width long. Never cuts; width <= 0 leaves the text unchanged.
ShortStr<> PadRight(ShortStr<> text, int16_t width, char fill);
ShortStr<> PadLeft(ShortStr<> text, int16_t width, char fill);

// Decimal text filled on the left with '0' to width. ZeroPadLong puts the
// zeros in front of the minus sign: ZeroPadLong(-5, 4) is "00-5".
ShortStr<> ZeroPadInt(uint16_t value, int16_t width);
ShortStr<> ZeroPadLong(int32_t value, int16_t width);

// Plain decimal texts (width 0).
ShortStr<> IntToText(uint16_t value);
ShortStr<> LongToText(int32_t value);

// How many characters of text equal c.
int16_t CountChar(char c, ShortStr<> text);

// The value of hex digit c (0-9, A-F, a-f); -1 for any other character.
int HexDigitValue(char c);

// Reads a whole-text number: leading blanks, an optional sign, then decimal
// digits or '$' and hex digits, up to the end of the text. Anything else, or
// a value beyond 32 bits, gives 0. TextToInt keeps the low 16 bits.
int32_t TextToLong(ShortStr<> text);
int16_t TextToInt(ShortStr<> text);

// c with a-z turned into A-Z (UpperChar) or A-Z into a-z (LowerChar).
char UpperChar(char c);
char LowerChar(char c);
ShortStr<> UpperCase(ShortStr<> text);
ShortStr<> LowerCase(ShortStr<> text);
// The same for a DOS name (one per row of a directory's scan), without a
// text of full length in between.
ShortStr<12> LowerCase(const ShortStr<12>& text);

// The last n characters of text; n <= 0 gives the empty text.
ShortStr<> RightChars(ShortStr<> text, int16_t n);

// text with one '\' appended, unless it is empty or already ends in '\'.
ShortStr<> WithBackslash(ShortStr<> text);

ShortStr<> ReplaceChar(ShortStr<> text, char from, char to);
ShortStr<> SlashesToBackslashes(ShortStr<> text);

ShortStr<> TrimLeft(ShortStr<> text);
ShortStr<> TrimRight(ShortStr<> text);

// The first word of the trimmed text, ended by a blank or a tab.
ShortStr<> FirstWord(ShortStr<> text);

// Returns the first word of text and leaves text holding the rest, trimmed
// on both ends.
ShortStr<> SplitFirstWord(ShortStr<>& text);

bool IsLetter(char c);

#endif  // STRUTIL_STRING_ROUTINES_H_
