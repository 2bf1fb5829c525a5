// Enumeration of the entries that a Win32 search pattern matches. Entries
// stream from the directory as they are asked for; nothing is collected.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "platform/posix/exact_entry.h"
#include "platform/posix/find.h"
#include "platform/posix/last_error.h"
#include "platform/posix/letter_fold.h"
#include "platform/posix/native_path.h"
#include "platform/posix/wildcard.h"
#include "text/code_page.h"
#include "text/cut_name.h"

namespace platform {
namespace {

// A search owns the descriptor of its directory, opened once when it
// begins, and every lookup and rename of one of its entries goes through
// it. A lookup, a search of the scan's own directory made while the scan
// is open, owns none: it goes through the scan's, and reads the directory
// through one of its own only where no exact name answers it.
struct Search {
  DIR* entries;      // null for a lookup that has not read the directory
  int directory_fd;  // what every call for an entry of this search uses
  bool in_use;
  bool exhausted;  // a pattern without wildcards has had its one entry
  bool lookup;
  bool by_name;  // an exact name, compared whole, never read as a pattern
  DirectoryName directory;
  DirectoryFacts facts;  // what the renames of its entries learn
  char pattern[MAX_PATH];
  WildcardPattern matcher;  // the pattern, read once for every entry
};

// The program holds two searches open at most: its scan, and a lookup made
// while it scans. The stand-in keeps room for twice that, so that a test may
// hold searches of its own beside them; one more fails as out of memory. No
// search costs an allocation.
Search g_searches[4];

constexpr UINT kCodePageUtf8 = 65001;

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

DWORD AttributesOfType(mode_t type) {
  if (S_ISDIR(type)) return FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISREG(type) || S_ISLNK(type)) return FILE_ATTRIBUTE_ARCHIVE;
  return FILE_ATTRIBUTE_SYSTEM;  // FIFO, socket or device
}

mode_t TypeOfDirectoryEntry(unsigned char type) {
  switch (type) {
    case DT_REG:
      return S_IFREG;
    case DT_DIR:
      return S_IFDIR;
    case DT_FIFO:
      return S_IFIFO;
    case DT_SOCK:
      return S_IFSOCK;
    case DT_CHR:
      return S_IFCHR;
    case DT_BLK:
      return S_IFBLK;
    default:
      return 0;
  }
}

// The type of what a link or an entry of unknown type leads to. A dangling
// link is a plain file: the rename moves the link itself.
mode_t TypeFollowingLinks(int directory_fd, const char* name) {
  struct stat status;
  if (fstatat(directory_fd, name, &status, 0) == 0) {
    return status.st_mode & S_IFMT;
  }
  return S_IFLNK;
}

DWORD AttributesOf(const char* name, mode_t type) {
  DWORD attributes = AttributesOfType(type);
  if (name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes;
}

// Whether the name holds a letter A to Z of its own, read by characters:
// whether it needs a new name.
bool HoldsCapital(const char* name) {
  for (const char* p = name; *p != '\0'; p += code_page::CharacterBytes(p)) {
    if (code_page::CharacterBytes(p) == 1 && *p >= 'A' && *p <= 'Z') {
      return true;
    }
  }
  return false;
}

// Every name is delivered. One that no path of the program can name (it
// holds a backslash, which the paths read as a separator, or it does not fit
// the record) is marked as not renamable where it needs a new name.
void Deliver(const char* name, DWORD attributes, WIN32_FIND_DATAA* record) {
  const std::size_t length = std::strlen(name);
  const bool fits = length < sizeof record->cFileName;
  if (fits) {
    std::memcpy(record->cFileName, name, length + 1);
  } else {
    // Its line shows which file it is, and that it is not whole.
    code_page::CutName(name, record->cFileName, sizeof record->cFileName,
                       GetACP() == kCodePageUtf8);
  }
  const bool named_by_a_path = fits && !HoldsBackslash(name);
  if (!named_by_a_path && HoldsCapital(name)) {
    attributes |= FILE_ATTRIBUTE_NOT_RENAMABLE;
  }
  record->dwFileAttributes = attributes;
  record->cAlternateFileName[0] = '\0';  // no 8.3 aliases
}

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
    Deliver(entry->d_name, AttributesOf(entry->d_name, type), record);
    return true;
  }
  return false;
}

// Whether `name` itself is an entry of exactly that name (exact_entry.h),
// and of what type.
bool OnlyEntryMatching(int directory_fd, const char* name, mode_t* type) {
  struct stat status;
  if (!BearsExactly(directory_fd, name, &status)) return false;
  *type = status.st_mode & S_IFMT;
  if (S_ISLNK(*type)) *type = TypeFollowingLinks(directory_fd, name);
  return true;
}

// A pattern without wildcards finds one entry, as on Win32: the entry of
// exactly that name when there is one, else the first that matches it
// without regard to case.
bool FindOneEntry(Search& search, WIN32_FIND_DATAA* record) {
  mode_t type = 0;
  if (OnlyEntryMatching(search.directory_fd, search.pattern, &type)) {
    Deliver(search.pattern, AttributesOf(search.pattern, type), record);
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

HeldDirectory EntryOfDirectoryBeingRead(const char* path, PathParts& parts) {
  Search* search = g_directory_being_read;
  if (search == nullptr) return {-1, nullptr};
  const DirectoryName& directory = search->directory;
  if (directory.length == 0 ||
      std::memcmp(path, directory.text, directory.length) != 0) {
    return {-1, nullptr};
  }
  // At the root the directory's text is its separator.
  const bool root = directory.length == 1 && directory.text[0] == '/';
  const char* separator = root ? path : path + directory.length;
  // The separator begins a character (the directory's text ends before
  // it); it is one of its own, and the name holds no byte of a separator.
  if (*separator != '/' || code_page::CharacterBytes(separator) != 1) {
    return {-1, nullptr};
  }
  const char* name = separator + 1;
  const std::size_t name_length = std::strcspn(name, "/\\");
  if (name[name_length] != '\0' ||
      static_cast<std::size_t>(name - path) + name_length >= MAX_PATH) {
    return {-1, nullptr};
  }
  parts = {path, directory.length, name};
  return {search->directory_fd, &search->facts};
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
  if (g_directory_being_read == state) g_directory_being_read = nullptr;
  const bool closed =
      state->entries == nullptr || closedir(state->entries) == 0;
  state->in_use = false;
  return closed ? 1 : 0;
}

}  // namespace platform
