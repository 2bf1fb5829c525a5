// MoveFileA over the wide calls, and the renames of a search's entries.
//
// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/win32/handle_rename.h"
#include "platform/win32/held_file.h"
#include "platform/win32/listed_directory.h"
#include "platform/win32/move.h"
#include "platform/win32/move_by_paths.h"
#include "platform/win32/name_checks.h"
#include "platform/win32/names.h"
#include "platform/win32/unix_names.h"
#include "text/code_page.h"

namespace platform {
namespace win32 {
namespace {

// Win32 path parsing drops the dots and blanks that end a path, so a path
// to such an entry names another file, or none.
bool EndsInDotOrBlank(const char* path) {
  const std::size_t length = std::strlen(path);
  return length > 0 && (path[length - 1] == '.' || path[length - 1] == ' ');
}

// Both paths in their wide form, where each names a Win32 entry exactly:
// else ERROR_INVALID_NAME, before any file call.
bool ToWideEntryPaths(const char* existing_path, const char* new_path,
                      WidePath& from, WidePath& to) {
  if (EndsInDotOrBlank(existing_path) || EndsInDotOrBlank(new_path) ||
      // No Win32 name holds a wildcard or the default character: such a
      // path could only be read as a pattern.
      code_page::HoldsWildcard(existing_path +
                               DeviceHeadLength(existing_path)) ||
      code_page::HoldsWildcard(new_path + DeviceHeadLength(new_path)) ||
      !ToWide(existing_path, from) || !ToWide(new_path, to)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return true;
}

const wchar_t* NameOf(const wchar_t* path) {
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p != L'\0'; ++p) {
    if (*p == L'\\' || *p == L'/') name = p + 1;
  }
  return name;
}

// Under Wine both paths made paths through the directory's descriptor, or
// neither: Wine would resolve the directory's path by its text again.
void ThroughDescriptor(ListedDirectory& directory,
                       wchar_t (&from)[kWidePathSize],
                       wchar_t (&to)[kWidePathSize]) {
  WidePath through_from;
  WidePath through_to;
  std::wcscpy(through_from, from);
  std::wcscpy(through_to, to);
  if (EntryPathThroughDescriptor(directory, through_from) &&
      EntryPathThroughDescriptor(directory, through_to)) {
    std::wcscpy(from, through_from);
    std::wcscpy(to, through_to);
  }
}

BOOL MoveWidePaths(ListedDirectory& directory, HeldFile& held,
                   const char* existing_path, const char* new_path,
                   const WidePath& from, const WidePath& to) {
  const bool is_held = held.IsAt(from);
  const bool case_only = code_page::SameIgnoringCase(existing_path, new_path);
  // Under Wine a step to another name looks up no name: Wine answers a
  // lookup of a name that no entry bears exactly by reading the directory.
  UnixPath exact_from;
  UnixPath exact_to;
  if (!case_only && ExactEntryPath(directory, NameOf(from), exact_from) &&
      ExactEntryPath(directory, NameOf(to), exact_to)) {
    if (is_held) return held.LinkTo(exact_from, exact_to);
    held.LetGo();
    return held.MoveChecked(directory, exact_from, NameOf(from), exact_to,
                            to);
  }
  ::DWORD refusal = RefusalOfNewName(to);
  if (refusal == ERROR_ALREADY_EXISTS && case_only &&
      FindsTheEntryItself(from, to)) {
    refusal = 0;
  }
  // A held file is under its temporary name, which no step comes back to.
  if (refusal == 0 && !is_held && OtherCaseFindsAnUnseenEntry(from)) {
    refusal = ERROR_ACCESS_DENIED;
  }
  if (refusal != 0) {
    ::SetLastError(refusal);
    return 0;
  }
  if (is_held) return held.MoveTo(to);
  held.LetGo();
  // Under Wine, a name that did not reach the program exactly would be
  // renamed to one that differs in more than A to Z. The held file's
  // second step needs no look: its first went from an exact name.
  if (!ReachesItsNameExactly(from)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  // A case-only rename renames the link itself on Windows, and nothing on
  // Wine: it needs no check.
  if (case_only) return ::MoveFileW(from, to);
  return held.MoveChecked(directory, from, NameOf(from), to, to);
}

}  // namespace

BOOL MoveWithin(ListedDirectory& directory, HeldFile& held,
                const char* existing_path, const char* new_path) {
  WidePath from;
  WidePath to;
  if (!ToWideEntryPaths(existing_path, new_path, from, to)) return 0;
  ThroughDescriptor(directory, from, to);
  return MoveWidePaths(directory, held, existing_path, new_path, from, to);
}

}  // namespace win32

// A move to another directory, which the program never makes, is
// KERNEL32's own.
BOOL MoveFileA(const char* existing_path, const char* new_path) {
  win32::WidePath from;
  win32::WidePath to;
  if (!win32::ToWideEntryPaths(existing_path, new_path, from, to)) return 0;
  const auto directory_length = static_cast<std::size_t>(
      code_page::AfterLastSeparator(existing_path) - existing_path);
  if (std::strncmp(existing_path, new_path, directory_length) != 0 ||
      code_page::AfterLastSeparator(new_path) != new_path + directory_length) {
    return ::MoveFileW(from, to);
  }
  win32::WidePath directory_path;
  const auto wide_directory_length =
      static_cast<std::size_t>(win32::NameOf(from) - from);
  std::wmemcpy(directory_path, from, wide_directory_length);
  directory_path[wide_directory_length] = L'\0';
  win32::ListedDirectory directory;
  if (!win32::OpenListedDirectory(directory_path, directory)) return 0;
  win32::HeldFile held;
  win32::ThroughDescriptor(directory, from, to);
  const BOOL moved = win32::MoveWidePaths(directory, held, existing_path,
                                          new_path, from, to);
  const ::DWORD error = ::GetLastError();
  held.LetGo();
  win32::CloseListedDirectory(directory);
  ::SetLastError(error);
  return moved;
}

}  // namespace platform
