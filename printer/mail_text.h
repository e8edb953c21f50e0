// Mail text as UTF-8 that is safe to show: bytes in a declared charset, or
// in none, turned into UTF-8, and text made visible where it holds control
// characters or bytes that are no text.
#ifndef PRINTER_MAIL_TEXT_H_
#define PRINTER_MAIL_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// bytes, written in the MIME charset named charset (any case), as UTF-8.
// A sequence the charset does not define becomes U+FFFD and the rest goes
// on. ISO-8859-1 reads as its superset Windows-1252; no charset, US-ASCII
// and a charset this system does not know read as undeclared text.
std::string CharsetToUtf8(std::string_view bytes, std::string_view charset);

// Text of no declared charset as UTF-8, line by line: a line that is valid
// UTF-8 stays as it is, any other line reads as Windows-1252.
std::string UndeclaredToUtf8(std::string_view bytes);

// The code point of the valid UTF-8 sequence at text[pos] (pos < size),
// its length in bytes in length; -1 (length 1) where no valid sequence
// starts there.
int32_t CodePointAt(std::string_view text, size_t pos, size_t& length);

// Whether text is valid UTF-8 throughout (undeclared text that is needs no
// conversion).
bool IsValidUtf8(std::string_view text);

// text (UTF-8, possibly invalid) with nothing in it that a page or a
// terminal would act on: a byte that is not part of valid UTF-8 and a C1
// control become U+FFFD, the C0 controls but the tab their control
// pictures (U+2400 + code: ESC is U+241B, CR U+240D), DEL U+2421. Tabs stay.
std::string MadeSafe(std::string_view text);

// Whether a and b are the same text but for the case of the letters A-Z
// (charset and field names).
bool EqualNoCase(std::string_view a, std::string_view b);

// The line of text that starts at pos (pos < text.size()), without its
// line end: CR LF, LF or a bare CR, or none at the end of text. pos moves
// past the line end, so that a line end at the very end is followed by no
// empty line; empty text has no lines.
std::string_view NextLine(std::string_view text, size_t& pos);

#endif  // PRINTER_MAIL_TEXT_H_
