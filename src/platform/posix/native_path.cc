#include "platform/posix/native_path.h"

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

bool ToPosixPath(const char* path, char (&posix_path)[MAX_PATH]) {
  const std::size_t length = std::strlen(path);
  if (length >= MAX_PATH) return false;
  std::memcpy(posix_path, path, length + 1);
  if (std::strchr(posix_path, '\\') == nullptr) return true;
  for (char* p = posix_path; *p != '\0'; p += code_page::CharacterBytes(p)) {
    if (*p == '\\') *p = '/';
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
