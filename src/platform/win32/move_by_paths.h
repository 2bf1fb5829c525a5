// The Win32 layer's MoveFileA by two full paths, which the program never
// calls (it renames an entry of its search by name, MoveEntryA): the
// directory is opened for one step, and no file is held for a next one.
// Kept for the tests that check its steps against KERNEL32's answers.
#ifndef KESTRIN_PLATFORM_WIN32_MOVE_BY_PATHS_H_
#define KESTRIN_PLATFORM_WIN32_MOVE_BY_PATHS_H_

#include "platform/platform.h"

namespace platform {

BOOL MoveFileA(const char* existing_path, const char* new_path);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_WIN32_MOVE_BY_PATHS_H_
