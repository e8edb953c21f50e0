#include "platform/file_id.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>

#include "platform/devices.h"
#include "platform/dos_path.h"
#include "platform/host_open.h"
#include "platform/parallel_work.h"

bool FileIdOf(ShortStr<> name, FileId& id) {
  dev_t device;
  ino_t inode;
  if (!HostFileIdentity(name, device, inode)) return false;
  id = {uint64_t(device), uint64_t(inode)};
  return true;
}

bool InputFileIdOf(ShortStr<> name, FileId& id) {
  const DeviceKind* kind = DeviceNamed(name);
  if (kind == nullptr) return FileIdOf(name, id);
  dev_t device;
  ino_t inode;
  if (kind->ReadIdentity == nullptr || !kind->ReadIdentity(device, inode)) return false;
  id = {uint64_t(device), uint64_t(inode)};
  return true;
}

bool AnyInputIs(const std::vector<std::string>& names, const FileId& id) {
  // A plain name is stat'ed as its exact host name (as HostFileIdentity
  // does first), on several threads; any other name, and one whose stat
  // finds nothing, is looked up here after them, one by one.
  std::vector<std::string> hostPaths(names.size());
  std::vector<unsigned char> lookUp(names.size(), 0);
  for (size_t i = 0; i < names.size(); ++i)
    lookUp[i] = !PlainHostPathOfText(names[i], hostPaths[i]);
  std::atomic<bool> found = false;
  InPieces(names.size(), 512, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end && !found; ++i) {
      struct stat info;
      if (lookUp[i]) continue;
      if (stat(hostPaths[i].c_str(), &info) != 0) {
        lookUp[i] = true;
      } else if (FileId{uint64_t(info.st_dev), uint64_t(info.st_ino)} == id) {
        found = true;
      }
    }
  });
  if (found) return true;
  for (size_t i = 0; i < names.size(); ++i) {
    FileId other;
    if (lookUp[i] && InputFileIdOf(names[i], other) && other == id) return true;
  }
  return false;
}
