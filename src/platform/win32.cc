// The Win32 build: each call passes straight through to KERNEL32.dll.
//
// This header goes first: <windows.h> defines MAX_PATH and the attribute
// names as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

namespace platform {

static_assert(sizeof(::DWORD) == sizeof(DWORD), "DWORD is 32 bits");
static_assert(sizeof(platform::WIN32_FIND_DATAA::cFileName) ==
                  sizeof(::WIN32_FIND_DATAA::cFileName),
              "names fit the same buffer");
static_assert(sizeof(platform::CPINFO) == sizeof(::CPINFO),
              "code page records agree");

namespace {

void CopyRecord(const ::WIN32_FIND_DATAA& native, WIN32_FIND_DATAA* record) {
  record->dwFileAttributes = native.dwFileAttributes;
  std::memcpy(record->cFileName, native.cFileName, sizeof record->cFileName);
}

}  // namespace

DWORD GetFullPathNameA(const char* path, DWORD buffer_length, char* buffer,
                       char** file_part) {
  return ::GetFullPathNameA(path, buffer_length, buffer, file_part);
}

DWORD GetCurrentDirectoryA(DWORD buffer_length, char* buffer) {
  return ::GetCurrentDirectoryA(buffer_length, buffer);
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* record) {
  ::WIN32_FIND_DATAA native;
  const ::HANDLE search = ::FindFirstFileA(pattern, &native);
  if (search != INVALID_HANDLE_VALUE) CopyRecord(native, record);
  return search;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* record) {
  ::WIN32_FIND_DATAA native;
  const ::BOOL found = ::FindNextFileA(search, &native);
  if (found) CopyRecord(native, record);
  return found;
}

BOOL FindClose(HANDLE search) { return ::FindClose(search); }

BOOL MoveFileA(const char* existing_path, const char* new_path) {
  return ::MoveFileA(existing_path, new_path);
}

UINT GetACP() { return ::GetACP(); }

BOOL GetCPInfo(UINT code_page, CPINFO* info) {
  ::CPINFO native;
  if (!::GetCPInfo(code_page, &native)) return 0;
  info->MaxCharSize = native.MaxCharSize;
  std::memcpy(info->DefaultChar, native.DefaultChar, sizeof info->DefaultChar);
  std::memcpy(info->LeadByte, native.LeadByte, sizeof info->LeadByte);
  return 1;
}

}  // namespace platform
