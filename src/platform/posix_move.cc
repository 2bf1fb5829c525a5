// Renames that never replace an existing file, as MoveFileA never does.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

char FoldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the two names differ at most in the case of single-byte A to Z.
bool SameNameIgnoringCase(const char* a, const char* b) {
  while (*a != '\0' && *b != '\0') {
    const int bytes = CharacterBytes(a);
    if (bytes != CharacterBytes(b)) return false;
    if (bytes == 1 ? FoldCase(*a) != FoldCase(*b)
                   : (a[0] != b[0] || a[1] != b[1])) {
      return false;
    }
    a += bytes;
    b += bytes;
  }
  return *a == *b;
}

struct SplitPath {
  char directory[MAX_PATH];
  const char* name;
};

void Split(const char* path, SplitPath* split) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::strcpy(split->directory, ".");
    split->name = path;
    return;
  }
  split->name = slash + 1;
  if (slash == path) {
    std::strcpy(split->directory, "/");
    return;
  }
  const auto length = static_cast<std::size_t>(slash - path);
  std::memcpy(split->directory, path, length);
  split->directory[length] = '\0';
}

bool DirectoryHoldsExactName(const char* directory, const char* name) {
  DIR* listing = opendir(directory);
  if (listing == nullptr) return true;  // cannot tell: assume the worst
  bool found = false;
  while (const dirent* entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, name) == 0) {
      found = true;
      break;
    }
  }
  closedir(listing);
  return found;
}

// Whether the file system found the existing file itself under the new
// name, as one that ignores case does for a case-only rename. The same
// inode with one link is proof where inode numbers are stable; where they
// are made up per lookup (FUSE FAT drivers), a case-only rename is the same
// file when no entry bears the new name exactly.
bool NewNameFindsTheFileItself(const char* from, const char* to) {
  struct stat from_status;
  struct stat to_status;
  if (lstat(from, &from_status) != 0 || lstat(to, &to_status) != 0) {
    return false;
  }
  if (from_status.st_dev != to_status.st_dev) return false;
  if (from_status.st_ino == to_status.st_ino) return from_status.st_nlink == 1;
  SplitPath old_path;
  SplitPath new_path;
  Split(from, &old_path);
  Split(to, &new_path);
  return std::strcmp(old_path.directory, new_path.directory) == 0 &&
         SameNameIgnoringCase(old_path.name, new_path.name) &&
         !DirectoryHoldsExactName(new_path.directory, new_path.name);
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
    return NewNameFindsTheFileItself(from, to) && std::rename(from, to) == 0;
  }
  // The file system cannot refuse a replacement itself: check first.
  if (errno == EINVAL || errno == ENOSYS) {
    const bool free = NameIsFree(to) || NewNameFindsTheFileItself(from, to);
    return free && std::rename(from, to) == 0;
  }
  return 0;
}

}  // namespace platform
