// For the printer's tests: documents read back as lines.
#ifndef PRINTER_PRINTER_TEST_SUPPORT_H_
#define PRINTER_PRINTER_TEST_SUPPORT_H_

#include <string>
#include <vector>

// The lines of a document whose every line ends in CR LF; a byte run that
// does not end so, or a bare LF inside a line, fails the current test.
std::vector<std::string> CrLfLines(const std::string& bytes);

#endif  // PRINTER_PRINTER_TEST_SUPPORT_H_
