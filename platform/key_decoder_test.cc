#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds the bytes, then a timeout when `pause` is set, and returns the keys.
std::string Decode(std::string_view bytes, bool pause = false) {
  KeyDecoder decoder;
  for (char c : bytes) decoder.Feed(uint8_t(c));
  if (pause && decoder.Pending()) decoder.Timeout();
  std::string keys;
  while (decoder.HasKey()) keys += char(decoder.TakeKey());
  return keys;
}

std::string Ext(int scan_code) { return std::string(1, '\0') + char(scan_code); }

TEST(KeyDecoderTest, TerminalSequencesBecomeDosScanCodes) {
  struct Case {
    const char* bytes;
    int scan_code;
  };
  const Case cases[] = {
      {"\x1b[A", 72},   {"\x1bOA", 72},   {"\x1b[B", 80},   {"\x1bOB", 80},
      {"\x1b[C", 77},   {"\x1bOC", 77},   {"\x1b[D", 75},   {"\x1bOD", 75},
      {"\x1b[H", 71},   {"\x1bOH", 71},   {"\x1b[1~", 71},  {"\x1b[7~", 71},
      {"\x1b[F", 79},   {"\x1bOF", 79},   {"\x1b[4~", 79},  {"\x1b[8~", 79},
      {"\x1b[5~", 73},  {"\x1b[6~", 81},  {"\x1b[3~", 83},  {"\x1b[2~", 82},
      {"\x1bOP", 59},   {"\x1b[11~", 59}, {"\x1b[[A", 59},  {"\x1bOQ", 60},
      {"\x1b[15~", 63}, {"\x1b[17~", 64}, {"\x1b[21~", 68}, {"\x1b[24~", 134},
      {"\x1b[Z", 15},   {"\x1b[1;5A", 72}, {"\x1b[3;2~", 83}, {"\x1b[1;2P", 59},
      {"\x1b" "f", 33}, {"\x1b" "F", 33}, {"\x1bp", 25},   {"\x1b" "d", 32},
      {"\x1bo", 24},    {"\x1b" "c", 46}, {"\x1bq", 16},   {"\x1bm", 50},
      {"\x1b" "1", 120}, {"\x1b" "0", 129},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), Ext(c.scan_code)) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoderTest, KeypadInApplicationModeGivesItsCharacters) {
  EXPECT_EQ(Decode("\x1bOM"), "\r");
  EXPECT_EQ(Decode("\x1bOp\x1bOy\x1bOj\x1bOk\x1bOm\x1bOn\x1bOo\x1bOl\x1bOX"), "09*+-./,=");
}

TEST(KeyDecoderTest, CharactersAndControlBytesAreThemselves) {
  EXPECT_EQ(Decode("aZ<>?jk \r\t\x01\x05\x7f"), "aZ<>?jk \r\t\x01\x05\x7f");
}

TEST(KeyDecoderTest, NulIsCtrlAtNotTheStartOfAnExtendedKey) {
  // The byte after it stays a key of its own, whatever it is.
  EXPECT_EQ(Decode(std::string("\0\x18\0.", 4)), Ext(3) + "\x18" + Ext(3) + ".");
}

TEST(KeyDecoderTest, EscapeAloneIsTheEscapeKeyOnlyAfterTheWait) {
  KeyDecoder decoder;
  decoder.Feed(27);
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_TRUE(decoder.Pending());
  decoder.Timeout();
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.TakeKey(), 27);
  EXPECT_FALSE(decoder.Pending());

  EXPECT_EQ(Decode("\x1b\x1b", true), "\x1b\x1b");
  EXPECT_EQ(Decode("\x1b\r"), "\x1b\r");
  EXPECT_EQ(Decode("\x1b<"), "\x1b<");
  EXPECT_EQ(Decode("\x1b\x1b[A"), "\x1b" + Ext(72));
  // Esc O and Esc [ cut short by the wait: Alt-O, and Esc then [.
  EXPECT_EQ(Decode("\x1bO", true), Ext(24));
  EXPECT_EQ(Decode("\x1bO\r"), Ext(24) + "\r");
  EXPECT_EQ(Decode("\x1b[", true), "\x1b[");
}

TEST(KeyDecoderTest, UnknownOrBrokenSequencesGiveNoKey) {
  EXPECT_EQ(Decode("\x1b[99~x"), "x");
  EXPECT_EQ(Decode("\x1b[1;5", true), "");
  EXPECT_EQ(Decode("\x1b[" + std::string(40, '1') + "~x"), "x");
  EXPECT_EQ(Decode("\x1b[E" "\x1b[[Z" "y"), "y");
  // Unknown SS3 sequences go whole too, with or without parameters; those of
  // known keys are read with their parameters ignored (Shift-F1 as F1).
  EXPECT_EQ(Decode("\x1bOE" "\x1bOa" "\x1bO5Z" "\x1bO;2" "\x1bO" + std::string(40, '2') + "P" "z"), "z");
  EXPECT_EQ(Decode("\x1bO2P" "\x1bO5A"), Ext(59) + Ext(72));
  EXPECT_EQ(Decode("\x1bO2", true), "");
  // A control byte inside a sequence ends it and counts as itself.
  EXPECT_EQ(Decode("\x1b[1\r"), "\r");
  EXPECT_EQ(Decode("\x1bO2\r"), "\r");
}

TEST(KeyDecoderTest, Utf8CharactersBecomeTheirCodePage437Byte) {
  EXPECT_EQ(Decode("\xc3\xa9"), "\x82");           // é
  EXPECT_EQ(Decode("\xe2\x95\x94"), "\xc9");       // ╔
  EXPECT_EQ(Decode("\xc2\xa0"), "\xff");           // no-break space
  EXPECT_EQ(Decode("\xe2\x86\x90" "a"), "a");      // ← would be Esc: dropped
  EXPECT_EQ(Decode("\xf0\x9f\x98\x80" "b"), "b");  // not in the code page
  EXPECT_EQ(Decode("\xc3" "c"), "c");              // broken
  EXPECT_EQ(Decode("\xa9\xff" "d"), "d");          // no character starts so
  EXPECT_EQ(Decode("\xe2\x95", true), "");
}

}  // namespace
