// Header text with RFC 2047 encoded words (=?charset?Q?...?= and
// =?charset?B?...?=) decoded to UTF-8.
#ifndef PRINTER_ENCODED_WORDS_H_
#define PRINTER_ENCODED_WORDS_H_

#include <string>
#include <string_view>

// text with its encoded words decoded, wherever they stand (also inside a
// word or in quotes, as mail programs write them). The blanks, tabs and
// line ends between two encoded words are dropped, and the bytes of
// neighbouring words in the same charset are converted together, so that a
// character split across two words comes out whole. A word that does not
// decode (unknown encoding, base64 with foreign characters) stands as it
// is. Text outside the words is undeclared text (see UndeclaredToUtf8) and
// keeps its characters; what the words decode to is made safe (see
// MadeSafe), so the line ends in the result are those of text.
std::string DecodeEncodedWords(std::string_view text);

#endif  // PRINTER_ENCODED_WORDS_H_
