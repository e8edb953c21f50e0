#include "platform/host_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_path.h"
#include "platform/process.h"

int DosErrorOfOpen(int hostErrno) {
  switch (hostErrno) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    default:
      return kAccessDenied;
  }
}

int OpenExistingFile(ShortStr<> name, int flags, int& fd) {
  std::string hostPath;
  if (int error = HostPathOf(name, PathUse::kExisting, hostPath); error != 0) return error;
  int opened = open(hostPath.c_str(), flags | O_CLOEXEC);
  if (opened < 0) return DosErrorOfOpen(errno);
  struct stat info;
  if (fstat(opened, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(opened);
    return kAccessDenied;
  }
  fd = opened;
  return 0;
}
