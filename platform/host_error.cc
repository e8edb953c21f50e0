/*
 * Turns the errno of a failed host open into a DOS error number, with kAccessDenied as the
 * default.
 */
#include "platform/host_error.h"

#include <cerrno>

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
