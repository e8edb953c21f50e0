/*
 * Keeps the command line as one process-wide list of words, which SetCommandLine replaces as a
 * whole and ArgCount and ArgText read.
 */
#include "platform/args.h"

#include <string>
#include <vector>

#include "platform/process.h"

namespace {

std::vector<std::string>& Words() {
  static std::vector<std::string> words;
  return words;
}

// The parameter is unsigned so that bytes from 128 up, such as 0xE9, do not turn negative and
// count as separators.
bool IsSeparator(unsigned char c) { return c <= 32 || c == 127; }

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  std::vector<std::string>& words = Words();
  words.clear();
  for (int i = 1; i < argc; ++i) {
    std::string word;
    for (const char* p = argv[i]; *p != '\0'; ++p) {
      if (IsSeparator(*p)) {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += *p;
      }
    }
    // The end of a host argument also ends a word, so words never join across arguments.
    if (!word.empty()) words.push_back(word);
  }
  for (const std::string& word : words) {
    if (word.size() > size_t(ShortStr<>::kCapacity)) RuntimeError(kNotEnoughMemory, "command line");
  }
  // Keeps the count within int16_t, to which ArgCount narrows it.
  if (words.size() > 32767) RuntimeError(kNotEnoughMemory, "command line");
}

int16_t ArgCount() { return int16_t(Words().size()); }

ShortStr<> ArgText(int16_t i) {
  if (i < 1 || i > ArgCount()) return ShortStr<>();
  return ShortStr<>(Words()[i - 1]);
}
