/*
 * Feeds DecodeMessage raw messages written as string literals and compares what comes back with
 * text written by hand. Four tests are tables: an array of Case goes through ExpectDecodes, which
 * flattens the display lines with Shown, so that one string comparison covers their text, order
 * and header marks. The other three build their input in code and check a property: a part reads
 * alike alone and inside a multipart, nesting stops at a limit, and an attachment's bytes stay out
 * of the output. The tests share nothing but constant strings, helpers and GMime's one-time setup.
 */
#include "printer/mail_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The lines as one text, a line each: "H " before a header field line,
// two blanks before any other.
std::string Shown(const DecodedMessage& message) {
  // The empty line that ends a header block comes out as two blanks and a line feed, so the
  // expected texts hold "  \n" at that place. A Text holds no line end of its own, so each line
  // feed here closes exactly one DisplayLine.
  std::string shown;
  for (const DisplayLine& line : message.Lines) {
    shown += (line.InHeaderBlock ? "H " : "  ") + line.Text + "\n";
  }
  return shown;
}

struct Case {
  // Streamed into each failure message, since all cases of a table run inside one test and would
  // otherwise look alike in the log.
  const char* Name;
  // A std::string because a message may hold a NUL byte: the case with "nul\x00" uses an s
  // literal, which keeps its full length, where a plain literal would be cut at the NUL.
  std::string Raw;
  // Empty where the message has no such field in its header block, even if its body holds a line
  // that looks like one.
  std::string From, Subject;
  std::string Lines;  // as Shown gives them
};

// EXPECT rather than ASSERT, so one case reports all its mismatches and the cases after it still
// run. A Date field is seen here only through its line in Lines.
void ExpectDecodes(const Case& c) {
  const DecodedMessage message = DecodeMessage(c.Raw);
  EXPECT_EQ(message.From, c.From) << c.Name;
  EXPECT_EQ(message.Subject, c.Subject) << c.Name;
  EXPECT_EQ(Shown(message), c.Lines) << c.Name;
}

