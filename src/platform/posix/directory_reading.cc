// The directory read for a search, entry by entry as they are asked for;
// nothing is collected.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/last_error.h"
#include "platform/posix/letter_fold.h"
#include "platform/posix/search.h"

namespace platform {
namespace {

// The next entry that the directory read gives, or null with the last
// error set: ERROR_NO_MORE_FILES at the end, another code when the read
// itself failed.
const dirent* ReadEntry(DIR* entries) {
  errno = 0;
  const dirent* entry = readdir(entries);
  if (entry == nullptr) {
    if (errno == 0) {
      SetLastErrorCode(ERROR_NO_MORE_FILES);
    } else {
      SetLastErrorFromErrno(errno);
    }
  }
  return entry;
}

// A lookup reads the directory through a descriptor of its own, opened
// from the scan's, so that the scan's place in it stays where it was.
bool ReadsTheDirectory(Search& search) {
  if (search.entries != nullptr) return true;
  const int fd =
      openat(search.directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  search.entries = fd >= 0 ? fdopendir(fd) : nullptr;
  if (search.entries != nullptr) return true;
  SetLastErrorFromErrno(errno);
  if (fd >= 0) close(fd);
  return false;
}

bool Matches(const Search& search, const char* name) {
  return search.by_name ? SameNameIgnoringCase(name, search.pattern)
                        : search.matcher.Matches(name);
}

}  // namespace

bool NextMatch(Search& search, WIN32_FIND_DATAA* record) {
  if (search.exhausted) {
    SetLastErrorCode(ERROR_NO_MORE_FILES);
    return false;
  }
  if (!ReadsTheDirectory(search)) return false;
  while (const dirent* entry = ReadEntry(search.entries)) {
    if (!Matches(search, entry->d_name)) continue;
    mode_t type = TypeOfDirectoryEntry(entry->d_type);
    if (type == 0)
      type = TypeFollowingLinks(search.directory_fd, entry->d_name);
    Deliver(entry->d_name, AttributesOf(search, entry->d_name, type), record);
    return true;
  }
  return false;
}

}  // namespace platform
