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

// Feeds the bytes and returns keys and mouse events in their order, each
// event as [kind button column,row]: kinds P press, R release, M motion,
// U and D the wheel.
std::string Trace(std::string_view bytes) {
  KeyDecoder decoder;
  for (char c : bytes) decoder.Feed(uint8_t(c));
  std::string out;
  while (decoder.HasKey() || decoder.HasMouseEvent()) {
    if (decoder.HasKey()) {
      out += char(decoder.TakeKey());
      continue;
    }
    MouseEvent e = decoder.TakeMouseEvent();
    EXPECT_FALSE(e.DoubleClick);
    out += std::string("[") + "PRMUD"[int(e.Action)] + std::to_string(e.Button) + " " +
           std::to_string(e.Column) + "," + std::to_string(e.Row) + "]";
  }
  return out;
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

TEST(KeyDecoderTest, MouseReportsBecomeEventsNeverKeys) {
  struct Case {
    std::string Bytes;
    std::string Trace;
  };
  const Case cases[] = {
      // SGR reports: press and release of each button, cells from 1.
      {"\x1b[<0;10;5M", "[P0 10,5]"},
      {"\x1b[<0;10;5m", "[R0 10,5]"},
      {"\x1b[<2;1;1M\x1b[<1;80;25m", "[P2 1,1][R1 80,25]"},
      // Modifiers are ignored; motion with and without a button.
      {"\x1b[<4;3;4M\x1b[<16;3;4M\x1b[<8;3;4m", "[P0 3,4][P0 3,4][R0 3,4]"},
      {"\x1b[<32;7;8M\x1b[<35;9;9M", "[M0 7,8][M3 9,9]"},
      // The wheel, up and down; sideways and the extra buttons give nothing.
      {"\x1b[<64;20;6M\x1b[<65;20;7M", "[U0 20,6][D1 20,7]"},
      {"\x1b[<66;20;6M\x1b[<67;20;6M\x1b[<128;1;1Mx", "x"},
      // Cells past 223, which the X10 form cannot say.
      {"\x1b[<0;224;300M\x1b[<0;9999;1M", "[P0 224,300][P0 9999,1]"},
      // Keys around reports keep their order.
      {"a\x1b[<0;2;3Mb\x1b[B\x1b[<0;2;3mc", "a[P0 2,3]b" + std::string(1, '\0') + "P[R0 2,3]c"},
      // The X10 form: button, column and row plus 32; button 3 is a release.
      {"\x1b[M +&\x1b[M#+&", "[P0 11,6][R3 11,6]"},
      {"\x1b[Ma!!\x1b[M`~~", "[D1 1,1][U0 94,94]"},
      // Broken or cut off reports give nothing, and none of their bytes is a key.
      {"\x1b[<0;10M\x1b[<0;1;2;3M\x1b[<;1;2M\x1b[<0;1;M\x1b[<0:1;1;1Mz", "z"},
      {"\x1b[<0;1;0M\x1b[<0;0;1Mz", "z"},
      {"\x1b[<0;" + std::string(30, '1') + ";1Mz", "z"},
      {"\x1b[<0;12;3", ""},
      {"\x1b[<0;12;3\ry", "\ry"},
      {"\x1b[M !", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trace(c.Bytes), c.Trace) << testing::PrintToString(c.Bytes);
  }
  // A report cut off by the wait gives nothing either.
  EXPECT_EQ(Decode("\x1b[<0;12;3", true), "");
  EXPECT_EQ(Decode("\x1b[M !", true), "");
}

TEST(KeyDecoderTest, EightBitMetaIsAltOnlyWhereNoCharacterMeansTheSame) {
  struct Case {
    const char* Bytes;
    std::string Keys;
  };
  const Case cases[] = {
      // Alt-P, Alt-C, Alt-Q, Alt-3 in xterm's 8-bit form: U+00F0, U+00E3,
      // U+00F1 (the code page's n with tilde: a character), U+00B3.
      {"\xc3\xb0", Ext(kScanAltP)},
      {"\xc3\xa3", Ext(kScanAltC)},
      {"\xc3\x90", Ext(kScanAltP)},  // Alt-Shift-P
      {"\xc2\xb3", Ext(kScanAlt1 + 2)},
      // Characters the code page has stay characters: Alt-O (U+00EF),
      // Alt-D (U+00E4), Alt-F (U+00E6) are i, a with diaeresis and ae.
      {"\xc3\xaf", "\x8b"},
      {"\xc3\xa4", "\x84"},
      {"\xc3\xa6", "\x91"},
      {"\xc3\xb1", "\xa4"},
      // Not a letter or digit plus 128: dropped as before.
      {"\xc2\xa8"
       "a",
       "a"},
      {"\xc3\xbe"
       "b",
       "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.Bytes), c.Keys) << testing::PrintToString(c.Bytes);
  }
}

TEST(KeyDecoderTest, ALeftPressOnTheCellOfTheLastOneSoonAfterIsADoubleClick) {
  struct Press {
    int64_t Time;
    const char* Report;
    bool Double;
  };
  // clang-format off
  const Press presses[] = {
      {1000, "\x1b[<0;10;5M", false},
      {1000, "\x1b[<0;10;5m", false},  // a release between: still a double click
      {1300, "\x1b[<0;10;5M", true},
      {1400, "\x1b[<0;10;5M", false},  // a third press starts anew
      {1500, "\x1b[<0;10;5M", true},
      {2000, "\x1b[<0;10;5M", false},  // too late
      {2100, "\x1b[<0;11;5M", false},  // another cell
      {2200, "\x1b[<2;11;5M", false},  // another button
      {2400, "\x1b[<0;11;6M", false},
      {2800, "\x1b[<0;11;6M", true},   // 400 ms is still soon
  };
  // clang-format on
  KeyDecoder decoder;
  for (const Press& press : presses) {
    decoder.SetTime(press.Time);
    for (const char* c = press.Report; *c != '\0'; ++c) decoder.Feed(uint8_t(*c));
    ASSERT_TRUE(decoder.HasMouseEvent());
    EXPECT_EQ(decoder.TakeMouseEvent().DoubleClick, press.Double) << press.Time;
  }
  // Without times, no press is a double click (Trace checks that too).
  EXPECT_EQ(Trace("\x1b[<0;1;1M\x1b[<0;1;1M"), "[P0 1,1][P0 1,1]");
}

}  // namespace