// clang-format off
TEST(DecodeMessageTest, HeadersAsAMailReaderShowsThem) {
  // In the first case the value and the lines differ on purpose. FieldValue trims "  b " on the
  // left only and puts a blank before each continuation line, so "a", "b " and "c" give "a b  c"
  // with two blanks, while Lines keeps the fold as written. Literals such as "\xDF" "e" are split
  // because a hex escape takes in every hex digit that follows it. In the last case "\r\r\n" is a
  // bare CR ending the Subject line, then a CR LF forming the empty line.
  const Case cases[] = {
      {"plain folded fields keep their lines; the values are joined",
       "From: Ann <ann@example.org>\nSubject: a\n  b \n\tc\nDate: Mon, 1 Jan 2024\n\nbody\n",
       "Ann <ann@example.org>", "a b  c",
       "H From: Ann <ann@example.org>\nH Subject: a\nH   b \nH \tc\nH Date: Mon, 1 Jan 2024\n"
       "  \n  body\n"},
      {"raw UTF-8 and raw Latin-1 fields",
       "From: Ren\xC3\xA9 M\xC3\xBCller <r@example.org>\nSubject: Gr\xFC\xDF" "e \x80" "5\n\nx\n",
       "René Müller <r@example.org>", "Grüße €5",
       "H From: René Müller <r@example.org>\nH Subject: Grüße €5\n  \n  x\n"},
      {"encoded words in From and Subject, Q and B, any charset",
       "From: =?UTF-8?Q?Ren=C3=A9_M=C3=BCller?= <r@example.org>\n"
       "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?= / =?KOI8-R?B?8NLJ18XU?= und \"=?UTF-8?B?zqk=?=\"\n\n",
       "René Müller <r@example.org>", "Grüße / Привет und \"Ω\"",
       "H From: René Müller <r@example.org>\nH Subject: Grüße / Привет und \"Ω\"\n  \n"},
      // The euro sign's bytes are split between two padded base64 words.
      {"a fold between encoded words is joined, and a character split between words is whole",
       "Subject: =?UTF-8?B?4oI=?=\n =?UTF-8?B?rCBDSks6IOaXpeacrOiqng==?=\n\tlast\n\n",
       "", "€ CJK: 日本語 last",
       "H Subject: € CJK: 日本語\nH \tlast\n  \n"},
      {"broken encoded words stand as they are",
       "Subject: =?UTF-8?X?abc?= =?UTF-8?B?!!?= =?UTF-8?Q?unclosed\n\n",
       "", "=?UTF-8?X?abc?= =?UTF-8?B?!!?= =?UTF-8?Q?unclosed",
       "H Subject: =?UTF-8?X?abc?= =?UTF-8?B?!!?= =?UTF-8?Q?unclosed\n  \n"},
      {"control characters are made visible, raw or encoded; tabs stay",
       "Subject: a\x1B[31m =?UTF-8?Q?b=1B=0Ac=7F?=\tend\n\n",
       "", "a\u241B[31m b\u241B\u240Ac\u2421\tend",
       "H Subject: a\u241B[31m b\u241B\u240Ac\u2421\tend\n  \n"},
      {"a message that begins with an empty line has no header block",
       "\nFrom: x\nSubject: y\n\nbody\n",
       "", "",
       "  \n  From: x\n  Subject: y\n  \n  body\n"},
      {"a message without an empty line is all header block",
       "From: x\nX-Note: no body",
       "x", "",
       "H From: x\nH X-Note: no body\n"},
      {"CR LF and bare CR end lines too",
       "From: x\r\nSubject: s\r\r\nbody\rmore\r\n",
       "x", "s",
       "H From: x\nH Subject: s\n  \n  body\n  more\n"},
  };
  for (const Case& c : cases) ExpectDecodes(c);
}

TEST(DecodeMessageTest, BodiesDecodedToText) {
  // The first message has no Content- field and goes to AddUndeclaredText; its third line makes
  // the whole body invalid UTF-8, yet the first two must still read as UTF-8. The others take
  // AddSinglePart. In "=AC=\n\n=CE" the soft break removes one line end and the empty line's own
  // remains, so the omega starts a new line. Byte 80 under iso-8859-1 is expected as the euro
  // sign, its Windows-1252 meaning. The windows-1251 body holds three padded base64 texts, two of
  // them on one line.
  const Case cases[] = {
      {"undeclared 8-bit text: valid UTF-8 lines as UTF-8, others as Windows-1252",
       "Subject: s\n\n\xC3\xA9 \xC3\xBC \xC3\x9F \xE2\x82\xAC \xCE\xA9 \xD0\x96\n"
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n\xE9 \xFC \xDF \x80\n",
       "", "s",
       "H Subject: s\n  \n  é ü ß € Ω Ж\n  日本語\n  é ü ß €\n"},
      {"quoted-printable UTF-8 with soft line breaks",
       "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: quoted-printable\n\n"
       "Gr=C3=BC=C3=9Fe aus K=C3=\n=B6ln, 1 =3D 1 =E2=82=AC=\n\n=CE=A9 =D0=96\n",
       "", "",
       "H Content-Type: text/plain; charset=UTF-8\nH Content-Transfer-Encoding: quoted-printable\n"
       "  \n  Grüße aus Köln, 1 = 1 €\n  Ω Ж\n"},
      {"quoted-printable Latin-1",
       "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: QUOTED-PRINTABLE\n\n"
       "Gr=FC=DFe =80 =E9\n",
       "", "",
       "H Content-Type: text/plain; charset=iso-8859-1\nH Content-Transfer-Encoding: QUOTED-PRINTABLE\n"
       "  \n  Grüße € é\n"},
      {"base64 in a declared charset (windows-1251), base64 texts end to end, blanks around a line",
       "Content-Type: text/plain; charset=\"windows-1251\"\nContent-Transfer-Encoding: base64\n\n"
       "xujn7fwg6CDx7OXw8vwNCg==\n  8uXx8g==dGV4dA== \n",
       "", "",
       "H Content-Type: text/plain; charset=\"windows-1251\"\nH Content-Transfer-Encoding: base64\n"
       "  \n  Жизнь и смерть\n  тестtext\n"},
      {"base64 UTF-8 with CJK",
       "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
       "5pel5pys6Kqe44Gu44OG44Kt44K544OIClBsYWluIGxpbmUK\n",
       "", "",
       "H Content-Type: text/plain; charset=utf-8\nH Content-Transfer-Encoding: base64\n"
       "  \n  日本語のテキスト\n  Plain line\n"},
      {"a byte order mark before a part's text is not shown",
       "Content-Type: text/plain; charset=utf-8\n\n\xEF\xBB\xBFHello\n",
       "", "",
       "H Content-Type: text/plain; charset=utf-8\n  \n  Hello\n"},
      {"control characters and invalid UTF-8 in a body are made visible; tabs stay",
       "Content-Type: text/plain; charset=utf-8\n\nesc\x1B[2J nul\x00" "c1\xC2\x85 bad\xFF\xC3 tab\tz\n"s,
       "", "",
       "H Content-Type: text/plain; charset=utf-8\n"
       "  \n  esc\u241B[2J nul\u2400c1\uFFFD bad\uFFFD\uFFFD tab\tz\n"},
  };
  for (const Case& c : cases) ExpectDecodes(c);
}

