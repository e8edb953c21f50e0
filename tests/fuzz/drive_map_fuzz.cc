// The drive-map text, parsed alone and as the map that DOSDRIVES gives
// (read again for each input), against a plain reading of the rule:
// comma-separated entries of a letter, "=", a host directory and optionally
// ":" and a label after the last colon; an entry that does not read so or
// names no directory is skipped, a later entry for a letter replaces an
// earlier one, and without any drive C: is "/". Each drive's root is the
// directory's canonical path, its label the label in upper case (11
// characters at most); the current drive is the one whose root holds the
// working directory, the longest, else the lowest mapped drive at its root.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/internal/drives.h"
#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The working directory: a tree holding directories, a file, a link to a
// directory and one to nowhere, so that short relative paths in the map
// name each kind.
const TempTree& Tree() {
  static TempTree tree;
  static const bool ready = [] {
    tree.Dir("a/deep");
    tree.Dir("b");
    tree.File("f", "a file");
    if (symlink("a", tree.At("la").c_str()) != 0 || symlink("gone", tree.At("lx").c_str()) != 0 ||
        chdir(tree.root().c_str()) != 0) {
      PropertyFailed("setting up the tree");
    }
    return true;
  }();
  (void)ready;
  return tree;
}

struct Drive {
  std::string Root, Label;
};

std::string Canonical(const std::string& dir) {
  char* resolved = realpath(dir.c_str(), nullptr);
  std::string canonical = resolved ? resolved : "";
  std::free(resolved);
  return canonical;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries as written: each comma-separated piece of at least three
// characters whose second is "=", with the label after the last colon.
std::vector<DriveMapEntry> ExpectedEntries(std::string_view text) {
  std::vector<DriveMapEntry> entries;
  for (size_t start = 0; start <= text.size();) {
    size_t comma = std::min(text.find(',', start), text.size());
    std::string_view entry = text.substr(start, comma - start);
    start = comma + 1;
    if (entry.size() < 3 || entry[1] != '=') continue;
    std::string_view dir = entry.substr(2), label;
    if (size_t colon = dir.rfind(':'); colon != std::string_view::npos) {
      label = dir.substr(colon + 1);
      dir = dir.substr(0, colon);
    }
    entries.push_back({entry[0], std::string(dir), std::string(label)});
  }
  return entries;
}

// The drives those entries give, by number.
std::map<int, Drive> ExpectedMap(const std::vector<DriveMapEntry>& entries) {
  std::map<int, Drive> drives;
  for (const DriveMapEntry& entry : entries) {
    char letter = entry.Letter;
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z' || !IsDirectory(entry.HostDir)) continue;
    Drive drive{Canonical(entry.HostDir), ""};
    for (char c : entry.Label.substr(0, 11)) drive.Label += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    drives[letter - 'A' + 1] = drive;
  }
  if (drives.empty()) drives[3] = {"/", ""};
  return drives;
}

bool Holds(const std::string& root, const std::string& dir) {
  return root == "/" || dir == root || dir.compare(0, root.size() + 1, root + "/") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string workDir = Tree().root();
  // An environment string ends at its first NUL.
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  setenv("DOSDRIVES", text.c_str(), 1);
  ResetDriveMap();

  const std::vector<DriveMapEntry> entries = ExpectedEntries(text);
  if (ParseDriveMapText(text) != entries) PropertyFailed("the entries of the text", Shown(text));
  const std::map<int, Drive> expected = ExpectedMap(entries);
  for (int d = 1; d <= 26; ++d) {
    auto it = expected.find(d);
    const std::string letter(1, char('A' + d - 1));
    if (DriveRoot(d) != (it == expected.end() ? "" : it->second.Root)) {
      PropertyFailed("drive " + letter + "'s root", Shown(text) + " gave " + Shown(DriveRoot(d)));
    }
    if (DriveLabel(d) != (it == expected.end() ? "" : it->second.Label)) {
      PropertyFailed("drive " + letter + "'s label", Shown(text) + " gave " + Shown(DriveLabel(d)));
    }
  }
  int current = expected.begin()->first;
  size_t longest = 0;
  for (const auto& [d, drive] : expected) {
    if (Holds(drive.Root, workDir) && drive.Root.size() > longest) {
      current = d;
      longest = drive.Root.size();
    }
  }
  if (CurrentDrive() != current) {
    PropertyFailed("the current drive", Shown(text) + " gave " + std::to_string(CurrentDrive()));
  }
  const std::string currentDir = longest > 0 ? workDir : expected.at(current).Root;
  if (CurrentHostDir(0) != currentDir) {
    PropertyFailed("the current directory", Shown(text) + " gave " + Shown(CurrentHostDir(0)));
  }
  return 0;
}
