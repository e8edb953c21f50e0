// UTF-8, the encoding of every host text the programs write (terminal
// glyphs, decoded mail).
#ifndef STRUTIL_UTF8_H_
#define STRUTIL_UTF8_H_

#include <string>

// Appends code point c, at most U+10FFFF, to out as UTF-8: one byte below
// U+0080, two below U+0800, three below U+10000, else four.
void AppendUtf8(std::string& out, char32_t c);

#endif  // STRUTIL_UTF8_H_