// Its last line stands before any boundary, so it shows only when no part is found. The boundary
// is =-b1, so a case that adds parts must begin each with "--=-b1" and close with "--=-b1--".
const char kMixedHeader[] =
    "From: a@example.org\nSubject: parts\nMIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"=-b1\"\n\n"
    "This is a multi-part message in MIME format.\n";
// What Shown gives for the header block of kMixedHeader and the empty line after it; the two
// strings have to change together. The multi-part notice is left out, as a multipart with parts
// does not show its prologue.
const char kMixedShownHeader[] =
    "H From: a@example.org\nH Subject: parts\nH MIME-Version: 1.0\n"
    "H Content-Type: multipart/mixed; boundary=\"=-b1\"\n  \n";

TEST(DecodeMessageTest, MultipartShowsTextAndNamesTheRest) {
  // Sizes count decoded bytes: the PDF's 64 base64 characters hold 48 bytes, and "UEsDBA==" holds
  // 4. Inside a multipart the line end before a boundary belongs to the boundary, so "<p>x</p>"
  // counts 8 and "notes" 5. The HTML-only message has no boundary after it, so its last line feed
  // counts too: 38 characters and 1 make 39.
  const Case cases[] = {
      {"multipart/alternative: the plain alternative only",
       std::string(kMixedHeader) +
       "--=-b1\nContent-Type: multipart/alternative; boundary=alt\n\n"
       "--alt\nContent-Type: text/html; charset=utf-8\n\n<p>HTML <b>version</b></p>\n"
       "--alt\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
       "Plain version =C3=A9\n--alt--\n--=-b1--\n",
       "a@example.org", "parts",
       std::string(kMixedShownHeader) + "  Plain version é\n"},
      {"text and an attachment: the attachment named with its decoded size, no encoded bytes",
       std::string(kMixedHeader) +
       "--=-b1\nContent-Type: text/plain\n\nSee the file.\n"
       "--=-b1\nContent-Type: application/pdf; name=\"r.pdf\"\n"
       "Content-Disposition: attachment; filename=\"=?UTF-8?Q?R=C3=A9sum=C3=A9?=.pdf\"\n"
       "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQKJeLjz9MKMSAwIG9iago8PC9UeXBlL0NhdGFsb2c+PgplbmRvYmoK\n"
       "--=-b1\nContent-Type: text/plain; name=notes.txt\n\nnotes\n"
       "--=-b1\nContent-Type: text/html\n\n<p>x</p>\n--=-b1--\nepilogue\n",
       "a@example.org", "parts",
       std::string(kMixedShownHeader) +
       "  See the file.\n  [Part: application/pdf, \"Résumé.pdf\", 48 bytes]\n"
       "  [Part: text/plain, \"notes.txt\", 5 bytes]\n  notes\n  [Part: text/html, 8 bytes]\n"},
      {"an attached message: its header block, then its body",
       std::string(kMixedHeader) +
       "--=-b1\nContent-Type: text/plain\n\nForwarded:\n"
       "--=-b1\nContent-Type: message/rfc822\n\n"
       "From: =?UTF-8?Q?J=C3=B6rg?= <j@example.org>\nSubject: inner\n"
       "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
       "Gr=FC=DFe\n--=-b1--\n",
       "a@example.org", "parts",
       std::string(kMixedShownHeader) +
       "  Forwarded:\n  \nH From: Jörg <j@example.org>\nH Subject: inner\n"
       "H Content-Type: text/plain; charset=iso-8859-1\nH Content-Transfer-Encoding: quoted-printable\n"
       "  \n  Grüße\n"},
      {"no plain alternative: every alternative named; an RFC 2231 file name",
       "Content-Type: multipart/mixed; boundary=b\n\n"
       "--b\nContent-Type: multipart/alternative; boundary=c\n\n"
       "--c\nContent-Type: text/html\n\n<p>x</p>\n--c\nContent-Type: text/enriched\n\n<bold>x</bold>\n--c--\n"
       "--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename*=UTF-8''na%C3%AFve.txt\n\n"
       "naive\n--b--\n",
       "", "",
       "H Content-Type: multipart/mixed; boundary=b\n  \n  [Part: text/html, 8 bytes]\n"
       "  [Part: text/enriched, 14 bytes]\n  [Part: text/plain, \"naïve.txt\", 5 bytes]\n  naive\n"},
      {"CR LF line ends throughout, as mail travels",
       "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
       "--b\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n"
       "\r\nsoft =\r\nbreak K=C3=B6ln\r\n"
       "--b\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n"
       "\r\nw6kK\r\nw7wK\r\n"
       "--b\r\nContent-Type: application/zip; name=a.zip\r\nContent-Transfer-Encoding: base64\r\n"
       "\r\nUEsDBA==\r\n--b--\r\n",
       "", "Grüße",
       "H Subject: Grüße\nH Content-Type: multipart/mixed; boundary=b\n  \n"
       "  soft break Köln\n  é\n  ü\n  [Part: application/zip, \"a.zip\", 4 bytes]\n"},
      {"an HTML-only body is named",
       "Content-Type: text/html; charset=utf-8\n\n<html><body><p>Hello</p></body></html>\n",
       "", "",
       "H Content-Type: text/html; charset=utf-8\n  \n  [Part: text/html, 39 bytes]\n"},
  };
  for (const Case& c : cases) ExpectDecodes(c);
}

