// Absolute paths with Win32 rules, read over the argument alone: both
// separators read, runs of them collapse, "." vanishes and ".." never climbs
// above the root. As on Win32, the dots and blanks that end the path go, and
// one dot that ends a directory's name. Only where a name so cut exists as
// typed, an entry of its own that no Win32 path could name, is the file
// system asked: then the path fails, so that no other directory is searched
// in its place. The current directory is the kernel's, exact: no rule of
// typed text touches it.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/last_error.h"
#include "platform/posix/native_path.h"
#include "platform/posix/same_file.h"
#include "text/code_page.h"

namespace platform {
namespace {

// Room for any current directory and a path that walks back out of it; a
// path that needs more fails, as one that does not fit would.
constexpr std::size_t kScratchSize = 2 * static_cast<std::size_t>(PATH_MAX);

bool IsSingleByte(const char* p, char c) {
  return *p == c && code_page::CharacterBytes(p) == 1;
}

// The length that Win32 keeps of a component: of the last one, all but the
// dots and blanks that end it; of any other, all but one dot that ends it.
// Read by characters, so that no second byte of a double-byte character is
// taken for a dot. A name of dots alone, "..." and on, stands for no
// directory on Win32: -1.
long KeptLength(const char* begin, std::size_t length, bool last) {
  std::size_t kept = 0;
  bool only_dots = true;
  const char* end = begin + length;
  for (const char* p = begin; p < end; p += code_page::CharacterBytes(p)) {
    const bool dot = IsSingleByte(p, '.');
    if (!dot) only_dots = false;
    const bool cut = last ? dot || IsSingleByte(p, ' ') : dot && p + 1 == end;
    if (!cut)
      kept = static_cast<std::size_t>(p - begin) + code_page::CharacterBytes(p);
  }
  if (!last && only_dots) return -1;
  return static_cast<long>(kept);
}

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

  // A component of the argument, cut as Win32 cuts it. `ends_empty` is set
  // when nothing of the last component is left: the path then ends in a
  // separator, as Win32 leaves it.
  bool AddTypedComponent(const char* begin, std::size_t length, bool last,
                         bool* ends_empty) {
    if (length == 0 || (length == 1 && begin[0] == '.') ||
        (length == 2 && begin[0] == '.' && begin[1] == '.')) {
      return AddComponent(begin, length);
    }
    const long kept = KeptLength(begin, length, last);
    if (kept < 0) return false;
    const auto kept_length = static_cast<std::size_t>(kept);
    // Refused, unless a later ".." climbs out of it: Windows reads ".." by
    // the text alone, so the name then names nothing of the path.
    if (kept_length != length && refused_from_ == kNoneRefused &&
        NamesAnEntryOfItsOwn(begin, length, kept_length)) {
      refused_from_ = length_;
    }
    if (last && kept_length == 0) *ends_empty = true;
    return AddComponent(begin, kept_length);
  }

  // Adds each component of `path`; `both_separators` says whether a
  // backslash separates too. `ends_empty` is given for the user's argument,
  // whose components are cut as Win32 cuts them.
  bool AddComponents(const char* path, bool both_separators,
                     bool* ends_empty = nullptr) {
    const char* component = path;
    for (const char* p = path;; p += code_page::CharacterBytes(p)) {
      const bool end = *p == '\0';
      const bool separator =
          both_separators ? code_page::IsSeparator(*p) : *p == '/';
      if (!end && !separator) continue;
      const auto length = static_cast<std::size_t>(p - component);
      const bool added =
          ends_empty != nullptr
              ? AddTypedComponent(component, length, end, ends_empty)
              : AddComponent(component, length);
      if (!added) return false;
      if (end) return refused_from_ == kNoneRefused;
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
      char* last = buffer + (code_page::AfterLastSeparator(buffer) - buffer);
      *file_part = *last != '\0' ? last : nullptr;
    }
    return length;
  }

 private:
  // Whether the component as typed, `length` bytes at `begin`, is an entry
  // of the directory built so far, another than its first `kept` bytes
  // name: told apart by what the file system reports, since one that ignores
  // the dots may find the same entry by both.
  bool NamesAnEntryOfItsOwn(const char* begin, std::size_t length,
                            std::size_t kept) const {
    char typed[kScratchSize + 1];
    if (!Join(begin, length, typed)) return true;
    struct stat as_typed;
    if (lstat(typed, &as_typed) != 0) return false;
    const std::size_t end = length_ + (length_ > 1 ? 1 : 0);
    typed[kept != 0 ? end + kept : length_] = '\0';
    struct stat as_cut;
    return lstat(typed, &as_cut) != 0 || !SameFile(as_typed, as_cut);
  }

  // The path built so far and the `length` bytes at `begin`, in `joined`.
  bool Join(const char* begin, std::size_t length,
            char (&joined)[kScratchSize + 1]) const {
    if (length_ + 1 + length >= sizeof joined) return false;
    std::memcpy(joined, text_, length_);
    std::size_t end = length_;
    if (end > 1) joined[end++] = '/';
    std::memcpy(joined + end, begin, length);
    joined[end + length] = '\0';
    return true;
  }

  // Back by bytes: no page takes a slash as a trail byte, so each slash
  // byte is a separator of its own.
  void RemoveLastComponent() {
    while (length_ > 1 && text_[length_ - 1] != '/') --length_;
    if (length_ > 1) --length_;
    if (length_ <= refused_from_) refused_from_ = kNoneRefused;
  }

  static constexpr std::size_t kNoneRefused = static_cast<std::size_t>(-1);

  char text_[kScratchSize];
  std::size_t length_ = 1;
  // Where the first component that names an entry of its own begins.
  std::size_t refused_from_ = kNoneRefused;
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
  if (!code_page::IsSeparator(path[0])) {
    char current[PATH_MAX];
    if (!ReadCurrentDirectory(current) ||
        !full.AddComponents(current, false)) {
      return 0;
    }
  }
  bool ends_empty = false;
  if (!full.AddComponents(path, true, &ends_empty)) {
    SetLastErrorCode(ERROR_INVALID_NAME);
    return 0;
  }
  if ((ends_empty || code_page::EndsInSeparator(path)) &&
      !full.AddTrailingSeparator()) {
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
