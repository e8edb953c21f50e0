#include "platform/drives.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/internal/drives.h"
#include "platform/internal/process.h"
#include "platform/internal/slow_work.h"
#include "platform/naming_cache.h"
#include "platform/process.h"
#include "platform/test_hooks.h"
#include "strutil/string_routines.h"

namespace {

constexpr int kLastDrive = 26;

struct Drive {
  std::string Root;  // canonical host directory; empty when not mapped
  std::string Label;
};

struct DriveMap {
  Drive Drives[kLastDrive + 1];  // by drive number, 1 = A
  uint8_t Current = 0;           // 0 while not known
  std::string CurrentDir;        // host directory of the current drive
  std::string WorkingDir;        // the process's, as the map was made
};

// The host directory in canonical form (symbolic links resolved, so that it
// compares with the working directory), or as given without a trailing '/'
// when it cannot be resolved.
std::string CanonicalDir(const std::string& dir) {
  if (char* resolved = realpath(dir.c_str(), nullptr)) {
    std::string canonical = resolved;
    std::free(resolved);
    return canonical;
  }
  EndIfOutOfMemory(errno);
  std::string trimmed = dir;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  return trimmed;
}

// Whether path is root itself or lies below it.
bool IsAtOrBelow(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// Only a directory can be a drive; any other entry is skipped.
void AddDrive(DriveMap& map, char letter, const std::string& hostDir, const std::string& label) {
  uint8_t number = DriveNumber(letter);
  struct stat info;
  if (number < 1 || number > kLastDrive || hostDir.empty() || stat(hostDir.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    return;
  }
  Drive& drive = map.Drives[number];
  drive.Root = CanonicalDir(hostDir);
  drive.Label.clear();
  for (char c : label) {
    if (drive.Label.size() == 11) break;
    drive.Label.push_back(UpperChar(c));
  }
}

void MapFromEnvironment(DriveMap& map) {
  if (const char* mapText = std::getenv("DOSDRIVES")) {
    for (const DriveMapEntry& entry : ParseDriveMapText(mapText)) {
      AddDrive(map, entry.Letter, entry.HostDir, entry.Label);
    }
  }
  bool any = std::any_of(std::begin(map.Drives), std::end(map.Drives),
                         [](const Drive& d) { return !d.Root.empty(); });
  if (!any) AddDrive(map, 'C', "/", "");

  char* cwd = getcwd(nullptr, 0);
  if (!cwd) {
    EndIfOutOfMemory(errno);
    return;
  }
  std::string workDir = cwd;
  std::free(cwd);
  map.WorkingDir = workDir;
  size_t longest = 0;
  for (int d = 1; d <= kLastDrive; ++d) {
    const std::string& root = map.Drives[d].Root;
    if (!root.empty() && root.size() > longest && IsAtOrBelow(workDir, root)) {
      longest = root.size();
      map.Current = d;
      map.CurrentDir = workDir;
    }
  }
}

DriveMap& Map() {
  static DriveMap map = [] {
    DriveMap fresh;
    MapFromEnvironment(fresh);
    return fresh;
  }();
  return map;
}

const Drive* MappedDrive(uint8_t drive) {
  if (drive == 0) drive = CurrentDrive();
  if (drive > kLastDrive) return nullptr;
  const Drive& d = Map().Drives[drive];
  return d.Root.empty() ? nullptr : &d;
}

// The DOS name of the entry `name` in the host directory dir. When the
// directory cannot be read or no longer holds it, LoneDosName: still a DOS
// name, never the host's raw bytes.
std::string DosNameIn(const std::string& dir, const std::string& name) {
  ShortStr<12> dosName;
  if (DosNameOfEntry(dir, name, dosName) == NamingLookup::kFound) return dosName.str();
  return LoneDosName(name).str();
}

}  // namespace

std::vector<DriveMapEntry> ParseDriveMapText(std::string_view text) {
  std::vector<DriveMapEntry> entries;
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view entry = text.substr(0, comma);
    text = comma == std::string_view::npos ? "" : text.substr(comma + 1);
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

uint8_t DriveNumber(char letter) { return uint8_t(UpperChar(letter) - 64); }

uint8_t CurrentDrive() {
  DriveMap& map = Map();
  if (map.Current != 0) return map.Current;
  for (int d = 1; d <= kLastDrive; ++d) {
    if (!map.Drives[d].Root.empty()) return d;
  }
  return 3;
}

std::string DriveRoot(uint8_t drive) {
  const Drive* d = MappedDrive(drive);
  return d ? d->Root : "";
}

std::string DriveLabel(uint8_t drive) {
  const Drive* d = MappedDrive(drive);
  return d ? d->Label : "";
}

bool CurrentDirIsWorkingDir() {
  const DriveMap& map = Map();
  return map.Current != 0 && map.CurrentDir == map.WorkingDir;
}

std::string CurrentHostDir(uint8_t drive) {
  if (drive == 0) drive = CurrentDrive();
  const Drive* d = MappedDrive(drive);
  if (!d) return "";
  return drive == Map().Current ? Map().CurrentDir : d->Root;
}

ShortStr<> GetDir(uint8_t drive) {
  if (drive == 0) drive = CurrentDrive();
  ShortStr<> text;
  text.Append(drive >= 1 && drive <= kLastDrive ? char('A' + drive - 1) : '?');
  text.Append(":\\");
  std::string root = DriveRoot(drive);
  if (root.empty()) return text;
  std::string dir = CurrentHostDir(drive);
  // Each component below the root, by its name in its parent directory.
  std::string parent = root;
  size_t pos = root == "/" ? 1 : root.size() + 1;
  bool first = true;
  while (pos < dir.size()) {
    size_t slash = dir.find('/', pos);
    if (slash == std::string::npos) slash = dir.size();
    std::string name = dir.substr(pos, slash - pos);
    if (!first) text.Append('\\');
    text.Append(DosNameIn(parent, name));
    parent = dir.substr(0, slash);
    pos = slash + 1;
    first = false;
  }
  return text;
}

int32_t DiskFree(uint8_t drive) {
  std::string root = DriveRoot(drive);
  if (root.empty()) return -1;
  // Only a mapped drive's host is asked: the other letters take no time.
  BeforeSlowWork();
  struct statvfs fs;
  if (statvfs(root.c_str(), &fs) != 0) return -1;
  unsigned long long bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
  return static_cast<int32_t>(std::min<unsigned long long>(bytes, 2147483647));
}

void ClearDriveMap() { Map() = DriveMap(); }

void MapDrive(char letter, const std::string& hostDir, const std::string& label) {
  AddDrive(Map(), letter, hostDir, label);
}

void SetCurrentDirectory(char letter, const std::string& hostDir) {
  uint8_t drive = DriveNumber(letter);
  if (drive < 1 || drive > kLastDrive) return;
  DriveMap& map = Map();
  const std::string& root = map.Drives[drive].Root;
  if (root.empty()) return;
  std::string dir = hostDir;
  if (dir.empty() || dir[0] != '/') dir = root == "/" ? "/" + dir : root + "/" + dir;
  dir = CanonicalDir(dir);
  map.Current = drive;
  map.CurrentDir = IsAtOrBelow(dir, root) ? dir : root;
}

void ResetDriveMap() {
  DriveMap& map = Map();
  map = DriveMap();
  MapFromEnvironment(map);
}