TEST(DecodeMessageTest, BrokenMimeShowsWhatDecodesAndTheRestAsItStands) {
  // Base64 cut inside a group: 14 characters carry 84 bits, so 10 whole bytes come out, "Hello
  // worl", and 4 bits are dropped. Once base64 has stopped it is not taken up again, so the later
  // "SGk=" stays as written although it would decode. Messages with a transfer encoding but no
  // Content-Type are read as text/plain. "Content-Type: ;;" shows as text through
  // IsUnreadableType, with no part line before it.
  const Case cases[] = {
      {"no closing boundary: the last part runs to the end",
       std::string(kMixedHeader) + "--=-b1\nContent-Type: text/plain\n\nfirst\n"
       "--=-b1\nContent-Type: text/plain\n\nsecond, cut\n",
       "a@example.org", "parts",
       std::string(kMixedShownHeader) + "  first\n  second, cut\n"},
      {"no boundary at all: the body as it stands, after a line saying so",
       std::string(kMixedHeader) + "no parts \xE9\n",
       "a@example.org", "parts",
       std::string(kMixedShownHeader) +
       "  [No parts found in this multipart/mixed; shown as it stands]\n"
       "  This is a multi-part message in MIME format.\n  no parts é\n"},
      {"bad base64: what decodes, then the rest as it stands",
       "Content-Transfer-Encoding: base64\n\nSGVsbG8gd29ybGQ=\nplain words here\nan \x1B escape\nSGk=\n",
       "", "",
       "H Content-Transfer-Encoding: base64\n  \n  Hello world\n"
       "  [Not base64 from here on; shown as it stands]\n  plain words here\n  an \u241B escape\n"
       "  SGk=\n"},
      {"base64 cut inside a group gives the bytes it holds",
       "Content-Transfer-Encoding: base64\n\nSGVsbG8gd29ybG",
       "", "",
       "H Content-Transfer-Encoding: base64\n  \n  Hello worl\n"},
      {"an unknown charset reads as undeclared text",
       "Content-Type: text/plain; charset=x-no-such-charset\n\n\xC3\xA9t\xC3\xA9\n\xE9t\xE9\n",
       "", "",
       "H Content-Type: text/plain; charset=x-no-such-charset\n  \n  été\n  été\n"},
      {"8-bit text declared US-ASCII reads as undeclared text",
       "Content-Type: text/plain; charset=us-ascii\n\nplain \xE9\n",
       "", "",
       "H Content-Type: text/plain; charset=us-ascii\n  \n  plain é\n"},
      {"a byte the declared charset lacks is U+FFFD, and the rest goes on",
       "Content-Type: text/plain; charset=ISO-8859-7\n\n\xD9 \xAE \xE1\n",
       "", "",
       "H Content-Type: text/plain; charset=ISO-8859-7\n  \n  Ω \uFFFD α\n"},
      {"quoted-printable cut inside an escape keeps what is there",
       "Content-Transfer-Encoding: quoted-printable\nContent-Type: text/plain; charset=utf-8\n\n"
       "bad =ZZ and =\nsoft, cut =C3=\n",
       "", "",
       "H Content-Transfer-Encoding: quoted-printable\nH Content-Type: text/plain; charset=utf-8\n"
       "  \n  bad =ZZ and soft, cut \uFFFD\n"},
      {"quoted-printable cut after the equals sign and a digit",
       "Content-Transfer-Encoding: quoted-printable\n\nend =C",
       "", "",
       "H Content-Transfer-Encoding: quoted-printable\n  \n  end =C\n"},
      {"a Content-Type that cannot be read: the body as text",
       "Content-Type: ;;\n\nstill text\n",
       "", "",
       "H Content-Type: ;;\n  \n  still text\n"},
  };
  for (const Case& c : cases) ExpectDecodes(c);
}
// clang-format on

