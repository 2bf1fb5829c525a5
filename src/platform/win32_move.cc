// The rename, and what the file system says about the entry before the
// first step of one.
//
// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/code_page.h"
#include "platform/win32_names.h"

namespace platform {
namespace {

// Long enough for a final path of any path text, with its "\\?\UNC\" head.
constexpr ::DWORD kFinalPathSize = 2 * win32::kWidePathSize;
using FinalPath = wchar_t[kFinalPathSize];

// Win32 path parsing drops the dots and blanks that end a path, so a path
// to such an entry names another file, or none.
bool EndsInDotOrBlank(const char* path) {
  const std::size_t length = std::strlen(path);
  return length > 0 && (path[length - 1] == '.' || path[length - 1] == ' ');
}

// A wildcard, or the default character that stands for a character the
// code page cannot carry: no Win32 name holds one, so such a path could
// only be read as a pattern.
bool HoldsWildcard(const char* path) {
  for (const char* p = path; *p != '\0'; p += code_page::CharacterBytes(p)) {
    if (*p == '?' || *p == '*') return true;
  }
  return false;
}

bool FinalPathOf(const wchar_t* path, ::DWORD flags, FinalPath& final_path) {
  const ::HANDLE file = ::CreateFileW(
      path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const ::DWORD length =
      ::GetFinalPathNameByHandleW(file, final_path, kFinalPathSize, 0);
  ::CloseHandle(file);
  return length != 0 && length < kFinalPathSize;
}

// The directory of the scan, as the file system resolves it through links
// and short names, found once for each directory text.
struct ResolvedDirectory {
  win32::WidePath text;
  FinalPath final_path;
  bool known;
};
ResolvedDirectory g_directory{};

const wchar_t* FinalPathOfDirectory(const wchar_t* directory) {
  if (g_directory.known && std::wcscmp(g_directory.text, directory) == 0) {
    return g_directory.final_path;
  }
  g_directory.known = false;
  std::wcscpy(g_directory.text, directory);
  if (!FinalPathOf(directory, 0, g_directory.final_path)) return nullptr;
  g_directory.known = true;
  return g_directory.final_path;
}

// Whether the entry at `path` is the file that a rename of it moves. Opened
// as a rename opens it, the entry resolves to its own name under the
// directory's final path: so does every plain file, through a linked or
// short-named directory too, and so does a link on Windows, which renames
// the link. Wine follows a link to a file on the open, as on the rename,
// which would move the file it leads to, wherever that is; its final path
// names that file, and the link is refused.
bool OpensAsItself(const wchar_t* path) {
  const wchar_t* separator = std::wcsrchr(path, L'\\');
  if (separator == nullptr || separator[1] == L'\0') return false;
  win32::WidePath directory;
  const auto directory_length = static_cast<std::size_t>(separator - path);
  std::wmemcpy(directory, path, directory_length);
  // A drive's root keeps its separator: "D:" alone is a current directory.
  const bool root = directory_length == 2 && directory[1] == L':';
  directory[directory_length + (root ? 1 : 0)] = L'\0';
  if (root) directory[directory_length] = L'\\';

  const wchar_t* final_directory = FinalPathOfDirectory(directory);
  FinalPath final_entry;
  if (final_directory == nullptr ||
      !FinalPathOf(path, FILE_FLAG_OPEN_REPARSE_POINT, final_entry)) {
    return false;
  }
  const std::size_t length = std::wcslen(final_directory);
  const bool ends_in_separator =
      length > 0 && final_directory[length - 1] == L'\\';
  return std::wcsncmp(final_entry, final_directory, length) == 0 &&
         (ends_in_separator || final_entry[length] == L'\\') &&
         std::wcscmp(final_entry + length + (ends_in_separator ? 0 : 1),
                     separator + 1) == 0;
}

// Where the last checked file went. A rename from there is that file's
// second step, or its step back: it follows the first with no check
// between, so that the file spends the least time between its names.
win32::WidePath g_checked_file_moved_to{};

bool IsCaseOnly(const char* existing_path, const char* new_path) {
  return code_page::SameIgnoringCase(existing_path, new_path);
}

}  // namespace

BOOL MoveFileA(const char* existing_path, const char* new_path) {
  win32::WidePath from;
  win32::WidePath to;
  if (EndsInDotOrBlank(existing_path) || EndsInDotOrBlank(new_path) ||
      HoldsWildcard(existing_path) || HoldsWildcard(new_path) ||
      !win32::ToWide(existing_path, from) || !win32::ToWide(new_path, to)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  const bool follows_checked_move =
      std::wcscmp(from, g_checked_file_moved_to) == 0;
  if (!follows_checked_move) g_checked_file_moved_to[0] = L'\0';
  // A case-only rename renames the link itself on Windows, and nothing on
  // Wine: it needs no check.
  const bool checked = !follows_checked_move &&
                       !IsCaseOnly(existing_path, new_path);
  if (checked && !OpensAsItself(from)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // A failed second step keeps the mark: the step back follows it.
  if (!::MoveFileW(from, to)) return 0;
  if (checked) {
    std::wcscpy(g_checked_file_moved_to, to);
  } else {
    g_checked_file_moved_to[0] = L'\0';
  }
  return 1;
}

}  // namespace platform
