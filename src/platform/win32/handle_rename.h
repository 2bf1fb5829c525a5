// A file renamed through a handle opened on it, as a rename opens what it
// renames: on Windows what was checked is what moves, and its path is not
// looked up again; Wine renames a handle by the path it was opened with,
// which is no worse than a path.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_HANDLE_RENAME_H_
#define KESTRIN_PLATFORM_WIN32_HANDLE_RENAME_H_

#include <cstddef>

#include "platform/win32/names.h"

namespace platform::win32 {

// Long enough for a final path of any path text, with its "\\?\UNC\" head.
constexpr ::DWORD kFinalPathSize = 2 * kWidePathSize;
using FinalPath = wchar_t[kFinalPathSize];

// Windows' own path forms, `\\?\` (a path as typed, or a long one) and
// `\\.\` (a device path), begin with a head that is part of no name: its
// `?` is no wildcard. GetFullPathName writes either head with backslashes.
template <typename Char>
std::size_t DeviceHeadLength(const Char* path) {
  const bool head = path[0] == '\\' && path[1] == '\\' &&
                    (path[2] == '?' || path[2] == '.') && path[3] == '\\';
  return head ? 4 : 0;
}

// The path that the file system resolves the open file to; false where it
// does not fit.
bool FinalPathOf(::HANDLE file, FinalPath& final_path);

// Whether two open handles stand for one entry of one volume.
bool SameEntry(::HANDLE one, ::HANDLE other);

// Opened as a rename opens what it renames, and with the right to rename it.
::HANDLE OpenForRename(const wchar_t* path, ::DWORD access, ::DWORD flags);

// A rename of the open file itself: what was checked is what moves, and its
// path is not looked up again. The new name is a path of the NT namespace.
// It replaces nothing, unless `replace` says that what the new name finds
// is known to be no file.
enum class Replacing { kNothing, kWhatNamesNoFile };
bool RenameOpenFile(::HANDLE file, const wchar_t* new_path,
                    Replacing replace = Replacing::kNothing);

}  // namespace platform::win32

#endif  // KESTRIN_PLATFORM_WIN32_HANDLE_RENAME_H_
