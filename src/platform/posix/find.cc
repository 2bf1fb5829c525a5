// The search calls of the seam, whole: the searches held open, each entry
// read and told as Win32 tells it, and the directory that the program's
// scan reads, which the lookups and renames of its entries go through.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "platform/posix/find.h"
#include "platform/posix/last_error.h"
#include "platform/posix/letter_fold.h"
#include "platform/posix/native_path.h"
#include "platform/posix/volume.h"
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
  Volume volume;            // what its file system keeps, asked once
};

// An entry of the open directory told by its exact name, with lookups of
// names alone: no pattern reads the name, and no descriptor is opened. The
// stand-in's one place that tells, for a name that a listing gave, whether
// the entry bears exactly that name, on a file system that keeps case or
// one that ignores it.

// `name` with each letter A to Z and a to z in the other case, in `other`.
// Every file system that ignores case folds these letters, whatever it
// does with others, so this form tells such a file system from one that
// keeps case. `name` must be shorter than MAX_PATH bytes.
enum class AsciiLetters { kNone, kFlipped };
AsciiLetters FlipAsciiLetters(const char* name, char (&other)[MAX_PATH]) {
  AsciiLetters found = AsciiLetters::kNone;
  std::size_t i = 0;
  while (name[i] != '\0') {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (letter && code_page::CharacterBytes(name + i) == 1) {
      other[i++] = static_cast<char>(c ^ ('a' - 'A'));
      found = AsciiLetters::kFlipped;
      continue;
    }
    for (int byte = code_page::CharacterBytes(name + i); byte > 0;
         --byte, ++i) {
      other[i] = name[i];
    }
  }
  other[i] = '\0';
  return found;
}

bool HoldsByteBeyondAscii(const char* name) {
  for (const char* p = name; *p != '\0'; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) return true;
  }
  return false;
}

// Whether some entry of `directory_fd` answers to `name`, in this case or
// in another where the file system ignores case. Links are not followed.
bool SomeEntryBears(int directory_fd, const char* name) {
  struct stat status;
  return fstatat(directory_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether `name` itself is an entry of exactly that name, with its status
// (links not followed) in `status`. False where the lookups cannot tell:
// then the directory must be read. Told by one lookup more: where its A to
// Z flipped finds nothing, the file system keeps case, and the lookup found
// the entry itself; where it holds no letter at all, no other entry can
// match it. A name whose only letters
// may lie beyond ASCII cannot tell: the file system may fold them otherwise
// than the locale's page reads them (exFAT folds UTF-8 under a Latin-1
// page).
bool BearsExactly(int directory_fd, const char* name, struct stat* status) {
  if (fstatat(directory_fd, name, status, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  char other[MAX_PATH];
  if (std::strlen(name) >= sizeof other) return false;
  if (FlipAsciiLetters(name, other) == AsciiLetters::kFlipped) {
    struct stat other_status;
    return fstatat(directory_fd, other, &other_status, AT_SYMLINK_NOFOLLOW) !=
           0;
  }
  return !HoldsByteBeyondAscii(name);
}

// What the record of an entry holds: its name, whole or cut, and the
// attributes that its type, its name and its file system give it.

DWORD AttributesOfType(mode_t type) {
  if (S_ISDIR(type)) return FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISREG(type) || S_ISLNK(type)) return FILE_ATTRIBUTE_ARCHIVE;
  return FILE_ATTRIBUTE_SYSTEM;  // FIFO, socket or device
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

// The type of a directory entry's d_type, 0 where it tells none.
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

// A file that its name does not hide may be hidden or system where the
// file system keeps Windows' attributes.
DWORD AttributesOf(const Search& search, const char* name, mode_t type) {
  DWORD attributes = AttributesOfType(type);
  if (name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) == 0) {
    attributes |= search.volume.KeptAttributesOf(search.directory_fd, name);
  }
  return attributes;
}

// The record of an entry: every name is written. One that no path of the
// program can name (it holds a backslash, which the paths read as a
// separator, or it does not fit the record) is marked as not renamable where
// it needs a new name.
void WriteRecord(const char* name, DWORD attributes, WIN32_FIND_DATAA* record) {
  const std::size_t length = std::strlen(name);
  const bool fits = length < sizeof record->cFileName;
  if (fits) {
    std::memcpy(record->cFileName, name, length + 1);
  } else {
    // Its line shows which file it is, and that it is not whole.
    code_page::CutName(name, record->cFileName, sizeof record->cFileName,
                       GetACP() == text::kUtf8);
  }
  const bool named_by_a_path = fits && !HoldsBackslash(name);
  if (!named_by_a_path && HoldsCapital(name)) {
    attributes |= FILE_ATTRIBUTE_NOT_RENAMABLE;
  }
  record->dwFileAttributes = attributes;
  record->cAlternateFileName[0] = '\0';  // no 8.3 aliases
}

// The directory read for a search, entry by entry as they are asked for;
// nothing is collected.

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

// The next entry of the directory that the search matches, written in the
// record; false with the last error set, ERROR_NO_MORE_FILES at the end.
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
    WriteRecord(entry->d_name, AttributesOf(search, entry->d_name, type),
                record);
    return true;
  }
  return false;
}

// The one entry that a pattern without wildcards finds, as on Win32: the
// entry of exactly that name, else the first that matches it.

// Whether `name` itself is an entry of exactly that name (BearsExactly),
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
    WriteRecord(search.pattern, AttributesOf(search, search.pattern, type),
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

// The searches held open.

// The program holds two searches open at most: its scan, and a lookup made
// while it scans. One more fails as out of memory. No search costs an
// allocation.
constexpr std::size_t kMostOpenSearches = 2;
Search g_searches[kMostOpenSearches];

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
Search* g_scan = nullptr;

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
    search->volume = g_scan->volume;
  } else {
    search->volume.Read(search->directory_fd);
  }
  return search;
}

}  // namespace

HeldDirectory DirectoryBeingRead(const PathParts& parts) {
  Search* search = g_scan;
  if (search == nullptr || !search->directory.IsNamedBy(parts)) {
    return {-1, nullptr};
  }
  return {search->directory_fd, &search->facts};
}

bool DirectoryBeingReadIsExfat() {
  const Search* search = g_scan;
  return search != nullptr && search->volume.IsExfat(search->directory_fd);
}

SearchedDirectory DirectoryOfSearch(HANDLE search) {
  Search* const held = std::find_if(
      std::begin(g_searches), std::end(g_searches),
      [search](const Search& open) { return open.in_use && &open == search; });
  if (held == std::end(g_searches) || held->directory_fd < 0) {
    return {{-1, nullptr}, 0};
  }
  DirectoryFacts* facts = held->lookup ? &g_scan->facts : &held->facts;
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
  if (g_scan == nullptr) g_scan = search;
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
  if (g_scan == state) {
    g_scan = nullptr;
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
