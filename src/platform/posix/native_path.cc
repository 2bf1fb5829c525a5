#include "platform/posix/native_path.h"

#include <unistd.h>

#include <climits>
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

namespace {

// The length of the start of `path` that is the current directory's own
// path, or a directory above it, as the kernel names them: whole
// components, compared by their text.
std::size_t CurrentDirectoryPart(const char* path) {
  char current[PATH_MAX];
  if (path[0] != '/' || getcwd(current, sizeof current) == nullptr) return 0;
  std::size_t common = 0;
  for (std::size_t i = 0;; ++i) {
    const bool path_ends = path[i] == '/' || path[i] == '\0';
    const bool current_ends = current[i] == '/' || current[i] == '\0';
    if (path_ends && current_ends) common = i;
    if (path[i] != current[i] || path[i] == '\0') return common;
  }
}

// Windows reads the path of every file call as GetFullPathName reads a
// path, once more: a directory's name loses one dot that ends it, so that
// the full path of `d..\*`, `d.\*`, lists `d`; a name of dots alone stays.
// By the text alone, but for the current directory's own names: those are
// the kernel's, exact, and a dot that ends one is its own (a current
// directory `ab.`). `path` ends in a slash.
void DropDotsThatEndDirectories(char* path) {
  char* const exact_end = path + CurrentDirectoryPart(path);
  for (char* slash = std::strchr(path, '/'); slash != nullptr;
       slash = std::strchr(slash + 1, '/')) {
    if (slash <= exact_end || slash[-1] != '.') continue;
    const char* begin = slash;
    while (begin > path && begin[-1] != '/') --begin;
    if (std::strspn(begin, ".") >= static_cast<std::size_t>(slash - begin)) {
      continue;
    }
    std::memmove(slash - 1, slash, std::strlen(slash) + 1);
    --slash;
  }
}

}  // namespace

bool ResolveDirectory(const PathParts& parts, char (&resolved)[MAX_PATH]) {
  if (parts.directory_length + 1 >= sizeof resolved) return false;
  std::memcpy(resolved, parts.directory, parts.directory_length);
  resolved[parts.directory_length] = '/';
  resolved[parts.directory_length + 1] = '\0';
  if (std::strstr(resolved, "./") != nullptr) {
    DropDotsThatEndDirectories(resolved);
  }
  const std::size_t length = std::strlen(resolved);
  if (length > 1) resolved[length - 1] = '\0';
  return true;
}

bool ToPosixPath(const char* path, char (&posix_path)[MAX_PATH]) {
  const std::size_t length = std::strlen(path);
  if (length >= MAX_PATH) return false;
  std::memcpy(posix_path, path, length + 1);
  if (std::strchr(posix_path, '\\') != nullptr) {
    for (char* p = posix_path; *p != '\0'; p += code_page::CharacterBytes(p)) {
      if (*p == '\\') *p = '/';
    }
  }
  return true;
}

const char* PosixPathOf(const char* path, char (&buffer)[MAX_PATH]) {
  if (std::strchr(path, '\\') == nullptr) {
    return std::strlen(path) < MAX_PATH ? path : nullptr;
  }
  return ToPosixPath(path, buffer) ? buffer : nullptr;
}

}  // namespace platform
