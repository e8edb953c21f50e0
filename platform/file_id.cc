#include "platform/file_id.h"

#include <sys/types.h>

#include "platform/devices.h"
#include "platform/host_open.h"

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
