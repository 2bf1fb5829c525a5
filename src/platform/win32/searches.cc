// The search calls over the wide ones, and the renames of a search's
// entries by name. A search is what the program holds: the native handle
// and the directory part of its pattern, which each entry's path begins
// with.
//
// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/names.h"
#include "text/code_page.h"

namespace platform {
namespace {

struct Search {
  ::HANDLE native;
  std::size_t directory_length;
  char directory[MAX_PATH];
};

// The pattern's directory part, as Win32 reads it: up to its last
// separator, or its drive where it holds none (`D:*`).
std::size_t DirectoryLength(const char* pattern) {
  const char* name = code_page::AfterLastSeparator(pattern);
  if (name == pattern && pattern[0] != '\0' && pattern[1] == ':') name += 2;
  return static_cast<std::size_t>(name - pattern);
}

// No allocation of the C++ runtime: the process heap of Win32 itself.
Search* NewSearch(::HANDLE native, const char* pattern) {
  void* memory = ::HeapAlloc(::GetProcessHeap(), 0, sizeof(Search));
  if (memory == nullptr) return nullptr;
  auto* search = static_cast<Search*>(memory);
  search->native = native;
  search->directory_length = DirectoryLength(pattern);
  std::memcpy(search->directory, pattern, search->directory_length);
  return search;
}

// The search's directory then `name`, of `length` bytes, within MAX_PATH
// bytes with the zero end.
bool JoinEntryPath(const Search& search, const char* name, std::size_t length,
                   char (&path)[MAX_PATH]) {
  if (search.directory_length + length >= MAX_PATH) return false;
  std::memcpy(path, search.directory, search.directory_length);
  std::memcpy(path + search.directory_length, name, length + 1);
  return true;
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* record) {
  win32::WidePath wide;
  if (!win32::ToWide(pattern, wide)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  ::WIN32_FIND_DATAW native;
  const ::HANDLE found = ::FindFirstFileW(wide, &native);
  if (found == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  Search* search = NewSearch(found, pattern);
  if (search == nullptr) {
    ::FindClose(found);
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  win32::CopyRecord(native, record);
  return search;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* record) {
  ::WIN32_FIND_DATAW native;
  const ::BOOL found =
      ::FindNextFileW(static_cast<Search*>(search)->native, &native);
  if (found) win32::CopyRecord(native, record);
  return found;
}

BOOL FindClose(HANDLE search) {
  auto* held = static_cast<Search*>(search);
  const ::BOOL closed = ::FindClose(held->native);
  ::HeapFree(::GetProcessHeap(), 0, held);
  return closed;
}

BOOL MoveEntryA(HANDLE search, const char* existing_name,
                const char* new_name) {
  const std::size_t existing_length = code_page::EntryNameLength(existing_name);
  const std::size_t new_length = code_page::EntryNameLength(new_name);
  if (existing_length == code_page::kNoEntryName ||
      new_length == code_page::kNoEntryName) {
    ::SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  const Search& held = *static_cast<const Search*>(search);
  char existing_path[MAX_PATH];
  char new_path[MAX_PATH];
  if (!JoinEntryPath(held, existing_name, existing_length, existing_path) ||
      !JoinEntryPath(held, new_name, new_length, new_path)) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  return MoveFileA(existing_path, new_path);
}

}  // namespace platform
