// A mail or news message as a mail reader shows it: the header fields with
// their encoded words decoded, the body's text parts decoded from their
// transfer encoding and charset, and every other part named in one line.
//
// Lines: the header block is the message's lines up to the first empty
// line (a message that begins with an empty line has none); that empty line
// and the body's lines follow, as the PostScript pages show them. A header
// field keeps its folded lines, but a fold between two encoded words is
// joined, since the blank there is not part of the text. The body:
//   - text/plain parts (also a part whose Content-Type cannot be read), from
//     base64 or quoted-printable, in their declared charset (none: each line
//     as UTF-8 where valid, else as Windows-1252);
//   - multipart: every part in order; of multipart/alternative only the
//     text/plain alternative when there is one (else every alternative); a
//     multipart in which no boundary was found shows its text as it stands
//     after a line saying so; a part nested more than 32 deep is named
//     "[Part: type/subtype, nested too deep; not shown]";
//   - every other part (text/html too, and a text/plain part with a file
//     name, before its text) one line "[Part: type/subtype, "name", N bytes]"
//     with the size decoded and no name where it has none;
//   - an attached message (message/rfc822): an empty line (unless the line
//     before is empty), then its header block, an empty line and its body
//     as above, its header lines marked InHeaderBlock;
//   - base64 that stops being base64: what decoded, then the line
//     "[Not base64 from here on; shown as it stands]" and the rest.
// Lines end at CR LF, LF or a bare CR. Byte 26 is a character like others.
//
// Every Text is valid UTF-8 without line ends or control characters: those
// are made visible (C0 controls as their control pictures, DEL U+2421, C1
// controls and bytes that are no text U+FFFD), but for the tab, which stays
// '\t' for the writer to place, as the PostScript pages keep it.
#ifndef PRINTER_MAIL_DECODER_H_
#define PRINTER_MAIL_DECODER_H_

#include <string>
#include <string_view>
#include <vector>

// One line of a message as a mail reader shows it: UTF-8, no line break, no
// control characters but '\t'.
struct DisplayLine {
  std::string Text;
  bool InHeaderBlock;  // a header field line of the message or of an attached message
};

struct DecodedMessage {
  // The first From, Date and Subject fields of the header block, their
  // folded lines joined by single blanks as the header lookup joins them,
  // decoded and made safe; empty if absent. Not cut to any length.
  std::string From, Date, Subject;
  std::vector<DisplayLine> Lines;  // the header block, then the body's text, in order
};

// Decodes a whole raw message (RFC 5322 + MIME). Never fails: broken MIME
// shows what can be decoded and the rest as it stands, made safe.
DecodedMessage DecodeMessage(std::string_view rawMessage);

#endif  // PRINTER_MAIL_DECODER_H_
