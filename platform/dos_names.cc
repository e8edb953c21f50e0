#include "platform/dos_names.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <unordered_map>

#include "platform/process.h"
#include "strutil/string_routines.h"

namespace {

// Looked up per character of every name of a directory, so a table.
constexpr std::array<bool, 256> kDosChars = [] {
  std::array<bool, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = table[c - 'A' + 'a'] = true;
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (unsigned char c : std::string_view("!#$%&'()-@^_`{}~")) table[c] = true;
  return table;
}();

bool IsDosChar(char c) { return kDosChars[static_cast<unsigned char>(c)]; }

std::string UpperOf(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperChar);
  return upper;
}

// Whether name has the 8.3 form, in any case. Stops at the first character
// that rules it out, as most long names fail within nine characters.
bool IsEightDotThree(std::string_view name) {
  size_t baseLength = 0, extLength = 0;
  bool dot = false;
  for (char c : name) {
    if (c == '.' && !dot) {
      if (baseLength == 0) return false;
      dot = true;
    } else if (!IsDosChar(c) || (dot ? ++extLength > 3 : ++baseLength > 8)) {
      return false;
    }
  }
  return baseLength > 0 && (!dot || extLength > 0);
}

// Makes the aliases of one directory. Each alias is PREFIX~N.EXT; the last
// '~' and the digits after it tell which prefix, digit count and extension
// it was made from, so aliases from different (prefix, digits, extension)
// keys never collide, and each key keeps a counter of its next N. That
// keeps the work per alias constant even when thousands of names share a
// prefix.
class AliasMaker {
 public:
  // taken: the upper-case forms of every 8.3-shaped host name of the
  // directory (with how often each occurs), which no alias may equal.
  explicit AliasMaker(const std::unordered_map<std::string, int>& taken)
      : taken_(taken) {}

  // The alias for hostName; empty only when every alias of its kind is used.
  ShortStr<12> Make(std::string_view hostName) {
    while (!hostName.empty() && hostName.front() == '.') hostName.remove_prefix(1);
    size_t dot = hostName.rfind('.');
    std::string base = Cleaned(hostName.substr(0, dot), 6);
    std::string ext =
        dot == std::string_view::npos ? "" : Cleaned(hostName.substr(dot + 1), 3);
    // Levels (digit counts) found used up for this base and extension stay
    // used up, as the counters only grow; later names start past them.
    int& digits = firstLevel_.try_emplace(base + '.' + ext, 1).first->second;
    for (; digits <= 7; ++digits) {
      uint32_t high = kPowersOfTen[digits] - 1;
      std::string prefix = base.substr(0, 7 - digits);
      std::string key = prefix + '~' + char('0' + digits) + '.' + ext;
      uint32_t& next = next_.try_emplace(key, kPowersOfTen[digits - 1]).first->second;
      while (next <= high) {
        std::string alias = prefix + '~' + std::to_string(next++);
        if (!ext.empty()) alias += '.' + ext;
        if (!taken_.count(alias)) return ShortStr<12>(alias);
      }
    }
    return {};
  }

 private:
  // part without blanks and dots, characters outside the DOS set as '_',
  // upper case, at most max characters.
  static std::string Cleaned(std::string_view part, size_t max) {
    std::string out;
    for (char c : part) {
      if (out.size() == max) break;
      if (c == ' ' || c == '.') continue;
      out += IsDosChar(c) ? UpperChar(c) : '_';
    }
    return out;
  }

  static constexpr uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

  const std::unordered_map<std::string, int>& taken_;
  std::unordered_map<std::string, uint32_t> next_;     // by prefix, digits, extension
  std::unordered_map<std::string, int> firstLevel_;  // by base and extension
};

// A name or pattern in the fixed form of a directory entry: 8 characters of
// name and 3 of extension, blanks filling each, upper case; a '*' in a
// pattern becomes '?' to the end of its part.
std::array<char, 11> FixedForm(std::string_view text, bool isName) {
  std::array<char, 11> form;
  form.fill(' ');
  std::string_view base = text, ext;
  size_t dot = text.find('.');
  bool dotEntry = isName && (text == "." || text == "..");
  if (!dotEntry && dot != std::string_view::npos) {
    base = text.substr(0, dot);
    ext = text.substr(dot + 1);
  }
  auto fill = [&form](std::string_view part, size_t start, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        std::fill(form.begin() + start + i, form.begin() + start + width, '?');
        return;
      }
      form[start + i] = UpperChar(part[i]);
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return form;
}

}  // namespace

namespace {

// Puts names in the host names' byte order and gives each its DOS name.
void NameAll(std::vector<DosName>& names) {
  std::sort(names.begin(), names.end(), [](const DosName& a, const DosName& b) {
    return a.hostName < b.hostName;
  });
  std::unordered_map<std::string, int> shaped;  // upper-case 8.3 form -> count
  shaped.reserve(names.size());
  std::vector<bool> isShaped(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    isShaped[i] = IsEightDotThree(names[i].hostName);
    if (isShaped[i]) ++shaped[UpperOf(names[i].hostName)];
  }
  AliasMaker aliases(shaped);
  for (size_t i = 0; i < names.size(); ++i) {
    DosName& n = names[i];
    if (isShaped[i]) {
      std::string upper = UpperOf(n.hostName);
      if (shaped.find(upper)->second == 1) {
        n.dosName = ShortStr<12>(upper);
        continue;
      }
    }
    n.dosName = aliases.Make(n.hostName);
  }
}

}  // namespace

std::vector<DosName> DosNamesOf(const std::vector<std::string>& hostNames) {
  std::vector<DosName> names;
  names.reserve(hostNames.size());
  for (const std::string& host : hostNames) names.push_back({host, {}});
  NameAll(names);
  return names;
}

bool ReadDosNames(const std::string& hostDir, std::vector<DosName>& names) {
  DIR* dir = opendir(hostDir.c_str());
  if (!dir) {
    EndIfOutOfMemory(errno);
    return false;
  }
  names.clear();
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.push_back({std::string(name), {}});
  }
  closedir(dir);
  NameAll(names);
  return true;
}

bool MatchesPattern(ShortStr<12> name, ShortStr<> pattern) {
  std::array<char, 11> n = FixedForm(name.view(), true);
  std::array<char, 11> p = FixedForm(pattern.view(), false);
  for (size_t i = 0; i < n.size(); ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

ShortStr<12> LoneDosName(const std::string& hostName) {
  return DosNamesOf({hostName}).front().dosName;
}
