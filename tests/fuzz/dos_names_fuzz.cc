// 8.3 names of one directory: each valid, unique in the directory, the same
// whatever order the host lists the entries in, never equal to another
// entry's host name but for case; a valid 8.3 host name without a clash is
// its own upper case, every other name gets an alias made from it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool InDosSet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return upper;
}

// A name of 1-8 characters of the set, then optionally a dot and 1-3 more.
bool IsEightDotThree(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  return std::all_of(base.begin(), base.end(), InDosSet) &&
         std::all_of(ext.begin(), ext.end(), InDosSet);
}

// A part of a host name as an alias carries it: blanks and dots dropped,
// characters outside the set as '_', upper case.
std::string AliasPart(std::string_view part) {
  std::string out;
  for (char c : part) {
    if (c != ' ' && c != '.') out += InDosSet(c) ? Upper(std::string(1, c))[0] : '_';
  }
  return out;
}

// Whether alias has the form PREFIX~N.EXT made from hostName.
bool IsAliasOf(std::string_view alias, std::string_view hostName) {
  hostName.remove_prefix(std::min(hostName.find_first_not_of('.'), hostName.size()));
  size_t lastDot = hostName.rfind('.');
  std::string base = AliasPart(hostName.substr(0, lastDot));
  std::string ext =
      lastDot == std::string_view::npos ? "" : AliasPart(hostName.substr(lastDot + 1));
  ext = ext.substr(0, 3);
  std::string_view aliasBase = alias.substr(0, alias.find('.'));
  std::string_view aliasExt =
      alias.find('.') == std::string_view::npos ? "" : alias.substr(alias.find('.') + 1);
  size_t tilde = aliasBase.rfind('~');
  if (tilde == std::string_view::npos || aliasExt != ext) return false;
  std::string_view digits = aliasBase.substr(tilde + 1);
  if (digits.empty() || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  return std::string_view(base).substr(0, tilde) == aliasBase.substr(0, tilde);
}

std::map<std::string, std::string> ByHostName(const std::vector<NamedEntry>& names) {
  std::map<std::string, std::string> map;
  for (const NamedEntry& n : names) map[n.HostName] = n.DosName.str();
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Host names cannot hold '/' or NUL, which separate them here; a
  // directory holds each name once.
  std::set<std::string> unique;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    size_t end = std::min(rest.find_first_of(std::string_view("/\0", 2)), rest.size());
    std::string name(rest.substr(0, end));
    if (!name.empty() && name != "." && name != "..") unique.insert(name);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  std::vector<std::string> hostNames(unique.begin(), unique.end());
  std::reverse(hostNames.begin(), hostNames.end());
  std::vector<NamedEntry> names = DosNamesOf(hostNames);

  std::vector<std::string> sorted(unique.begin(), unique.end());
  if (names.size() != sorted.size()) PropertyFailed("one DOS name per entry");
  std::map<std::string, int> upperCount;
  for (const std::string& host : sorted) ++upperCount[Upper(host)];
  std::set<std::string> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string host = names[i].HostName;
    const std::string dos = names[i].DosName.str();
    if (host != sorted[i]) PropertyFailed("entries in the host names' byte order", Shown(host));
    if (!IsEightDotThree(dos) || dos != Upper(dos)) {
      PropertyFailed("an upper-case 8.3 name", Shown(host) + " -> " + Shown(dos));
    }
    if (!seen.insert(dos).second) PropertyFailed("unique in the directory", Shown(dos));
    // The entry's own host name is the only one it may equal but for case.
    auto equal = upperCount.find(dos);
    if (equal != upperCount.end() && (Upper(host) != dos || equal->second > 1)) {
      PropertyFailed("never another entry's host name", Shown(host) + " -> " + Shown(dos));
    }
    bool ownName = IsEightDotThree(host) && upperCount[Upper(host)] == 1;
    if (ownName ? dos != Upper(host) : !IsAliasOf(dos, host)) {
      PropertyFailed(ownName ? "a valid name is its own upper case" : "an alias made from the name",
                     Shown(host) + " -> " + Shown(dos));
    }
  }
  // Stable: the host's listing order does not matter.
  std::vector<std::string> shuffled = hostNames;
  std::rotate(shuffled.begin(), shuffled.begin() + shuffled.size() / 2, shuffled.end());
  if (ByHostName(DosNamesOf(shuffled)) != ByHostName(names)) {
    PropertyFailed("the same names in any listing order");
  }
  return 0;
}
