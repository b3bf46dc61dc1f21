/*
 * Translates an errno value from the operating system into the numeric file error code that the
 * error trap knows.
 */
#include "base/errors.h"

#include <cerrno>

namespace quilto {

int ErrorCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    // A quota or file-size limit counts as a full disk too; EDQUOT is mapped only where the system
    // defines it.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return kDiskFull;
    case EIO:
      return kDiskMediaError;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return kDiskNotReady;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
      return kBadFileName;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENOMEM:
      return kOutOfMemory;
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    // A folder, a busy file and any errno not listed above all give the general access error.
    default:
      return kPathFileAccessError;
  }
}

}  // namespace quilto
