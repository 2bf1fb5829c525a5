#include "platform/posix/aside_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/native_path.h"
#include "text/temporary_name.h"

namespace platform {
namespace {

#if defined(O_PATH)
constexpr int kOpenDirectoryOnly =
    O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kOpenDirectoryOnly =
    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

// The aside directory's name, the numbered temporary name of its own
// number, after the directory part of `name`; false where it does not fit.
bool WriteAsidePath(const char* name, char (&path)[MAX_PATH + 32]) {
  const auto directory_length =
      static_cast<std::size_t>(SplitAtLastSlash(name).name - name);
  PathText aside;
  if (directory_length >= sizeof path ||
      !text::WriteNumberedName(GetCurrentProcessId(), text::kAsideNumber,
                               sizeof path - directory_length - 1, aside)) {
    return false;
  }
  const int written = std::snprintf(path, sizeof path, "%.*s%s",
                                    static_cast<int>(directory_length), name,
                                    aside);
  return written > 0 && static_cast<std::size_t>(written) < sizeof path;
}

// A removal that fails is asked twice more: a name of the run's own that
// stays would be told by every later run.
void RemoveOwnName(int directory_fd, const char* name, int flags) {
  struct stat status;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (unlinkat(directory_fd, name, flags) == 0) return;
    if (fstatat(directory_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT) {
      return;  // removed all the same, its reply lost
    }
  }
}

}  // namespace

AsideDirectory::AsideDirectory(int directory_fd, const char* name)
    : directory_fd_(directory_fd) {
  if (!WriteAsidePath(name, path_) ||
      mkdirat(directory_fd_, path_, 0700) != 0) {
    path_[0] = '\0';
    return;
  }
  // Held open, so that each call names the directory just made, never
  // what its name may lead to later. A file system without owners and
  // modes (FAT, exFAT, ntfs-3g without permissions) keeps neither the mode
  // nor the owner asked for: there no user can be kept out.
  fd_ = openat(directory_fd_, path_, kOpenDirectoryOnly);
}

AsideDirectory::~AsideDirectory() {
  if (fd_ >= 0) close(fd_);
  // Only an empty directory goes: one that still holds a name is left.
  if (path_[0] != '\0') RemoveOwnName(directory_fd_, path_, AT_REMOVEDIR);
}

LinksHere AskWhetherLinksAreMade(int directory_fd, const char* name) {
  const AsideDirectory aside(directory_fd, name);
  if (aside.Fd() < 0) return LinksHere::kUnknown;
  const int file = openat(aside.Fd(), "probe",
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) return LinksHere::kUnknown;
  close(file);
  LinksHere answer = LinksHere::kMade;
  if (linkat(aside.Fd(), "probe", aside.Fd(), "link", 0) != 0) {
    const int error = errno;
    answer = error == EPERM || error == EOPNOTSUPP || error == ENOSYS
                 ? LinksHere::kMissing
                 : LinksHere::kUnknown;
  }
  RemoveOwnName(aside.Fd(), "link", 0);
  RemoveOwnName(aside.Fd(), "probe", 0);
  return answer;
}

}  // namespace platform
