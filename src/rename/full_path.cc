#include "rename/full_path.h"

#include <cstring>

#include "rename/path_text.h"
#include "text/code_page.h"

namespace {

// Whether the current directory or its drive completes `path`, as Win32
// reads it: all but a drive and a separator (`D:\x`), or a UNC or device
// path. `\x` is on the current drive, and so is a Unix path such as `/tmp/*`
// under Wine, which takes it for one on drive Z only where it can tell that
// it names an entry; `D:x` is in the current directory of drive D.
bool NeedsCurrentDirectory(const char* path) {
  if (path[0] != '\0' && path[1] == ':') {
    return !code_page::IsSeparator(path[2]);
  }
  return !(code_page::IsSeparator(path[0]) && code_page::IsSeparator(path[1]));
}

// Whether `path` holds a component "." or "..", read by characters. No full
// path that Windows makes holds one; Wine 8 makes ".." of a name "...", and
// the search would read it once more and climb out of the directory typed.
// The head of a device or as-typed path (`\\.\`, `\\?\`) is part of no
// name.
bool HoldsDotComponent(const char* path) {
  if (code_page::IsSeparator(path[0]) && code_page::IsSeparator(path[1]) &&
      (path[2] == '.' || path[2] == '?') && code_page::IsSeparator(path[3])) {
    path += 4;
  }
  const char* component = path;
  for (const char* p = path;; p += code_page::CharacterBytes(p)) {
    const bool end = *p == '\0';
    if (!end && !code_page::IsSeparator(*p)) continue;
    const auto length = p - component;
    if ((length == 1 || length == 2) &&
        std::strncmp(component, "..", static_cast<std::size_t>(length)) == 0) {
      return true;
    }
    if (end) return false;
    component = p + 1;
  }
}

}  // namespace

char* ResolveFullPath(char* buffer, const char* path, platform::DWORD length) {
  // A current directory that the platform put in place of the one the
  // program was started in is none that the user chose: a run there would
  // rename the files of another directory (under Wine, the Windows one).
  if (NeedsCurrentDirectory(path) &&
      platform::CurrentDirectoryMayBeSubstitute()) {
    return nullptr;
  }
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
  if (full_length == 0 || full_length >= length || HoldsDotComponent(buffer)) {
    return nullptr;
  }
  return buffer;
}
