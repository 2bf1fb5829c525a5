#include "platform/posix_text.h"

#include <cstring>

namespace platform {

// Both scan for 0x5C first: a path without that byte has no backslash to
// look at, whatever the code page.
bool HoldsBackslash(const char* name) {
  if (std::strchr(name, '\\') == nullptr) return false;
  for (const char* p = name; *p != '\0'; p += CharacterBytes(p)) {
    if (*p == '\\') return true;
  }
  return false;
}

bool ToPosixPath(const char* path, char (&posix_path)[MAX_PATH]) {
  const std::size_t length = std::strlen(path);
  if (length >= MAX_PATH) return false;
  std::memcpy(posix_path, path, length + 1);
  if (std::strchr(posix_path, '\\') == nullptr) return true;
  for (char* p = posix_path; *p != '\0'; p += CharacterBytes(p)) {
    if (*p == '\\') *p = '/';
  }
  return true;
}

}  // namespace platform
