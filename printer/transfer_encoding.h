// Decoding of the Content-Transfer-Encodings that carry text: base64 and
// quoted-printable, so that broken input shows what could be decoded and
// where decoding stopped.
#ifndef PRINTER_TRANSFER_ENCODING_H_
#define PRINTER_TRANSFER_ENCODING_H_

#include <cstddef>
#include <string>
#include <string_view>

struct Base64Decoded {
  std::string Bytes;           // what the valid lines decode to
  std::string_view NotBase64;  // the input from the first line that is not base64, else empty
};

// encoded as base64. Line ends and the blanks around a line are skipped; "="
// padding ends a group, and decoding goes on after it (so that base64 texts
// put end to end decode whole); a group cut by the end gives the bytes it
// holds. From the first line with any other character (a blank inside the
// line too) on, nothing is decoded.
Base64Decoded DecodeBase64(std::string_view encoded);

// encoded as quoted-printable: "=" and two hex digits (either case) is
// that byte, "=" at a line's end (blanks and tabs may follow) joins the
// line to the next; any other "=" stands as it is, so a line cut inside an
// escape keeps what is there. Line ends are kept as they are.
std::string DecodeQuotedPrintable(std::string_view encoded);

// The byte that "=" and two hex digits (either case) at text[at] stand for,
// as quoted-printable and the Q encoding of header words both write one;
// -1 where no such escape starts at text[at].
int HexEscapeAt(std::string_view text, size_t at);

#endif  // PRINTER_TRANSFER_ENCODING_H_
