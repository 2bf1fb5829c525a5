// Absolute paths by text alone, with Win32 rules: both separators read, runs
// of them collapse, "." vanishes and ".." never climbs above the root.
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/code_page.h"
#include "platform/platform.h"
#include "platform/posix_text.h"

namespace platform {
namespace {

// Room for any current directory and a path that walks back out of it; a
// path that needs more fails, as one that does not fit would.
constexpr std::size_t kScratchSize = 2 * static_cast<std::size_t>(PATH_MAX);

class AbsolutePath {
 public:
  AbsolutePath() { text_[0] = '/'; }

  bool AddComponent(const char* begin, std::size_t length) {
    if (length == 0 || (length == 1 && begin[0] == '.')) return true;
    if (length == 2 && begin[0] == '.' && begin[1] == '.') {
      RemoveLastComponent();
      return true;
    }
    const std::size_t separator = length_ > 1 ? 1 : 0;
    if (length_ + separator + length >= kScratchSize) return false;
    if (separator != 0) text_[length_++] = '/';
    std::memcpy(text_ + length_, begin, length);
    length_ += length;
    return true;
  }

  // Adds each component of `path`; `both_separators` says whether a
  // backslash separates too.
  bool AddComponents(const char* path, bool both_separators) {
    const char* component = path;
    for (const char* p = path;; p += code_page::CharacterBytes(p)) {
      const bool end = *p == '\0';
      const bool separator =
          both_separators ? code_page::IsSeparator(*p) : *p == '/';
      if (!end && !separator) continue;
      if (!AddComponent(component, static_cast<std::size_t>(p - component))) {
        return false;
      }
      if (end) return true;
      component = p + 1;
    }
  }

  bool AddTrailingSeparator() {
    if (length_ == 1) return true;
    if (length_ + 1 >= kScratchSize) return false;
    text_[length_++] = '/';
    return true;
  }

  // Win32 semantics: the length without the zero end when it fits, the
  // size needed when it does not, 0 for a path of MAX_PATH bytes or more.
  DWORD CopyOut(DWORD buffer_length, char* buffer, char** file_part) const {
    if (length_ >= MAX_PATH) return 0;
    const auto length = static_cast<DWORD>(length_);
    if (length + 1 > buffer_length) return length + 1;
    std::memcpy(buffer, text_, length_);
    buffer[length_] = '\0';
    if (file_part != nullptr) {
      char* last = std::strrchr(buffer, '/') + 1;
      *file_part = *last != '\0' ? last : nullptr;
    }
    return length;
  }

 private:
  void RemoveLastComponent() {
    while (length_ > 1 && text_[length_ - 1] != '/') --length_;
    if (length_ > 1) --length_;
  }

  char text_[kScratchSize];
  std::size_t length_ = 1;
};

// The current directory as the kernel gives it, refused when one of its
// names holds a backslash that a Win32 path would read as a separator.
bool ReadCurrentDirectory(char (&directory)[PATH_MAX]) {
  return getcwd(directory, sizeof directory) != nullptr &&
         directory[0] == '/' && !HoldsBackslash(directory);
}

}  // namespace

DWORD GetFullPathNameA(const char* path, DWORD buffer_length, char* buffer,
                       char** file_part) {
  if (file_part != nullptr) *file_part = nullptr;
  if (path == nullptr || path[0] == '\0') return 0;
  AbsolutePath full;
  if (!code_page::IsSeparator(path[0])) {
    char current[PATH_MAX];
    if (!ReadCurrentDirectory(current) ||
        !full.AddComponents(current, false)) {
      return 0;
    }
  }
  if (!full.AddComponents(path, true)) return 0;
  if (code_page::EndsInSeparator(path) && !full.AddTrailingSeparator()) {
    return 0;
  }
  return full.CopyOut(buffer_length, buffer, file_part);
}

DWORD GetCurrentDirectoryA(DWORD buffer_length, char* buffer) {
  char current[PATH_MAX];
  if (!ReadCurrentDirectory(current)) return 0;
  const std::size_t length = std::strlen(current);
  if (length + 1 > buffer_length) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, current, length + 1);
  return static_cast<DWORD>(length);
}

}  // namespace platform
