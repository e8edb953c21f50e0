// DOS path resolution over a small tree: a path that resolves names a host
// path at or below its drive's root, built of host names only (no "." or
// ".." left, so no symbolic link leads out through ".."), that exists when
// it must; ".." at a root stays there, and '/' and '\' separate alike.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/internal/drives.h"
#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Drive C: with sub-directories, long and clashing names and links (one
// out of the drive, one to its own directory), drive D: beside it.
const TempTree& Tree() {
  static TempTree tree;
  // Runs on the first call only. Later inputs reuse the tree, which works because the checks
  // resolve and look up paths but create nothing.
  static const bool ready = [] {
    tree.File("c/file.txt");
    tree.File("c/Mixed.Case");
    tree.File("c/readme");
    tree.File("c/README");
    tree.File("c/long file name.text");
    tree.File("c/Long Directory Name/x.txt");
    tree.File("c/sub/inner.txt");
    tree.Dir("c/sub/deeper");
    tree.File("d/data.dat");
    tree.File("outside/secret.txt");
    // A relative link target is read from the directory the link lies in, so c/out leads to the
    // outside directory beside c.
    if (symlink("../outside", tree.At("c/out").c_str()) != 0 ||
        symlink(".", tree.At("c/sub/self").c_str()) != 0) {
      PropertyFailed("setting up the tree");
    }
    ClearDriveMap();
    MapDrive('C', tree.At("c"));
    MapDrive('D', tree.At("d"));
    // Set after the drive is mapped. Relative paths on C: start here, so "inner.txt" means
    // c/sub/inner.txt.
    SetCurrentDirectory('C', tree.At("c/sub"));
    return true;
  }();
  (void)ready;
  return tree;
}

// Outcome of one resolution, compared as a whole: two are equal only if both the error and the
// host path agree.
struct Resolved {
  int Error;
  std::string HostPath;
  bool operator==(const Resolved&) const = default;
};

Resolved Resolve(std::string_view dosPath, PathUse use) {
  Resolved r{0, ""};
  r.Error = HostPathOf(ShortStr<>(dosPath), use, r.HostPath);
  // On failure the path is emptied, so two failures with the same error compare equal whatever was
  // left in it.
  if (r.Error != 0) r.HostPath.clear();
  return r;
}

// stat follows links, so a link to a directory counts as one.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Checks one outcome by itself; comparing outcomes with each other is left to the caller. A
// failure only needs an allowed error code.
void CheckResolved(std::string_view dosPath, PathUse use, const Resolved& r) {
  const std::string what = Shown(dosPath) + " -> " + Shown(r.HostPath);
  if (r.Error != 0) {
    if (r.Error != 2 && r.Error != 3) PropertyFailed("errors are 2 or 3", what);
    return;
  }
  const std::string root = DriveRoot(DriveOfPath(ShortStr<>(dosPath)));
  if (root.empty()) PropertyFailed("only a mapped drive resolves", what);
  // The added "/" keeps a sibling out: with root /t/c, the path /t/cx shares the prefix but is not
  // below it.
  if (r.HostPath != root && r.HostPath.compare(0, root.size() + 1, root + "/") != 0) {
    PropertyFailed("never above the drive's root", what);
  }
  std::string_view below = std::string_view(r.HostPath).substr(root.size());
  // pos stands on a slash at each turn. For "/sub/inner.txt" the first end is 4, giving "sub", and
  // the next is 14, giving "inner.txt". A doubled or trailing slash gives an empty component and
  // fails.
  for (size_t pos = 0; pos < below.size();) {
    size_t end = std::min(below.find('/', pos + 1), below.size());
    std::string_view component = below.substr(pos + 1, end - pos - 1);
    if (component.empty() || component == "." || component == "..") {
      PropertyFailed("host names only below the root", what);
    }
    pos = end;
  }
  struct stat st;
  if (use == PathUse::kExisting && lstat(r.HostPath.c_str(), &st) != 0) {
    PropertyFailed("an existing path exists", what);
  }
  // The root is exempt, since its parent lies outside the drive.
  if (use == PathUse::kCreate && r.HostPath != root &&
      !IsDirectory(r.HostPath.substr(0, r.HostPath.rfind('/')))) {
    PropertyFailed("a path to create lies in an existing directory", what);
  }
  // A new file is named as typed.
  if (use == PathUse::kCreate && lstat(r.HostPath.c_str(), &st) != 0) {
    // Only names not yet on the host get here; an existing entry may be typed in another case or
    // by an alias. "C:\sub\new.txt" loses the drive, then all up to the last separator, leaving
    // "new.txt".
    std::string_view typed = dosPath;
    if (typed.size() >= 2 && typed[1] == ':' && std::isalpha(uint8_t(typed[0])))
      typed.remove_prefix(2);
    while (!typed.empty() && (typed.back() == '\\' || typed.back() == '/')) typed.remove_suffix(1);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so nothing is cut.
    typed.remove_prefix(std::min(typed.find_last_of("\\/") + 1, typed.size()));
    if (r.HostPath.substr(r.HostPath.rfind('/') + 1) != typed) {
      PropertyFailed("a new file named as typed", what);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tree();
  // Cut to 255 bytes so that the path fits a ShortStr<> whole.
  const std::string path(reinterpret_cast<const char*>(data), std::min<size_t>(size, 255));
  const Resolved existing = Resolve(path, PathUse::kExisting);
  const Resolved create = Resolve(path, PathUse::kCreate);
  CheckResolved(path, PathUse::kExisting, existing);
  CheckResolved(path, PathUse::kCreate, create);
  // One way only: a path may resolve for creating while nothing exists there yet.
  if (existing.Error == 0 && !(create == existing)) {
    PropertyFailed("an existing path resolves alike for creating", Shown(path));
  }

  std::string swapped = path;
  std::replace(swapped.begin(), swapped.end(), '/', '\\');
  if (!(Resolve(swapped, PathUse::kExisting) == existing)) {
    PropertyFailed("'/' separates as '\\' does", Shown(path));
  }
  // From the root, ".." goes nowhere.
  size_t start = path.size() >= 2 && path[1] == ':' && std::isalpha(uint8_t(path[0])) ? 2 : 0;
  if (start < path.size() && (path[start] == '\\' || path[start] == '/') && path.size() <= 250) {
    // Adds three bytes, at most 253 in all, so the text still fits. "C:\file.txt" becomes
    // "C:\..\file.txt" and must give the same result, error included.
    std::string climbing = path.substr(0, start + 1) + "..\\" + path.substr(start + 1);
    if (!(Resolve(climbing, PathUse::kExisting) == existing)) {
      PropertyFailed("\"..\" at a drive's root stays there",
                     Shown(path) + " vs " + Shown(climbing));
    }
  }
  return 0;
}
