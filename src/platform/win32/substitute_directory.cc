// Whether the current directory may be the one that Wine puts in place of
// a directory it cannot enter.
//
// This header goes first: <windows.h> defines MAX_PATH and the attribute
// names as macros, which would rewrite its constants.
#include "platform/platform.h"

#include <windows.h>

#include "platform/win32/names.h"
#include "platform/win32/unix_names.h"

namespace platform {

// Wine starts a program whose current directory it cannot enter (a name
// that holds `?` or `*`, or ends in a dot or a blank) in the Windows
// directory instead, and says so on standard error alone. Nothing that it
// keeps tells that start from one in the Windows directory itself, so under
// Wine the Windows directory as the current directory is taken for it.
BOOL CurrentDirectoryMayBeSubstitute() {
  if (!win32::UnderWine()) return 0;
  win32::WidePath current;
  win32::WidePath windows;
  const ::DWORD current_length =
      ::GetCurrentDirectoryW(win32::kWidePathSize, current);
  const ::UINT windows_length =
      ::GetWindowsDirectoryW(windows, win32::kWidePathSize);
  if (current_length == 0 || current_length >= win32::kWidePathSize ||
      windows_length == 0 || windows_length >= win32::kWidePathSize) {
    return 1;  // unknown: taken for the substitute, to be safe
  }
  // A drive's root keeps its separator: `C:\`.
  constexpr int kDriveRootLength = sizeof "C:\\" - 1;
  const auto without_end_separator = [](const wchar_t* path, int length) {
    return length > kDriveRootLength && path[length - 1] == L'\\'
               ? length - 1
               : length;
  };
  return ::CompareStringOrdinal(
             current,
             without_end_separator(current, static_cast<int>(current_length)),
             windows,
             without_end_separator(windows, static_cast<int>(windows_length)),
             TRUE) == CSTR_EQUAL;
}

}  // namespace platform
