// The file that a checked rename moved, held open where it went: its second
// step, or its step back, is a rename of the same open file, made at once,
// so that the file spends the least time between its names.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_HELD_FILE_H_
#define KESTRIN_PLATFORM_WIN32_HELD_FILE_H_

#include "platform/win32/listed_directory.h"
#include "platform/win32/names.h"
#include "platform/win32/unix_names.h"

namespace platform::win32 {

class HeldFile {
 public:
  // Whether a file is held, at `path`.
  [[nodiscard]] bool IsAt(const wchar_t* path) const;

  // Closes the held file, if any: it is held no more.
  void LetGo();

  // The entry `name` of `directory`, opened at `open_at` (its Win32 path,
  // or under Wine its exact Unix path), checked and renamed to `rename_to`,
  // and held at `to` (its Win32 path).
  BOOL MoveChecked(ListedDirectory& directory, const wchar_t* open_at,
                   const wchar_t* name, const wchar_t* rename_to,
                   const wchar_t* to);

  // The held file renamed on to `to`, and let go; still held where the
  // rename fails, for the step back.
  BOOL MoveTo(const wchar_t* to);

  // Under Wine the step from the temporary name is a hard link at the exact
  // Unix paths, then the temporary name's removal: so nothing is replaced.
  // A read-only file (whose names Wine does not remove) and a file system
  // without links take Wine's rename. The file is let go.
  BOOL LinkTo(const UnixPath& exact_from, const UnixPath& exact_to);

 private:
  ::HANDLE file_ = INVALID_HANDLE_VALUE;
  WidePath at_{};
};

}  // namespace platform::win32

#endif  // KESTRIN_PLATFORM_WIN32_HELD_FILE_H_
