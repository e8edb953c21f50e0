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
#include "platform/test_hooks.h"

namespace {

// A directory's naming, with what it was read from.
struct Naming {
  std::string HostDir;
  NamingStamp Stamp;
  DirectoryNames Names;
  std::vector<DosForm> DosNames;    // in the host names' byte order
  std::vector<uint32_t> ByDosName;  // places in that order, sorted by DOS name
};

// A directory is kept only after this long without a change.
constexpr time_t kSettledSeconds = 2;
// The directories kept, the most recently used last.
constexpr size_t kKeptDirectories = 8;

std::vector<std::unique_ptr<Naming>>& Kept() {
  static std::vector<std::unique_ptr<Naming>> kept;
  return kept;
}

timespec HostNow() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

NamingCacheHost& Host() {
  static NamingCacheHost host = {HostNow, stat};
  return host;
}

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Before(const DosForm& a, const DosForm& b) {
  return std::lexicographical_compare(a.Chars, a.Chars + 11, b.Chars, b.Chars + 11);
}

// hostDir's kept naming when it is current; nullptr otherwise, and then no
// naming of hostDir is kept any more.
const Naming* KeptNaming(const std::string& hostDir) {
  std::vector<std::unique_ptr<Naming>>& kept = Kept();
  auto found = std::find_if(kept.begin(), kept.end(),
                            [&](const auto& naming) { return naming->HostDir == hostDir; });
  if (found == kept.end()) return nullptr;
  if (UnchangedSince(hostDir, (*found)->Stamp)) {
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
  NamingStamp stamp;
  if (!StampOf(hostDir, stamp)) {
    EndIfOutOfMemory(errno);
    return nullptr;
  }
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    EndIfOutOfMemory(errno);
    return nullptr;
  }
  auto naming = std::make_unique<Naming>();
  bool read = naming->Names.Read(fd);
  close(fd);
  if (!read) return nullptr;
  naming->HostDir = hostDir;
  naming->Stamp = stamp;
  naming->Names.Sort();
  naming->DosNames.resize(naming->Names.size());
  naming->Names.Name(naming->DosNames.data());
  naming->ByDosName.resize(naming->DosNames.size());
  for (uint32_t i = 0; i < naming->ByDosName.size(); ++i) naming->ByDosName[i] = i;
  const std::vector<DosForm>& forms = naming->DosNames;
  std::sort(naming->ByDosName.begin(), naming->ByDosName.end(),
            [&forms](uint32_t a, uint32_t b) { return Before(forms[a], forms[b]); });

  // A naming that cannot be kept serves this one lookup from a slot of its
  // own, replaced at the next.
  static std::unique_ptr<Naming> unsettled;
  if (!stamp.Settled) {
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
  const std::vector<DosForm>& forms = naming.DosNames;
  auto at = std::lower_bound(
      naming.ByDosName.begin(), naming.ByDosName.end(), wanted,
      [&forms](uint32_t i, const DosForm& form) { return Before(forms[i], form); });
  if (at == naming.ByDosName.end() || !(forms[*at] == wanted)) return std::nullopt;
  return *at;
}

}  // namespace

// Both taken before the names are read: any change after that gets a
// change time from this moment on. (A directory put in the place of this
// one meanwhile has another inode, which the next lookup sees.)
bool StampOf(const std::string& hostDir, NamingStamp& stamp) {
  timespec now = Host().Now();
  struct stat st;
  if (Host().Status(hostDir.c_str(), &st) != 0) return false;
  stamp = {st.st_dev, st.st_ino, st.st_ctim, st.st_mtim,
           st.st_ctim.tv_sec < now.tv_sec - kSettledSeconds};
  return true;
}

bool UnchangedSince(const std::string& hostDir, const NamingStamp& stamp) {
  struct stat st;
  return stamp.Settled && Host().Status(hostDir.c_str(), &st) == 0 && st.st_dev == stamp.Device &&
         st.st_ino == stamp.Inode && Same(st.st_ctim, stamp.Changed) &&
         Same(st.st_mtim, stamp.Modified);
}

NamingLookup FindByDosName(const std::string& hostDir, std::string_view dosName,
                           std::string& hostName) {
  const Naming* naming = CurrentNaming(hostDir);
  if (naming == nullptr) return NamingLookup::kNoDirectory;
  std::optional<uint32_t> place = PlaceOf(*naming, dosName);
  if (!place) return NamingLookup::kNoEntry;
  hostName = naming->Names.HostNameAt(*place);
  return NamingLookup::kFound;
}

bool FindInKeptNaming(const std::string& hostDir, std::string_view dosName, std::string& hostName) {
  const Naming* naming = KeptNaming(hostDir);
  if (naming == nullptr) return false;
  std::optional<uint32_t> place = PlaceOf(*naming, dosName);
  if (!place) return false;
  hostName = naming->Names.HostNameAt(*place);
  return true;
}

NamingLookup DosNameOfEntry(const std::string& hostDir, std::string_view hostName,
                            ShortStr<12>& dosName) {
  const Naming* naming = CurrentNaming(hostDir);
  if (naming == nullptr) return NamingLookup::kNoDirectory;
  size_t i = naming->Names.Find(hostName);
  if (i == naming->Names.size()) return NamingLookup::kNoEntry;
  dosName = naming->DosNames[i].Text();
  return NamingLookup::kFound;
}

void SetNamingCacheHost(NamingCacheHost host) {
  Host() = {host.Now ? host.Now : HostNow, host.Status ? host.Status : stat};
  Kept().clear();
}
