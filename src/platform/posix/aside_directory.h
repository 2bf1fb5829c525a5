// A directory of the run's own beside the names that a rename by link
// works on: made afresh (mkdir fails where the name is taken), with a mode
// that lets no one else in, so that nothing another user does can put a
// file there, replace one or have one removed.
#ifndef KESTRIN_PLATFORM_POSIX_ASIDE_DIRECTORY_H_
#define KESTRIN_PLATFORM_POSIX_ASIDE_DIRECTORY_H_

#include "platform/platform.h"

namespace platform {

class AsideDirectory {
 public:
  // Made in the directory of `name`, a name or a path relative to
  // `directory_fd`, as `.kestrin-PID.0`: the numbered form of a temporary
  // name (text/temporary_name.h), so that a later run whose scan meets it
  // tells what it holds.
  AsideDirectory(int directory_fd, const char* name);
  // Removed, where nothing is left in it: what stays is told by a later run.
  ~AsideDirectory();
  AsideDirectory(const AsideDirectory&) = delete;
  AsideDirectory& operator=(const AsideDirectory&) = delete;

  // The directory's descriptor, or -1 where it could not be made as the
  // run's own.
  [[nodiscard]] int Fd() const { return fd_; }

 private:
  int directory_fd_;
  char path_[MAX_PATH + 32] = {};  // relative to directory_fd_; empty: unmade
  int fd_ = -1;
};

// Whether the file system of the directory of `name` (as above) makes hard
// links: a file of the run's own, in a directory of its own, is linked. Its
// link is refused only where the file system has none (FAT, exFAT, ntfs-3g
// where it refuses them), never for what is true of another's file alone
// (immutable, append-only, kept from the user by fs.protected_hardlinks).
enum class LinksHere { kMade, kMissing, kUnknown };
LinksHere AskWhetherLinksAreMade(int directory_fd, const char* name);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_ASIDE_DIRECTORY_H_
