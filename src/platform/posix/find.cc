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
#include "text/new_name.h"

namespace platform {
namespace {

// A search owns the descriptor of its directory, opened once when it
// begins, and every lookup and rename of one of its entries goes through
// it. A lookup, a search asked of an open search by an entry's name or a
// pattern, owns none: it goes through that search's, and reads the
// directory through one of its own only where no exact name answers it.
struct Search {
  DIR* entries;      // null for a lookup that has not read the directory
  int directory_fd;  // what every call for an entry of this search uses
  bool in_use;
  bool exhausted;  // a pattern without wildcards has had its one entry
  Search* scan;    // a lookup's: the search whose directory it reads
  bool by_name;  // an exact name, compared whole, never read as a pattern
  // How many bytes a path of one of its entries holds before the name.
  std::size_t path_before_name;
  DirectoryFacts facts;  // what the renames of its entries learn
  char pattern[MAX_PATH];
  WildcardPattern matcher;  // the pattern, read once for every entry
  Volume volume;            // what its file system keeps, asked once
  // The whole name of the entry last listed where its record holds it cut,
  // as its directory read gave it: valid until the next read; else null.
  const char* cut_name;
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
// it needs a new name. Returns whether the record holds the name whole.
bool WriteRecord(const char* name, DWORD attributes, WIN32_FIND_DATAA* record) {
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
  if (!named_by_a_path && code_page::NeedsNewName(name)) {
    attributes |= FILE_ATTRIBUTE_NOT_RENAMABLE;
  }
  record->dwFileAttributes = attributes;
  record->cAlternateFileName[0] = '\0';  // no 8.3 aliases
  return fits;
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
    const bool whole = WriteRecord(
        entry->d_name, AttributesOf(search, entry->d_name, type), record);
    search.cut_name = whole ? nullptr : entry->d_name;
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
    static_cast<void>(WriteRecord(
        search.pattern, AttributesOf(search, search.pattern, type), record));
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
  search.cut_name = nullptr;  // its read is past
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

// The search reads the directory that `fd` (-1 where it could not be
// opened) holds open, for as long as it lives.
bool ReadsDirectoryOf(Search& search, int fd) {
  search.entries = fd >= 0 ? fdopendir(fd) : nullptr;
  if (search.entries == nullptr) {
    if (fd >= 0) close(fd);
    SetLastErrorCode(ERROR_PATH_NOT_FOUND);
    return false;
  }
  search.directory_fd = dirfd(search.entries);
  return true;
}

// The directory of a search of a path, resolved and opened once, when the
// search begins.
bool OpenDirectory(Search& search, const PathParts& parts) {
  char resolved[MAX_PATH];
  return ReadsDirectoryOf(
      search, ResolveDirectory(parts, resolved)
                  ? open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                  : -1);
}

// A search with its pattern, the last part of a POSIX path, kept and read;
// null, with the last error set, where there is none to make.
Search* NewSearchOf(const char* pattern) {
  const std::size_t length = std::strlen(pattern);
  if (length >= MAX_PATH) {
    SetLastErrorCode(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  if (pattern[0] == '\0') {
    SetLastErrorCode(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  Search* search = NewSearch();
  if (search == nullptr) return nullptr;
  std::memcpy(search->pattern, pattern, length + 1);
  search->entries = nullptr;
  search->directory_fd = -1;
  search->exhausted = false;
  search->scan = nullptr;
  search->by_name = false;
  search->cut_name = nullptr;
  search->facts = DirectoryFacts{};
  return search;
}

// Whether the directory part of a path holds a wildcard, which names no
// one directory.
bool DirectoryHoldsWildcard(const PathParts& parts) {
  char directory[MAX_PATH];
  std::memcpy(directory, parts.directory, parts.directory_length);
  directory[parts.directory_length] = '\0';
  return code_page::HoldsWildcard(directory);
}

// At the root the directory's text is its separator.
std::size_t PathBeforeName(const PathParts& parts) {
  const bool root = parts.directory_length == 1 && parts.directory[0] == '/';
  return root ? 1 : parts.directory_length + 1;
}

Search* OpenSearch(const char* pattern) {
  // The directory part is opened as it stands, the last part matched.
  char posix_pattern[MAX_PATH];
  if (!ToPosixPath(pattern, posix_pattern)) {
    SetLastErrorCode(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  const PathParts parts = SplitAtLastSlash(posix_pattern);
  if (DirectoryHoldsWildcard(parts)) {
    SetLastErrorCode(ERROR_INVALID_NAME);
    return nullptr;
  }
  Search* search = NewSearchOf(parts.name);
  if (search == nullptr) return nullptr;
  search->matcher.Read(search->pattern, true);
  search->path_before_name = PathBeforeName(parts);
  if (!OpenDirectory(*search, parts)) {
    search->in_use = false;
    return nullptr;
  }
  search->volume.Read(search->directory_fd);
  return search;
}

// The open search that a handle stands for; null where it stands for none.
Search* OpenSearchOf(HANDLE handle) {
  Search* const open = std::find_if(
      std::begin(g_searches), std::end(g_searches),
      [handle](const Search& search) {
        return search.in_use && &search == handle;
      });
  return open == std::end(g_searches) || open->directory_fd < 0 ? nullptr
                                                                 : open;
}

// A search of the entries of a directory among those of the scan's own,
// opened through its descriptor, never through a link: a search of its
// own.
bool OpenSubdirectory(Search& search, const Search& scan,
                      const PathParts& parts) {
  char directory[MAX_PATH];
  std::memcpy(directory, parts.directory, parts.directory_length);
  directory[parts.directory_length] = '\0';
  if (!ReadsDirectoryOf(
          search, openat(scan.directory_fd, directory,
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))) {
    return false;
  }
  search.path_before_name = scan.path_before_name + parts.directory_length + 1;
  search.volume = scan.volume;
  return true;
}

// A lookup of `pattern` in the directory of `scan`: through its
// descriptor, on its file system, already asked.
Search* OpenLookup(Search& scan, const char* pattern) {
  char posix_pattern[MAX_PATH];
  if (!ToPosixPath(pattern, posix_pattern) ||
      scan.path_before_name + std::strlen(posix_pattern) >= MAX_PATH) {
    SetLastErrorCode(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  const PathParts parts = SplitAtLastSlash(posix_pattern);
  const bool within = parts.name == posix_pattern;
  if (!within && (parts.directory_length == 0 ||
                  DirectoryHoldsWildcard(parts) ||
                  std::memchr(parts.directory, '/', parts.directory_length) !=
                      nullptr)) {
    SetLastErrorCode(ERROR_INVALID_NAME);
    return nullptr;
  }
  Search* search = NewSearchOf(parts.name);
  if (search == nullptr) return nullptr;
  if (within) {
    search->scan = &scan;
    search->directory_fd = scan.directory_fd;
    search->path_before_name = scan.path_before_name;
    search->volume = scan.volume;
  } else if (!OpenSubdirectory(*search, scan, parts)) {
    search->in_use = false;
    return nullptr;
  }
  // A lookup's pattern is made of a name that the listing gave.
  search->matcher.Read(search->pattern, false);
  return search;
}

// The first entry of a search just opened; false, with the search closed
// and the last error set, where it finds none.
bool FirstMatch(Search& search, WIN32_FIND_DATAA* record) {
  // The program looks up only the names that the scan delivered, each by
  // its exact name: no rule of patterns reads one that only POSIX can hold.
  search.by_name = search.scan != nullptr &&
                   SomeEntryBears(search.directory_fd, search.pattern);
  const bool one_entry =
      search.by_name || !code_page::HoldsWildcard(search.pattern);
  const bool found = one_entry ? FindOneEntry(search, record)
                               : NextMatch(search, record);
  if (!found) {
    const DWORD error = GetLastError();
    FindClose(&search);
    SetLastErrorCode(error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND
                                                  : error);
    return false;
  }
  search.exhausted = one_entry;
  return true;
}

}  // namespace

bool SearchIsOnExfat(HANDLE search) {
  Search* open = OpenSearchOf(search);
  if (open != nullptr && open->scan != nullptr) open = open->scan;
  return open != nullptr && open->volume.IsExfat(open->directory_fd);
}

SearchedDirectory DirectoryOfSearch(HANDLE search) {
  Search* const held = OpenSearchOf(search);
  if (held == nullptr) return {{-1, nullptr}, 0};
  DirectoryFacts* facts =
      held->scan != nullptr ? &held->scan->facts : &held->facts;
  return {{held->directory_fd, facts}, held->path_before_name};
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* record) {
  Search* search = OpenSearch(pattern);
  if (search == nullptr || !FirstMatch(*search, record)) {
    return INVALID_HANDLE_VALUE;
  }
  return search;
}

HANDLE FindFirstEntryA(HANDLE search, const char* pattern,
                       WIN32_FIND_DATAA* record) {
  Search* scan = OpenSearchOf(search);
  if (scan == nullptr) {
    SetLastErrorCode(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  Search* lookup = OpenLookup(*scan, pattern);
  if (lookup == nullptr || !FirstMatch(*lookup, record)) {
    return INVALID_HANDLE_VALUE;
  }
  return lookup;
}

DWORD GetWholeEntryNameA(HANDLE search, char* buffer, DWORD buffer_length) {
  const Search* open = OpenSearchOf(search);
  if (open == nullptr || open->cut_name == nullptr) return 0;
  const std::size_t length = std::strlen(open->cut_name);
  if (length >= buffer_length) return 0;
  std::memcpy(buffer, open->cut_name, length + 1);
  return static_cast<DWORD>(length);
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
  // A lookup went through this search's descriptor, which is closed now
  // and may soon be another directory's.
  for (Search& open : g_searches) {
    if (open.in_use && open.scan == state) open.directory_fd = -1;
  }
  const bool closed =
      state->entries == nullptr || closedir(state->entries) == 0;
  state->in_use = false;
  return closed ? 1 : 0;
}

}  // namespace platform
