// What the listing delivers of an entry: its name, whole or cut, and the
// attributes that its type, its name and its file system give it.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/posix/native_path.h"
#include "platform/posix/search.h"
#include "text/code_page.h"
#include "text/cut_name.h"

namespace platform {
namespace {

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

}  // namespace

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

mode_t TypeFollowingLinks(int directory_fd, const char* name) {
  struct stat status;
  if (fstatat(directory_fd, name, &status, 0) == 0) {
    return status.st_mode & S_IFMT;
  }
  return S_IFLNK;
}

DWORD AttributesOf(const Search& search, const char* name, mode_t type) {
  DWORD attributes = AttributesOfType(type);
  if (name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) == 0) {
    attributes |= search.volume.KeptAttributesOf(search.directory_fd, name);
  }
  return attributes;
}

void Deliver(const char* name, DWORD attributes, WIN32_FIND_DATAA* record) {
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

}  // namespace platform
