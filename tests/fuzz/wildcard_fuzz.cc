// DOS wildcard matching of 8.3 names: against a plain reading of the rule,
// and the relations every match keeps (a name matches itself in any case,
// "*.*" matches all, a '?' or a '*' put in place of characters of a
// matching pattern still matches).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

char Up(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char Low(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Name part against pattern part, over the first width characters: '*'
// matches the rest, '?' any character or none, a blank (the padding of a
// directory entry) no character, anything else itself but for case.
bool PartMatches(std::string_view name, std::string_view pattern, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    char p = i < pattern.size() ? Up(pattern[i]) : ' ';
    char n = i < name.size() ? Up(name[i]) : ' ';
    if (p == '*') return true;
    if (p != '?' && p != n) return false;
  }
  return true;
}

// "." and ".." are names without an extension; otherwise the first dot
// splits name and extension, in names and patterns alike.
bool Expected(std::string_view name, std::string_view pattern) {
  auto split = [](std::string_view text, std::string_view& base, std::string_view& ext) {
    size_t dot = text.find('.');
    base = text.substr(0, dot);
    ext = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  };
  std::string_view nameBase = name, nameExt, patternBase, patternExt;
  if (name != "." && name != "..") split(name, nameBase, nameExt);
  split(pattern, patternBase, patternExt);
  return PartMatches(nameBase, patternBase, 8) && PartMatches(nameExt, patternExt, 3);
}

std::string Mapped(std::string_view text, char (*f)(char)) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), f);
  return out;
}

void Check(const ShortStr<12>& name, std::string_view pattern, bool expected,
           std::string_view why) {
  if (MatchesPattern(name, ShortStr<>(pattern)) != expected) {
    PropertyFailed(why, Shown(name.view()) + (expected ? " should match " : " should not match ") +
                            Shown(pattern));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The name (a DOS name the host name before the first NUL gets, or "."
  // and ".." for the empty names) and the pattern after it.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  std::string_view hostName = input.substr(0, nul);
  std::string_view pattern = nul == std::string_view::npos ? "" : input.substr(nul + 1, 255);
  ShortStr<12> name = hostName.empty() ? "." : hostName == "." ? ".." : "";
  if (name.empty()) name = DosNamesOf({std::string(hostName)})[0].DosName;
  const std::string_view n = name.view();
  const bool dots = n == "." || n == "..";
  const bool hasExt = n.find('.') != std::string_view::npos && !dots;

  Check(name, "*.*", true, "*.* matches every name");
  Check(name, "????????.???", true, "all '?' match every name");
  Check(name, "*", !hasExt, "* matches the names without an extension");
  if (!dots) {  // as a pattern, "." is an empty name and extension
    Check(name, n, true, "a name matches itself");
    Check(name, Mapped(n, Low), true, "case is ignored");
  }

  const bool matches = Expected(n, pattern);
  Check(name, pattern, matches, "the plain reading of the rule");
  Check(name, Mapped(pattern, Up), matches, "case is ignored");
  Check(name, Mapped(pattern, Low), matches, "case is ignored");
  if (!matches) return 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '.' || pattern[i] == '*') continue;
    std::string wider(pattern);
    wider[i] = '?';
    Check(name, wider, true, "a '?' in place of a character of a matching pattern");
    size_t partEnd = std::min(pattern.find('.', i), pattern.size());
    wider = std::string(pattern.substr(0, i)) + '*' + std::string(pattern.substr(partEnd));
    Check(name, wider, true, "a '*' in place of the rest of a part of a matching pattern");
  }
  return 0;
}
