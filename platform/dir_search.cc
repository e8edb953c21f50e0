#include "platform/dir_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/dos_time.h"
#include "platform/drives.h"
#include "platform/machine.h"
#include "platform/process.h"

namespace {

struct Found {
  uint8_t attr;
  int32_t time;
  int32_t size;
  ShortStr<12> name;
};

// Whether the process may not write the entry, by the permission bits of
// the class it falls in (owner, group, others). Root is judged by the same
// bits, so that a file without write permission shows read-only to it too.
bool IsReadOnly(const struct stat& st) {
  static const std::vector<gid_t> groups = [] {
    std::vector<gid_t> list(std::max(getgroups(0, nullptr), 0));
    list.resize(std::max(getgroups(list.size(), list.data()), 0));
    list.push_back(getegid());
    return list;
  }();
  static const uid_t user = geteuid();
  if (st.st_uid == user) return !(st.st_mode & S_IWUSR);
  if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) {
    return !(st.st_mode & S_IWGRP);
  }
  return !(st.st_mode & S_IWOTH);
}

Found FoundOf(const struct stat& st, ShortStr<12> name) {
  bool isDir = S_ISDIR(st.st_mode);
  uint8_t attr = (isDir ? kAttrDirectory : 0) | (IsReadOnly(st) ? kAttrReadOnly : 0);
  int32_t size = isDir ? 0 : static_cast<int32_t>(std::min<off_t>(st.st_size, 2147483647));
  return {attr, PackHostTime(st.st_mtime), size, name};
}

// A volume label as the search reports it: 8.3 form, with a dot after the
// eighth character of a longer label.
ShortStr<12> LabelName(const std::string& label) {
  if (label.size() <= 8) return ShortStr<12>(label);
  return ShortStr<12>(label.substr(0, 8) + "." + label.substr(8));
}

void Report(SearchRec& rec, const Found& found) {
  rec.Attr = found.attr;
  rec.Time = found.time;
  rec.Size = found.size;
  rec.Name = found.name;
}

}  // namespace

struct SearchRec::Progress {
  ~Progress() {
    if (dirFd >= 0) close(dirFd);
  }

  int dirFd = -1;
  uint8_t attr = 0;
  ShortStr<> pattern;
  std::vector<Found> first;  // ".", ".." or the label, before the entries
  size_t nextFirst = 0;
  std::vector<DosName> entries;
  size_t nextEntry = 0;
};

DosError FindFirst(ShortStr<> pathAndPattern, uint8_t attr, SearchRec& rec) {
  PresentScreen();
  rec.progress.reset();
  std::string_view text = pathAndPattern.view();
  size_t cut = text.find_last_of("\\/");
  if (cut == std::string_view::npos) {
    cut = text.size() >= 2 && text[1] == ':' ? 1 : std::string_view::npos;
  }
  // The directory keeps its separator, so that "C:\*.*" searches the root.
  ShortStr<> dirPath = cut == std::string_view::npos ? "" : text.substr(0, cut + 1);
  ShortStr<> pattern = cut == std::string_view::npos ? text : text.substr(cut + 1);

  std::string hostDir;
  if (HostPathOf(dirPath, PathUse::kExisting, hostDir) != 0) return kPathNotFound;
  auto progress = std::make_shared<SearchRec::Progress>();
  progress->dirFd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (progress->dirFd < 0) return kPathNotFound;
  progress->attr = attr;
  progress->pattern = pattern;
  uint8_t drive = DriveOfPath(dirPath);
  struct stat st;

  if (attr == kAttrVolumeId) {
    std::string label = DriveLabel(drive);
    if (!label.empty() && MatchesPattern(LabelName(label), pattern) &&
        fstat(progress->dirFd, &st) == 0) {
      progress->first.push_back({kAttrVolumeId, PackHostTime(st.st_mtime), 0, LabelName(label)});
    }
  } else {
    if (!ReadDosNames(hostDir, progress->entries)) return kPathNotFound;
    if ((attr & kAttrDirectory) && hostDir != DriveRoot(drive)) {
      for (const char* dots : {".", ".."}) {
        if (MatchesPattern(dots, pattern) && fstatat(progress->dirFd, dots, &st, 0) == 0) {
          progress->first.push_back(FoundOf(st, dots));
        }
      }
    }
  }
  rec.progress = std::move(progress);
  return FindNext(rec);
}

DosError FindNext(SearchRec& rec) {
  SearchRec::Progress* progress = rec.progress.get();
  if (!progress) return kNoMoreFiles;
  if (progress->nextFirst < progress->first.size()) {
    Report(rec, progress->first[progress->nextFirst++]);
    return kNoError;
  }
  while (progress->nextEntry < progress->entries.size()) {
    const DosName& entry = progress->entries[progress->nextEntry++];
    // The pattern first: it is cheap, and most entries of a large
    // directory fail it in a narrow search.
    if (entry.hostName[0] == '.' || entry.dosName.empty() ||
        !MatchesPattern(entry.dosName, progress->pattern)) {
      continue;
    }
    struct stat st;
    if (fstatat(progress->dirFd, entry.hostName.c_str(), &st, 0) != 0) continue;
    bool wanted = S_ISDIR(st.st_mode) ? (progress->attr & kAttrDirectory) != 0
                                      : S_ISREG(st.st_mode);
    if (!wanted) continue;
    Report(rec, FoundOf(st, entry.dosName));
    return kNoError;
  }
  rec.progress.reset();
  return kNoMoreFiles;
}
