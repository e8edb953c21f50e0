// Code page 437, the character set of the DOS screen: every byte has a
// glyph, the control bytes 0-31 and 127 included (byte 0 shows as a blank).
#ifndef PLATFORM_CP437_H_
#define PLATFORM_CP437_H_

#include <cstdint>
#include <string_view>

// The glyph of a byte, UTF-8 encoded (1 to 3 bytes, never a control byte).
std::string_view Cp437Glyph(uint8_t byte);

// The byte 128-255 whose glyph is the code point, or -1 when there is none.
// (Typed characters: ASCII arrives as itself, so only these need a lookup.)
int Cp437UpperByte(char32_t codePoint);

#endif  // PLATFORM_CP437_H_
