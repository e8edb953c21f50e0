// A directory of host files with any names, listed the DOS way: the names
// found are the DOS names of its entries that are not hidden, in the host
// names' byte order after "." and ".."; a second listing gives the same;
// and each name found opens the entry it was listed for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_search.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<std::string> Listing() {
  std::vector<std::string> names;
  SearchRec rec;
  for (DosError error = FindFirst("D:\\LIST\\*.*", kAttrDirectory, rec); error == 0;
       error = FindNext(rec)) {
    if (rec.Attr & kAttrDirectory && rec.Name != "." && rec.Name != "..") {
      PropertyFailed("files listed as files", Shown(rec.Name.view()));
    }
    names.push_back(rec.Name.str());
  }
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += Shown(name) + " ";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Host names cannot hold '/' or NUL, which separate them here.
  std::set<std::string> unique;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && unique.size() < 64) {
    size_t end = std::min(rest.find_first_of(std::string_view("/\0", 2)), rest.size());
    std::string name(rest.substr(0, end));
    if (!name.empty() && name != "." && name != ".." && name.size() <= 255) unique.insert(name);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  const std::string dir = DriveDTree().At("list");
  std::filesystem::remove_all(dir);
  if (mkdir(dir.c_str(), 0755) != 0) PropertyFailed("making the directory");
  for (const std::string& name : unique) {
    int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 || close(fd) != 0) PropertyFailed("making a file", Shown(name));
  }

  std::vector<std::string> expected = {".", ".."};
  std::vector<std::string> hostOf = {"", ""};
  for (const NamedEntry& n : DosNamesOf(std::vector<std::string>(unique.begin(), unique.end()))) {
    if (n.HostName[0] == '.') continue;  // hidden
    expected.push_back(n.DosName.str());
    hostOf.push_back(n.HostName);
  }
  const std::vector<std::string> listed = Listing();
  if (listed != expected)
    PropertyFailed("the DOS names of the entries", Joined(listed) + "!=\n" + Joined(expected));
  if (Listing() != listed) PropertyFailed("the same names on every listing");
  for (size_t i = 2; i < listed.size(); ++i) {
    std::string hostPath;
    if (HostPathOf("D:\\LIST\\" + listed[i], PathUse::kExisting, hostPath) != 0 ||
        hostPath != dir + "/" + hostOf[i]) {
      PropertyFailed("a name found opens its entry", Shown(listed[i]) + " -> " + Shown(hostPath));
    }
  }
  return 0;
}
