// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cwchar>

#include "platform/win32/handle_rename.h"
#include "platform/win32/name_checks.h"

namespace platform::win32 {
namespace {

// Whether some entry bears `name`, one that no Win32 call opens among them
// too (a link that Wine cannot open, which its rename would replace): a
// path through `name` fails as "path not found" or "not a directory" only
// where the name is free or a plain file's. One call.
bool PathThroughFindsAnEntry(const wchar_t* name) {
  FinalPath through;
  if (std::wcslen(name) + 3 > kFinalPathSize) return true;
  std::wcscpy(through, name);
  std::wcscat(through, L"\\x");
  if (::GetFileAttributesW(through) != INVALID_FILE_ATTRIBUTES) return true;
  const ::DWORD error = ::GetLastError();
  return error != ERROR_PATH_NOT_FOUND && error != ERROR_DIRECTORY;
}

// Writes `name` in the case `map` gives it to `form`, `length` wide
// characters and its end; false where the mapping changes the length.
bool MapCase(const wchar_t* name, int length, ::DWORD map, wchar_t* form) {
  if (::LCMapStringW(LOCALE_INVARIANT, map, name, length, form, length) !=
      length) {
    return false;
  }
  form[length] = L'\0';
  return true;
}

// A case form of `name` other than the name itself and, where the name
// allows, other than its new name, whose lookup a FUSE driver would keep
// and then refuse the file's own step onto it. Its capitals; else its small
// letters with its first capital A to Z kept (or alone, where no other
// form is left).
bool BuildOtherCaseForm(const wchar_t* name, wchar_t* form) {
  const auto length = static_cast<int>(std::wcslen(name));
  if (!MapCase(name, length, LCMAP_UPPERCASE, form)) return false;
  if (std::wcscmp(form, name) != 0) return true;
  if (!MapCase(name, length, LCMAP_LOWERCASE, form)) return false;
  const wchar_t* capital = name;
  while (*capital != L'\0' && (*capital < L'A' || *capital > L'Z')) {
    ++capital;
  }
  if (*capital == L'\0') return true;
  wchar_t& kept = form[capital - name];
  const wchar_t small = kept;
  kept = *capital;
  if (std::wcscmp(form, name) == 0) kept = small;
  return true;
}

}  // namespace

::DWORD RefusalOfNewName(const wchar_t* to) {
  if (!PathThroughFindsAnEntry(to)) return 0;
  return ::GetFileAttributesW(to) != INVALID_FILE_ATTRIBUTES
             ? ERROR_ALREADY_EXISTS
             : ERROR_ACCESS_DENIED;
}

bool FindsTheEntryItself(const wchar_t* from, const wchar_t* to) {
  const ::HANDLE entry =
      OpenForRename(from, FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT);
  if (entry == INVALID_HANDLE_VALUE) return false;
  const ::HANDLE found =
      OpenForRename(to, FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT);
  const bool same =
      found != INVALID_HANDLE_VALUE && SameEntry(entry, found);
  if (found != INVALID_HANDLE_VALUE) ::CloseHandle(found);
  ::CloseHandle(entry);
  return same;
}

bool OtherCaseFindsAnUnseenEntry(const wchar_t* from) {
  const wchar_t* separator = std::wcsrchr(from, L'\\');
  const wchar_t* name = separator != nullptr ? separator + 1 : from;
  const auto directory_length = static_cast<std::size_t>(name - from);
  FinalPath other;
  std::wmemcpy(other, from, directory_length);
  if (!BuildOtherCaseForm(name, other + directory_length)) {
    return true;  // no other spelling to look up: taken, to be safe
  }
  if (std::wcscmp(other, from) == 0) return false;  // no other case at all
  return RefusalOfNewName(other) == ERROR_ACCESS_DENIED;
}

}  // namespace platform::win32
