/*
 * Checks the glyph table in both directions: chosen bytes against their expected UTF-8 text, the
 * whole table for properties a terminal relies on, and code points back to upper bytes.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Cp437Test, FrameCharactersAreBoxDrawingGlyphs) {
  struct Case {
    int Byte;
    const char* Glyph;
  };
  const Case cases[] = {
      {179, "│"}, {191, "┐"}, {192, "└"}, {196, "─"}, {217, "┘"}, {218, "┌"},
      {186, "║"}, {187, "╗"}, {188, "╝"}, {200, "╚"}, {201, "╔"}, {205, "═"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437Glyph(c.Byte), c.Glyph) << c.Byte;
}

TEST(Cp437Test, ControlBytesHaveGlyphs) {
  EXPECT_EQ(Cp437Glyph(0), " ");
  EXPECT_EQ(Cp437Glyph(1), "☺");
  EXPECT_EQ(Cp437Glyph(7), "•");
  EXPECT_EQ(Cp437Glyph(10), "◙");
  EXPECT_EQ(Cp437Glyph(13), "♪");
  EXPECT_EQ(Cp437Glyph(27), "←");
  EXPECT_EQ(Cp437Glyph(31), "▼");
  EXPECT_EQ(Cp437Glyph(127), "⌂");
  EXPECT_EQ(Cp437Glyph(130), "é");
  // A no-break space, so it differs from the plain space of byte 32.
  EXPECT_EQ(Cp437Glyph(255), "\u00a0");
  EXPECT_EQ(Cp437Glyph('A'), "A");
}

// No glyph may carry a control byte to the terminal, and bytes 1-255 all
// look different, so the table has no gaps or doubles.
TEST(Cp437Test, EveryGlyphIsPrintableUtf8AndDistinct) {
  std::set<std::string> seen;
  for (int b = 0; b < 256; ++b) {
    std::string_view glyph = Cp437Glyph(b);
    ASSERT_FALSE(glyph.empty()) << b;
    for (unsigned char c : glyph) {
      EXPECT_FALSE(c < 0x20 || c == 0x7F) << b;
      // Every byte of a multi-byte UTF-8 sequence is at least 0x80, so a lower one would mean a
      // second character in the glyph.
      if (glyph.size() > 1) {
        EXPECT_GE(c, 0x80) << b;
      }
    }
    // Byte 0 is left out because it shares its blank with byte 32.
    if (b > 0) {
      EXPECT_TRUE(seen.insert(std::string(glyph)).second) << b;
    }
  }
}

TEST(Cp437Test, UpperBytesAreFoundFromTheirCodePoints) {
  EXPECT_EQ(Cp437UpperByte(0x00E9), 130);
  EXPECT_EQ(Cp437UpperByte(0x2554), 201);
  EXPECT_EQ(Cp437UpperByte(0x00A0), 255);
  EXPECT_EQ(Cp437UpperByte(U'A'), -1);
  EXPECT_EQ(Cp437UpperByte(0x2190), -1);  // the glyph of 27 is not typed as 27
  EXPECT_EQ(Cp437UpperByte(0x1F600), -1);
}

}  // namespace
