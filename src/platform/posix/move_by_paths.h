// The stand-in's MoveFileA by two full paths, which the program never
// calls (it renames an entry of its search by name, MoveEntryA): kept for
// the tests of the renames themselves, across directories too.
#ifndef KESTRIN_PLATFORM_POSIX_MOVE_BY_PATHS_H_
#define KESTRIN_PLATFORM_POSIX_MOVE_BY_PATHS_H_

#include "platform/platform.h"

namespace platform {

BOOL MoveFileA(const char* existing_path, const char* new_path);

}  // namespace platform

#endif  // KESTRIN_PLATFORM_POSIX_MOVE_BY_PATHS_H_
