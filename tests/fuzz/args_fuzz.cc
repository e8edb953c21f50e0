// The command line: the words are the host arguments split at bytes 0-32
// and 127, empty words dropped; a word that cannot be held ends the process
// with runtime error 8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/args.h"
#include "platform/process.h"
#include "platform/test_hooks.h"
#include "platform/test_machine.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The rule read plainly: argument boundaries separate words as a blank
// does, so the words are the runs of non-separators in all arguments joined
// by blanks.
std::vector<std::string> ExpectedWords(const std::vector<std::string>& hostArgs) {
  std::string separators;
  for (int c = 0; c <= 32; ++c) separators += char(c);
  separators += char(127);
  std::string joined;
  for (size_t i = 1; i < hostArgs.size(); ++i) joined += hostArgs[i] + ' ';
  std::vector<std::string> words;
  for (size_t start = joined.find_first_not_of(separators); start != std::string::npos;) {
    size_t end = joined.find_first_of(separators, start);
    words.push_back(joined.substr(start, end - start));
    start = joined.find_first_not_of(separators, end);
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (StartTestMachine(), true);
  (void)started;
  // argv strings cannot hold NUL: it separates the host arguments here.
  std::vector<std::string> hostArgs = {"prog"};
  std::string arg;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      hostArgs.push_back(arg);
      arg.clear();
    } else {
      arg += char(data[i]);
    }
  }
  hostArgs.push_back(arg);
  std::vector<const char*> argv;
  for (const std::string& a : hostArgs) argv.push_back(a.c_str());

  std::vector<std::string> expected = ExpectedWords(hostArgs);
  bool holdable = expected.size() <= 32767;
  for (const std::string& word : expected) holdable = holdable && word.size() <= 255;

  int endCode = -1;
  {
    QuietStderr quiet;
    try {
      SetCommandLine(int(argv.size()), argv.data());
    } catch (const ProcessEnded& ended) {
      endCode = ended.Code;
    }
  }
  if (!holdable) {
    if (endCode != kNotEnoughMemory)
      PropertyFailed("a word that cannot be held is runtime error 8");
    return 0;
  }
  if (endCode != -1) PropertyFailed("a holdable command line is taken", std::to_string(endCode));
  if (ArgCount() != int(expected.size())) {
    PropertyFailed("word count",
                   std::to_string(ArgCount()) + " != " + std::to_string(expected.size()));
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    if (ArgText(int16_t(i + 1)) != expected[i]) {
      PropertyFailed("word " + std::to_string(i + 1),
                     Shown(ArgText(int16_t(i + 1)).view()) + " != " + Shown(expected[i]));
    }
  }
  if (!ArgText(0).empty() || !ArgText(int16_t(expected.size() + 1)).empty()) {
    PropertyFailed("no word outside 1..ArgCount");
  }
  return 0;
}
