// Enumeration of the entries that a Win32 search pattern matches. Entries
// stream from the directory as they are asked for; nothing is collected.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <new>

#include "platform/platform.h"
#include "platform/posix_text.h"
#include "platform/posix_wildcard.h"

namespace platform {
namespace {

struct Search {
  DIR* directory;
  char pattern[MAX_PATH];
};

bool HoldsWildcard(const char* text) {
  return std::strpbrk(text, "*?") != nullptr;
}

DWORD AttributesOfType(mode_t type) {
  if (S_ISDIR(type)) return FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISREG(type) || S_ISLNK(type)) return FILE_ATTRIBUTE_ARCHIVE;
  return FILE_ATTRIBUTE_SYSTEM;  // FIFO, socket or device
}

// The type that the directory read gave, or, where it gave none or a link,
// the type of what the entry leads to. A dangling link is a plain file: the
// rename moves the link itself.
mode_t TypeOf(DIR* directory, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG: return S_IFREG;
    case DT_DIR: return S_IFDIR;
    case DT_FIFO: return S_IFIFO;
    case DT_SOCK: return S_IFSOCK;
    case DT_CHR: return S_IFCHR;
    case DT_BLK: return S_IFBLK;
    default: break;
  }
  struct stat status;
  if (fstatat(dirfd(directory), entry.d_name, &status, 0) == 0) {
    return status.st_mode & S_IFMT;
  }
  return S_IFLNK;
}

DWORD AttributesOf(DIR* directory, const dirent& entry) {
  DWORD attributes = AttributesOfType(TypeOf(directory, entry));
  if (entry.d_name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes;
}

bool NextMatch(Search& search, WIN32_FIND_DATAA* record) {
  while (const dirent* entry = readdir(search.directory)) {
    if (HoldsBackslash(entry->d_name) ||
        !MatchesWildcard(search.pattern, entry->d_name)) {
      continue;
    }
    const std::size_t length = std::strlen(entry->d_name);
    if (length >= sizeof record->cFileName) continue;
    record->dwFileAttributes = AttributesOf(search.directory, *entry);
    std::memcpy(record->cFileName, entry->d_name, length + 1);
    return true;
  }
  return false;
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* record) {
  // The directory part is opened as it stands, the last part matched.
  char posix_pattern[MAX_PATH];
  if (!ToPosixPath(pattern, posix_pattern)) return INVALID_HANDLE_VALUE;
  const PathParts parts = SplitAtLastSlash(posix_pattern);
  char directory[MAX_PATH];
  CopyDirectory(parts, directory);
  if (parts.name[0] == '\0' || HoldsWildcard(directory)) {
    return INVALID_HANDLE_VALUE;
  }
  DIR* opened = opendir(directory);
  if (opened == nullptr) return INVALID_HANDLE_VALUE;
  auto* state = new (std::nothrow) Search;
  if (state == nullptr) {
    closedir(opened);
    return INVALID_HANDLE_VALUE;
  }
  state->directory = opened;
  std::memcpy(state->pattern, parts.name, std::strlen(parts.name) + 1);
  if (!NextMatch(*state, record)) {
    FindClose(state);
    return INVALID_HANDLE_VALUE;
  }
  return state;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* record) {
  if (search == nullptr || search == INVALID_HANDLE_VALUE) return 0;
  return NextMatch(*static_cast<Search*>(search), record) ? 1 : 0;
}

BOOL FindClose(HANDLE search) {
  if (search == nullptr || search == INVALID_HANDLE_VALUE) return 0;
  auto* state = static_cast<Search*>(search);
  const bool closed = closedir(state->directory) == 0;
  delete state;
  return closed ? 1 : 0;
}

}  // namespace platform
