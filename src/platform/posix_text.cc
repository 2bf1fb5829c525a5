#include "platform/posix_text.h"

namespace platform {

bool HoldsBackslash(const char* name) {
  for (const char* p = name; *p != '\0'; p += CharacterBytes(p)) {
    if (*p == '\\') return true;
  }
  return false;
}

bool ToPosixPath(const char* path, char (&posix_path)[MAX_PATH]) {
  DWORD length = 0;
  for (const char* p = path; *p != '\0';) {
    const int bytes = CharacterBytes(p);
    if (length + bytes >= MAX_PATH) return false;
    const bool separator = bytes == 1 && *p == '\\';
    posix_path[length++] = separator ? '/' : p[0];
    if (bytes == 2) posix_path[length++] = p[1];
    p += bytes;
  }
  posix_path[length] = '\0';
  return true;
}

}  // namespace platform
