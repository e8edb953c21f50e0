// The drive-map text (DOSDRIVES), each input read two ways.
//
// As a model: the bytes choose a list of pieces, each an entry (a letter,
// one of the tree's paths or another, with a label or without) or a piece
// that is no entry (shorter than three characters, or without "=" second);
// they are written out as a text, which must parse into exactly the
// entries chosen. No splitting of the text is repeated here: the entries
// come from the choices, and the text from the entries.
//
// As a text: whatever it holds, each entry parsed from it is one of its
// comma-separated pieces, rebuilt, in the text's order, and no field holds
// a comma (nor the label a colon).
//
// Both ways, the map made through the environment has the drives the
// entries name: an entry that names no letter or no directory is skipped,
// a later entry for a letter replaces an earlier one, and without any
// drive C: is "/". Each drive's root is the directory's canonical path, its
// label the label in upper case (11 characters at most); the current drive
// is the one whose root holds the working directory, the longest, else the
// lowest mapped drive at its root.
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

// The input's bytes one at a time; zeros once they are used up.
class Choices {
 public:
  explicit Choices(std::string_view bytes) : bytes_(bytes) {}
  bool Left() const { return next_ < bytes_.size(); }
  uint8_t Byte() { return next_ < bytes_.size() ? uint8_t(bytes_[next_++]) : 0; }
  // A character of a text: never NUL (the environment ends there), nor
  // one of the characters in avoid, which become 'x'.
  char Char(std::string_view avoid) {
    char c = char(Byte());
    return c == '\0' || avoid.find(c) != std::string_view::npos ? 'x' : c;
  }
  std::string Text(size_t maxLength, std::string_view avoid) {
    std::string text(Byte() % (maxLength + 1), ' ');
    for (char& c : text) c = Char(avoid);
    return text;
  }

 private:
  std::string_view bytes_;
  size_t next_ = 0;
};

// A directory an entry names: one of the tree's entries, relative or
// absolute, another host path, or one with any bytes after it.
std::string ChosenDir(Choices& choices, bool colonsAllowed) {
  static const char* const kPaths[] = {"a",       "a/deep", "b", "f", "la",    "lx",
                                       "missing", "/",      ".", "",  "a/../b"};
  const uint8_t choice = choices.Byte();
  std::string dir = kPaths[choice % std::size(kPaths)];
  if (choice & 0x40) dir = Tree().root() + "/" + dir;
  if (choice & 0x80) dir += choices.Text(6, colonsAllowed ? "," : ",:");
  return dir;
}

// The pieces the choices make, joined by commas, and the entries among them.
std::string ChosenText(std::string_view bytes, std::vector<DriveMapEntry>& entries) {
  Choices choices(bytes);
  std::string text;
  for (int piece = 0; choices.Left() && piece < 40; ++piece) {
    if (piece > 0) text += ',';
    const uint8_t kind = choices.Byte() % 4;
    if (kind == 0) {
      // No entry: too short, or its second character is not "=".
      std::string other = choices.Text(5, ",");
      if (other.size() >= 3 && other[1] == '=') other[1] = '-';
      text += other;
      continue;
    }
    DriveMapEntry entry{choices.Char(","), "", ""};
    // The label follows the last colon, so a directory may hold colons
    // only when a label follows.
    const bool labelled = kind >= 2;
    entry.HostDir = ChosenDir(choices, labelled);
    if (kind == 3) entry.HostDir += ":" + ChosenDir(choices, true);
    if (labelled) entry.Label = choices.Text(14, ",:");
    text += std::string(1, entry.Letter) + "=" + entry.HostDir;
    if (labelled) text += ":" + entry.Label;
    // "X=" alone is two characters: no entry.
    if (labelled || !entry.HostDir.empty()) entries.push_back(entry);
  }
  return text;
}

// Each entry is a comma-separated piece of the text, after the one before.
void CheckEntriesArePieces(const std::string& text, const std::vector<DriveMapEntry>& entries) {
  size_t from = 0;
  for (const DriveMapEntry& entry : entries) {
    if (entry.Letter == ',' || entry.HostDir.find(',') != std::string::npos ||
        entry.Label.find_first_of(",:") != std::string::npos) {
      PropertyFailed("an entry's fields hold no separator", Shown(text));
    }
    const std::string piece = std::string(1, entry.Letter) + "=" + entry.HostDir +
                              (entry.Label.empty() ? "" : ":" + entry.Label);
    bool found = false;
    for (size_t at = text.find(piece, from); at != std::string::npos && !found;
         at = text.find(piece, at + 1)) {
      size_t end = at + piece.size();
      // An empty label leaves its colon, if it had one, in the piece.
      if (entry.Label.empty() && end < text.size() && text[end] == ':') ++end;
      if ((at == 0 || text[at - 1] == ',') && (end == text.size() || text[end] == ',')) {
        found = true;
        from = end;
      }
    }
    if (!found)
      PropertyFailed("each entry is a piece of the text, in order",
                     Shown(text) + ": " + Shown(piece));
  }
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

// The drives the entries give, by number.
std::map<int, Drive> ExpectedMap(const std::vector<DriveMapEntry>& entries) {
  std::map<int, Drive> drives;
  for (const DriveMapEntry& entry : entries) {
    char letter = entry.Letter;
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z' || !IsDirectory(entry.HostDir)) continue;
    Drive drive{Canonical(entry.HostDir), ""};
    for (char c : entry.Label.substr(0, 11))
      drive.Label += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    drives[letter - 'A' + 1] = drive;
  }
  if (drives.empty()) drives[3] = {"/", ""};
  return drives;
}

bool Holds(const std::string& root, const std::string& dir) {
  return root == "/" || dir == root || dir.compare(0, root.size() + 1, root + "/") == 0;
}

// The map that DOSDRIVES=text makes has the drives of the entries.
void CheckMap(const std::string& text, const std::vector<DriveMapEntry>& entries) {
  const std::string workDir = Tree().root();
  setenv("DOSDRIVES", text.c_str(), 1);
  ResetDriveMap();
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::vector<DriveMapEntry> chosen;
  const std::string chosenText = ChosenText(bytes, chosen);
  if (ParseDriveMapText(chosenText) != chosen)
    PropertyFailed("the entries written out", Shown(chosenText));
  CheckMap(chosenText, chosen);

  // An environment string ends at its first NUL.
  const std::string text(bytes.substr(0, bytes.find('\0')));
  const std::vector<DriveMapEntry> parsed = ParseDriveMapText(text);
  CheckEntriesArePieces(text, parsed);
  CheckMap(text, parsed);
  return 0;
}