// The lines after the message's header block and the empty line ending it.
std::string BodyShown(const DecodedMessage& message) {
  std::string shown;
  // Set after the line is looked at, so the first line outside the header block, the empty one, is
  // itself left out. It then stays set, so header lines of an attached message would count as
  // body.
  bool inBody = false;
  for (const DisplayLine& line : message.Lines) {
    if (inBody) shown += line.Text + "\n";
    inBody = inBody || !line.InHeaderBlock;
  }
  return shown;
}

// A message that is one part is read from its header fields, a part of a
// multipart through GMime's parser: the two show a part alike.
TEST(DecodeMessageTest, APartShowsTheSameAloneAndInAMultipart) {
  // Every entry opens with a Content- field, which sends it through AddSinglePart when it stands
  // alone. Between them they cover a cut escape, base64 that stops, an encoded file name, a part
  // that is only named, and an unreadable type.
  const char* const parts[] = {
      "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n"
      "\nGr=FC=DFe =\ncut =C",
      "Content-Transfer-Encoding: base64\n\nSGVsbG8=\nnot base64 here",
      "Content-Type: text/plain; name=\"=?UTF-8?Q?n=C3=A4me?=.txt\"\n\nnamed",
      "Content-Type: text/html\n\n<p>x</p>",
      "Content-Type: ;;\n\nunreadable type",
      "Content-Type: image/png\nContent-Disposition: attachment; filename=\"p.png\"\n"
      "Content-Transfer-Encoding: base64\n\niVBORw0KGgo=",
  };
  for (const char* part : parts) {
    const std::string alone = BodyShown(DecodeMessage(part));
    // Two empty results would compare equal, so this makes sure there is something to compare.
    EXPECT_FALSE(alone.empty()) << part;
    // The line feed put before "--b--" belongs to the boundary, so the part holds the same bytes
    // as it does alone and the sizes in the "[Part: ...]" lines agree. The header blocks differ,
    // which is why BodyShown is compared and not Shown.
    EXPECT_EQ(
        BodyShown(DecodeMessage(std::string("Content-Type: multipart/mixed; boundary=b\n\n--b\n") +
                                part + "\n--b--\n")),
        alone)
        << part;
  }
}

