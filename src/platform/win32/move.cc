// The rename, and what the file system says about the entry before the
// first step of one: the entry is checked and renamed through one open
// handle. On Windows that makes what was checked what moves; Wine renames
// a handle by the path it was opened with, which is no worse than a path.
//
// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/win32/names.h"
#include "platform/win32/unix_names.h"
#include "text/code_page.h"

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

// Windows' own path forms, `\\?\` (a path as typed, or a long one) and
// `\\.\` (a device path), begin with a head that is part of no name: its
// `?` is no wildcard. GetFullPathName writes either head with backslashes.
template <typename Char>
std::size_t DeviceHeadLength(const Char* path) {
  const bool head = path[0] == '\\' && path[1] == '\\' &&
                    (path[2] == '?' || path[2] == '.') && path[3] == '\\';
  return head ? 4 : 0;
}

bool FinalPathOf(::HANDLE file, FinalPath& final_path) {
  const ::DWORD length =
      ::GetFinalPathNameByHandleW(file, final_path, kFinalPathSize, 0);
  return length != 0 && length < kFinalPathSize;
}

// Opened as a rename opens what it renames, and with the right to rename it.
::HANDLE OpenForRename(const wchar_t* path, ::DWORD access, ::DWORD flags) {
  return ::CreateFileW(path, access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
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
  const ::HANDLE opened = OpenForRename(directory, 0, 0);
  if (opened == INVALID_HANDLE_VALUE) return nullptr;
  g_directory.known = FinalPathOf(opened, g_directory.final_path);
  ::CloseHandle(opened);
  return g_directory.known ? g_directory.final_path : nullptr;
}

// Whether `file`, opened at `path`, is the entry itself. Opened as a rename
// opens it, the entry resolves to its own name under the directory's final
// path: so does every plain file, through a linked or short-named directory
// too, and so does a link on Windows, which opens and renames the link.
// Wine follows a link to a file on the open, as on the rename, which would
// move the file it leads to, wherever that is; its final path names that
// file, and the link is refused.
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

// A rename of the open file itself: what was checked is what moves, and its
// path is not looked up again. The new name is a path of the NT namespace.
bool RenameOpenFile(::HANDLE file, const wchar_t* new_path) {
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
  request->ReplaceIfExists = FALSE;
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

// Why a rename to `to` must not be made, or 0. An entry that Win32 sees is
// refused as taken, by the rename itself too; one that it cannot open is
// refused as denied, so that it is not read as a file system that ignores
// case.
::DWORD RefusalOfNewName(const wchar_t* to) {
  if (!PathThroughFindsAnEntry(to)) return 0;
  return ::GetFileAttributesW(to) != INVALID_FILE_ATTRIBUTES
             ? ERROR_ALREADY_EXISTS
             : ERROR_ACCESS_DENIED;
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

// Before a file leaves its name, that name in another case must find no
// entry that Win32 cannot open: a step back would land on it, as Wine finds
// a name that no entry bears exactly by ignoring case.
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

// The file that a checked rename moved, held open where it went: its second
// step, or its step back, is a rename of the same open file, made at once,
// so that the file spends the least time between its names.
struct HeldFile {
  ::HANDLE file = INVALID_HANDLE_VALUE;
  win32::WidePath at{};
};
HeldFile g_held;

void LetGo() {
  if (g_held.file != INVALID_HANDLE_VALUE) ::CloseHandle(g_held.file);
  g_held.file = INVALID_HANDLE_VALUE;
  g_held.at[0] = L'\0';
}

BOOL MoveHeldFile(const wchar_t* to) {
  if (!RenameOpenFile(g_held.file, to)) return 0;  // kept, for the step back
  LetGo();
  return 1;
}

// The file at `from`, opened at `open_at` (the same path, or under Wine
// its exact Unix path), checked and renamed to `rename_to` (the same for
// `to`), and held at `to`.
BOOL MoveChecked(const wchar_t* open_at, const wchar_t* from,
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
  g_held.file = file;
  std::wcscpy(g_held.at, to);
  return 1;
}

// Under Wine the step from the temporary name is a hard link at the exact
// Unix paths, then the temporary name's removal: so nothing is replaced. A
// read-only file (whose names Wine does not remove) and a file system
// without links take Wine's rename. Asked of the basic record alone, the
// cheapest that tells.
bool IsReadOnly(::HANDLE file) {
  ::FILE_BASIC_INFO information;
  return ::GetFileInformationByHandleEx(file, FileBasicInfo, &information,
                                        sizeof information) == 0 ||
         (information.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool RemoveHeldName() {
  ::FILE_DISPOSITION_INFO removal{TRUE};
  return ::SetFileInformationByHandle(g_held.file, FileDispositionInfo,
                                      &removal, sizeof removal) != 0;
}

BOOL LinkHeldFile(const win32::UnixPath& exact_from,
                  const win32::UnixPath& exact_to) {
  if (IsReadOnly(g_held.file)) return MoveHeldFile(exact_to);
  if (!::CreateHardLinkW(exact_to, exact_from, nullptr)) {
    if (::GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return MoveHeldFile(exact_to);  // no links here
  }
  const bool removed = RemoveHeldName();
  LetGo();
  if (!removed) ::SetLastError(ERROR_KEPT_BOTH_NAMES);
  return removed ? 1 : 0;
}

}  // namespace

BOOL MoveFileA(const char* existing_path, const char* new_path) {
  win32::WidePath from;
  win32::WidePath to;
  if (EndsInDotOrBlank(existing_path) || EndsInDotOrBlank(new_path) ||
      // No Win32 name holds a wildcard or the default character: such a
      // path could only be read as a pattern.
      code_page::HoldsWildcard(existing_path +
                               DeviceHeadLength(existing_path)) ||
      code_page::HoldsWildcard(new_path + DeviceHeadLength(new_path)) ||
      !win32::ToWide(existing_path, from) || !win32::ToWide(new_path, to)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  const bool held =
      g_held.file != INVALID_HANDLE_VALUE && std::wcscmp(from, g_held.at) == 0;
  // Under Wine a step to another name looks up no name: Wine answers a
  // lookup of a name that no entry bears exactly by reading the directory.
  win32::UnixPath exact_from;
  win32::UnixPath exact_to;
  if (!code_page::SameIgnoringCase(existing_path, new_path) &&
      win32::ExactUnixPath(from, exact_from) &&
      win32::ExactUnixPath(to, exact_to)) {
    if (held) return LinkHeldFile(exact_from, exact_to);
    LetGo();
    return MoveChecked(exact_from, from, exact_to, to);
  }
  ::DWORD refusal = RefusalOfNewName(to);
  // A held file is under its temporary name, which no step comes back to.
  if (refusal == 0 && !held && OtherCaseFindsAnUnseenEntry(from)) {
    refusal = ERROR_ACCESS_DENIED;
  }
  if (refusal != 0) {
    ::SetLastError(refusal);
    return 0;
  }
  if (held) return MoveHeldFile(to);
  LetGo();
  // Under Wine, a name that did not reach the program exactly would be
  // renamed to one that differs in more than A to Z. The held file's
  // second step needs no look: its first went from an exact name.
  if (!win32::ReachesItsNameExactly(from)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  // A case-only rename renames the link itself on Windows, and nothing on
  // Wine: it needs no check.
  if (code_page::SameIgnoringCase(existing_path, new_path)) {
    return ::MoveFileW(from, to);
  }
  return MoveChecked(from, from, to, to);
}

}  // namespace platform
