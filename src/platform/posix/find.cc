// The search calls of the seam: the searches held open, and the directory
// that the program's scan reads, which the lookups and renames of its
// entries go through.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "platform/posix/exact_entry.h"
#include "platform/posix/find.h"
#include "platform/posix/last_error.h"
#include "platform/posix/native_path.h"
#include "platform/posix/search.h"
#include "text/code_page.h"

namespace platform {
namespace {

// The program holds two searches open at most: its scan, and a lookup made
// while it scans. One more fails as out of memory. No search costs an
// allocation.
Search g_searches[2];

Search* NewSearch() {
  Search* free =
      std::find_if(std::begin(g_searches), std::end(g_searches),
                   [](const Search& search) { return !search.in_use; });
  if (free == std::end(g_searches)) {
    SetLastErrorCode(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  free->in_use = true;
  return free;
}

// The first search opened, until it is closed: the program's scan. A
// lookup that the program makes while scanning goes through its descriptor.
Search* g_directory_being_read = nullptr;

// The directory of a search that is not a lookup, resolved and opened
// once, when the search begins.
bool OpenDirectory(Search& search, const PathParts& parts) {
  char resolved[MAX_PATH];
  const int fd = ResolveDirectory(parts, resolved)
                     ? open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                     : -1;
  search.entries = fd >= 0 ? fdopendir(fd) : nullptr;
  if (search.entries == nullptr) {
    if (fd >= 0) close(fd);
    SetLastErrorCode(ERROR_PATH_NOT_FOUND);
    return false;
  }
  search.directory_fd = dirfd(search.entries);
  return true;
}

Search* OpenSearch(const char* pattern) {
  // The directory part is opened as it stands, the last part matched.
  char posix_pattern[MAX_PATH];
  if (!ToPosixPath(pattern, posix_pattern)) {
    SetLastErrorCode(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  const PathParts parts = SplitAtLastSlash(posix_pattern);
  Search* search = NewSearch();
  if (search == nullptr) return nullptr;
  const std::size_t name_length = std::strlen(parts.name);
  if (!search->directory.Keep(parts) ||
      name_length >= sizeof search->pattern) {
    SetLastErrorCode(ERROR_FILENAME_EXCED_RANGE);
    search->in_use = false;
    return nullptr;
  }
  std::memcpy(search->pattern, parts.name, name_length + 1);
  search->entries = nullptr;
  search->directory_fd = -1;
  search->exhausted = false;
  search->by_name = false;
  if (parts.name[0] == '\0' || code_page::HoldsWildcard(search->directory.text)) {
    SetLastErrorCode(parts.name[0] == '\0' ? ERROR_FILE_NOT_FOUND
                                           : ERROR_INVALID_NAME);
    search->in_use = false;
    return nullptr;
  }
  search->directory_fd = DirectoryBeingRead(parts).fd;
  search->lookup = search->directory_fd >= 0;
  search->facts = DirectoryFacts{};
  // A lookup's pattern is made of a name that the listing gave.
  search->matcher.Read(search->pattern, !search->lookup);
  if (!search->lookup && !OpenDirectory(*search, parts)) {
    search->in_use = false;
    return nullptr;
  }
  // A lookup's entries lie on the scan's file system, already asked.
  if (search->lookup) {
    search->volume = g_directory_being_read->volume;
  } else {
    search->volume.Read(search->directory_fd);
  }
  return search;
}

}  // namespace

HeldDirectory DirectoryBeingRead(const PathParts& parts) {
  Search* search = g_directory_being_read;
  if (search == nullptr || !search->directory.IsNamedBy(parts)) {
    return {-1, nullptr};
  }
  return {search->directory_fd, &search->facts};
}

bool DirectoryBeingReadIsExfat() {
  const Search* search = g_directory_being_read;
  return search != nullptr && search->volume.IsExfat(search->directory_fd);
}

SearchedDirectory DirectoryOfSearch(HANDLE search) {
  Search* const held = std::find_if(
      std::begin(g_searches), std::end(g_searches),
      [search](const Search& open) { return open.in_use && &open == search; });
  if (held == std::end(g_searches) || held->directory_fd < 0) {
    return {{-1, nullptr}, 0};
  }
  DirectoryFacts* facts =
      held->lookup ? &g_directory_being_read->facts : &held->facts;
  // At the root the directory's text is its separator.
  const DirectoryName& directory = held->directory;
  const bool root = directory.length == 1 && directory.text[0] == '/';
  return {{held->directory_fd, facts}, root ? 1 : directory.length + 1};
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* record) {
  Search* search = OpenSearch(pattern);
  if (search == nullptr) return INVALID_HANDLE_VALUE;
  // The program looks up only the names that the scan delivered, each by
  // its exact name: no rule of patterns reads one that only POSIX can hold.
  search->by_name =
      search->lookup && SomeEntryBears(search->directory_fd, search->pattern);
  const bool one_entry =
      search->by_name || !code_page::HoldsWildcard(search->pattern);
  const bool found = one_entry ? FindOneEntry(*search, record)
                               : NextMatch(*search, record);
  if (!found) {
    const DWORD error = GetLastError();
    FindClose(search);
    SetLastErrorCode(error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND
                                                  : error);
    return INVALID_HANDLE_VALUE;
  }
  search->exhausted = one_entry;
  if (g_directory_being_read == nullptr) g_directory_being_read = search;
  return search;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* record) {
  if (search == nullptr || search == INVALID_HANDLE_VALUE) {
    SetLastErrorCode(ERROR_INVALID_NAME);
    return 0;
  }
  return NextMatch(*static_cast<Search*>(search), record) ? 1 : 0;
}

BOOL FindClose(HANDLE search) {
  if (search == nullptr || search == INVALID_HANDLE_VALUE) return 0;
  auto* state = static_cast<Search*>(search);
  if (g_directory_being_read == state) {
    g_directory_being_read = nullptr;
    // A lookup went through the scan's descriptor, which is closed now and
    // may soon be another directory's.
    for (Search& open : g_searches) {
      if (open.in_use && open.lookup) open.directory_fd = -1;
    }
  }
  const bool closed =
      state->entries == nullptr || closedir(state->entries) == 0;
  state->in_use = false;
  return closed ? 1 : 0;
}

}  // namespace platform