TEST(DecodeMessageTest, MessagesNestedTooDeepAreNamed) {
  std::string raw;
  // Each round wraps what follows in one more attached message. The outermost body is at depth 0
  // and each level adds 1, so the walk stops at depth 33, the object that the 34th of these fields
  // declares. The count must stay above 33 for the named part to be a message/rfc822.
  for (int i = 0; i < 40; ++i) raw += "Content-Type: message/rfc822\n\n";
  raw += "Subject: deepest\n\nDEEPTEXT\n";
  const DecodedMessage message = DecodeMessage(raw);
  // ASSERT, because back() on an empty vector is undefined.
  ASSERT_FALSE(message.Lines.empty());
  EXPECT_EQ(message.Lines.back().Text, "[Part: message/rfc822, nested too deep; not shown]");
  // The innermost header must be missing from the whole output, not just from the last line.
  EXPECT_EQ(Shown(message).find("Subject: deepest"), std::string::npos);
}

TEST(DecodeMessageTest, AnAttachmentsEncodedBytesNeverAppear) {
  // The base64 of "Binary content of an attachment": 44 characters with two of padding, so 33 - 2
  // = 31 bytes, the size expected below.
  const std::string encoded = "QmluYXJ5IGNvbnRlbnQgb2YgYW4gYXR0YWNobWVudA==";
  // application/octet-stream is also the type GMime assumes for a field it cannot read; declared
  // outright, it must be named and not shown as text.
  for (const char* type : {"application/octet-stream", "image/png", "text/html", "audio/x-wav"}) {
    const DecodedMessage message = DecodeMessage(
        std::string("Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: ") + type +
        "\nContent-Transfer-Encoding: base64\n\n" + encoded + "\n--b--\n");
    for (const DisplayLine& line : message.Lines) {
      // "QmluYXJ5" is the first 8 characters of the encoded text and stands for "Binary", so this
      // line catches undecoded content and the next one decoded content.
      EXPECT_EQ(line.Text.find("QmluYXJ5"), std::string::npos) << type << ": " << line.Text;
      EXPECT_EQ(line.Text.find("Binary"), std::string::npos) << type << ": " << line.Text;
    }
    ASSERT_FALSE(message.Lines.empty());
    // No file name is declared, so the size follows the type directly.
    EXPECT_EQ(message.Lines.back().Text, std::string("[Part: ") + type + ", 31 bytes]");
  }
}

}  // namespace
