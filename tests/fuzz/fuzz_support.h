// What the fuzz targets share: reporting a property that does not hold, a
// plain reading of how text files split into lines, and a tree to work in.
#ifndef TESTS_FUZZ_FUZZ_SUPPORT_H_
#define TESTS_FUZZ_FUZZ_SUPPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/test_temp_tree.h"

// Writes which property failed and the detail to standard error, then
// aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void PropertyFailed(std::string_view property, std::string_view detail = "");

// bytes in C notation, with every byte outside printable ASCII as \xNN.
std::string Shown(std::string_view bytes);

// The lines of bytes, each ended by CR, CR LF or LF. A last line without a
// line end counts; no bytes have no lines.
std::vector<std::string> Lines(std::string_view bytes);

// The lines of a text file's bytes: Lines of the bytes before the first
// byte 26, which ends the file.
std::vector<std::string> TextLines(std::string_view bytes);

// The pieces a reader gets from those lines, taking at most 255 characters
// at a time: every line gives at least one piece (an empty line one empty
// piece).
std::vector<std::string> LinePieces(std::string_view bytes);

// A temporary tree mapped as drive D, the only drive, made at first use and
// kept for the whole run.
const TempTree& DriveDTree();

// Writes bytes to the host file path, replacing what it held; a failure is
// a PropertyFailed.
void WriteHostFile(const std::string& path, std::string_view bytes);

// Standard error goes to /dev/null while one of these lives, for calls that
// are expected to report (runtime errors, usage errors).
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

#endif  // TESTS_FUZZ_FUZZ_SUPPORT_H_
