// Renames that never replace an existing file, as MoveFileA never does.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
#include "platform/posix_text.h"

namespace platform {
namespace {

int RenameWithoutReplacing(const char* from, const char* to) {
#if defined(RENAME_NOREPLACE)
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
  errno = EINVAL;  // no such flag here: the caller checks, then renames
  return -1;
#endif
}

// On a file system that ignores case, the new name of a case-only rename
// already finds the file itself. A second hard link is another name, and
// renaming onto it would leave both names in place.
bool IsSameSingleEntry(const char* from, const char* to) {
  struct stat from_status;
  struct stat to_status;
  return lstat(from, &from_status) == 0 && lstat(to, &to_status) == 0 &&
         from_status.st_dev == to_status.st_dev &&
         from_status.st_ino == to_status.st_ino && from_status.st_nlink == 1;
}

bool NameIsFree(const char* path) {
  struct stat status;
  return lstat(path, &status) != 0 && errno == ENOENT;
}

}  // namespace

BOOL MoveFileA(const char* existing_path, const char* new_path) {
  char from[MAX_PATH];
  char to[MAX_PATH];
  if (!ToPosixPath(existing_path, from) || !ToPosixPath(new_path, to)) {
    return 0;
  }
  if (RenameWithoutReplacing(from, to) == 0) return 1;
  if (errno == EEXIST) {
    return IsSameSingleEntry(from, to) && std::rename(from, to) == 0;
  }
  // The file system cannot refuse a replacement itself: check first.
  if (errno == EINVAL || errno == ENOSYS) {
    const bool free_or_same = NameIsFree(to) || IsSameSingleEntry(from, to);
    return free_or_same && std::rename(from, to) == 0;
  }
  return 0;
}

}  // namespace platform
