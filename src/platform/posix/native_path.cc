#include "platform/posix/native_path.h"

#include <sys/stat.h>

#include <cstring>

#include "text/code_page.h"

namespace platform {

// Both scan for 0x5C first: a path without that byte has no backslash to
// look at, whatever the code page.
bool HoldsBackslash(const char* name) {
  if (std::strchr(name, '\\') == nullptr) return false;
  for (const char* p = name; *p != '\0'; p += code_page::CharacterBytes(p)) {
    if (*p == '\\') return true;
  }
  return false;
}

// Cut where the renamer cuts its directory part, by the character model's
// one reading; a POSIX path's separators are all slashes.
PathParts SplitAtLastSlash(const char* path) {
  const char* name = code_page::AfterLastSeparator(path);
  if (name == path) return {".", 1, path};
  if (name == path + 1) return {"/", 1, name};
  return {path, static_cast<std::size_t>(name - 1 - path), name};
}

bool SameDirectory(const PathParts& a, const PathParts& b) {
  return a.directory_length == b.directory_length &&
         std::memcmp(a.directory, b.directory, a.directory_length) == 0;
}

bool DirectoryName::Keep(const PathParts& parts) {
  text[0] = '\0';
  length = 0;
  if (parts.directory_length >= sizeof text) return false;
  std::memcpy(text, parts.directory, parts.directory_length);
  text[parts.directory_length] = '\0';
  length = parts.directory_length;
  return true;
}

namespace {

// Whether a directory's name in `path` ends in a dot. Neither the dot nor
// a separator is ever the second byte of a double-byte character.
bool HoldsDirectoryEndingInDot(const char* path) {
  return std::strstr(path, "./") != nullptr ||
         std::strstr(path, ".\\") != nullptr;
}

// Windows reads the path of every file call as GetFullPathName reads a
// path, once more: a directory's name loses one dot that ends it, so the
// full path of `d..\*`, `d.\*`, lists d. A name as typed that is an entry of
// its own, which only POSIX can hold, stays as it is; so do names of dots
// alone.
void DropDotsThatEndDirectories(char* posix_path) {
  for (char* slash = std::strchr(posix_path, '/'); slash != nullptr;
       slash = std::strchr(slash + 1, '/')) {
    if (slash == posix_path || slash[-1] != '.') continue;
    const char* begin = slash;
    while (begin > posix_path && begin[-1] != '/') --begin;
    if (std::strspn(begin, ".") >= static_cast<std::size_t>(slash - begin)) {
      continue;
    }
    *slash = '\0';
    struct stat as_typed;
    const bool of_its_own = lstat(posix_path, &as_typed) == 0;
    *slash = '/';
    if (of_its_own) continue;
    std::memmove(slash - 1, slash, std::strlen(slash) + 1);
    --slash;
  }
}

}  // namespace

bool ToPosixPath(const char* path, char (&posix_path)[MAX_PATH]) {
  const std::size_t length = std::strlen(path);
  if (length >= MAX_PATH) return false;
  std::memcpy(posix_path, path, length + 1);
  if (std::strchr(posix_path, '\\') != nullptr) {
    for (char* p = posix_path; *p != '\0'; p += code_page::CharacterBytes(p)) {
      if (*p == '\\') *p = '/';
    }
  }
  if (HoldsDirectoryEndingInDot(posix_path)) {
    DropDotsThatEndDirectories(posix_path);
  }
  return true;
}

const char* PosixPathOf(const char* path, char (&buffer)[MAX_PATH]) {
  if (std::strchr(path, '\\') == nullptr && !HoldsDirectoryEndingInDot(path)) {
    return std::strlen(path) < MAX_PATH ? path : nullptr;
  }
  return ToPosixPath(path, buffer) ? buffer : nullptr;
}

}  // namespace platform
