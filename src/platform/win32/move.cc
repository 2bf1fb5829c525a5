// MoveFileA over the wide calls: a name that no Win32 path can name is
// refused before any file call; a step to another name is checked and
// renamed through one open handle, which is held for the next step.
//
// This header goes first: <windows.h> defines MAX_PATH and the error names
// as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/handle_rename.h"
#include "platform/win32/held_file.h"
#include "platform/win32/name_checks.h"
#include "platform/win32/names.h"
#include "platform/win32/unix_names.h"
#include "text/code_page.h"

namespace platform {
namespace {

// Win32 path parsing drops the dots and blanks that end a path, so a path
// to such an entry names another file, or none.
bool EndsInDotOrBlank(const char* path) {
  const std::size_t length = std::strlen(path);
  return length > 0 && (path[length - 1] == '.' || path[length - 1] == ' ');
}

// The file between a case change's two steps: one for the process, as
// MoveFileA is its only way in.
win32::HeldFile g_held;

}  // namespace

BOOL MoveFileA(const char* existing_path, const char* new_path) {
  win32::WidePath from;
  win32::WidePath to;
  if (EndsInDotOrBlank(existing_path) || EndsInDotOrBlank(new_path) ||
      // No Win32 name holds a wildcard or the default character: such a
      // path could only be read as a pattern.
      code_page::HoldsWildcard(existing_path +
                               win32::DeviceHeadLength(existing_path)) ||
      code_page::HoldsWildcard(new_path + win32::DeviceHeadLength(new_path)) ||
      !win32::ToWide(existing_path, from) || !win32::ToWide(new_path, to)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  const bool held = g_held.IsAt(from);
  // Under Wine a step to another name looks up no name: Wine answers a
  // lookup of a name that no entry bears exactly by reading the directory.
  win32::UnixPath exact_from;
  win32::UnixPath exact_to;
  if (!code_page::SameIgnoringCase(existing_path, new_path) &&
      win32::ExactUnixPath(from, exact_from) &&
      win32::ExactUnixPath(to, exact_to)) {
    if (held) return g_held.LinkTo(exact_from, exact_to);
    g_held.LetGo();
    return g_held.MoveChecked(exact_from, from, exact_to, to);
  }
  ::DWORD refusal = win32::RefusalOfNewName(to);
  // A held file is under its temporary name, which no step comes back to.
  if (refusal == 0 && !held && win32::OtherCaseFindsAnUnseenEntry(from)) {
    refusal = ERROR_ACCESS_DENIED;
  }
  if (refusal != 0) {
    ::SetLastError(refusal);
    return 0;
  }
  if (held) return g_held.MoveTo(to);
  g_held.LetGo();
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
  return g_held.MoveChecked(from, from, to, to);
}

}  // namespace platform
