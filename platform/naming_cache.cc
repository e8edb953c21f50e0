#include "platform/naming_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dos_names.h"
#include "platform/internal/process.h"
#include "platform/process.h"

namespace {

// A directory's naming, with what it was read from.
struct Naming {
  std::string hostDir;
  dev_t device;
  ino_t inode;
  timespec changed, modified;
  DirectoryNames names;
  std::vector<DosForm> dosNames;   // in the host names' byte order
  std::vector<uint32_t> byDosName;  // places in that order, sorted by DOS name
};

// A directory is kept only after this long without a change.
constexpr time_t kSettledSeconds = 2;
// The directories kept, the most recently used last.
constexpr size_t kKeptDirectories = 8;

std::vector<std::unique_ptr<Naming>>& Kept() {
  static std::vector<std::unique_ptr<Naming>> kept;
  return kept;
}

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Before(const DosForm& a, const DosForm& b) {
  return std::lexicographical_compare(a.chars, a.chars + 11, b.chars, b.chars + 11);
}

// hostDir's kept naming when it is current; nullptr otherwise, and then no
// naming of hostDir is kept any more.
const Naming* KeptNaming(const std::string& hostDir) {
  std::vector<std::unique_ptr<Naming>>& kept = Kept();
  auto found = std::find_if(kept.begin(), kept.end(),
                            [&](const auto& naming) { return naming->hostDir == hostDir; });
  if (found == kept.end()) return nullptr;
  const Naming& n = **found;
  struct stat st;
  if (stat(hostDir.c_str(), &st) == 0 && st.st_dev == n.device && st.st_ino == n.inode &&
      Same(st.st_ctim, n.changed) && Same(st.st_mtim, n.modified)) {
    std::rotate(found, found + 1, kept.end());
    return kept.back().get();
  }
  kept.erase(found);
  return nullptr;
}

// hostDir's naming as it is now; nullptr when the directory cannot be read.
const Naming* CurrentNaming(const std::string& hostDir) {
  if (const Naming* naming = KeptNaming(hostDir)) return naming;
  std::vector<std::unique_ptr<Naming>>& kept = Kept();
  struct stat st;
  // Taken before the directory is looked at: any change after the look
  // gets a change time from this moment on.
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    EndIfOutOfMemory(errno);
    return nullptr;
  }
  auto naming = std::make_unique<Naming>();
  bool read = fstat(fd, &st) == 0 && naming->names.Read(fd);
  close(fd);
  if (!read) return nullptr;
  naming->hostDir = hostDir;
  naming->device = st.st_dev;
  naming->inode = st.st_ino;
  naming->changed = st.st_ctim;
  naming->modified = st.st_mtim;
  naming->names.Sort();
  naming->dosNames.resize(naming->names.size());
  naming->names.Name(naming->dosNames.data());
  naming->byDosName.resize(naming->dosNames.size());
  for (uint32_t i = 0; i < naming->byDosName.size(); ++i) naming->byDosName[i] = i;
  const std::vector<DosForm>& forms = naming->dosNames;
  std::sort(naming->byDosName.begin(), naming->byDosName.end(),
            [&forms](uint32_t a, uint32_t b) { return Before(forms[a], forms[b]); });

  // A naming that cannot be kept serves this one lookup from a slot of its
  // own, replaced at the next.
  static std::unique_ptr<Naming> unsettled;
  if (st.st_ctim.tv_sec >= now.tv_sec - kSettledSeconds) {
    unsettled = std::move(naming);
    return unsettled.get();
  }
  if (kept.size() == kKeptDirectories) kept.erase(kept.begin());
  kept.push_back(std::move(naming));
  return kept.back().get();
}

// The place in naming of the entry whose DOS name is dosName, or none.
std::optional<uint32_t> PlaceOf(const Naming& naming, std::string_view dosName) {
  DosForm wanted;
  if (!FormOfName(dosName, wanted)) return std::nullopt;
  const std::vector<DosForm>& forms = naming.dosNames;
  auto at = std::lower_bound(naming.byDosName.begin(), naming.byDosName.end(), wanted,
                             [&forms](uint32_t i, const DosForm& form) { return Before(forms[i], form); });
  if (at == naming.byDosName.end() || !(forms[*at] == wanted)) return std::nullopt;
  return *at;
}

}  // namespace

NamingLookup FindByDosName(const std::string& hostDir, std::string_view dosName,
                           std::string& hostName) {
  const Naming* naming = CurrentNaming(hostDir);
  if (naming == nullptr) return NamingLookup::kNoDirectory;
  std::optional<uint32_t> place = PlaceOf(*naming, dosName);
  if (!place) return NamingLookup::kNoEntry;
  hostName = naming->names.HostName(*place);
  return NamingLookup::kFound;
}

bool FindInKeptNaming(const std::string& hostDir, std::string_view dosName, std::string& hostName) {
  const Naming* naming = KeptNaming(hostDir);
  if (naming == nullptr) return false;
  std::optional<uint32_t> place = PlaceOf(*naming, dosName);
  if (!place) return false;
  hostName = naming->names.HostName(*place);
  return true;
}

NamingLookup DosNameOfEntry(const std::string& hostDir, std::string_view hostName,
                            ShortStr<12>& dosName) {
  const Naming* naming = CurrentNaming(hostDir);
  if (naming == nullptr) return NamingLookup::kNoDirectory;
  size_t i = naming->names.Find(hostName);
  if (i == naming->names.size()) return NamingLookup::kNoEntry;
  dosName = naming->dosNames[i].Text();
  return NamingLookup::kFound;
}
