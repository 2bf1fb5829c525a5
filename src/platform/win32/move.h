// The rename of an entry of a listed directory to another of its names: a
// name that no Win32 path can name is refused before any file call; a step
// to another name is checked and renamed through one open handle, which is
// held for the next step.
//
// This header goes after <windows.h>.
#ifndef KESTRIN_PLATFORM_WIN32_MOVE_H_
#define KESTRIN_PLATFORM_WIN32_MOVE_H_

#include "platform/win32/held_file.h"
#include "platform/win32/listed_directory.h"

namespace platform::win32 {

// The entry at the Win32 path `existing_path` to `new_path`, both of them
// the directory's path and a name of it.
BOOL MoveWithin(ListedDirectory& directory, HeldFile& held,
                const char* existing_path, const char* new_path);

}  // namespace platform::win32

#endif  // KESTRIN_PLATFORM_WIN32_MOVE_H_
