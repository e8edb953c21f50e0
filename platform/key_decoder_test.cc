#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"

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

std::string Ext(int scanCode) { return std::string(1, '\0') + char(scanCode); }

// The scan codes as a program on DOS reads them.
static_assert(kScanCtrlAt == 3 && kScanShiftTab == 15 && kScanAltQ == 16 && kScanAltO == 24 &&
              kScanAltP == 25 && kScanAltA == 30 && kScanAltD == 32 && kScanAltF == 33 &&
              kScanAltZ == 44 && kScanAltC == 46 && kScanF1 == 59 && kScanHome == 71 &&
              kScanUp == 72 && kScanPgUp == 73 && kScanLeft == 75 && kScanRight == 77 &&
              kScanEnd == 79 && kScanDown == 80 && kScanPgDn == 81 && kScanInsert == 82 &&
              kScanDelete == 83 && kScanAlt1 == 120 && kScanAlt0 == 129 && kScanF11 == 133 &&
              kScanF12 == 134);

TEST(KeyDecoderTest, TerminalSequencesBecomeDosScanCodes) {
  struct Case {
    const char* Bytes;
    int ScanCode;
  };
  // clang-format off
  const Case cases[] = {
      {"\x1b[A", kScanUp},        {"\x1bOA", kScanUp},        {"\x1b[B", kScanDown},
      {"\x1bOB", kScanDown},      {"\x1b[C", kScanRight},     {"\x1bOC", kScanRight},
      {"\x1b[D", kScanLeft},      {"\x1bOD", kScanLeft},      {"\x1b[H", kScanHome},
      {"\x1bOH", kScanHome},      {"\x1b[1~", kScanHome},     {"\x1b[7~", kScanHome},
      {"\x1b[F", kScanEnd},       {"\x1bOF", kScanEnd},       {"\x1b[4~", kScanEnd},
      {"\x1b[8~", kScanEnd},      {"\x1b[5~", kScanPgUp},     {"\x1b[6~", kScanPgDn},
      {"\x1b[3~", kScanDelete},   {"\x1b[2~", kScanInsert},   {"\x1bOP", kScanF1},
      {"\x1b[11~", kScanF1},      {"\x1b[[A", kScanF1},       {"\x1bOQ", kScanF1 + 1},
      {"\x1b[15~", kScanF1 + 4},  {"\x1b[17~", kScanF1 + 5},  {"\x1b[21~", kScanF1 + 9},
      {"\x1b[24~", kScanF12},     {"\x1b[Z", kScanShiftTab},  {"\x1b[1;5A", kScanUp},
      {"\x1b[3;2~", kScanDelete}, {"\x1b[1;2P", kScanF1},     {"\x1b" "f", kScanAltF},
      {"\x1b" "F", kScanAltF},    {"\x1bp", kScanAltP},       {"\x1b" "d", kScanAltD},
      {"\x1bo", kScanAltO},       {"\x1b" "c", kScanAltC},    {"\x1bq", kScanAltQ},
      {"\x1bm", kScanAltZ + 6},   {"\x1b" "1", kScanAlt1},    {"\x1b" "0", kScanAlt0},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.Bytes), Ext(c.ScanCode)) << testing::PrintToString(c.Bytes);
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
  EXPECT_EQ(Decode(std::string("\0\x18\0.", 4)),
            Ext(kScanCtrlAt) + "\x18" + Ext(kScanCtrlAt) + ".");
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
  EXPECT_EQ(Decode("\x1b\x1b[A"), "\x1b" + Ext(kScanUp));
  // Esc O and Esc [ cut short by the wait: Alt-O, and Esc then [.
  EXPECT_EQ(Decode("\x1bO", true), Ext(kScanAltO));
  EXPECT_EQ(Decode("\x1bO\r"), Ext(kScanAltO) + "\r");
  EXPECT_EQ(Decode("\x1b[", true), "\x1b[");
}

TEST(KeyDecoderTest, UnknownOrBrokenSequencesGiveNoKey) {
  EXPECT_EQ(Decode("\x1b[99~x"), "x");
  EXPECT_EQ(Decode("\x1b[1;5", true), "");
  EXPECT_EQ(Decode("\x1b[" + std::string(40, '1') + "~x"), "x");
  // clang-format off
  EXPECT_EQ(Decode("\x1b[E" "\x1b[[Z" "y"), "y");
  // Unknown SS3 sequences go whole too, with or without parameters; those of
  // known keys are read with their parameters ignored (Shift-F1 as F1).
  EXPECT_EQ(Decode("\x1bOE" "\x1bOa" "\x1bO5Z" "\x1bO;2" "\x1bO" + std::string(40, '2') + "P" "z"), "z");
  EXPECT_EQ(Decode("\x1bO2P" "\x1bO5A"), Ext(kScanF1) + Ext(kScanUp));
  // clang-format on
  EXPECT_EQ(Decode("\x1bO2", true), "");
  // A control byte inside a sequence ends it and counts as itself.
  EXPECT_EQ(Decode("\x1b[1\r"), "\r");
  EXPECT_EQ(Decode("\x1bO2\r"), "\r");
}

TEST(KeyDecoderTest, Utf8CharactersBecomeTheirCodePage437Byte) {
  // clang-format off
  EXPECT_EQ(Decode("\xc3\xa9"), "\x82");           // é
  EXPECT_EQ(Decode("\xe2\x95\x94"), "\xc9");       // ╔
  EXPECT_EQ(Decode("\xc2\xa0"), "\xff");           // no-break space
  EXPECT_EQ(Decode("\xe2\x86\x90" "a"), "a");      // ← would be Esc: dropped
  EXPECT_EQ(Decode("\xf0\x9f\x98\x80" "b"), "b");  // not in the code page
  EXPECT_EQ(Decode("\xc3" "c"), "c");              // broken
  EXPECT_EQ(Decode("\xa9\xff" "d"), "d");          // no character starts so
  // clang-format on
  EXPECT_EQ(Decode("\xe2\x95", true), "");
}

}  // namespace
