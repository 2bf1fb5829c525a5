// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/win32/handle_rename.h"
#include "platform/win32/names.h"

namespace platform::win32 {

bool FinalPathOf(::HANDLE file, FinalPath& final_path) {
  const ::DWORD length =
      ::GetFinalPathNameByHandleW(file, final_path, kFinalPathSize, 0);
  return length != 0 && length < kFinalPathSize;
}

bool SameEntry(::HANDLE one, ::HANDLE other) {
  ::BY_HANDLE_FILE_INFORMATION first;
  ::BY_HANDLE_FILE_INFORMATION second;
  return ::GetFileInformationByHandle(one, &first) != 0 &&
         ::GetFileInformationByHandle(other, &second) != 0 &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

::HANDLE OpenForRename(const wchar_t* path, ::DWORD access, ::DWORD flags) {
  return ::CreateFileW(path, access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

bool RenameOpenFile(::HANDLE file, const wchar_t* new_path,
                    Replacing replace) {
  win32::WidePath resolved;
  const wchar_t* full = new_path;
  // A path of Wine's Unix namespace is whole as it is, and longer.
  if (std::wcsncmp(new_path, L"\\\\?\\unix\\", 9) != 0) {
    const ::DWORD length =
        ::GetFullPathNameW(new_path, win32::kWidePathSize, resolved, nullptr);
    if (length == 0 || length >= win32::kWidePathSize) return false;
    full = resolved;
  } else if (std::wcslen(new_path) + 8 > kFinalPathSize) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  const std::size_t device_head = DeviceHeadLength(full);
  const bool unc = device_head == 0 && full[0] == L'\\' && full[1] == L'\\';
  // The record ends in its name, as long as the name is: the usual Win32
  // layout of a variable-sized record in a buffer of its own.
  alignas(::FILE_RENAME_INFO) unsigned char
      buffer[sizeof(::FILE_RENAME_INFO) + kFinalPathSize * sizeof(wchar_t)]{};
  auto* request = reinterpret_cast<::FILE_RENAME_INFO*>(buffer);
  request->ReplaceIfExists =
      replace == Replacing::kWhatNamesNoFile ? TRUE : FALSE;
  request->RootDirectory = nullptr;
  const wchar_t* head = unc ? L"\\??\\UNC" : L"\\??\\";
  // UNC keeps one backslash; a device head is the NT namespace's own.
  const wchar_t* rest = full + (unc ? 1 : device_head);
  std::wcscpy(request->FileName, head);
  std::wcscat(request->FileName, rest);
  const std::size_t bytes = std::wcslen(request->FileName) * sizeof(wchar_t);
  request->FileNameLength = static_cast<::DWORD>(bytes);
  return ::SetFileInformationByHandle(file, FileRenameInfo, request,
                                      sizeof buffer) != 0;
}

}  // namespace platform::win32
