// The one entry that a pattern without wildcards finds, as on Win32: the
// entry of exactly that name, else the first that matches it.
#include <sys/stat.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/posix/exact_entry.h"
#include "platform/posix/last_error.h"
#include "platform/posix/search.h"

namespace platform {
namespace {

// Whether `name` itself is an entry of exactly that name (exact_entry.h),
// and of what type.
bool OnlyEntryMatching(int directory_fd, const char* name, mode_t* type) {
  struct stat status;
  if (!BearsExactly(directory_fd, name, &status)) return false;
  *type = status.st_mode & S_IFMT;
  if (S_ISLNK(*type)) *type = TypeFollowingLinks(directory_fd, name);
  return true;
}

}  // namespace

bool FindOneEntry(Search& search, WIN32_FIND_DATAA* record) {
  mode_t type = 0;
  if (OnlyEntryMatching(search.directory_fd, search.pattern, &type)) {
    Deliver(search.pattern, AttributesOf(search, search.pattern, type),
            record);
    return true;
  }
  WIN32_FIND_DATAA first_match;
  bool matched = false;
  while (NextMatch(search, record)) {
    if (std::strcmp(record->cFileName, search.pattern) == 0) return true;
    if (!matched) first_match = *record;
    matched = true;
  }
  if (GetLastError() != ERROR_NO_MORE_FILES) return false;
  if (!matched) {
    SetLastErrorCode(ERROR_FILE_NOT_FOUND);
    return false;
  }
  *record = first_match;
  return true;
}

}  // namespace platform
