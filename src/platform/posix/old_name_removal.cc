// A removal by name removes whatever bears the name at that moment: a file
// that another process moves onto the old name between the link and the
// removal would lose its only name. So the old name is first moved into a
// directory of the run's own, where no one else can put, replace or remove
// a file, and what it holds there is looked at: only the file just linked,
// a plain file or a link as the scan saw it, is removed; anything else gets
// the old name back.
#include "platform/posix/old_name_removal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat

#include "platform/posix/aside_directory.h"
#include "platform/posix/last_error.h"
#include "platform/posix/native_path.h"
#include "platform/posix/same_file.h"

namespace platform {
namespace {

bool LookUp(int directory_fd, const char* name, struct stat& status) {
  return fstatat(directory_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool NameIsFree(int directory_fd, const char* name) {
  struct stat status;
  return !LookUp(directory_fd, name, status) && errno == ENOENT;
}

// One name in a directory, as the *at calls take it.
struct Name {
  int directory_fd;
  const char* name;
};

// The old name's removal failed, or it could not be moved aside. A reply
// can be lost after the call was made (an NFS server answers a
// retransmitted unlink with ENOENT), so what is there decides: with the old
// name gone the rename is done. The new name goes again only while the old
// one still names the same file; where anything is unknown, nothing more
// is removed.
DWORD AfterOldNameStayed(int error, Name old_name, Name new_name) {
  struct stat old_status;
  if (!LookUp(old_name.directory_fd, old_name.name, old_status)) {
    return errno == ENOENT ? 0 : CodeOfErrno(error);
  }
  struct stat new_status;
  if (LookUp(new_name.directory_fd, new_name.name, new_status) &&
      SameFile(old_status, new_status) &&
      unlinkat(new_name.directory_fd, new_name.name, 0) != 0 &&
      LookUp(new_name.directory_fd, new_name.name, new_status)) {
    return ERROR_KEPT_BOTH_NAMES;
  }
  return CodeOfErrno(error);
}

// Removes the aside name; a reply lost after the removal was made counts
// as made.
bool RemoveAside(Name aside) {
  return unlinkat(aside.directory_fd, aside.name, 0) == 0 ||
         NameIsFree(aside.directory_fd, aside.name);
}

// The aside name, once the old one leads to the same file again, is one
// name too many: where its removal fails, it is asked once more.
void RemoveSecondName(Name aside) {
  if (!RemoveAside(aside)) static_cast<void>(RemoveAside(aside));
}

// What waits under the aside name gets the old name again, by a link,
// which replaces nothing: false where another file has taken the old name
// meanwhile. A link reported failed whose name leads to the same file all
// the same was made, its reply lost.
bool LinkOldNameBack(Name aside, Name old_name) {
  struct stat aside_status;
  struct stat old_status;
  return linkat(aside.directory_fd, aside.name, old_name.directory_fd,
                old_name.name, 0) == 0 ||
         (LookUp(old_name.directory_fd, old_name.name, old_status) &&
          LookUp(aside.directory_fd, aside.name, aside_status) &&
          SameFile(old_status, aside_status));
}

// The kinds that the scan takes for a plain file.
bool IsPlainFile(const struct stat& status) {
  return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
}

// The file just linked waits under `aside`, and its removal there failed
// with `error`: it goes back under its old name, as if the removal of that
// had failed. Should the aside name still not go, it stays, in the run's
// directory, which a later run tells of.
DWORD AfterAsideStayed(int error, Name old_name, Name aside, Name new_name) {
  if (!LinkOldNameBack(aside, old_name)) {
    return RemoveAside(aside) ? 0 : CodeOfErrno(error);
  }
  RemoveSecondName(aside);
  return AfterOldNameStayed(error, old_name, new_name);
}

// The old name now waits under `aside`.
DWORD CheckAndRemove(Name old_name, Name aside, Name new_name) {
  struct stat aside_status;
  struct stat new_status;
  const bool linked =
      LookUp(aside.directory_fd, aside.name, aside_status) &&
      IsPlainFile(aside_status) &&
      LookUp(new_name.directory_fd, new_name.name, new_status) &&
      SameFile(aside_status, new_status);
  if (linked) {
    if (RemoveAside(aside)) return 0;
    return AfterAsideStayed(errno, old_name, aside, new_name);
  }
  // Another file, or the file just linked under another kind of entry than
  // the scan saw: it gets its name back, and the new name goes again where
  // it names the same file. Where the old name has been taken once more,
  // it stays aside, and the file that the new name finds is not moved.
  if (!LinkOldNameBack(aside, old_name)) return ERROR_SHARING_VIOLATION;
  RemoveSecondName(aside);
  return AfterOldNameStayed(EEXIST, old_name, new_name);
}

}  // namespace

DWORD RemoveOldName(int from_fd, const char* from, int to_fd,
                    const char* to) {
  const Name old_name{from_fd, from};
  const Name new_name{to_fd, to};
  const AsideDirectory directory(from_fd, from);
  if (directory.Fd() < 0) return AfterOldNameStayed(EEXIST, old_name, new_name);
  // Inside the run's own directory the old name keeps its last component.
  const Name aside{directory.Fd(), SplitAtLastSlash(from).name};
  if (renameat(from_fd, from, aside.directory_fd, aside.name) != 0) {
    const int error = errno;
    // The run's directory held nothing a moment ago: found, it is the old
    // name, moved all the same, its reply lost.
    if (NameIsFree(aside.directory_fd, aside.name)) {
      return AfterOldNameStayed(error, old_name, new_name);
    }
  }
  return CheckAndRemove(old_name, aside, new_name);
}

}  // namespace platform
