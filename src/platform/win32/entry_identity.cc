// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cwchar>

#include "platform/win32/entry_identity.h"
#include "platform/win32/handle_rename.h"
#include "platform/win32/names.h"

namespace platform::win32 {
namespace {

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
  const ::HANDLE opened = OpenForRename(directory, 0, 0);
  if (opened == INVALID_HANDLE_VALUE) return nullptr;
  g_directory.known = FinalPathOf(opened, g_directory.final_path);
  ::CloseHandle(opened);
  return g_directory.known ? g_directory.final_path : nullptr;
}

}  // namespace

bool OpensAsItself(::HANDLE file, const wchar_t* path) {
  const wchar_t* separator = std::wcsrchr(path, L'\\');
  if (separator == nullptr || separator[1] == L'\0') return false;
  win32::WidePath directory;
  const auto directory_length = static_cast<std::size_t>(separator - path);
  std::wmemcpy(directory, path, directory_length);
  // A drive's root keeps its separator: "D:" alone is a current directory,
  // and "\\?\D:" the volume itself.
  const bool root =
      directory_length >= 2 && directory[directory_length - 1] == L':';
  directory[directory_length + (root ? 1 : 0)] = L'\0';
  if (root) directory[directory_length] = L'\\';

  const wchar_t* final_directory = FinalPathOfDirectory(directory);
  FinalPath final_entry;
  if (final_directory == nullptr || !FinalPathOf(file, final_entry)) {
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

}  // namespace platform::win32
