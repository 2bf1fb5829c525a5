// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cwchar>

#include "platform/win32/entry_identity.h"
#include "platform/win32/handle_rename.h"
#include "platform/win32/held_file.h"

namespace platform::win32 {
namespace {

// Asked of the file's basic record alone: Wine reads the volume's record
// too for GetFileInformationByHandle, which costs more than a step.
bool IsReadOnly(::HANDLE file) {
  ::FILE_BASIC_INFO information;
  return ::GetFileInformationByHandleEx(file, FileBasicInfo, &information,
                                        sizeof information) == 0 ||
         (information.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

bool HeldFile::IsAt(const wchar_t* path) const {
  return file_ != INVALID_HANDLE_VALUE && std::wcscmp(path, at_) == 0;
}

void HeldFile::LetGo() {
  if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  at_[0] = L'\0';
}

BOOL HeldFile::MoveTo(const wchar_t* to) {
  if (!RenameOpenFile(file_, to)) return 0;  // kept, for the step back
  LetGo();
  return 1;
}

BOOL HeldFile::MoveChecked(const wchar_t* open_at, const wchar_t* from,
                           const wchar_t* rename_to, const wchar_t* to) {
  const ::HANDLE file =
      OpenForRename(open_at, DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) return 0;
  if (!OpensAsItself(file, from)) {
    ::CloseHandle(file);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  if (!RenameOpenFile(file, rename_to)) {
    const ::DWORD error = ::GetLastError();
    ::CloseHandle(file);
    ::SetLastError(error);
    return 0;
  }
  file_ = file;
  std::wcscpy(at_, to);
  return 1;
}

bool HeldFile::RemoveName() {
  ::FILE_DISPOSITION_INFO removal{TRUE};
  return ::SetFileInformationByHandle(file_, FileDispositionInfo, &removal,
                                      sizeof removal) != 0;
}

BOOL HeldFile::LinkTo(const UnixPath& exact_from, const UnixPath& exact_to) {
  if (IsReadOnly(file_)) return MoveTo(exact_to);
  if (!::CreateHardLinkW(exact_to, exact_from, nullptr)) {
    if (::GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return MoveTo(exact_to);  // no links here
  }
  const bool removed = RemoveName();
  LetGo();
  if (!removed) ::SetLastError(ERROR_KEPT_BOTH_NAMES);
  return removed ? 1 : 0;
}

}  // namespace platform::win32
