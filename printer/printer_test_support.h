// For the printer's tests: documents read back as lines, and texts to feed
// them.
#ifndef PRINTER_PRINTER_TEST_SUPPORT_H_
#define PRINTER_PRINTER_TEST_SUPPORT_H_

#include <string>
#include <string_view>
#include <vector>

// The lines of a document whose every line ends in CR LF; a byte run that
// does not end so, or a bare LF inside a line, fails the current test.
std::vector<std::string> CrLfLines(const std::string& bytes);

// The document lines that WriteBodyLine gives for piece.
std::vector<std::string> BodyLines(std::string_view piece);

// text count times over.
std::string Repeat(std::string_view text, int count);

#endif  // PRINTER_PRINTER_TEST_SUPPORT_H_
