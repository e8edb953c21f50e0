/*
 * Counts the entries whose stat succeeds, so a dangling symbolic link is read but left out of the
 * count.
 */
#include "bench/host_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

int ListHostDirectory(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return -1;
  int found = 0;
  struct stat info;
  while (dirent* entry = readdir(dir)) {
    if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0) ++found;
  }
  closedir(dir);
  return found;
}
