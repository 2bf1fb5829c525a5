// Absolute paths with Win32 rules, read over the argument alone: both
// separators read, runs of them collapse, "." vanishes and ".." never climbs
// above the root. Then, as Win32 trims a path once "." and ".." are read,
// the dots and blanks that end its last component go, and one dot that ends
// each other component (a name of dots alone, "...", stays a name). No file
// is asked. The current directory is the kernel's, exact: no rule of typed
// text touches it.
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/last_error.h"
#include "platform/posix/native_path.h"
#include "text/code_page.h"

namespace platform {
namespace {

// Room for any current directory and a path that walks back out of it; a
// path that needs more fails, as one that does not fit would.
constexpr std::size_t kScratchSize = 2 * static_cast<std::size_t>(PATH_MAX);

bool IsDotOrBlank(char c) { return c == '.' || c == ' '; }

class AbsolutePath {
 public:
  AbsolutePath() { text_[0] = '/'; }

  // "." and ".." are read here, by the text alone: a ".." takes away the
  // component before it, whatever that is.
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

  // What is there so far is the current directory, exact.
  void KeepAsExact() {
    exact_length_ = length_;
    KnowCurrentDirectory(text_, length_);
  }

  // The current directory's path, which a typed path may name from the
  // root: a name of it that a typed one leaves takes the second reading.
  void KnowCurrentDirectory(const char* path, std::size_t length) {
    if (length >= sizeof current_) return;
    current_length_ = length;
    std::memcpy(current_, path, length);
  }

  // Win32's trim of the typed components, once "." and ".." are read: the
  // last one, where the path does not end in a separator, loses the dots
  // and blanks that end it; every other one dot that ends it. No trail
  // byte of any page is a dot or a blank, so the bytes at the end tell.
  // True where the last component went whole: the path then ends in a
  // separator, as Win32 leaves it.
  bool TrimTypedComponents(bool ends_in_separator) {
    std::size_t out = exact_length_;
    std::size_t begin = exact_length_;
    if (begin < length_ && text_[begin] == '/') out = ++begin;
    bool emptied = false;
    while (begin < length_) {
      std::size_t end = begin;
      while (end < length_ && text_[end] != '/') ++end;
      const bool last = end == length_;
      std::size_t kept = end - begin;
      if (last && !ends_in_separator) {
        while (kept > 0 && IsDotOrBlank(text_[begin + kept - 1])) --kept;
        emptied = kept == 0;
      } else if (text_[end - 1] == '.' &&
                 std::strspn(text_ + begin, ".") < end - begin) {
        --kept;
      }
      std::memmove(text_ + out, text_ + begin, kept);
      // A file call reads a directory's name once more, but spares the
      // current directory's own names; one that a typed name only now
      // matches takes that second reading here.
      if (!last && kept > 1 && text_[out + kept - 1] == '.' &&
          IsCurrentDirectoryPart(out + kept)) {
        --kept;
      }
      out += kept;
      if (!last) text_[out++] = '/';
      begin = end + 1;
    }
    length_ = out;
    // An emptied last component leaves the separator before it, unless
    // that is the root's.
    if (emptied && length_ > 1) --length_;
    return emptied;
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
      char* last = buffer + (code_page::AfterLastSeparator(buffer) - buffer);
      *file_part = *last != '\0' ? last : nullptr;
    }
    return length;
  }

 private:
  // Back by bytes: no page takes a slash as a trail byte, so each slash
  // byte is a separator of its own.
  void RemoveLastComponent() {
    while (length_ > 1 && text_[length_ - 1] != '/') --length_;
    if (length_ > 1) --length_;
    if (length_ < exact_length_) exact_length_ = length_;
  }

  // Whether the first `length` bytes of the path are the current
  // directory's path, or that of a directory above it.
  [[nodiscard]] bool IsCurrentDirectoryPart(std::size_t length) const {
    return length <= current_length_ &&
           (length == current_length_ || current_[length] == '/') &&
           std::memcmp(text_, current_, length) == 0;
  }

  char text_[kScratchSize];
  std::size_t length_ = 1;
  char current_[PATH_MAX]{};
  std::size_t current_length_ = 0;
  // The bytes of the current directory still at the start: no trim reads
  // them.
  std::size_t exact_length_ = 1;
};

// Windows' own path forms, `\\?\` and `\\.\` with either separator, name
// volumes and devices by their Win32 names, which POSIX has not: no POSIX
// path stands for them, and none is searched in their place.
bool IsDevicePath(const char* path) {
  return code_page::IsSeparator(path[0]) && code_page::IsSeparator(path[1]) &&
         (path[2] == '?' || path[2] == '.') &&
         (code_page::IsSeparator(path[3]) || path[3] == '\0');
}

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
  // Windows' ANSI calls take no path of MAX_PATH bytes or more, however
  // short its full form would be.
  if (std::strlen(path) >= MAX_PATH) {
    SetLastErrorCode(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  if (IsDevicePath(path)) {
    SetLastErrorCode(ERROR_INVALID_NAME);
    return 0;
  }
  AbsolutePath full;
  char current[PATH_MAX];
  const bool current_read = ReadCurrentDirectory(current);
  if (!code_page::IsSeparator(path[0])) {
    if (!current_read || !full.AddComponents(current, false)) return 0;
    full.KeepAsExact();
  } else if (current_read) {
    full.KnowCurrentDirectory(current, std::strlen(current));
  }
  if (!full.AddComponents(path, true)) {
    SetLastErrorCode(ERROR_INVALID_NAME);
    return 0;
  }
  const bool ends_in_separator = code_page::EndsInSeparator(path);
  const bool emptied = full.TrimTypedComponents(ends_in_separator);
  if ((emptied || ends_in_separator) && !full.AddTrailingSeparator()) {
    return 0;
  }
  return full.CopyOut(buffer_length, buffer, file_part);
}

void NameDirectoryAsOpened(char (&directory)[MAX_PATH]) {
  char posix[MAX_PATH];
  char opened[MAX_PATH];
  const char* path = PosixPathOf(directory, posix);
  if (path == nullptr || !ResolveDirectory(SplitAtLastSlash(path), opened)) {
    return;
  }
  const std::size_t length = std::strlen(opened);
  // The reading only takes bytes away: the separator fits after it.
  if (opened[length - 1] == '/' || length + 1 >= sizeof directory) return;
  std::memcpy(directory, opened, length);
  directory[length] = '/';
  directory[length + 1] = '\0';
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
