#include "rename/full_path.h"

#include <cstring>

#include "rename/path_text.h"
#include "text/code_page.h"

char* ResolveFullPath(char* buffer, const char* path, platform::DWORD length) {
  if (path[0] == '\0') {
    PathText current;
    const platform::DWORD current_length =
        platform::GetCurrentDirectoryA(platform::MAX_PATH, current);
    // The current directory becomes the search pattern itself: a name
    // that holds a wildcard would make it a pattern over the directory
    // above, and rename files there.
    if (current_length == 0 || current_length >= platform::MAX_PATH ||
        current_length + 1 > length || code_page::HoldsWildcard(current)) {
      return nullptr;
    }
    std::memcpy(buffer, current, current_length);
    buffer[current_length] = '\0';
    return buffer;
  }
  char* file_part = nullptr;
  const platform::DWORD full_length =
      platform::GetFullPathNameA(path, length, buffer, &file_part);
  if (full_length == 0 || full_length >= length) return nullptr;
  return buffer;
}
