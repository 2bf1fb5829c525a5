// Renames that never replace an existing file, as MoveFileA never does.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

// Fails with errno EEXIST when the new name is taken, whether or not the
// file system can refuse a replacement itself.
bool RenameIfFree(const char* from, const char* to) {
  if (RenameWithoutReplacing(from, to) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (!NameIsFree(to)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from, to) == 0;
}

// A case-only rename goes through a hidden name of its own: some drivers
// (fusefat) free the file's clusters when asked to rename between two names
// that they hold to be the same. Should the second step fail, the file goes
// back to its old name.
bool ChangeCaseOnly(const char* from, const char* to) {
  static unsigned counter = 0;
  SplitPath split;
  Split(to, &split);
  char temporary[PATH_MAX];
  const int length =
      std::snprintf(temporary, sizeof temporary, "%s/.kestrin-%ld-%u",
                    split.directory, static_cast<long>(getpid()), ++counter);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof temporary) {
    return false;
  }
  if (!RenameIfFree(from, temporary)) return false;
  if (RenameIfFree(temporary, to)) return true;
  RenameIfFree(temporary, from);
  return false;
}

}  // namespace

BOOL MoveFileA(const char* existing_path, const char* new_path) {
  char from[MAX_PATH];
  char to[MAX_PATH];
  if (!ToPosixPath(existing_path, from) || !ToPosixPath(new_path, to)) {
    return 0;
  }
  if (RenameIfFree(from, to)) return 1;
  return errno == EEXIST && NewNameFindsTheFileItself(from, to) &&
         ChangeCaseOnly(from, to);
}

}  // namespace platform
