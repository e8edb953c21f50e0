#include "platform/args.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string>& Words() {
  static std::vector<std::string> words;
  return words;
}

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
    if (!word.empty()) words.push_back(word);
  }
}

int16_t ArgCount() {
  // More words than a 16-bit count holds cannot come from a DOS command
  // line; the count stops there.
  size_t count = Words().size();
  return count > 32767 ? int16_t(32767) : int16_t(count);
}

ShortStr<> ArgText(int16_t i) {
  if (i < 1 || i > ArgCount()) return ShortStr<>();
  return ShortStr<>(Words()[i - 1]);
}
