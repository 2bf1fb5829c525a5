// Renames that never replace an existing file, as MoveFileA never does.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix_text.h"

namespace platform {
namespace {

#if defined(O_PATH)
constexpr int kOpenDirectoryOnly = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kOpenDirectoryOnly = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// A rename of `from` to `to`, both relative to `directory_fd`: the same
// directory's descriptor when the two paths share their directory, and
// AT_FDCWD with the whole paths otherwise.
struct Renaming {
  int directory_fd;
  const char* directory;  // null unless both names lie in it
  const char* from;
  const char* to;
};

bool SameDirectory(const PathParts& a, const PathParts& b) {
  return a.directory_length == b.directory_length &&
         std::memcmp(a.directory, b.directory, a.directory_length) == 0;
}

// A rename by path costs the kernel a lookup of every component of the
// directory; the directory of the last rename stays open for the next one.
// Should the directory be moved meanwhile, the renames stay in the one that
// was named.
class OpenDirectory {
 public:
  ~OpenDirectory() {
    if (fd_ >= 0) close(fd_);
  }

  // The descriptor of the directory of `parts`, or -1.
  int For(const PathParts& parts) {
    if (fd_ >= 0 && SameDirectory(parts, {path_, length_, nullptr})) {
      return fd_;
    }
    if (fd_ >= 0) close(fd_);
    CopyDirectory(parts, path_);
    length_ = parts.directory_length;
    fd_ = open(path_, kOpenDirectoryOnly);
    return fd_;
  }

  [[nodiscard]] const char* Path() const { return path_; }

 private:
  char path_[MAX_PATH] = "";
  std::size_t length_ = 0;
  int fd_ = -1;
};

OpenDirectory g_last_directory;

int RenameWithoutReplacing(const Renaming& renaming, const char* from,
                           const char* to) {
#if defined(RENAME_NOREPLACE)
  return renameat2(renaming.directory_fd, from, renaming.directory_fd, to,
                   RENAME_NOREPLACE);
#else
  (void)renaming, (void)from, (void)to;
  errno = EINVAL;  // no such flag here: the caller checks, then renames
  return -1;
#endif
}

bool NameIsFree(const Renaming& renaming, const char* name) {
  struct stat status;
  return fstatat(renaming.directory_fd, name, &status, AT_SYMLINK_NOFOLLOW) !=
             0 &&
         errno == ENOENT;
}

// Fails with errno EEXIST when the new name is taken, whether or not the
// file system can refuse a replacement itself.
bool RenameIfFree(const Renaming& renaming, const char* from, const char* to) {
  if (RenameWithoutReplacing(renaming, from, to) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (!NameIsFree(renaming, to)) {
    errno = EEXIST;
    return false;
  }
  return renameat(renaming.directory_fd, from, renaming.directory_fd, to) == 0;
}

// Whether the two names differ at most in the case of single-byte A to Z.
bool SameNameIgnoringCase(const char* a, const char* b) {
  while (*a != '\0' && *b != '\0') {
    if (!SameCharacter(a, b)) return false;
    const int bytes = CharacterBytes(a);
    a += bytes;
    b += bytes;
  }
  return *a == *b;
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
bool NewNameFindsTheFileItself(const Renaming& renaming) {
  struct stat from_status;
  struct stat to_status;
  if (renaming.directory == nullptr ||
      fstatat(renaming.directory_fd, renaming.from, &from_status,
              AT_SYMLINK_NOFOLLOW) != 0 ||
      fstatat(renaming.directory_fd, renaming.to, &to_status,
              AT_SYMLINK_NOFOLLOW) != 0 ||
      from_status.st_dev != to_status.st_dev) {
    return false;
  }
  if (from_status.st_ino == to_status.st_ino) return from_status.st_nlink == 1;
  return SameNameIgnoringCase(renaming.from, renaming.to) &&
         !DirectoryHoldsExactName(renaming.directory, renaming.to);
}

// A case-only rename goes through a hidden name of its own: some drivers
// (fusefat) free the file's clusters when asked to rename between two names
// that they hold to be the same. Should the second step fail, the file goes
// back to its old name.
bool ChangeCaseOnly(const Renaming& renaming) {
  static unsigned counter = 0;
  char temporary[64];
  const int length = std::snprintf(temporary, sizeof temporary,
                                   ".kestrin-%ld-%u",
                                   static_cast<long>(getpid()), ++counter);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof temporary) {
    return false;
  }
  if (!RenameIfFree(renaming, renaming.from, temporary)) return false;
  if (RenameIfFree(renaming, temporary, renaming.to)) return true;
  RenameIfFree(renaming, temporary, renaming.from);
  return false;
}

}  // namespace

BOOL MoveFileA(const char* existing_path, const char* new_path) {
  char from_buffer[MAX_PATH];
  char to_buffer[MAX_PATH];
  const char* from = PosixPathOf(existing_path, from_buffer);
  const char* to = PosixPathOf(new_path, to_buffer);
  if (from == nullptr || to == nullptr) return 0;
  const PathParts old_split = SplitAtLastSlash(from);
  const PathParts new_split = SplitAtLastSlash(to);
  Renaming renaming{AT_FDCWD, nullptr, from, to};
  if (SameDirectory(old_split, new_split)) {
    const int directory_fd = g_last_directory.For(old_split);
    if (directory_fd < 0) return 0;
    renaming = {directory_fd, g_last_directory.Path(), old_split.name,
                new_split.name};
  }
  if (RenameIfFree(renaming, renaming.from, renaming.to)) return 1;
  return errno == EEXIST && NewNameFindsTheFileItself(renaming) &&
         ChangeCaseOnly(renaming);
}

}  // namespace platform
