// Whether two statuses are of one file: files are told apart by what the
// file system reports, their device and inode, never by their names.
#ifndef KESTRIN_PLATFORM_POSIX_SAME_FILE_H_
#define KESTRIN_PLATFORM_POSIX_SAME_FILE_H_

#include <sys/stat.h>

namespace platform {

inline bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_SAME_FILE_H_
