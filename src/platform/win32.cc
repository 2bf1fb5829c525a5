// The Win32 build: each call passes straight through to KERNEL32.dll.
//
// This header goes first: <windows.h> defines MAX_PATH and the attribute
// names as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

#include "platform/code_page.h"

namespace platform {

static_assert(sizeof(::DWORD) == sizeof(DWORD), "DWORD is 32 bits");
static_assert(sizeof(platform::WIN32_FIND_DATAA::cFileName) ==
                  sizeof(::WIN32_FIND_DATAA::cFileName),
              "names fit the same buffer");
static_assert(sizeof(platform::CPINFO) == sizeof(::CPINFO),
              "code page records agree");

namespace {

// Win32 path parsing drops the dots and blanks that end a path, so a path
// to such an entry names another file, or none.
bool EndsInDotOrBlank(const char* path) {
  const std::size_t length = std::strlen(path);
  return length > 0 && (path[length - 1] == '.' || path[length - 1] == ' ');
}

// Wine renames what a symbolic link leads to, wherever that is, and not the
// link. A rename to another name is made only for a file that its own path
// opens; that is all the program's renames on Windows, and all on Wine but
// those of links. A case-only rename renames the link itself on Windows and
// nothing on Wine, so it needs no check.
bool OpensAsItself(const char* path) {
  const ::HANDLE file = ::CreateFileA(
      path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char final_path[MAX_PATH + 8];
  const ::DWORD length =
      ::GetFinalPathNameByHandleA(file, final_path, sizeof final_path, 0);
  ::CloseHandle(file);
  if (length == 0 || length >= sizeof final_path) return false;
  const char* opened = final_path;
  if (std::strncmp(opened, "\\\\?\\", 4) == 0) opened += 4;
  return code_page::SameIgnoringCase(opened, path);
}

// Held while a file is between two names. A console control event waits
// for it in the handler's own thread, then goes on to the default handler,
// which ends the process.
CRITICAL_SECTION g_between_names;
bool g_between_names_ready = false;

BOOL WINAPI WaitForFileBetweenNames(::DWORD /*event*/) {
  ::EnterCriticalSection(&g_between_names);
  return FALSE;
}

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
  if (EndsInDotOrBlank(existing_path) || EndsInDotOrBlank(new_path)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  if (!code_page::SameIgnoringCase(existing_path, new_path) &&
      !OpensAsItself(existing_path)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return ::MoveFileA(existing_path, new_path);
}

DWORD GetLastError() { return ::GetLastError(); }

DWORD GetCurrentProcessId() { return ::GetCurrentProcessId(); }

UINT GetACP() { return ::GetACP(); }

BOOL GetCPInfo(UINT code_page, CPINFO* info) {
  ::CPINFO native;
  if (!::GetCPInfo(code_page, &native)) return 0;
  info->MaxCharSize = native.MaxCharSize;
  std::memcpy(info->DefaultChar, native.DefaultChar, sizeof info->DefaultChar);
  std::memcpy(info->LeadByte, native.LeadByte, sizeof info->LeadByte);
  return 1;
}

void HoldTerminationRequests() {
  if (!g_between_names_ready) {
    ::InitializeCriticalSection(&g_between_names);
    ::SetConsoleCtrlHandler(WaitForFileBetweenNames, TRUE);
    g_between_names_ready = true;
  }
  ::EnterCriticalSection(&g_between_names);
}

void ReleaseTerminationRequests() {
  ::LeaveCriticalSection(&g_between_names);
}

}  // namespace platform
