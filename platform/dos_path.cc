#include "platform/dos_path.h"

#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "platform/dos_names.h"
#include "platform/drives.h"
#include "platform/internal/drives.h"
#include "platform/naming_cache.h"
#include "platform/process.h"
#include "strutil/string_routines.h"

namespace {

bool HasDrivePrefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Joined(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// In a directory that cannot be listed, the entry on the way down to the
// drive's current directory is still known, by the name GetDir gives it
// there (LoneDosName).
bool FindOnWayToCurrent(const std::string& dir, const ShortStr<12>& wanted, uint8_t drive,
                        std::string& hostName) {
  std::string current = CurrentHostDir(drive);
  std::string below = Joined(dir, "");
  if (current.size() <= below.size() || current.compare(0, below.size(), below) != 0) return false;
  std::string name = current.substr(below.size(), current.find('/', below.size()) - below.size());
  if (LoneDosName(name) != wanted) return false;
  hostName = name;
  return true;
}

// Finds the entry of host directory dir on the drive that a DOS path
// component names.
NamingLookup FindEntry(const std::string& dir, std::string_view component, uint8_t drive,
                       std::string& hostName) {
  if (component.find('\0') != std::string_view::npos) return NamingLookup::kNoEntry;
  // An exact host name cannot be any other entry's DOS name (no alias or
  // 8.3 name equals another entry's host name but for case), so it is
  // taken without naming the directory; and a DOS name found in a kept
  // naming needs no look at the host name.
  if (FindInKeptNaming(dir, component, hostName)) return NamingLookup::kFound;
  struct stat st;
  if (lstat(Joined(dir, component).c_str(), &st) == 0) {
    hostName = component;
    return NamingLookup::kFound;
  }
  NamingLookup found = FindByDosName(dir, component, hostName);
  if (found != NamingLookup::kNoDirectory || component.size() > 12) return found;
  ShortStr<12> wanted;
  for (char c : component) wanted.Append(UpperChar(c));
  return FindOnWayToCurrent(dir, wanted, drive, hostName) ? NamingLookup::kFound
                                                          : NamingLookup::kNoDirectory;
}

}  // namespace

bool PlainHostPath(ShortStr<> dosPath, std::string& hostPath) {
  std::string_view name = dosPath.view();
  if (name.empty() || name == "." || name == ".." || HasDrivePrefix(name) ||
      name.find_first_of(std::string_view("\\/\0", 3)) != std::string_view::npos) {
    return false;
  }
  uint8_t drive = CurrentDrive();
  if (DriveRoot(drive).empty()) return false;
  // Relative to the working directory, the host finds the file without a
  // walk down from the root.
  hostPath = CurrentDirIsWorkingDir() ? std::string(name) : Joined(CurrentHostDir(drive), name);
  return true;
}

bool PlainHostPathOfText(const std::string& name, std::string& hostPath) {
  const ShortStr<> dosPath = name;
  return dosPath.view() == name && DeviceNamed(dosPath) == nullptr &&
         PlainHostPath(dosPath, hostPath);
}

uint8_t DriveOfPath(ShortStr<> dosPath) {
  std::string_view path = dosPath.view();
  return HasDrivePrefix(path) ? DriveNumber(path[0]) : CurrentDrive();
}

DosPathParts PartsOf(ShortStr<> dosPath) {
  std::string_view path = dosPath.view();
  DosPathParts parts;
  parts.Drive = DriveOfPath(dosPath);
  if (HasDrivePrefix(path)) path.remove_prefix(2);
  parts.FromRoot = !path.empty() && IsSeparator(path[0]);
  for (size_t pos = 0; pos < path.size();) {
    size_t end = pos;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > pos) parts.Components.emplace_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

DosError HostPathSteps(ShortStr<> dosPath, PathUse use, std::vector<std::string>& steps) {
  DosPathParts parts = PartsOf(dosPath);
  std::string root = DriveRoot(parts.Drive);
  if (root.empty()) return kPathNotFound;
  std::string dir = parts.FromRoot ? root : CurrentHostDir(parts.Drive);
  steps.assign(1, dir);
  for (size_t i = 0; i < parts.Components.size(); ++i) {
    const std::string& component = parts.Components[i];
    bool last = i + 1 == parts.Components.size();
    std::string hostName;
    if (component == "..") {
      if (dir.size() > root.size()) dir.erase(std::max(dir.rfind('/'), size_t{1}));
    } else if (component != ".") {
      switch (FindEntry(dir, component, parts.Drive, hostName)) {
        case NamingLookup::kFound:
          dir = Joined(dir, hostName);
          break;
        case NamingLookup::kNoEntry:
          if (!last) return kPathNotFound;
          if (use == PathUse::kExisting) return kFileNotFound;
          if (component.find('\0') != std::string::npos) return kPathNotFound;
          dir = Joined(dir, component);
          break;
        case NamingLookup::kNoDirectory:
          return kPathNotFound;
      }
    }
    steps.push_back(dir);
  }
  return kNoError;
}

DosError HostPathOf(ShortStr<> dosPath, PathUse use, std::string& hostPath) {
  std::vector<std::string> steps;
  DosError error = HostPathSteps(dosPath, use, steps);
  if (error == kNoError) hostPath = steps.back();
  return error;
}
