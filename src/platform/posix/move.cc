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
#include "platform/posix/aside_directory.h"
#include "platform/posix/find.h"
#include "platform/posix/move_by_paths.h"
#include "platform/posix/last_error.h"
#include "platform/posix/native_path.h"
#include "platform/posix/old_name_removal.h"
#include "platform/posix/same_file.h"
#include "text/code_page.h"

namespace platform {
namespace {

#if defined(O_PATH)
constexpr int kOpenDirectoryOnly = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kOpenDirectoryOnly = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

bool FlagRefused(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// What a refused link tells. The kernel or the file system may lack links
// (ENOSYS, EOPNOTSUPP; FAT, exFAT and ntfs-3g where it refuses them answer
// EPERM): a fact of the directory, for every later file. But Linux answers
// EPERM too for a file of its own kind: immutable or append-only, or kept
// from the user by fs.protected_hardlinks, which says nothing of the next
// file. So the file system is asked, by a link of a file of the run's own;
// where that cannot be learnt, the refusal is taken as this file's alone,
// which keeps its name.
enum class LinkRefusal { kNone, kByThePlatform, kOfThisFile };

LinkRefusal RefusalOfLink(int error, int from_fd, const char* from) {
  if (error == ENOSYS || error == EOPNOTSUPP) return LinkRefusal::kByThePlatform;
  if (error != EPERM) return LinkRefusal::kNone;
  return AskWhetherLinksAreMade(from_fd, from) == LinksHere::kMissing
             ? LinkRefusal::kByThePlatform
             : LinkRefusal::kOfThisFile;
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

// A rename's outcome as MoveFileA gives it: 0 when done, else the Win32
// code of the failure.
DWORD Outcome(int result) { return result == 0 ? 0 : CodeOfErrno(errno); }

// Whether the no-replace call itself is refused, whatever it is asked: a
// container's seccomp profile answers a call that it does not know with
// EPERM. It is asked again with an empty name, which reaches no file system
// (the kernel answers ENOENT): EPERM again is the call's refusal, taken as
// a kernel without the call. Else the first EPERM was the file system's word
// on this rename, a sticky directory's say, and a link would fare no better.
bool FlagCallRefused(int directory_fd) {
  return RenameWithFlag(directory_fd, "", directory_fd, "") != 0 &&
         errno == EPERM;
}

// 0 where the new name is free. Linux refuses the no-replace flag (EINVAL)
// only after its own lookup of the new name, always made afresh for a
// rename, found it free: that is the check, and none is made here. A lookup
// of our own could find a name that a driver still holds for the file just
// renamed away from it. Without the flag call (ENOSYS, or refused as EPERM)
// the name is looked up here.
DWORD NewNameFree(bool checked, int to_fd, const char* to) {
  struct stat status;
  if (checked) return 0;
  if (fstatat(to_fd, to, &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return ERROR_ALREADY_EXISTS;
  }
  return errno == ENOENT ? 0 : CodeOfErrno(errno);
}

// The link was reported failed. The new name was found free right before
// it, so where that name now leads to the file itself (links not followed),
// it is the link, made all the same: its reply was lost (an NFS server
// answers a retransmitted LINK with EEXIST), whatever error came instead.
bool LinkWasMade(int from_fd, const char* from, int to_fd, const char* to) {
  struct stat old_status;
  struct stat new_status;
  return fstatat(to_fd, to, &new_status, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstatat(from_fd, from, &old_status, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(old_status, new_status);
}

// From the link to the removal of one of the two names the file may bear
// both: a termination request waits, as it does between a case change's two
// renames (holds nest), so that no signal leaves both names unsaid.
class TerminationRequestsHeld {
 public:
  TerminationRequestsHeld() { HoldTerminationRequests(); }
  ~TerminationRequestsHeld() { ReleaseTerminationRequests(); }
  TerminationRequestsHeld(const TerminationRequestsHeld&) = delete;
  TerminationRequestsHeld& operator=(const TerminationRequestsHeld&) = delete;
};

// A second name, then the old one removed: the link fails if the new name
// is taken, so nothing is ever replaced. Where the file system has no hard
// links, nothing atomic is left: the name is checked, then the rename made.
// A file given the new name by another process between the two is
// replaced; docs/rules.md says so. A file whose own link is refused is not
// renamed: no way that cannot replace is left for it. `facts` is null for a
// rename between two directories, which learns nothing for the next.
DWORD RenameByLinking(DirectoryFacts* facts, bool checked, int from_fd,
                      const char* from, int to_fd, const char* to) {
  const DWORD taken = NewNameFree(checked, to_fd, to);
  if (taken != 0) return taken;
  if (facts == nullptr || !facts->links_refused) {
    const TerminationRequestsHeld held;
    const int link_error = linkat(from_fd, from, to_fd, to, 0) == 0 ? 0 : errno;
    if (link_error == 0 || LinkWasMade(from_fd, from, to_fd, to)) {
      return RemoveOldName(from_fd, from, to_fd, to);
    }
    switch (RefusalOfLink(link_error, from_fd, from)) {
      case LinkRefusal::kNone:
        return CodeOfErrno(link_error);
      case LinkRefusal::kOfThisFile:
        return ERROR_ACCESS_DENIED;
      case LinkRefusal::kByThePlatform:
        if (facts != nullptr) facts->links_refused = true;
        break;
    }
  }
  return Outcome(renameat(from_fd, from, to_fd, to));
}

// `facts` are those of the directory where both names lie, or null for a
// rename between two directories.
DWORD RenameWithoutReplacing(DirectoryFacts* facts, int from_fd,
                             const char* from, int to_fd, const char* to) {
  int error = ENOSYS;
  if (facts == nullptr || !facts->no_replace_missing) {
    if (RenameWithFlag(from_fd, from, to_fd, to) == 0) return 0;
    error = errno;
    if (error == EPERM && FlagCallRefused(from_fd)) error = ENOSYS;
    if (!FlagRefused(error)) return CodeOfErrno(error);
    if (facts != nullptr && error == ENOSYS) facts->no_replace_missing = true;
  }
  return RenameByLinking(facts, error == EINVAL, from_fd, from, to_fd, to);
}

// A rename by the two paths as they are given: where both lie in one
// directory, it is opened for this rename alone, and what the rename
// learns there is kept for no other.
DWORD RenameByPaths(const char* existing_path, const char* new_path) {
  char from_buffer[MAX_PATH];
  char to_buffer[MAX_PATH];
  const char* from = PosixPathOf(existing_path, from_buffer);
  const char* to = PosixPathOf(new_path, to_buffer);
  if (from == nullptr || to == nullptr) return ERROR_FILENAME_EXCED_RANGE;
  const PathParts old_split = SplitAtLastSlash(from);
  const PathParts new_split = SplitAtLastSlash(to);
  if (!SameDirectory(old_split, new_split)) {
    return RenameWithoutReplacing(nullptr, AT_FDCWD, from, AT_FDCWD, to);
  }
  char resolved[MAX_PATH];
  if (!ResolveDirectory(old_split, resolved)) return ERROR_FILENAME_EXCED_RANGE;
  const int directory_fd = open(resolved, kOpenDirectoryOnly);
  if (directory_fd < 0) return CodeOfErrno(errno);
  DirectoryFacts facts;
  const DWORD outcome =
      RenameWithoutReplacing(&facts, directory_fd, old_split.name,
                             directory_fd, new_split.name);
  close(directory_fd);
  return outcome;
}

DWORD RenameEntries(const SearchedDirectory& directory,
                    const char* existing_name, const char* new_name) {
  if (directory.held.fd < 0) return ERROR_INVALID_HANDLE;
  const std::size_t existing_length = code_page::EntryNameLength(existing_name);
  const std::size_t new_length = code_page::EntryNameLength(new_name);
  if (existing_length == code_page::kNoEntryName ||
      new_length == code_page::kNoEntryName) {
    return ERROR_INVALID_NAME;
  }
  const std::size_t room = MAX_PATH - directory.path_before_name;
  if (existing_length >= room || new_length >= room) {
    return ERROR_FILENAME_EXCED_RANGE;
  }
  return RenameWithoutReplacing(directory.held.facts, directory.held.fd,
                                existing_name, directory.held.fd, new_name);
}

// A call's outcome as Win32 reports it: true, or false with the last error.
BOOL Reported(DWORD error) {
  if (error == 0) return 1;
  SetLastErrorCode(error);
  return 0;
}

}  // namespace

BOOL MoveEntryA(HANDLE search, const char* existing_name,
                const char* new_name) {
  return Reported(
      RenameEntries(DirectoryOfSearch(search), existing_name, new_name));
}

BOOL MoveFileA(const char* existing_path, const char* new_path) {
  return Reported(RenameByPaths(existing_path, new_path));
}

}  // namespace platform
