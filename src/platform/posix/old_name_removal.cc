// A removal by name removes whatever bears the name at that moment: a file
// that another process moves onto the old name between the link and the
// removal would lose its only name. So the old name is first moved to a
// name of this process's own, and what it holds there is looked at: only
// the file just linked, a plain file or a link as the scan saw it, is
// removed; anything else gets the old name back.
#include "platform/posix/old_name_removal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

long g_process_id = 0;  // read once: each read is a call of the kernel's

// The name beside the old one where it waits to be checked, in the form of
// a temporary name (".kestrin-PID.0"; the renamer's own count from 1), so
// that a run that finds it left by SIGKILL reports it. Empty where it does
// not fit.
class AsideName {
 public:
  explicit AsideName(const char* from) {
    if (g_process_id == 0) g_process_id = static_cast<long>(getpid());
    const auto directory_length =
        static_cast<std::size_t>(SplitAtLastSlash(from).name - from);
    text_[0] = '\0';
    if (directory_length >= sizeof text_) return;
    std::memcpy(text_, from, directory_length);
    const std::size_t room = sizeof text_ - directory_length;
    const int written = std::snprintf(text_ + directory_length, room,
                                      ".kestrin-%ld.0", g_process_id);
    if (written < 0 || static_cast<std::size_t>(written) >= room) {
      text_[0] = '\0';
    }
  }

  [[nodiscard]] bool Fits() const { return text_[0] != '\0'; }
  [[nodiscard]] const char* Text() const { return text_; }

 private:
  char text_[MAX_PATH + 32];
};

// The old name's removal failed, or it could not be moved aside. A reply
// can be lost after the call was made (an NFS server answers a
// retransmitted unlink with ENOENT), so what is there decides: with the old
// name gone the rename is done. The new name goes again only while the old
// one still names the same file; where anything is unknown, nothing more
// is removed.
DWORD AfterOldNameStayed(int error, int from_fd, const char* from, int to_fd,
                         const char* to) {
  struct stat old_status;
  if (!LookUp(from_fd, from, old_status)) {
    return errno == ENOENT ? 0 : CodeOfErrno(error);
  }
  struct stat new_status;
  if (LookUp(to_fd, to, new_status) && SameFile(old_status, new_status) &&
      unlinkat(to_fd, to, 0) != 0 && LookUp(to_fd, to, new_status)) {
    return ERROR_KEPT_BOTH_NAMES;
  }
  return CodeOfErrno(error);
}

// Removes the aside name; a reply lost after the removal was made counts
// as made.
bool RemoveAside(int directory_fd, const char* aside) {
  return unlinkat(directory_fd, aside, 0) == 0 ||
         NameIsFree(directory_fd, aside);
}

// The aside name, once the old one leads to the same file again, is one
// name too many: where its removal fails, it is asked once more.
void RemoveSecondName(int directory_fd, const char* aside) {
  if (!RemoveAside(directory_fd, aside)) {
    static_cast<void>(RemoveAside(directory_fd, aside));
  }
}

// What waits under the aside name gets the old name again, by a link,
// which replaces nothing: false where another file has taken the old name
// meanwhile. A link reported failed whose name leads to the same file all
// the same was made, its reply lost.
bool LinkOldNameBack(int directory_fd, const char* aside,
                     const char* old_name) {
  struct stat aside_status;
  struct stat old_status;
  return linkat(directory_fd, aside, directory_fd, old_name, 0) == 0 ||
         (LookUp(directory_fd, old_name, old_status) &&
          LookUp(directory_fd, aside, aside_status) &&
          SameFile(old_status, aside_status));
}

// The kinds that the scan takes for a plain file.
bool IsPlainFile(const struct stat& status) {
  return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
}

// The file just linked waits under `aside`, and its removal there failed
// with `error`: it goes back under its old name, as if the removal of that
// had failed. Should the aside name still not go, it stays, in the form
// that a later run reports.
DWORD AfterAsideStayed(int error, int from_fd, const char* from,
                       const char* aside, int to_fd, const char* to) {
  if (!LinkOldNameBack(from_fd, aside, from)) {
    return RemoveAside(from_fd, aside) ? 0 : CodeOfErrno(error);
  }
  RemoveSecondName(from_fd, aside);
  return AfterOldNameStayed(error, from_fd, from, to_fd, to);
}

// The old name now waits under `aside`.
DWORD CheckAndRemove(int from_fd, const char* from, const char* aside,
                     int to_fd, const char* to) {
  struct stat aside_status;
  struct stat new_status;
  const bool linked = LookUp(from_fd, aside, aside_status) &&
                      IsPlainFile(aside_status) &&
                      LookUp(to_fd, to, new_status) &&
                      SameFile(aside_status, new_status);
  if (linked) {
    if (RemoveAside(from_fd, aside)) return 0;
    return AfterAsideStayed(errno, from_fd, from, aside, to_fd, to);
  }
  // Another file, or the file just linked under another kind of entry than
  // the scan saw: it gets its name back, and the new name goes again where
  // it names the same file. Where the old name has been taken once more,
  // it stays aside, and the file that the new name finds is not moved.
  if (!LinkOldNameBack(from_fd, aside, from)) return ERROR_SHARING_VIOLATION;
  RemoveSecondName(from_fd, aside);
  return AfterOldNameStayed(EEXIST, from_fd, from, to_fd, to);
}

}  // namespace

DWORD RemoveOldName(int from_fd, const char* from, int to_fd,
                    const char* to) {
  const AsideName aside(from);
  if (!aside.Fits() || !NameIsFree(from_fd, aside.Text())) {
    return AfterOldNameStayed(EEXIST, from_fd, from, to_fd, to);
  }
  if (renameat(from_fd, from, from_fd, aside.Text()) != 0) {
    const int error = errno;
    // The aside name was free a moment ago: found, it is the old name,
    // moved all the same, its reply lost.
    if (NameIsFree(from_fd, aside.Text())) {
      return AfterOldNameStayed(error, from_fd, from, to_fd, to);
    }
  }
  return CheckAndRemove(from_fd, from, aside.Text(), to_fd, to);
}

}  // namespace platform
