// Renames that never replace an existing file, as MoveFileA never does. A
// new name that finds any file, the file itself included where the file
// system ignores case, fails with ERROR_ALREADY_EXISTS.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2, where the C library has it
#include <cstring>

#include "platform/platform.h"
#include "platform/posix_last_error.h"
#include "platform/posix_text.h"

namespace platform {
namespace {

#if defined(O_PATH)
constexpr int kOpenDirectoryOnly = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kOpenDirectoryOnly = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// A rename by path costs the kernel a lookup of every component of the
// directory; the directory of the last rename stays open for the next one.
// Should the directory be moved meanwhile, the renames stay in the one that
// was named.
class LastDirectory {
 public:
  ~LastDirectory() {
    if (fd_ >= 0) close(fd_);
  }

  // The descriptor of the directory of `parts`, or -1.
  int For(const PathParts& parts) {
    if (fd_ >= 0 && name_.IsNamedBy(parts)) return fd_;
    if (fd_ >= 0) close(fd_);
    name_.Keep(parts);
    fd_ = open(name_.text, kOpenDirectoryOnly);
    return fd_;
  }

 private:
  DirectoryName name_{};
  int fd_ = -1;
};

LastDirectory g_last_directory;

// The directory that a search reads comes first: what the scan delivers is
// renamed where it was read.
int DescriptorOf(const PathParts& parts) {
  const int being_read = DescriptorOfDirectoryBeingRead(parts);
  return being_read >= 0 ? being_read : g_last_directory.For(parts);
}

bool FlagRefused(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool HardLinksRefused(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

// Whether the file system of a directory has hard links, learnt at the
// first rename there that needs one: on fusefat each refused link costs a
// round trip to the driver.
struct HardLinks {
  DirectoryName directory{};
  bool refused = false;
};

HardLinks g_hard_links;

HardLinks& HardLinksIn(const PathParts& parts) {
  if (!g_hard_links.directory.IsNamedBy(parts)) {
    g_hard_links = HardLinks{};
    g_hard_links.directory.Keep(parts);
  }
  return g_hard_links;
}

int RenameWithFlag(int from_fd, const char* from, int to_fd, const char* to) {
#if defined(RENAME_NOREPLACE)
  return renameat2(from_fd, from, to_fd, to, RENAME_NOREPLACE);
#else
  (void)from_fd, (void)from, (void)to_fd, (void)to;
  errno = ENOSYS;
  return -1;
#endif
}

// Where the file system has no hard links, nothing atomic is left: the name
// is checked, then the rename made. A file given the new name by another
// process between the two is replaced; the README says so. Linux refuses
// the no-replace flag (EINVAL) only after its own lookup of the new name,
// always made afresh for a rename, found it free: that was the check. A
// lookup of our own could find a name that a driver still holds for the
// file just renamed away from it.
int RenameIfFree(bool checked, int from_fd, const char* from, int to_fd,
                 const char* to) {
  struct stat status;
  if (!checked) {
    if (fstatat(to_fd, to, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      errno = EEXIST;
      return -1;
    }
    if (errno != ENOENT) return -1;
  }
  return renameat(from_fd, from, to_fd, to);
}

// A second name, then the old one removed: the link fails if the new name
// is taken, so nothing is ever replaced. Should the old name not go, the
// new one goes again. `hard_links` is null for a rename between two
// directories, which learns nothing for the next.
int RenameByLinking(HardLinks* hard_links, bool checked, int from_fd,
                    const char* from, int to_fd, const char* to) {
  if (hard_links != nullptr && hard_links->refused) {
    return RenameIfFree(checked, from_fd, from, to_fd, to);
  }
  if (linkat(from_fd, from, to_fd, to, 0) != 0) {
    if (!HardLinksRefused(errno)) return -1;
    if (hard_links != nullptr) hard_links->refused = true;
    return RenameIfFree(checked, from_fd, from, to_fd, to);
  }
  if (unlinkat(from_fd, from, 0) == 0) return 0;
  const int error = errno;
  unlinkat(to_fd, to, 0);
  errno = error;
  return -1;
}

// `directory` is where both names lie, or null for a rename between two
// directories.
int RenameWithoutReplacing(const PathParts* directory, int from_fd,
                           const char* from, int to_fd, const char* to) {
  if (RenameWithFlag(from_fd, from, to_fd, to) == 0) return 0;
  const int error = errno;
  if (!FlagRefused(error)) return -1;
  HardLinks* hard_links =
      directory != nullptr ? &HardLinksIn(*directory) : nullptr;
  return RenameByLinking(hard_links, error == EINVAL, from_fd, from, to_fd, to);
}

}  // namespace

BOOL MoveFileA(const char* existing_path, const char* new_path) {
  char from_buffer[MAX_PATH];
  char to_buffer[MAX_PATH];
  const char* from = PosixPathOf(existing_path, from_buffer);
  const char* to = PosixPathOf(new_path, to_buffer);
  if (from == nullptr || to == nullptr) {
    SetLastErrorCode(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  const PathParts old_split = SplitAtLastSlash(from);
  const PathParts new_split = SplitAtLastSlash(to);
  int result = -1;
  if (SameDirectory(old_split, new_split)) {
    const int directory_fd = DescriptorOf(old_split);
    result = directory_fd < 0 ? -1
                              : RenameWithoutReplacing(
                                    &new_split, directory_fd, old_split.name,
                                    directory_fd, new_split.name);
  } else {
    result = RenameWithoutReplacing(nullptr, AT_FDCWD, from, AT_FDCWD, to);
  }
  if (result == 0) return 1;
  SetLastErrorFromErrno(errno);
  return 0;
}

}  // namespace platform
